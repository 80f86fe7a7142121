#include "ui/desktop.h"

#include <cstdio>

namespace {
TDesktop headless;
TDesktop* current = &headless;
}  // namespace

void TDesktop::ShowError(const std::string& caption, const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

TDesktop& Desktop() {
  return *current;
}

TDesktop* SetDesktop(TDesktop* desktop) {
  TDesktop* previous = current;
  current = desktop != nullptr ? desktop : &headless;
  return previous == &headless ? nullptr : previous;
}

void Beep() {
  current->Bell();
}

void GetCursorPos(TPoint* point) {
  *point = current->CursorPos();
}
