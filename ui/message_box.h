// SPDX-License-Identifier: MIT
// The error box: a form that shows a message beside an error sign, with an OK button. OK,
// Enter, Space, Escape and the window's close each close it.
#pragma once

#include <string>
#include <vector>

#include "ui/forms.h"

class TMessageBox : public TForm {
 public:
  // Captioned `caption`; sized to the message, its lines wrapped at kWrapAt characters.
  TMessageBox(const std::string& caption, const std::string& text);

  static constexpr std::size_t kWrapAt = 72;
  // Where the OK button is, in client pixels.
  TRect OkButton() const;
  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  void Draw();

  std::vector<std::string> lines_;
  bool pressed_on_ok_ = false;
};
