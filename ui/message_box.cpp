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
std::vector<std::string> Wrapped(const std::string& text, std::size_t wrap_at) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (from <= text.size()) {
    const std::size_t end = std::min(text.find('\n', from), text.size());
    std::string line = text.substr(from, end - from);
    while (line.size() > wrap_at) {
      std::size_t cut = line.rfind(' ', wrap_at);
      if (cut == std::string::npos || cut == 0) cut = wrap_at;
      lines.push_back(line.substr(0, cut));
      line.erase(0, line[cut] == ' ' ? cut + 1 : cut);
    }
    lines.push_back(line);
    from = end + 1;
  }
  return lines;
}

// The face's size around its text: the sign and margins beside it, the button below.
constexpr int kBesideText = kMargin + kSign + kMargin + kMargin;
constexpr int kBelowText = kMargin + kMargin + kButtonHeight + kMargin;
constexpr int kLeast = 200;  // wide, so that the caption shows

// The face's size, in the program's pixels, for these lines.
TPoint FaceSize(const std::vector<std::string>& lines) {
  std::size_t longest = 0;
  for (const std::string& line : lines) longest = std::max(longest, line.size());
  const int text_width = static_cast<int>(longest) * builtin_font::Advance;
  const int text_height = static_cast<int>(lines.size()) * builtin_font::CellHeight;
  return {std::max(text_width + kBesideText, kLeast), std::max(kSign, text_height) + kBelowText};
}

// Its lines for a room in the face's own pixels (0: no limit): wrapped narrower where the
// room is narrow, and those beyond its height left out, the last shown saying so.
std::vector<std::string> LaidOut(const std::string& text, int room_width, int room_height) {
  const int width = room_width > 0 ? room_width : 1 << 20;
  const int height = room_height > 0 ? room_height : 1 << 20;
  const auto columns = static_cast<std::size_t>(
      std::clamp<int>((width - kBesideText) / builtin_font::Advance, 8, TMessageBox::kWrapAt));
  std::vector<std::string> lines = Wrapped(text, columns);
  const int rows = std::max(1, (height - kBelowText) / builtin_font::CellHeight);
  if (static_cast<int>(lines.size()) > rows) {
    lines.resize(static_cast<std::size_t>(rows));
    std::string& last = lines.back();
    last = last.substr(0, std::min(last.size(), columns - 3)) + "...";
  }
  return lines;
}

TFormProperties BoxProperties(const std::string& caption, const std::vector<std::string>& lines) {
  TFormProperties p;
  p.BorderStyle = bsSingle;
  p.Color = kFace;
  p.Caption = caption;
  const TPoint size = FaceSize(lines);
  p.ClientWidth = size.X;
  p.ClientHeight = size.Y;
  return p;
}

}  // namespace

TMessageBox::TMessageBox(const std::string& caption, const std::string& text)
    : TMessageBox(caption, text, LaidOut(text, 0, 0)) {}

TMessageBox::TMessageBox(const std::string& caption, const std::string& text,
                         std::vector<std::string> lines)
    : TForm(BoxProperties(caption, lines)), text_(text), lines_(std::move(lines)) {
  OnPaint = [this](TObject*) { Draw(); };
  OnKeyDown = [this](TObject*, std::uint16_t& key, TShiftState) {
    if (key == VK_RETURN || key == VK_SPACE || key == VK_ESCAPE) Close();
  };
  OnMouseDown = [this](TObject*, TMouseButton button, TShiftState, int x, int y) {
    const TRect ok = OkButton();
    pressed_on_ok_ =
        button == mbLeft && x >= ok.Left && x < ok.Right && y >= ok.Top && y < ok.Bottom;
  };
  // The click of a press on OK closes it, wherever the release (as a button does, nearly).
  OnClick = [this](TObject*) {
    if (pressed_on_ok_) Close();
  };
}

void TMessageBox::Fit(int scale, int room_width, int room_height) {
  scale_ = std::clamp(scale, 1, 16);
  // The room in the face's own pixels.
  const auto face_pixels = [&](int room) { return room > 0 ? std::max(1, room / scale_) : 0; };
  lines_ = LaidOut(text_, face_pixels(room_width), face_pixels(room_height));
  const TPoint face = FaceSize(lines_);
  Properties.ClientWidth = face.X * scale_;
  Properties.ClientHeight = face.Y * scale_;
}

TRect TMessageBox::OkButton() const {
  const int face_width = Properties.ClientWidth / scale_;
  const int face_height = Properties.ClientHeight / scale_;
  const int left = (face_width - kButtonWidth) / 2;
  const int top = face_height - kMargin - kButtonHeight;
  return {left * scale_, top * scale_, (left + kButtonWidth) * scale_,
          (top + kButtonHeight) * scale_};
}

void TMessageBox::Draw() {
  // The face at the program's own pixels, then shown at the box's scale.
  TPixelImage face(Properties.ClientWidth / scale_, Properties.ClientHeight / scale_);
  TCanvas c(face);
  *c.Font = *Canvas->Font;
  c.Brush->Color = kFace;
  c.FillRect(c.ClipRect());
  // The error sign: a red disc with a white cross.
  const int cx = kMargin + kSign / 2, cy = kMargin + kSign / 2, r = kSign / 2;
  for (int y = -r; y < r; ++y)
    for (int x = -r; x < r; ++x) {
      const int dx = 2 * x + 1, dy = 2 * y + 1;  // from the centre, in half pixels
      if (dx * dx + dy * dy > 4 * r * r) continue;
      const bool cross = std::abs(dx - dy) <= 4 || std::abs(dx + dy) <= 4;
      const bool inside = dx * dx + dy * dy <= 4 * (r - 8) * (r - 8);
      c.Pixels[cx + x][cy + y] = cross && inside ? clWhite : kSignRed;
    }
  c.Font->Color = clBlack;
  const int text_left = kMargin + kSign + kMargin;
  for (std::size_t i = 0; i < lines_.size(); ++i)
    c.TextOut(text_left, kMargin + static_cast<int>(i) * builtin_font::CellHeight, lines_[i]);
  // The OK button: raised, its caption centred.
  const TRect shown = OkButton();
  const TRect ok{shown.Left / scale_, shown.Top / scale_, shown.Right / scale_,
                 shown.Bottom / scale_};
  c.Brush->Color = clBlack;
  c.FillRect(ok);
  c.Brush->Color = clWhite;
  c.FillRect({ok.Left, ok.Top, ok.Right - 1, ok.Bottom - 1});
  c.Brush->Color = kFace;
  c.FillRect({ok.Left + 1, ok.Top + 1, ok.Right - 1, ok.Bottom - 1});
  c.TextOut(ok.Left + (kButtonWidth - c.TextWidth("OK")) / 2,
            ok.Top + (kButtonHeight - builtin_font::CellHeight) / 2, "OK");
  Canvas->StretchDraw({0, 0, face.Width() * scale_, face.Height() * scale_}, face);
}
