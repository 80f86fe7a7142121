// SPDX-License-Identifier: MIT
#include "ui/message_box.h"

#include <algorithm>
#include <cstdlib>

#include "ui/font.h"
#include "ui/virtual_keys.h"

namespace {

constexpr int kMargin = 16;
constexpr int kSign = 32;  // the error sign's size
constexpr int kButtonWidth = 75, kButtonHeight = 23;
constexpr TColor kFace = clSilver;
constexpr TColor kSignRed = 0x0000C0;

// The message's lines: its own, each wrapped at a space before the limit where it can be.
std::vector<std::string> Wrapped(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  // With <=, an empty text still gives one empty line, and a text ending in a newline a last empty
  // one.
  while (from <= text.size()) {
    const std::size_t end = std::min(text.find('\n', from), text.size());
    std::string line = text.substr(from, end - from);
    while (line.size() > TMessageBox::kWrapAt) {
      // The search starts at index kWrapAt, so a space just past a full line counts and the line
      // keeps kWrapAt characters. A space at index 0 would cut off an empty line, so the word is
      // split instead.
      std::size_t cut = line.rfind(' ', TMessageBox::kWrapAt);
      if (cut == std::string::npos || cut == 0) cut = TMessageBox::kWrapAt;
      lines.push_back(line.substr(0, cut));
      // The space at the cut is dropped; a split word loses nothing.
      line.erase(0, line[cut] == ' ' ? cut + 1 : cut);
    }
    lines.push_back(line);
    from = end + 1;
  }
  return lines;
}

TFormProperties BoxProperties(const std::string& caption, const std::vector<std::string>& lines) {
  std::size_t longest = 0;
  for (const std::string& line : lines) longest = std::max(longest, line.size());
  const int text_width = static_cast<int>(longest) * builtin_font::Advance;
  const int text_height = static_cast<int>(lines.size()) * builtin_font::CellHeight;
  TFormProperties p;
  p.BorderStyle = bsSingle;
  p.Color = kFace;
  p.Caption = caption;
  // Ten characters need 16 + 32 + 16 + 70 + 16 = 150 pixels and get 200; twenty need 220.
  p.ClientWidth = std::max(kMargin + kSign + kMargin + text_width + kMargin, 200);
  p.ClientHeight = kMargin + std::max(kSign, text_height) + kMargin + kButtonHeight + kMargin;
  return p;
}

}  // namespace

// The text is wrapped twice because the base class needs the box's size before lines_ is
// initialised.
TMessageBox::TMessageBox(const std::string& caption, const std::string& text)
    : TForm(BoxProperties(caption, Wrapped(text))), lines_(Wrapped(text)) {
  OnPaint = [this](TObject*) { Draw(); };
  OnKeyDown = [this](TObject*, std::uint16_t& key, TShiftState) {
    if (key == VK_RETURN || key == VK_SPACE || key == VK_ESCAPE) Close();
  };
  OnMouseDown = [this](TObject*, TMouseButton button, TShiftState, int x, int y) {
    const TRect ok = OkButton();
    // Every press sets this anew, so a press elsewhere cancels an earlier one on OK.
    pressed_on_ok_ =
        button == mbLeft && x >= ok.Left && x < ok.Right && y >= ok.Top && y < ok.Bottom;
  };
  // The click of a press on OK closes it, wherever the release (as a button does, nearly).
  OnClick = [this](TObject*) {
    if (pressed_on_ok_) Close();
  };
}

// In a box of 200 by 103 the button spans x 62 to 136 and y 64 to 86.
TRect TMessageBox::OkButton() const {
  const int left = (Properties.ClientWidth - kButtonWidth) / 2;
  const int top = Properties.ClientHeight - kMargin - kButtonHeight;
  return {left, top, left + kButtonWidth, top + kButtonHeight};
}

void TMessageBox::Draw() {
  TCanvas& c = *Canvas;
  c.Brush->Color = kFace;
  c.FillRect(c.ClipRect());
  // The error sign: a red disc with a white cross.
  const int cx = kMargin + kSign / 2, cy = kMargin + kSign / 2, r = kSign / 2;
  for (int y = -r; y < r; ++y)
    for (int x = -r; x < r; ++x) {
      // The disc's centre lies between pixels, so offsets -16 and 15 become -31 and 31, equally
      // far from it.
      const int dx = 2 * x + 1, dy = 2 * y + 1;  // from the centre, in half pixels
      if (dx * dx + dy * dy > 4 * r * r) continue;
      const bool cross = std::abs(dx - dy) <= 4 || std::abs(dx + dy) <= 4;
      // The arms end 8 pixels inside the rim.
      const bool inside = dx * dx + dy * dy <= 4 * (r - 8) * (r - 8);
      c.Pixels[cx + x][cy + y] = cross && inside ? clWhite : kSignRed;
    }
  c.Font->Color = clBlack;
  const int text_left = kMargin + kSign + kMargin;
  for (std::size_t i = 0; i < lines_.size(); ++i)
    c.TextOut(text_left, kMargin + static_cast<int>(i) * builtin_font::CellHeight, lines_[i]);
  // The OK button: raised, its caption centred.
  const TRect ok = OkButton();
  // Each fill covers all but an edge of the last: black stays at the right and bottom, white at
  // the left and top.
  c.Brush->Color = clBlack;
  c.FillRect(ok);
  c.Brush->Color = clWhite;
  c.FillRect({ok.Left, ok.Top, ok.Right - 1, ok.Bottom - 1});
  c.Brush->Color = kFace;
  c.FillRect({ok.Left + 1, ok.Top + 1, ok.Right - 1, ok.Bottom - 1});
  c.TextOut(ok.Left + (kButtonWidth - c.TextWidth("OK")) / 2,
            ok.Top + (kButtonHeight - builtin_font::CellHeight) / 2, "OK");
}
