// SPDX-License-Identifier: MIT
#include "ui/canvas.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "ui/font.h"

namespace {
__extension__ typedef __int128 Int128;  // a product of two 64-bit values

// The inner loops of FillRect and DrawGreyShape, in plain C++ (vectorised for AVX2 too), and
// with AVX-512 where the processor has it, chosen once at run time: a spot then costs about
// as much as filling its square, on any processor.
__attribute__((target_clones("avx2", "default"))) void FillRowPortable(TPixel* __restrict dst,
                                                                       int n, TPixel p) {
  for (int i = 0; i < n; ++i) dst[i] = p;
}

using FillRowCode = void (*)(TPixel*, int, TPixel);

// A grey shape's rows as they land on an image: each row's run clipped to the image's
// columns; and the box around what they lit.
struct ShapeOnImage {
  TPixel* row;  // the image's row of the shape's first row drawn
  std::ptrdiff_t pitch;
  const std::uint8_t* greys;  // that row of the shape
  std::size_t greys_pitch;
  const std::pair<int, int>* runs;
  int rows;
  long long x, image_width;
  TPixel mask;
  long long drawn_left, drawn_right;
  int first_drawn = -1, last_drawn = -1;  // rows from the first drawn
};

// Each visible run, masked: inlined into the code of each processor, with its row code. What
// the rows need is read into locals first, so that the pixel stores, which the compiler must
// assume may alias the shape's fields, do not make it read them again for every row.
template <class Row>
__attribute__((always_inline)) inline void MaskRuns(ShapeOnImage& s, Row row) {
  TPixel* image_row = s.row;
  const std::uint8_t* greys = s.greys;
  const std::ptrdiff_t pitch = s.pitch;
  const std::size_t greys_pitch = s.greys_pitch;
  const std::pair<int, int>* runs = s.runs;
  const int rows = s.rows;
  const long long x = s.x, image_width = s.image_width;
  const TPixel mask = s.mask;
  long long drawn_left = s.drawn_left, drawn_right = s.drawn_right;
  int first_drawn = -1, last_drawn = -1;
  for (int k = 0; k < rows; ++k, image_row += pitch, greys += greys_pitch) {
    const auto [from, to] = runs[k];
    const long long a = std::max<long long>(x + from, 0);
    const long long b = std::min<long long>(x + to, image_width);
    if (a >= b) continue;
    row(image_row + a, greys + (a - x), static_cast<int>(b - a), mask);
    drawn_left = std::min(drawn_left, a);
    drawn_right = std::max(drawn_right, b);
    if (first_drawn < 0) first_drawn = k;
    last_drawn = k;
  }
  s.drawn_left = drawn_left;
  s.drawn_right = drawn_right;
  s.first_drawn = first_drawn;
  s.last_drawn = last_drawn;
}

// A grey level's pixel: the level in each colour channel on, opaque.
inline TPixel GreyPixel(std::uint8_t level, TPixel mask) {
  const TPixel v = level;
  return ((v | v << 8 | v << 16) & mask) | OpaqueAlpha;
}

__attribute__((target_clones("avx2", "default"))) void MaskShapePortable(ShapeOnImage& s) {
  MaskRuns(s, [](TPixel* __restrict dst, const std::uint8_t* __restrict src, int n, TPixel mask) {
    for (int i = 0; i < n; ++i) dst[i] = GreyPixel(src[i], mask);
  });
}
using MaskShapeCode = void (*)(ShapeOnImage&);

#if defined(__x86_64__)
__attribute__((target("avx512f"))) void FillRow512(TPixel* dst, int n, TPixel p) {
  const __m512i sixteen = _mm512_set1_epi32(static_cast<int>(p));
  int i = 0;
  for (; i + 16 <= n; i += 16) _mm512_storeu_si512(dst + i, sixteen);
  if (i < n)
    _mm512_mask_storeu_epi32(dst + i, static_cast<__mmask16>((1u << (n - i)) - 1), sixteen);
}

// Sixteen pixels of sixteen levels: each level widened into its pixel's low byte, copied into
// the pixel's other two colour bytes, masked to the channels on, and made opaque.
__attribute__((target("avx512f,avx512bw,avx512vl"))) inline __m512i SixteenGreys(__m128i levels,
                                                                                 __m512i channels,
                                                                                 __m512i alpha) {
  // A shuffle indexes bytes within each 128-bit lane, where pixel k's level is byte 4k: each
  // pixel's bytes 0, 1 and 2 from there, byte 3 zero (the high bit of its index).
  alignas(64) static constexpr std::uint32_t kSpread[16] = {
      0x80000000, 0x80040404, 0x80080808, 0x800C0C0C, 0x80000000, 0x80040404,
      0x80080808, 0x800C0C0C, 0x80000000, 0x80040404, 0x80080808, 0x800C0C0C,
      0x80000000, 0x80040404, 0x80080808, 0x800C0C0C};
  const __m512i spread = _mm512_load_si512(kSpread);
  // The masked forms: GCC 12's plain ones read an undefined vector that it then warns of.
  const __m512i grey =
      _mm512_maskz_shuffle_epi8(~__mmask64{0}, _mm512_maskz_cvtepu8_epi32(0xFFFF, levels), spread);
  return _mm512_ternarylogic_epi32(grey, channels, alpha, 0xEA);  // (grey & channels) | alpha
}

__attribute__((target("avx512f,avx512bw,avx512vl"))) inline void MaskRow512(TPixel* dst,
                                                                            const std::uint8_t* src,
                                                                            int n, TPixel mask) {
  const __m512i channels = _mm512_set1_epi32(static_cast<int>(mask));
  const __m512i alpha = _mm512_set1_epi32(static_cast<int>(OpaqueAlpha));
  int i = 0;
  for (; i + 16 <= n; i += 16)
    _mm512_storeu_si512(
        dst + i,
        SixteenGreys(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)), channels, alpha));
  if (i < n) {
    const auto left = static_cast<__mmask16>((1u << (n - i)) - 1);
    _mm512_mask_storeu_epi32(dst + i, left,
                             SixteenGreys(_mm_maskz_loadu_epi8(left, src + i), channels, alpha));
  }
}

__attribute__((target("avx512f,avx512bw,avx512vl"))) void MaskShape512(ShapeOnImage& s) {
  MaskRuns(s, MaskRow512);
}

// Sixteen pixels of sixteen levels with AVX2: the sixteen bytes in both 128-bit lanes, and
// two shuffles that widen them into their pixels' three colour bytes, byte 3 zero: lane 0
// takes levels 0-3 and 8-11, lane 1 levels 4-7 and 12-15. What the compiler makes of the
// plain loop widens twice and shifts and adds twice for eight: a spot cost twice its
// square's fill so. With every channel on, the mask is left out.
template <bool kMasked>
__attribute__((target("avx2"))) inline __m256i Opaque(__m256i greys, __m256i channels,
                                                      __m256i alpha) {
  if constexpr (kMasked) greys = _mm256_and_si256(greys, channels);
  return _mm256_or_si256(greys, alpha);
}

template <bool kMasked>
__attribute__((target("avx2"))) inline void MaskRow256(TPixel* dst, const std::uint8_t* src, int n,
                                                       TPixel mask) {
  const __m256i low = _mm256_setr_epi32(static_cast<int>(0x80000000), static_cast<int>(0x80010101),
                                        static_cast<int>(0x80020202), static_cast<int>(0x80030303),
                                        static_cast<int>(0x80040404), static_cast<int>(0x80050505),
                                        static_cast<int>(0x80060606), static_cast<int>(0x80070707));
  const __m256i high = _mm256_add_epi8(low, _mm256_set1_epi32(0x00080808));
  const __m256i channels = _mm256_set1_epi32(static_cast<int>(mask));
  const __m256i alpha = _mm256_set1_epi32(static_cast<int>(OpaqueAlpha));
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m256i levels =
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
                        Opaque<kMasked>(_mm256_shuffle_epi8(levels, low), channels, alpha));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i + 8),
                        Opaque<kMasked>(_mm256_shuffle_epi8(levels, high), channels, alpha));
  }
  // The last up to 15: eight more, then one at a time (a masked store is slow on some
  // processors).
  if (i + 8 <= n) {
    std::int64_t eight;
    std::memcpy(&eight, src + i, sizeof eight);
    _mm256_storeu_si256(
        reinterpret_cast<__m256i*>(dst + i),
        Opaque<kMasked>(_mm256_shuffle_epi8(_mm256_set1_epi64x(eight), low), channels, alpha));
    i += 8;
  }
  for (; i < n; ++i) dst[i] = GreyPixel(src[i], mask);
}

__attribute__((target("avx2"))) void MaskShape256(ShapeOnImage& s) {
  if ((s.mask & 0xFFFFFF) == 0xFFFFFF)
    MaskRuns(s, MaskRow256<false>);
  else
    MaskRuns(s, MaskRow256<true>);
}
#endif

FillRowCode ChooseFillRow() {
#if defined(__x86_64__)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f")) return FillRow512;
#endif
  return FillRowPortable;
}

MaskShapeCode ChooseMaskShape() {
#if defined(__x86_64__)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
      __builtin_cpu_supports("avx512vl"))
    return MaskShape512;
  if (__builtin_cpu_supports("avx2")) return MaskShape256;
#endif
  return MaskShapePortable;
}

const FillRowCode FillRow = ChooseFillRow();
const MaskShapeCode MaskShape = ChooseMaskShape();

// A fill larger than a processor's last cache goes around the caches: plain stores would
// first read every line they write, and what they write is not read back soon (the display
// server paints a clear's black itself). Measured, a 4K window fills 20% faster so, an 8K
// one 30%; below this size plain stores are as fast or faster, and leave the pixels cached
// for the show.
constexpr std::size_t kStreamedFillAtLeast = std::size_t{24} << 20;
// A black-out on a picture larger than that goes around the caches too, whatever its own
// size: its rows lie a whole picture's row apart and were drawn a while ago, and at 8K plain
// stores blacked 40 spots' rows at a third of the speed. On smaller pictures what was drawn
// is often still cached, where plain stores are 3 times as fast as streamed ones.
bool StreamsBlackOut(const TPixelImage& image) {
  return static_cast<std::size_t>(image.Width()) * static_cast<std::size_t>(image.Height()) *
             sizeof(TPixel) >=
         kStreamedFillAtLeast;
}

void StreamRow(TPixel* dst, int n, TPixel p) {
#if defined(__SSE2__)
  int i = 0;
  for (; i < n && reinterpret_cast<std::uintptr_t>(dst + i) % 16 != 0; ++i) dst[i] = p;
  const __m128i four = _mm_set1_epi32(static_cast<int>(p));
  for (; i + 4 <= n; i += 4) _mm_stream_si128(reinterpret_cast<__m128i*>(dst + i), four);
  for (; i < n; ++i) dst[i] = p;
#else
  FillRow(dst, n, p);
#endif
}

// Four pixels of a text's row: paper where the bit of `bits` that each lane names is clear,
// paper ^ ink_diff where it is set.
using Four = TPixel __attribute__((vector_size(16)));
static_assert(builtin_font::Advance == 7);
inline Four PaperOrInk(TPixel paper, TPixel ink_diff, unsigned bits, Four lane_bits) {
  const Four set = reinterpret_cast<Four>(((Four{} + bits) & lane_bits) != 0);
  return paper ^ (ink_diff & set);
}

// Fills rectangles that lie inside the image; `streamed` sends them around the caches
// whatever their size.
void FillRects(TPixelImage& image, std::span<const TRect> rects, TPixel p, bool streamed = false) {
  std::size_t bytes = 0;
  for (const TRect& r : rects)
    bytes +=
        static_cast<std::size_t>(r.Width()) * static_cast<std::size_t>(r.Height()) * sizeof(TPixel);
  streamed = streamed || bytes >= kStreamedFillAtLeast;
  for (const TRect& r : rects)
    for (int y = r.Top; y < r.Bottom; ++y) {
      TPixel* row = image.Row(y) + r.Left;
      if (streamed)
        StreamRow(row, r.Width(), p);
      else
        FillRow(row, r.Width(), p);
    }
#if defined(__SSE2__)
  if (streamed) _mm_sfence();  // in memory before the display server is told to read it
#endif
}

}  // namespace

void TCanvas::SetPixel(int x, int y, TColor color) {
  if (!Inside(x, y)) return;
  image_.Row(y)[x] = PixelFromColor(ColorToRGB(color));
  Changed({x, y, x + 1, y + 1});
}

TColor TCanvas::GetPixel(int x, int y) const {
  if (!Inside(x, y)) return clBlack;
  return ColorFromPixel(image_.Row(y)[x]);
}

void TCanvas::FillRect(const TRect& rect) {
  const TRect r = Intersect(rect, image_.Bounds());
  if (r.IsEmpty()) return;
  const TPixel p = PixelFromColor(ColorToRGB(brush_.Color));
  if (p == BlackPixel && r == image_.Bounds()) return BlackOut();
  FillRects(image_, {&r, 1}, p);
  Changed(r);
}

int TCanvas::TextWidth(std::string_view text) const {
  const auto width = static_cast<long long>(text.size()) * builtin_font::Advance;
  return ClampToInt(width);
}

void TCanvas::StretchDraw(const TRect& dest, const TPixelImage& source) {
  const TRect r = Intersect(dest, image_.Bounds());
  if (r.IsEmpty() || source.Width() <= 0 || source.Height() <= 0) return;
  const long long dw = dest.Width(), dh = dest.Height();
  for (int y = r.Top; y < r.Bottom; ++y) {
    const TPixel* from = source.Row(static_cast<int>((y - dest.Top) * source.Height() / dh));
    TPixel* to = image_.Row(y);
    for (int x = r.Left; x < r.Right; ++x)
      to[x] = from[static_cast<int>((x - dest.Left) * source.Width() / dw)];
  }
  Changed(r);
}

void TCanvas::TextOut(int x, int y, std::string_view text) {
  const TPixel ink = PixelFromColor(ColorToRGB(font_.Color));
  const TPixel paper = PixelFromColor(ColorToRGB(brush_.Color));
  const TPixel ink_diff = ink ^ paper;
  const long long right = static_cast<long long>(x) + TextWidth(text);
  const TRect cells = Intersect(
      {x, y, ClampToInt(right), ClampToInt(static_cast<long long>(y) + builtin_font::CellHeight)},
      image_.Bounds());
  const auto first =
      static_cast<std::size_t>((static_cast<long long>(cells.Left) - x) / builtin_font::Advance);
  // A character at a time, its visible columns found once.
  for (std::size_t k = first; !cells.IsEmpty() && k < text.size(); ++k) {
    const long long left = x + static_cast<long long>(k) * builtin_font::Advance;
    if (left >= cells.Right) break;
    const int from = static_cast<int>(std::max<long long>(cells.Left - left, 0));
    const int to = static_cast<int>(std::min<long long>(cells.Right - left, builtin_font::Advance));
    const std::uint8_t* rows = builtin_font::Glyph(text[k]) + (cells.Top - y);
    for (int py = cells.Top; py < cells.Bottom; ++py) {
      TPixel* at = image_.Row(py) + (left + from);
      const unsigned bits = *rows++;
      if (to - from == builtin_font::Advance) {
        // A whole cell's row as two vectors of four that overlap by a pixel, each pixel
        // chosen by its bit's mask.
        const Four low = PaperOrInk(paper, ink_diff, bits, Four{1, 2, 4, 8});
        const Four high = PaperOrInk(paper, ink_diff, bits, Four{8, 16, 32, 64});
        std::memcpy(at, &low, sizeof low);
        std::memcpy(at + builtin_font::Advance - 4, &high, sizeof high);
        continue;
      }
      // Chosen by mask, not by branch: a glyph's bits cannot be predicted.
      for (int column = 0; column < to - from; ++column)
        at[column] = paper ^ (ink_diff & (0u - (bits >> (from + column) & 1u)));
    }
  }
  Changed(cells);
  pen_pos_ = {ClampToInt(right), y};
}

void TCanvas::LineTo(int x, int y) {
  // Bresenham along the major axis, halves rounded towards the start; only the steps that can land
  // inside the image are walked, so a line of any length costs at most the image's size.
  const long long x0 = pen_pos_.X, y0 = pen_pos_.Y;
  const long long dx = static_cast<long long>(x) - x0, dy = static_cast<long long>(y) - y0;
  const bool x_major = std::llabs(dx) >= std::llabs(dy);
  const long long major = x_major ? std::llabs(dx) : std::llabs(dy);
  const long long minor = x_major ? std::llabs(dy) : std::llabs(dx);
  const long long s_major = (x_major ? dx : dy) < 0 ? -1 : 1;
  const long long s_minor = (x_major ? dy : dx) < 0 ? -1 : 1;
  const long long start = x_major ? x0 : y0;
  const long long limit = x_major ? image_.Width() : image_.Height();
  // Steps i in [0, major) whose major coordinate start + s_major * i lies in [0, limit).
  long long first = 0, last = major - 1;
  if (s_major > 0) {
    first = std::max(first, -start);
    last = std::min(last, limit - 1 - start);
  } else {
    first = std::max(first, start - (limit - 1));
    last = std::min(last, start);
  }
  const TPixel p = PixelFromColor(ColorToRGB(pen_.Color));
  if (first > last) {
    pen_pos_ = {x, y};
    return;
  }
  if (minor == 0) {  // along a row or a column: its pixels are known without stepping
    const long long across = x_major ? y0 : x0;
    const long long low = std::min(start + s_major * first, start + s_major * last);
    const long long high = std::max(start + s_major * first, start + s_major * last) + 1;
    if (across >= 0 && across < (x_major ? image_.Height() : image_.Width())) {
      TRect line = x_major ? TRect{static_cast<int>(low), static_cast<int>(across),
                                   static_cast<int>(high), static_cast<int>(across) + 1}
                           : TRect{static_cast<int>(across), static_cast<int>(low),
                                   static_cast<int>(across) + 1, static_cast<int>(high)};
      if (x_major)
        std::fill(image_.Row(line.Top) + line.Left, image_.Row(line.Top) + line.Right, p);
      else
        for (int py = line.Top; py < line.Bottom; ++py) image_.Row(py)[line.Left] = p;
      Changed(line);
    }
    pen_pos_ = {x, y};
    return;
  }
  // The offset of step i is floor((2 i minor + major - 1) / (2 major)): divided once at the
  // first step, then carried, as minor <= major moves it by at most 1 a step.
  const long long twice_major = 2 * major, twice_minor = 2 * minor;
  long long offset = 0, rest = major - 1;
  if (first > 0) {  // a start outside the image; from inside, the division is known
    const Int128 at_first = static_cast<Int128>(2) * first * minor + major - 1;
    offset = static_cast<long long>(at_first / twice_major);
    rest = static_cast<long long>(at_first % twice_major);
  }
  long long left = image_.Width(), top = image_.Height(), right = 0, bottom = 0;
  for (long long i = first; i <= last; ++i) {
    const long long a = start + s_major * i;
    const long long b = (x_major ? y0 : x0) + s_minor * offset;
    const long long px = x_major ? a : b, py = x_major ? b : a;
    if (Inside(px, py)) {
      image_.Row(static_cast<int>(py))[px] = p;
      left = std::min(left, px);
      right = std::max(right, px + 1);
      top = std::min(top, py);
      bottom = std::max(bottom, py + 1);
    }
    rest += twice_minor;
    if (rest >= twice_major) {
      rest -= twice_major;
      ++offset;
    }
  }
  if (left < right)
    Changed({static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
             static_cast<int>(bottom)});
  pen_pos_ = {x, y};
}

void TCanvas::DrawGreyShape(int x, int y, const TGreyShape& shape, TColor channels) {
  const long long top = std::max<long long>(y, 0);
  const long long bottom =
      std::min<long long>(static_cast<long long>(y) + shape.Height, image_.Height());
  if (top >= bottom) return;
  const auto k = static_cast<std::size_t>(top - y);
  ShapeOnImage s{.row = image_.Row(static_cast<int>(top)),
                 .pitch = image_.Height() > 1 ? image_.Row(1) - image_.Row(0) : 0,
                 .greys = shape.Greys + k * static_cast<std::size_t>(shape.Width),
                 .greys_pitch = static_cast<std::size_t>(shape.Width),
                 .runs = shape.Runs + k,
                 .rows = static_cast<int>(bottom - top),
                 .x = x,
                 .image_width = image_.Width(),
                 .mask = PixelFromColor(ColorToRGB(channels)),
                 .drawn_left = image_.Width(),
                 .drawn_right = 0};
  MaskShape(s);
  if (s.first_drawn >= 0)
    Changed({static_cast<int>(s.drawn_left), static_cast<int>(top + s.first_drawn),
             static_cast<int>(s.drawn_right), static_cast<int>(top + s.last_drawn + 1)});
}

// Runs of a row this close are blacked as one: the black between them is cheaper to fill
// again than to start another run (about 1 KB of stores, here and in a display server), and
// with less than a page of it no page is written that the runs leave alone.
constexpr int kJoinedAcross = 256;

void TCanvas::BlackOut() {
  if (drawn_.IsEmpty()) return;
  // Outside what was drawn the image is black already, also between the runs joined.
  std::vector<TRect> bands = drawn_.Bands(kJoinedAcross);
  for (TRect& band : bands) {
    band = Intersect(band, image_.Bounds());
    blacked_.Add(band);
  }
  FillRects(image_, bands, BlackPixel, StreamsBlackOut(image_));
  drawn_ = {};
}

TChanges TCanvas::TakeChanged() {
  TChanges changes{.Blacked = blacked_, .Drawn = changed_};
  blacked_ = {};
  changed_ = {};
  return changes;
}
