// SPDX-License-Identifier: MIT
// What the window costs: the server's work for showing a spot against a whole frame, through
// Spots' own X11 picture; and the real program against a lean SDL2 program that does the
// same job and against the same job done on bare Xlib (with its pages given at start, or
// not), in private X servers of 1920 by 1080 and 7680 by 4320: start-up, memory, the time
// from a click to its spot on the screen, and a clear.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/x11/x11_picture.h"
#include "proc_status.h"
#include "timer_slack.h"
#include "ui/canvas.h"
#include "x_session.h"

namespace {

struct Size {
  const char* name;
  int width, height;
};
constexpr Size k1080p{"1080p", 1920, 1080}, k8K{"8K", 7680, 4320};
constexpr int kWidth = k1080p.width, kHeight = k1080p.height;
constexpr std::uint32_t kGrey = 0x808080, kWhite = 0xFFFFFF, kBlack = 0x000000;
constexpr int kPollUs = 20;  // how often the screen is looked at while a time runs

// The private screen of this size, started at its first use and kept: the benchmarks'
// runs are interleaved, size with size.
XSession& Screen(const Size& size = k1080p) {
  static std::map<const Size*, std::unique_ptr<XSession>> screens;
  std::unique_ptr<XSession>& x = screens[&size];
  if (!x)
    x = WithInheritedTimerSlack(
        [&] { return std::make_unique<XSession>(size.width, size.height); });
  return *x;
}

// A window of the benchmark's own on the private screen, with Spots' own X11 picture.
struct OwnWindow {
  OwnWindow() {
    display = XOpenDisplay(Screen().Name().c_str());
    if (display == nullptr) return;
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, kWidth,
                                              kHeight, 0, 0, BlackPixel(display, 0));
    XMapWindow(display, window);
    XSync(display, False);
    picture =
        std::make_unique<TX11Picture>(TX11Window{display, window, 0}, DefaultVisual(display, 0),
                                      DefaultDepth(display, 0), ReadX11Sharing(display));
    picture->Attach(image, kWidth, kHeight);
    TCanvas canvas(image);
    canvas.Brush->Color = static_cast<TColor>(0x404040);
    canvas.FillRect(canvas.ClipRect());
  }
  ~OwnWindow() {
    picture.reset();
    if (display != nullptr) XCloseDisplay(display);
  }
  Display* display = nullptr;
  TPixelImage image;
  std::unique_ptr<TX11Picture> picture;
};

// The server's work for a put of the rectangle: a batch of puts flushed, then one round trip
// for the batch, which returns once the server has done them all; the time is the batch's
// shared out among its puts.
void ShowRects(benchmark::State& state, const TRect& rect) {
  if (!Screen().Ok()) return state.SkipWithError("no Xvfb");
  OwnWindow own;
  if (own.picture == nullptr) return state.SkipWithError("no X display");
  constexpr int kBatch = 32;
  const std::vector<TRect> batch(kBatch, rect);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    own.picture->Show(batch);
    XSync(own.display, False);
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kBatch);
  }
}

void BM_ServerShowsSpot(benchmark::State& state) {
  ShowRects(state, {860, 440, 1061, 641});
}
BENCHMARK(BM_ServerShowsSpot)
    ->UseManualTime()
    ->Repetitions(11)
    ->MinTime(0.05)
    ->ReportAggregatesOnly(true);

// What any put costs whatever its size: a figure beside the two above, with no goal.
void BM_ServerShowsOnePixel(benchmark::State& state) {
  ShowRects(state, {960, 540, 961, 541});
}
BENCHMARK(BM_ServerShowsOnePixel)
    ->UseManualTime()
    ->Repetitions(11)
    ->MinTime(0.05)
    ->ReportAggregatesOnly(true);

void BM_ServerShowsFrame(benchmark::State& state) {
  ShowRects(state, {0, 0, kWidth, kHeight});
}
BENCHMARK(BM_ServerShowsFrame)
    ->UseManualTime()
    ->Repetitions(11)
    ->MinTime(0.05)
    ->ReportAggregatesOnly(true);

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

// The first frame of each program: the panel, white at (0, 2) in every one of them, against
// the grey screen behind.
struct Program {
  const char* path;
  const char* argument;  // or null
  std::uint32_t first_frame;
};
constexpr Program kSpots{SPOTS_PROGRAM, nullptr, kWhite};
constexpr Program kBare{BARE_PROGRAM, nullptr, kWhite};
constexpr Program kFloor{FLOOR_PROGRAM, nullptr, kWhite};
constexpr Program kUntouchedFloor{FLOOR_PROGRAM, "--untouched", kWhite};
constexpr Program kXcbFloor{XCB_FLOOR_PROGRAM, nullptr, kWhite};

// Starts the program by posix_spawn, and waits until another client sees its first frame;
// `seconds`, where given, is the time from the spawn until then.
std::unique_ptr<ChildProcess> Start(XSession& screen, const Program& program,
                                    double* seconds = nullptr) {
  std::vector<std::string> argv{program.path};
  if (program.argument != nullptr) argv.emplace_back(program.argument);
  auto child =
      std::make_unique<ChildProcess>(argv, std::vector<std::string>{screen.EnvDisplay()}, "", true);
  if (!screen.WaitForPixel(0, 2, program.first_frame, 10000, kPollUs)) return nullptr;
  if (seconds != nullptr) *seconds = Seconds(child->StartedAt());
  return child;
}

void Stop(XSession& screen, std::unique_ptr<ChildProcess> child) {
  child->Signal(SIGTERM);
  child->Wait(5000);
  screen.WaitForPixel(0, 2, kGrey, 5000);
}

void StartUp(benchmark::State& state, const Size& size, const Program& program) {
  XSession& screen = Screen(size);
  if (!screen.Ok()) return state.SkipWithError("no Xvfb");
  screen.SetRootColour(kGrey);
  for (auto _ : state) {
    double seconds = 0;
    auto child = Start(screen, program, &seconds);
    if (!child) return state.SkipWithError("no first frame");
    state.SetIterationTime(seconds);
    Stop(screen, std::move(child));
  }
}

// The first click after start, sent 100 ms after the first frame is seen, as a quick user
// makes it: what was left for later (pages, the keyboard's description) is paid then.
void FirstClick(benchmark::State& state, const Size& size, const Program& program) {
  XSession& screen = Screen(size);
  if (!screen.Ok()) return state.SkipWithError("no Xvfb");
  screen.SetRootColour(kGrey);
  const auto [x, y] = std::pair{960, 540};
  for (auto _ : state) {
    auto child = Start(screen, program);
    if (!child) return state.SkipWithError("no first frame");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto start = Clock::now();
    screen.FakeClick(x, y);
    if (!screen.WaitForPixel(x, y, kWhite, 5000, kPollUs)) return state.SkipWithError("no spot");
    state.SetIterationTime(Seconds(start));
    Stop(screen, std::move(child));
  }
}

// How much of its picture a program holds in memory a second after its first frame: its
// resident shared memory against the picture's bytes. A floor that gives its pages holds
// all of it, which shows that no compiler dropped the stores that give them.
void PicturePages(benchmark::State& state, const Size& size, const Program& program) {
  XSession& screen = Screen(size);
  if (!screen.Ok()) return state.SkipWithError("no Xvfb");
  screen.SetRootColour(kGrey);
  for (auto _ : state) {
    auto child = Start(screen, program);
    if (!child) return state.SkipWithError("no first frame");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const double picture_kb = static_cast<double>(size.width) * size.height * 4 / 1024;
    state.counters["picture_resident"] =
        static_cast<double>(ProcStatusField(child->Pid(), "RssShmem:")) / picture_kb;
    Stop(screen, std::move(child));
  }
}

// The longest that another client waits for the server from the moment Spots' window is
// mapped until 200 ms after its first frame shows, while the black around it follows: one
// request that fills a whole 8K window holds every other client, a compositor among them,
// for as long as the fill takes, and the first frame with them. Mapping a window of 8K holds
// them too, for any program: the wait counts from the map's end, which Spots waits for
// before it puts anything. (A program that puts and fills without that wait, as the XCB
// floor does, would have it all counted before the map is known: no yardstick here.)
void LongestWait(benchmark::State& state, const Size& size, const Program& program) {
  XSession& screen = Screen(size);
  if (!screen.Ok()) return state.SkipWithError("no Xvfb");
  screen.SetRootColour(kGrey);
  Display* watcher = XOpenDisplay(screen.Name().c_str());
  if (watcher == nullptr) return state.SkipWithError("no X display");
  XSelectInput(watcher, DefaultRootWindow(watcher), SubstructureNotifyMask);
  XSync(watcher, False);
  for (auto _ : state) {
    auto child =
        std::make_unique<ChildProcess>(std::vector<std::string>{program.path},
                                       std::vector<std::string>{screen.EnvDisplay()}, "", true);
    const auto end = Clock::now() + std::chrono::seconds(10);
    bool mapped = false;
    while (!mapped && Clock::now() < end) {
      while (!mapped && XPending(watcher) > 0) {
        XEvent e;
        XNextEvent(watcher, &e);
        mapped = e.type == MapNotify;
      }
      if (!mapped) std::this_thread::sleep_for(std::chrono::microseconds(kPollUs));
    }
    screen.Pixel(0, 2);  // answered once the map is done
    double longest = 0;
    std::chrono::steady_clock::time_point seen{};
    while (Clock::now() < end &&
           (seen == Clock::time_point{} || Clock::now() - seen < std::chrono::milliseconds(200))) {
      const auto asked = Clock::now();
      const std::uint32_t pixel = screen.Pixel(0, 2);  // one round trip
      longest = std::max(longest, Seconds(asked));
      if (seen == Clock::time_point{} && pixel == program.first_frame) seen = Clock::now();
      std::this_thread::sleep_for(std::chrono::microseconds(kPollUs));
    }
    if (!mapped || seen == Clock::time_point{}) {
      XCloseDisplay(watcher);
      return state.SkipWithError("no first frame");
    }
    state.SetIterationTime(longest);
    state.counters["longest_wait_ms"] = longest * 1000;
    Stop(screen, std::move(child));
    while (XPending(watcher) > 0) {  // the unmaps of its going
      XEvent e;
      XNextEvent(watcher, &e);
    }
  }
  XCloseDisplay(watcher);
}

// Places of spots where a user clicks them, on any size of screen: 8 columns and 5 rows,
// clear of the panel and at least 210 px apart, within the first 1920 by 1080.
constexpr int kPlaces = 40;
std::pair<int, int> Place(const Size&, int i) {
  return {150 + i % 8 * 231, 150 + i / 8 % 5 * 210};
}

// Clicks at the places from the first, waiting for each to show; false if one does not.
bool PlaceSpots(XSession& screen, const Size& size, int count) {
  for (int i = 0; i < count; ++i) {
    const auto [x, y] = Place(size, i);
    screen.FakeClick(x, y);
    if (!screen.WaitForPixel(x, y, kWhite, 5000)) return false;
  }
  return true;
}

void PeakMemory(benchmark::State& state, const Size& size, const Program& program, int spots) {
  XSession& screen = Screen(size);
  if (!screen.Ok()) return state.SkipWithError("no Xvfb");
  screen.SetRootColour(kGrey);
  for (auto _ : state) {
    auto child = Start(screen, program);
    if (!child) return state.SkipWithError("no first frame");
    if (!PlaceSpots(screen, size, spots)) return state.SkipWithError("no spot");
    state.counters["peak_rss_kb"] = static_cast<double>(ProcStatusField(child->Pid(), "VmHWM:"));
    Stop(screen, std::move(child));
  }
}

// Waits until the centres of all places are black, looking at each row of places at once:
// a look costs a round trip to the server, which should not outweigh what is timed.
bool AllBlack(XSession& screen, const Size& size) {
  const auto end = Clock::now() + std::chrono::seconds(5);
  for (int row = 0; row < kPlaces / 8;) {
    const auto line = screen.Grab(0, Place(size, row * 8).second, size.width, 1);
    bool black = line.size() == static_cast<std::size_t>(size.width);
    for (int k = row * 8; k < row * 8 + 8 && black; ++k)
      black = line[static_cast<std::size_t>(Place(size, k).first)] == kBlack;
    if (black) {
      ++row;
    } else {
      if (Clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::microseconds(kPollUs));
    }
  }
  return true;
}

// Four busy processes on the two cores that the program and the X server are pinned to, as a
// loaded machine has them; all back on every core when it goes.
class BusyCores {
 public:
  BusyCores(pid_t program, pid_t server) : server_(server) {
    cpu_set_t two;
    CPU_ZERO(&two);
    CPU_SET(0, &two);
    CPU_SET(1, &two);
    for (int i = 0; i < 4; ++i) {
      busy_.push_back(std::make_unique<ChildProcess>(
          std::vector<std::string>{"/bin/sh", "-c", "exec yes >/dev/null"},
          std::vector<std::string>{}));
      sched_setaffinity(busy_.back()->Pid(), sizeof two, &two);
    }
    sched_setaffinity(program, sizeof two, &two);
    sched_setaffinity(server, sizeof two, &two);
  }
  ~BusyCores() {
    cpu_set_t all;
    CPU_ZERO(&all);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) CPU_SET(cpu, &all);
    sched_setaffinity(server_, sizeof all, &all);
  }
  BusyCores(const BusyCores&) = delete;
  BusyCores& operator=(const BusyCores&) = delete;

 private:
  pid_t server_;
  std::vector<std::unique_ptr<ChildProcess>> busy_;
};

void ClickToScreen(benchmark::State& state, const Size& size, const Program& program, bool loaded) {
  XSession& screen = Screen(size);
  if (!screen.Ok()) return state.SkipWithError("no Xvfb");
  screen.SetRootColour(kGrey);
  auto child = Start(screen, program);
  if (!child) return state.SkipWithError("no first frame");
  std::unique_ptr<BusyCores> busy;
  if (loaded) busy = std::make_unique<BusyCores>(child->Pid(), screen.ServerPid());
  // A user clicks once the window is there, not within milliseconds of its first frame,
  // while a program may still be setting up what it left for then.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  int i = 0;
  for (auto _ : state) {
    if (i == kPlaces) {  // the screen is full: a right click clears it, untimed
      screen.FakeClick(Place(size, 0).first, Place(size, 0).second, 3);
      if (!AllBlack(screen, size)) return state.SkipWithError("not cleared");
      i = 0;
    }
    const auto [x, y] = Place(size, i++);
    const auto start = Clock::now();
    screen.FakeClick(x, y);
    if (!screen.WaitForPixel(x, y, kWhite, 5000, kPollUs)) return state.SkipWithError("no spot");
    state.SetIterationTime(Seconds(start));
  }
  Stop(screen, std::move(child));
}

void Click(benchmark::State& state, const Size& size, const Program& program) {
  ClickToScreen(state, size, program, false);
}
void ClickLoaded(benchmark::State& state, const Size& size, const Program& program) {
  ClickToScreen(state, size, program, true);
}

// A right click on a screen of 40 spots until every one of them is black.
void Clear(benchmark::State& state, const Size& size, const Program& program) {
  XSession& screen = Screen(size);
  if (!screen.Ok()) return state.SkipWithError("no Xvfb");
  screen.SetRootColour(kGrey);
  auto child = Start(screen, program);
  if (!child) return state.SkipWithError("no first frame");
  for (auto _ : state) {
    if (!PlaceSpots(screen, size, kPlaces)) return state.SkipWithError("no spot");
    const auto start = Clock::now();
    screen.FakeClick(Place(size, 0).first, Place(size, 0).second, 3);
    if (!AllBlack(screen, size)) return state.SkipWithError("not cleared");
    state.SetIterationTime(Seconds(start));
  }
  Stop(screen, std::move(child));
}

// 20,000 clicks, with a key after every fifth where `keys`, queued while Spots is stopped;
// then the time from its continuing until the last click's spot shows. Three times, a clear
// between: the counters say how much each backlog after the first added to the peak memory.
void Drain(benchmark::State& state, bool keys) {
  XSession& screen = Screen(k1080p);
  if (!screen.Ok()) return state.SkipWithError("no Xvfb");
  screen.SetRootColour(kGrey);
  auto child = Start(screen, kSpots);
  if (!child) return state.SkipWithError("no first frame");
  std::mt19937 random(20261222);
  std::uniform_int_distribution<int> across(0, kWidth - 401), down(20, kHeight - 1);
  const int last_x = kWidth - 150, last_y = kHeight - 150;  // clear of all the others
  std::vector<long> peaks;
  for (auto _ : state) {
    child->Signal(SIGSTOP);
    for (int i = 0; i < 20000; ++i) {
      screen.FakeClick(across(random), down(random));
      if (keys && i % 5 == 4) screen.FakeKey("1");  // an even count: red is on at the end
      screen.Sync();
    }
    screen.FakeClick(last_x, last_y);
    screen.Sync();
    const auto start = Clock::now();
    child->Signal(SIGCONT);
    if (!screen.WaitForPixel(last_x, last_y, kWhite, 120000, 200))
      return state.SkipWithError("the backlog did not drain");
    state.SetIterationTime(Seconds(start));
    screen.FakeClick(last_x, last_y, 3);
    screen.WaitForPixel(last_x, last_y, kBlack, 5000);
    peaks.push_back(ProcStatusField(child->Pid(), "VmHWM:"));
  }
  if (peaks.size() != 3) return;
  state.counters["peak_rss_kb"] = static_cast<double>(peaks[0]);
  state.counters["second_adds_kb"] = static_cast<double>(peaks[1] - peaks[0]);
  state.counters["third_adds_kb"] = static_cast<double>(peaks[2] - peaks[1]);
  Stop(screen, std::move(child));
}

void BM_DrainClicks(benchmark::State& state) {
  Drain(state, false);
}
BENCHMARK(BM_DrainClicks)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_DrainClicksAndKeys(benchmark::State& state) {
  Drain(state, true);
}
BENCHMARK(BM_DrainClicksAndKeys)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// 100,000 right clicks queued while Spots is stopped, then a left click: the time from its
// continuing until that spot shows, and the peak memory. Each clear costs what was drawn
// since the last one: after the first, the panel alone.
void BM_DrainRightClicks(benchmark::State& state) {
  XSession& screen = Screen(k1080p);
  if (!screen.Ok()) return state.SkipWithError("no Xvfb");
  screen.SetRootColour(kGrey);
  auto child = Start(screen, kSpots);
  if (!child) return state.SkipWithError("no first frame");
  if (!PlaceSpots(screen, k1080p, kPlaces)) return state.SkipWithError("no spot");
  const auto [first_x, first_y] = Place(k1080p, 0);
  for (auto _ : state) {
    // Black where the last click goes, so that its spot shows it is drained.
    screen.FakeClick(first_x, first_y, 3);
    if (!AllBlack(screen, k1080p)) return state.SkipWithError("not cleared");
    child->Signal(SIGSTOP);
    for (int i = 0; i < 100000; ++i) {
      screen.FakeClick(Place(k1080p, i % kPlaces).first, Place(k1080p, i % kPlaces).second, 3);
      if (i % 16 == 15) screen.Sync();
    }
    screen.FakeClick(first_x, first_y);
    screen.Sync();
    const auto start = Clock::now();
    child->Signal(SIGCONT);
    if (!screen.WaitForPixel(first_x, first_y, kWhite, 120000, 200))
      return state.SkipWithError("the backlog did not drain");
    state.SetIterationTime(Seconds(start));
  }
  state.counters["peak_rss_kb"] = static_cast<double>(ProcStatusField(child->Pid(), "VmHWM:"));
  Stop(screen, std::move(child));
}
BENCHMARK(BM_DrainRightClicks)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The window's benchmarks at each size, each a median of runs counted so that a ratio
// moves by about 0.1 or less from one `make bench` to the next on a busy machine; the runs
// of all benchmarks are interleaved at random, so that a busy minute weighs on both sides of
// a ratio alike.
struct TimedRun {
  const char* name;
  void (*run)(benchmark::State&, const Size&, const Program&);
  const Program* program;
  int iterations, repetitions;
  benchmark::TimeUnit unit;
};
constexpr TimedRun kTimedRuns[] = {
    {"BM_ClickSpots", Click, &kSpots, 32, 21, benchmark::kMicrosecond},
    {"BM_ClickFloor", Click, &kFloor, 32, 21, benchmark::kMicrosecond},
    {"BM_ClickSpotsLoaded", ClickLoaded, &kSpots, 32, 21, benchmark::kMicrosecond},
    {"BM_ClickFloorLoaded", ClickLoaded, &kFloor, 32, 21, benchmark::kMicrosecond},
    {"BM_ClickUntouchedFloor", Click, &kUntouchedFloor, 32, 21, benchmark::kMicrosecond},
    {"BM_ClickBareWindow", Click, &kBare, 32, 21, benchmark::kMicrosecond},
    {"BM_ClearSpots", Clear, &kSpots, 1, 31, benchmark::kMillisecond},
    {"BM_ClearFloor", Clear, &kFloor, 1, 31, benchmark::kMillisecond},
    {"BM_ClearBareWindow", Clear, &kBare, 1, 31, benchmark::kMillisecond},
    {"BM_StartSpots", StartUp, &kSpots, 1, 21, benchmark::kMillisecond},
    {"BM_StartBareWindow", StartUp, &kBare, 1, 21, benchmark::kMillisecond},
    {"BM_StartFloor", StartUp, &kFloor, 1, 21, benchmark::kMillisecond},
    {"BM_StartXcbFloor", StartUp, &kXcbFloor, 1, 21, benchmark::kMillisecond},
};
struct MemoryRun {
  const char* name;
  const Program* program;
};
constexpr MemoryRun kMemoryRuns[] = {
    {"BM_PeakRssSpots", &kSpots},
    {"BM_PeakRssBareWindow", &kBare},
    {"BM_PeakRssFloor", &kFloor},
    {"BM_PeakRssUntouchedFloor", &kUntouchedFloor},
};

const bool first_clicks_registered = [] {
  for (const auto& [name, program] : {std::pair{"BM_FirstClickSpots_1080p", &kSpots},
                                      std::pair{"BM_FirstClickFloor_1080p", &kFloor}})
    benchmark::RegisterBenchmark(
        name, [program](benchmark::State& st) { FirstClick(st, k1080p, *program); })
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(21)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMicrosecond);
  return true;
}();

const bool picture_pages_registered = [] {
  for (const auto& [name, program] : {std::pair{"BM_PicturePagesFloor_1080p", &kFloor},
                                      std::pair{"BM_PicturePagesXcbFloor_1080p", &kXcbFloor},
                                      std::pair{"BM_PicturePagesSpots_1080p", &kSpots}})
    benchmark::RegisterBenchmark(name, [program](benchmark::State& st) {
      PicturePages(st, k1080p, *program);
    })->Iterations(1);
  return true;
}();

void BM_LongestWaitSpots_8K(benchmark::State& state) {
  LongestWait(state, k8K, kSpots);
}
BENCHMARK(BM_LongestWaitSpots_8K)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(11)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

const bool registered = [] {
  for (const Size* size : {&k1080p, &k8K}) {
    const std::string at = std::string("_") + size->name;
    for (const TimedRun& t : kTimedRuns) {
      benchmark::RegisterBenchmark(
          (t.name + at).c_str(), [t, size](benchmark::State& st) { t.run(st, *size, *t.program); })
          ->UseManualTime()
          ->Iterations(t.iterations)
          ->Repetitions(t.repetitions)
          ->ReportAggregatesOnly(true)
          ->Unit(t.unit);
    }
    for (const MemoryRun& m : kMemoryRuns) {
      benchmark::RegisterBenchmark(
          (m.name + at).c_str(),
          [m, size](benchmark::State& st) { PeakMemory(st, *size, *m.program, kPlaces); })
          ->Iterations(1)
          ->Repetitions(3)
          ->ReportAggregatesOnly(true);
    }
  }
  return true;
}();

}  // namespace
