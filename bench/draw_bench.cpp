// SPDX-License-Identifier: MIT
// What a click costs inside the program: drawing a spot, against filling its square and
// against drawing it the long way; admitting a point against a full screen of spots.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "app/Unit1.h"
#include "field/registry.h"
#include "field/spot.h"
#include "main_form_harness.h"
#include "ui/canvas.h"
#include "ui/image.h"

namespace {

// Short runs, counted by their median: the machine's neighbours come and go. 21 of them keep
// each ratio within about 0.1 from one `make bench` to the next.
void Repeated(benchmark::internal::Benchmark* b) {
  b->Repetitions(21)->MinTime(0.05)->ReportAggregatesOnly(true);
}

// The main form at 1920 by 1080, as the program has it.
struct Screen : MainFormHarness {
  Screen() : MainFormHarness(1920, 1080) {
    CenterX = 960;
    CenterY = 540;
  }
};

void BM_DrawSpot(benchmark::State& state) {
  Screen screen;
  for (auto _ : state) {
    screen.form.DrawSpot(SpotRadius);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawSpot)->Apply(Repeated);

void BM_FillSpotSquare(benchmark::State& state) {
  Screen screen;
  TCanvas& canvas = *screen.form.Canvas;
  canvas.Brush->Color = clWhite;
  for (auto _ : state) {
    canvas.FillRect(
        {960 - SpotRadius, 540 - SpotRadius, 960 + SpotRadius + 1, 540 + SpotRadius + 1});
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FillSpotSquare)->Apply(Repeated);

// The two above side by side: 32 spots, then 32 fills of the square, on the same canvas, and
// the median of their ratios. A core's neighbours come and go within seconds and slow the
// two unlike: taken moment by moment, the ratio stays put.
void BM_SpotPerFill(benchmark::State& state) {
  Screen screen;
  TCanvas& canvas = *screen.form.Canvas;
  const TRect square{960 - SpotRadius, 540 - SpotRadius, 960 + SpotRadius + 1,
                     540 + SpotRadius + 1};
  std::vector<double> ratios, spots, fills;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 32; ++i) {
      screen.form.DrawSpot(SpotRadius);
      benchmark::ClobberMemory();
    }
    const auto drawn = std::chrono::steady_clock::now();
    canvas.Brush->Color = clWhite;
    for (int i = 0; i < 32; ++i) {
      canvas.FillRect(square);
      benchmark::ClobberMemory();
    }
    const auto filled = std::chrono::steady_clock::now();
    spots.push_back(std::chrono::duration<double>(drawn - start).count() / 32);
    fills.push_back(std::chrono::duration<double>(filled - drawn).count() / 32);
    ratios.push_back(spots.back() / fills.back());
  }
  const auto median = [](std::vector<double>& v) {
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  state.counters["spot_per_fill"] = median(ratios);
  // Each side alone, in nanoseconds a call: which of them moves when the ratio does.
  state.counters["spot_ns"] = median(spots) * 1e9;
  state.counters["fill_ns"] = median(fills) * 1e9;
}
BENCHMARK(BM_SpotPerFill)->Iterations(2000)->Repetitions(3)->ReportAggregatesOnly(true);

// A right click on 40 spots spread over the screen, against filling the whole window: a
// clear costs what was drawn.
void BM_ClearFortySpots(benchmark::State& state) {
  Screen screen;
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < 40; ++i) screen.Click(150 + i % 8 * 231, 150 + i / 8 * 210);
    state.ResumeTiming();
    screen.Press(mbRight, 5, 500);
    screen.Release(mbRight, 5, 500);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ClearFortySpots)->Apply(Repeated);

void BM_FillWindow(benchmark::State& state) {
  Screen screen;
  TCanvas& canvas = *screen.form.Canvas;
  canvas.Brush->Color = clSilver;  // not black, which is a clear
  for (auto _ : state) {
    canvas.FillRect(canvas.ClipRect());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FillWindow)->Apply(Repeated);

// The same at 7680 by 4320, a picture far larger than the caches.
void BM_FillWindow8K(benchmark::State& state) {
  TPixelImage image(7680, 4320);
  TCanvas canvas(image);
  canvas.Brush->Color = clSilver;
  for (auto _ : state) {
    canvas.FillRect(canvas.ClipRect());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FillWindow8K)->Apply(Repeated);

// The spot drawn with the literal steps: per pixel the distance by powers in long double,
// the brightness rounded, and one checked pixel write.
void NaiveSpot(TCanvas& canvas, int cx, int cy, int r) {
  for (int x = cx - r; x <= cx + r; ++x)
    for (int y = cy - r; y <= cy + r; ++y) {
      const long double s = std::pow(static_cast<long double>(x - cx), 2.0L) +
                            std::pow(static_cast<long double>(y - cy), 2.0L);
      const long double root = s == 0 ? 0 : std::exp(0.5L * std::log(s));
      const long double d = std::nearbyint(static_cast<double>(root));
      int v = 0;
      if (d < r) v = 255 - static_cast<int>(std::nearbyint(static_cast<double>(d * 255 / r)));
      if (v != 0)
        canvas.Pixels[x][y] =
            static_cast<TColor>(v) + static_cast<TColor>(v) * 256 + static_cast<TColor>(v) * 65536;
    }
}

void BM_NaiveSpot(benchmark::State& state) {
  Screen screen;
  for (auto _ : state) {
    NaiveSpot(*screen.form.Canvas, 960, 540, SpotRadius);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_NaiveSpot)->Apply(Repeated);

// 1000 spots 200 apart, about the most a large screen holds, and a point that passes them
// all: the spacing rule compares it with every spot.
void BM_AdmitAgainst1000Spots(benchmark::State& state) {
  TSpotRegistry points;
  for (int i = 0; i < 1000; ++i) points.Add(SpotKey(i % 40 * 200, i / 40 * 200));
  for (auto _ : state) {
    if (AdmitPoint(points, -1000, -1000) != TAdmission::Admitted) state.SkipWithError("refused");
    points.Delete(points.Count() - 1);
  }
}
BENCHMARK(BM_AdmitAgainst1000Spots)->Apply(Repeated);

}  // namespace
