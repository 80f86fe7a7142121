// SPDX-License-Identifier: MIT
// What the window costs: showing a spot against showing a whole frame, and the real
// program against the least SDL2 program with the same window, in a private 1920 by 1080
// X server: start-up, memory and the time from a click to its spot on the screen.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "x_session.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr std::uint32_t kGrey = 0x808080, kWhite = 0xFFFFFF, kBlack = 0x000000;
constexpr int kPollUs = 50;  // how often the screen is looked at while a time runs

XSession& Screen() {
  static XSession x(kWidth, kHeight);
  return x;
}

// A window of the benchmark's own on the private screen, showing its surface as Spots does.
struct OwnWindow {
  OwnWindow() {
    setenv("DISPLAY", Screen().Name().c_str(), 1);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return;
    window = SDL_CreateWindow("bench", 0, 0, kWidth, kHeight, SDL_WINDOW_BORDERLESS);
    if (window != nullptr) surface = SDL_GetWindowSurface(window);
  }
  ~OwnWindow() {
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_Quit();
  }
  SDL_Window* window = nullptr;
  SDL_Surface* surface = nullptr;
};

void ShowRects(benchmark::State& state, const SDL_Rect& rect) {
  if (!Screen().Ok()) return state.SkipWithError("no Xvfb");
  OwnWindow own;
  if (own.surface == nullptr) return state.SkipWithError(SDL_GetError());
  SDL_FillRect(own.surface, nullptr, 0x404040);
  for (auto _ : state) SDL_UpdateWindowSurfaceRects(own.window, &rect, 1);
}

void BM_ShowSpotRect(benchmark::State& state) {
  ShowRects(state, {860, 440, 201, 201});
}
BENCHMARK(BM_ShowSpotRect)
    ->UseRealTime()
    ->Repetitions(5)
    ->MinTime(0.05)
    ->ReportAggregatesOnly(true);

void BM_ShowWholeFrame(benchmark::State& state) {
  ShowRects(state, {0, 0, kWidth, kHeight});
}
BENCHMARK(BM_ShowWholeFrame)
    ->UseRealTime()
    ->Repetitions(5)
    ->MinTime(0.05)
    ->ReportAggregatesOnly(true);

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

// The first frame of each program: Spots' panel is white at (0, 2); the bare window is
// black all over, against the grey screen behind it.
struct Program {
  const char* path;
  std::uint32_t first_frame;
};
constexpr Program kSpots{SPOTS_PROGRAM, kWhite};
constexpr Program kBare{BARE_PROGRAM, kBlack};

std::unique_ptr<ChildProcess> Start(const Program& program) {
  auto child = std::make_unique<ChildProcess>(std::vector<std::string>{program.path},
                                              std::vector<std::string>{Screen().EnvDisplay()});
  if (!Screen().WaitForPixel(0, 2, program.first_frame, 10000, kPollUs)) return nullptr;
  return child;
}

void Stop(std::unique_ptr<ChildProcess> child) {
  child->Signal(SIGTERM);
  child->Wait(5000);
  Screen().WaitForPixel(0, 2, kGrey, 5000);
}

void StartUp(benchmark::State& state, const Program& program) {
  if (!Screen().Ok()) return state.SkipWithError("no Xvfb");
  Screen().SetRootColour(kGrey);
  for (auto _ : state) {
    const auto start = Clock::now();
    auto child = Start(program);
    if (!child) return state.SkipWithError("no first frame");
    state.SetIterationTime(Seconds(start));
    Stop(std::move(child));
  }
}

void BM_StartSpots(benchmark::State& state) {
  StartUp(state, kSpots);
}
BENCHMARK(BM_StartSpots)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

void BM_StartBareWindow(benchmark::State& state) {
  StartUp(state, kBare);
}
BENCHMARK(BM_StartBareWindow)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

long PeakRssKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

// Places of spots on the screen, 210 px apart, clear of the panel: 8 by 5 of them.
constexpr int kPlaces = 40;
std::pair<int, int> Place(int i) {
  return {150 + i % 8 * 210, 150 + i / 8 % 5 * 210};
}

void PeakMemory(benchmark::State& state, const Program& program, int spots) {
  if (!Screen().Ok()) return state.SkipWithError("no Xvfb");
  Screen().SetRootColour(kGrey);
  for (auto _ : state) {
    auto child = Start(program);
    if (!child) return state.SkipWithError("no first frame");
    for (int i = 0; i < spots; ++i) {
      const auto [x, y] = Place(i);
      Screen().FakeClick(x, y);
      if (!Screen().WaitForPixel(x, y, kWhite, 5000)) return state.SkipWithError("no spot");
    }
    state.counters["peak_rss_kb"] = static_cast<double>(PeakRssKb(child->Pid()));
    Stop(std::move(child));
  }
}

void BM_PeakRssSpots(benchmark::State& state) {
  PeakMemory(state, kSpots, kPlaces);
}
BENCHMARK(BM_PeakRssSpots)->Iterations(1);

void BM_PeakRssBareWindow(benchmark::State& state) {
  PeakMemory(state, kBare, 0);
}
BENCHMARK(BM_PeakRssBareWindow)->Iterations(1);

void ClickToScreen(benchmark::State& state, const Program& program) {
  if (!Screen().Ok()) return state.SkipWithError("no Xvfb");
  Screen().SetRootColour(kGrey);
  auto child = Start(program);
  if (!child) return state.SkipWithError("no first frame");
  int i = 0;
  for (auto _ : state) {
    if (i == kPlaces) {  // the screen is full: a right click clears it, untimed
      Screen().FakeClick(Place(0).first, Place(0).second, 3);
      Screen().WaitForPixel(Place(kPlaces - 1).first, Place(kPlaces - 1).second, kBlack, 5000);
      i = 0;
    }
    const auto [x, y] = Place(i++);
    const auto start = Clock::now();
    Screen().FakeClick(x, y);
    if (!Screen().WaitForPixel(x, y, kWhite, 5000, kPollUs)) return state.SkipWithError("no spot");
    state.SetIterationTime(Seconds(start));
  }
  Stop(std::move(child));
}

void BM_ClickSpots(benchmark::State& state) {
  ClickToScreen(state, kSpots);
}
BENCHMARK(BM_ClickSpots)->UseManualTime()->Iterations(96)->Unit(benchmark::kMicrosecond);

void BM_ClickBareWindow(benchmark::State& state) {
  ClickToScreen(state, kBare);
}
BENCHMARK(BM_ClickBareWindow)->UseManualTime()->Iterations(96)->Unit(benchmark::kMicrosecond);

}  // namespace
