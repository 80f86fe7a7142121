// SPDX-License-Identifier: MIT
// The program's main form without a window: created, sized and painted as the window system
// does at start, on a fake desktop, with the input a user gives it.
#pragma once

#include <cstdint>

#include "app/Unit1.h"
#include "fake_desktop.h"

class MainFormHarness {
 public:
  explicit MainFormHarness(int width = 800, int height = 600);
  ~MainFormHarness();
  MainFormHarness(const MainFormHarness&) = delete;
  MainFormHarness& operator=(const MainFormHarness&) = delete;

  // Through the application, which shows an error escaping a handler and goes on.
  void Send(const TWindowEvent& e) { app.Dispatch(form, e); }
  void Press(TMouseButton b, int x, int y, TShiftState s = 0);
  void Release(TMouseButton b, int x, int y);
  // A left press at (x, y), the pointer moved to `to` on the screen, and the release there.
  void Click(int x, int y, TPoint to);
  // Pressed and released at (x, y) of a window at the screen's origin.
  void Click(int x, int y) { Click(x, y, {x, y}); }
  void Key(std::uint16_t key, TShiftState s = 0);
  void Resize(int width, int height);
  TColor Pixel(int x, int y) { return form.Canvas->Pixels[x][y]; }

  FakeDesktop desktop;
  TApplication app;
  TForm1 form;
};
