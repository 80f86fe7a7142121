// SPDX-License-Identifier: MIT
#include "main_form_harness.h"

// Plays the window system's part for a form without a window, turning short calls into the events
// that input would bring. The form is made known and created before its first size and paint, and
// later input takes the same way through Send.
MainFormHarness::MainFormHarness(int width, int height) {
  Form1 = &form;
  form.OnCreate(&form);
  Resize(width, height);
}

MainFormHarness::~MainFormHarness() {
  // The global must not outlive the form it points to.
  Form1 = nullptr;
}

void MainFormHarness::Press(TMouseButton b, int x, int y, TShiftState s) {
  Send({.kind = TWindowEvent::MouseDown, .button = b, .shift = s, .x = x, .y = y});
}

void MainFormHarness::Release(TMouseButton b, int x, int y) {
  Send({.kind = TWindowEvent::MouseUp, .button = b, .x = x, .y = y});
}

void MainFormHarness::Click(int x, int y, TPoint to) {
  Press(mbLeft, x, y);
  // Moved before the release, so that a handler asking the desktop for the pointer finds it
  // already there.
  desktop.pointer = to;
  const TPoint at = form.ScreenToClient(to);
  Release(mbLeft, at.X, at.Y);
}

void MainFormHarness::Key(std::uint16_t key, TShiftState s) {
  Send({.kind = TWindowEvent::KeyDown, .shift = s, .key = key});
}

void MainFormHarness::Resize(int width, int height) {
  // As a window system does: a new size, then a repaint.
  Send({.kind = TWindowEvent::Resize, .x = width, .y = height});
  Send({.kind = TWindowEvent::Paint});
}
