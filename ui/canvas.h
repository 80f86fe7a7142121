// SPDX-License-Identifier: MIT
// A drawing surface on a TPixelImage: single pixels, filled rectangles, opaque text in the
// built-in face, one-pixel lines, and runs of greys. What is drawn stays until
// drawn over. Everything outside the image is clipped away silently. The canvas remembers
// the boxes around what it changed, so that a window can show just that, and the boxes
// around all it drew, so that blacking out the whole image costs what was drawn: the image
// is black where the canvas has not drawn. A window learns both from TakeChanged.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/graphics.h"
#include "ui/image.h"
#include "ui/region.h"

// Rows of grey levels (0 black, 255 white), `Width` a row, each lighting one run of
// consecutive columns.
struct TGreyShape {
  int Width = 0;
  int Height = 0;
  const std::uint8_t* Greys = nullptr;        // Height rows of Width
  const std::pair<int, int>* Runs = nullptr;  // per row: first column, one past the last
};

// What a canvas changed since it was last asked, all of it already in the picture: boxes that
// were blacked out, and boxes that were drawn, after those blacked where they overlap. A
// window shows it by putting the picture's pixels in both, or, where it can show black
// itself, by showing the blacked boxes black and then putting the drawn ones.
struct TChanges {
  TRegion Blacked;
  TRegion Drawn;
  bool IsEmpty() const { return Blacked.IsEmpty() && Drawn.IsEmpty(); }
  // The one rectangle around both.
  TRect Bounds() const { return Union(Blacked.Bounds(), Drawn.Bounds()); }
};

class TCanvas {
 public:
  explicit TCanvas(TPixelImage& image) : image_(image) {}
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  TBrush* const Brush = &brush_;
  TPen* const Pen = &pen_;
  TFont* const Font = &font_;

  // Canvas->Pixels[x][y] reads or writes one pixel; reading outside the image gives black.
  class PixelRef {
   public:
    PixelRef& operator=(TColor c) {
      canvas_.SetPixel(x_, y_, c);
      return *this;
    }
    operator TColor() const { return canvas_.GetPixel(x_, y_); }

   private:
    friend class TCanvas;
    PixelRef(TCanvas& canvas, int x, int y) : canvas_(canvas), x_(x), y_(y) {}
    TCanvas& canvas_;
    int x_, y_;
  };
  class PixelColumn {
   public:
    PixelRef operator[](int y) const { return PixelRef(canvas_, x_, y); }

   private:
    friend class TCanvas;
    PixelColumn(TCanvas& canvas, int x) : canvas_(canvas), x_(x) {}
    TCanvas& canvas_;
    int x_;
  };
  class PixelGrid {
   public:
    PixelColumn operator[](int x) const { return PixelColumn(canvas_, x); }

   private:
    friend class TCanvas;
    explicit PixelGrid(TCanvas& canvas) : canvas_(canvas) {}
    TCanvas& canvas_;
  };
  const PixelGrid Pixels{*this};

  void SetPixel(int x, int y, TColor color);
  TColor GetPixel(int x, int y) const;

  // The whole image.
  TRect ClipRect() const { return image_.Bounds(); }

  // Fills with the brush colour; Right and Bottom are not filled.
  void FillRect(const TRect& rect);

  // Opaque text: each character cell (of the built-in face) in the brush colour, the
  // glyphs in the font colour. Leaves the pen position at the end of the text.
  void TextOut(int x, int y, std::string_view text);
  int TextWidth(std::string_view text) const;

  // A pen line from the pen position up to, not including, (x, y).
  void MoveTo(int x, int y) { pen_pos_ = {x, y}; }
  void LineTo(int x, int y);
  TPoint PenPos() const { return pen_pos_; }

  // Draws a shape of greys (each level in all three channels) with its top-left corner
  // at (x, y), with the channels that `channels` leaves at 0 taken out: the fast way to
  // draw a lit shape. Its pixels outside the row's run are left untouched.
  void DrawGreyShape(int x, int y, const TGreyShape& shape, TColor channels);

  // Copies `source` onto `dest`, each of its pixels repeated over dest's size over its own
  // (a whole number of times, for a face drawn at a whole scale).
  void StretchDraw(const TRect& dest, const TPixelImage& source);

  // What changed since the last call, and forgets it.
  TChanges TakeChanged();
  // Whether anything changed since TakeChanged was last called.
  bool HasChanges() const { return !blacked_.IsEmpty() || !changed_.IsEmpty(); }
  // Counts all that was drawn since the last black-out as changed: what a window that shows
  // black wherever nothing was put needs to show the whole picture again.
  void MarkDrawnChanged() { changed_ = drawn_; }

 private:
  void Changed(const TRect& rect) {
    const TRect r = Intersect(rect, image_.Bounds());
    changed_.Add(r);
    drawn_.Add(r);
  }
  // Blacks out the whole image by filling only where it was drawn on.
  void BlackOut();
  bool Inside(long long x, long long y) const {
    return x >= 0 && y >= 0 && x < image_.Width() && y < image_.Height();
  }

  TPixelImage& image_;
  TBrush brush_;
  TPen pen_;
  TFont font_;
  TPoint pen_pos_;
  TRegion changed_;
  TRegion blacked_;  // blacked out since the last TakeChanged
  TRegion drawn_;    // where the image may be other than black
};
