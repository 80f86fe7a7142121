// SPDX-License-Identifier: MIT
// The error box: a form that shows a message beside an error sign, with an OK button. OK,
// Enter, Space, Escape and the window's close each close it. Its face is laid out in the
// program's pixels and drawn at a whole scale, so that it is as legible as other dialogs
// on a scaled screen; laid out anew, it fits any room a screen has.
#pragma once

#include <string>
#include <vector>

#include "ui/forms.h"

class TMessageBox : public TForm {
 public:
  // Captioned `caption`; sized to the message, its lines wrapped at kWrapAt characters, at
  // scale 1.
  TMessageBox(const std::string& caption, const std::string& text);

  static constexpr std::size_t kWrapAt = 72;
  // Lays it out anew at this whole scale, within this room in device pixels (0: no limit):
  // its lines wrapped narrower where the room is narrow, and those beyond its height left
  // out, the last shown ending in "...". Its client size (Properties) is then the new one.
  void Fit(int scale, int room_width, int room_height);
  int Scale() const { return scale_; }
  // Where the OK button is, in client pixels.
  TRect OkButton() const;
  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  TMessageBox(const std::string& caption, const std::string& text, std::vector<std::string> lines);
  void Draw();

  std::string text_;
  std::vector<std::string> lines_;
  int scale_ = 1;
  bool pressed_on_ok_ = false;
};
