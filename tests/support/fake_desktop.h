// SPDX-License-Identifier: MIT
// A desktop for tests, in use while it lives: its pointer is where the test puts it, and it
// counts the bells and keeps the errors shown ("caption: text").
#pragma once

#include <string>
#include <vector>

#include "ui/desktop.h"

class FakeDesktop : public TDesktop {
 public:
  FakeDesktop() : previous_(SetDesktop(this)) {}
  ~FakeDesktop() override { SetDesktop(previous_); }
  FakeDesktop(const FakeDesktop&) = delete;
  FakeDesktop& operator=(const FakeDesktop&) = delete;

  void Bell() override { ++bells; }
  TPoint CursorPos() override { return pointer; }
  void ShowError(const char* caption, const char* text) override {
    errors.push_back(std::string(caption) + ": " + text);
  }

  TPoint pointer;
  int bells = 0;
  std::vector<std::string> errors;

 private:
  TDesktop* previous_;
};
