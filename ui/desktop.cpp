// SPDX-License-Identifier: MIT
#include "ui/desktop.h"

#include <cstdio>

namespace {
TDesktop headless;
TDesktop* current = &headless;
bool has_event_pointer = false;
TPoint event_pointer;
}  // namespace

void TDesktop::ShowError(const char* caption, const char* text) {
  std::fprintf(stderr, "%s: %s\n", caption, text);
}

TDesktop& Desktop() {
  return *current;
}

TDesktop* SetDesktop(TDesktop* desktop) {
  TDesktop* previous = current;
  // Kept non-null, so its users call through it unchecked.
  current = desktop != nullptr ? desktop : &headless;
  // The headless desktop is reported as nullptr, which passed back to SetDesktop selects it again.
  return previous == &headless ? nullptr : previous;
}

void Beep() {
  current->Bell();
}

void GetCursorPos(TPoint* point) {
  *point = has_event_pointer ? event_pointer : current->CursorPos();
}

void SetEventPointer(const TPoint* screen) {
  has_event_pointer = screen != nullptr;
  // Copied, so the caller's point need not outlive the call.
  if (screen != nullptr) event_pointer = *screen;
}
