// SPDX-License-Identifier: MIT
// Spots on Wayland against the same job on bare libwayland-client (with its pages written
// before its first frame, or not), under a weston of the benchmark's own at scales 1 and 2,
// its output 1920 by 1080 device pixels at both: weston's x11 backend in a private Xvfb,
// which gives it a seat driven through XTEST, its kiosk shell, which starts no client of its
// own, and software rendering. weston's protocol log times each step, as the compositor
// sees it: start-up from exec to the first commit with a buffer on the toplevel; a click
// from weston's button release to the next commit with a buffer on that surface; memory
// after 40 clicks; the threads and libraries then; and the CPU time of an idle Spots.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "proc_status.h"
#include "timer_slack.h"
#include "x_session.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 1920, kHeight = 1080;  // device pixels, at every scale
constexpr int kPollUs = 20;

// The wall clock in microseconds, cut to 32 bits as libwayland's protocol log gives it.
std::uint32_t LogClock() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::uint32_t>(static_cast<unsigned long long>(now.tv_sec) * 1000000u +
                                    static_cast<unsigned long long>(now.tv_nsec) / 1000u);
}

double Seconds(std::uint32_t from, std::uint32_t to) {
  return static_cast<double>(static_cast<std::uint32_t>(to - from)) / 1e6;
}

// weston's protocol log (WAYLAND_DEBUG=server on its stderr), read as it grows: one line of
// each request it took and each event it sent, after the time in microseconds.
class ProtocolLog {
 public:
  struct Line {
    std::uint32_t us;
    std::string text;  // after the time: "wl_surface@3.commit()", "-> wl_pointer@9.button(…)"
  };
  explicit ProtocolLog(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~ProtocolLog() {
    if (fd_ >= 0) close(fd_);
  }
  ProtocolLog(const ProtocolLog&) = delete;
  ProtocolLog& operator=(const ProtocolLog&) = delete;

  // Leaves all written so far unread.
  void SkipToEnd() {
    while (Fill()) {
    }
    pending_.clear();
  }
  // The next line, waiting up to timeout_ms for it.
  std::optional<Line> Next(int timeout_ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      if (const std::size_t eol = pending_.find('\n'); eol != std::string::npos) {
        std::string line = pending_.substr(0, eol);
        pending_.erase(0, eol + 1);
        // "[1234567.890] wl_surface@3.commit()", or " -> " before an event.
        unsigned ms = 0, us = 0;
        int used = 0;
        if (std::sscanf(line.c_str(), "[%u.%u]%n", &ms, &us, &used) != 2) continue;
        const std::size_t text = line.find_first_not_of(' ', static_cast<std::size_t>(used));
        return Line{ms * 1000u + us, text == std::string::npos ? "" : line.substr(text)};
      }
      if (!Fill()) {
        if (Clock::now() > end) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::microseconds(kPollUs));
      }
    }
  }

 private:
  bool Fill() {
    char buffer[65536];
    const ssize_t n = fd_ >= 0 ? read(fd_, buffer, sizeof buffer) : -1;
    if (n <= 0) return false;
    pending_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }
  int fd_;
  std::string pending_;
};

// A weston of the benchmark's own at this scale, started at its first use and kept.
struct Weston {
  explicit Weston(int scale)
      : host(kWidth, kHeight, {.window_manager = false}),
        folder("wayland-bench-" + std::to_string(scale)),
        runtime(folder.Path()),
        socket("spots-bench-" + std::to_string(getpid()) + "-" + std::to_string(scale)) {
    if (!host.Ok()) return;
    server = std::make_unique<ChildProcess>(
        std::vector<std::string>{
            "weston", "--backend=x11-backend.so", "--use-pixman", "--shell=kiosk-shell.so",
            "--idle-time=0", "--width=" + std::to_string(kWidth / scale),
            "--height=" + std::to_string(kHeight / scale), "--scale=" + std::to_string(scale),
            "--socket=" + socket, "--log=" + runtime + "/weston.log"},
        std::vector<std::string>{host.EnvDisplay(), "XDG_RUNTIME_DIR=" + runtime, "WAYLAND_DISPLAY",
                                 "WAYLAND_DEBUG=server"},
        runtime + "/protocol.log");
    struct stat st {};
    for (int i = 0; i < 1000 && stat((runtime + "/" + socket).c_str(), &st) != 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    log = std::make_unique<ProtocolLog>(runtime + "/protocol.log");
    // weston follows the host's pointer from where they first agree: the corner.
    host.Xdotool("mousemove 0 0");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  bool Ok() { return host.Ok() && server != nullptr && server->Running(); }
  std::vector<std::string> ClientEnv() const {
    return {"DISPLAY", "WAYLAND_DISPLAY=" + socket, "XDG_RUNTIME_DIR=" + runtime};
  }

  XSession host;
  ScratchFolder folder;  // goes once weston has
  std::string runtime, socket;
  std::unique_ptr<ChildProcess> server;
  std::unique_ptr<ProtocolLog> log;
};

Weston& Compositor(int scale) {
  static std::map<int, std::unique_ptr<Weston>> compositors;
  std::unique_ptr<Weston>& w = compositors[scale];
  if (!w) w = WithInheritedTimerSlack([&] { return std::make_unique<Weston>(scale); });
  return *w;
}

struct Program {
  const char* path;
  const char* argument;  // or null
};
constexpr Program kSpots{SPOTS_PROGRAM, nullptr};
constexpr Program kFloor{WAYLAND_FLOOR_PROGRAM, nullptr};
constexpr Program kUntouchedFloor{WAYLAND_FLOOR_PROGRAM, "--untouched"};
constexpr Program kTwoBufferFloor{WAYLAND_FLOOR_PROGRAM, "--two-buffers"};

// A program on the compositor, with the surface of its toplevel as the log names it.
struct Running {
  std::unique_ptr<ChildProcess> child;
  std::string surface;  // "wl_surface@3"
  double start_seconds = 0;
};

// The object a log line names after `after`, up to the next ',' or ')': "wl_surface@3".
std::string ObjectAfter(const std::string& text, const std::string& after) {
  const std::size_t at = text.find(after);
  if (at == std::string::npos) return {};
  const std::size_t from = at + after.size(), to = text.find_first_of(",)", from);
  return to == std::string::npos ? std::string{} : text.substr(from, to - from);
}

// Waits for the next commit on `surface` that a buffer was attached for; its time.
std::optional<std::uint32_t> NextCommitWithBuffer(ProtocolLog& log, const std::string& surface,
                                                  int timeout_ms) {
  bool attached = false;
  while (auto line = log.Next(timeout_ms)) {
    if (line->text.starts_with(surface + ".attach(wl_buffer")) attached = true;
    if (attached && line->text.starts_with(surface + ".commit(")) return line->us;
  }
  return std::nullopt;
}

std::optional<Running> Start(Weston& w, const Program& program) {
  std::vector<std::string> argv{program.path};
  if (program.argument != nullptr) argv.emplace_back(program.argument);
  w.log->SkipToEnd();
  Running r;
  r.child = std::make_unique<ChildProcess>(argv, w.ClientEnv(), "", true);
  // The log's clock at the spawn.
  const std::uint32_t exec =
      LogClock() - static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                                  Clock::now() - r.child->StartedAt())
                                                  .count());
  while (r.surface.empty()) {
    auto line = w.log->Next(10000);
    if (!line) return std::nullopt;
    if (line->text.find(".get_xdg_surface(") != std::string::npos)
      r.surface = ObjectAfter(line->text, ", ");
  }
  const auto shown = NextCommitWithBuffer(*w.log, r.surface, 10000);
  if (!shown) return std::nullopt;
  r.start_seconds = Seconds(exec, *shown);
  return r;
}

void Stop(Running& r) {
  r.child->Signal(SIGTERM);
  r.child->Wait(5000);
}

// Places of spots, 8 columns and 5 rows at least 210 device pixels apart, clear of the panel.
constexpr int kPlaces = 40;
std::pair<int, int> Place(int i) {
  return {150 + i % 8 * 231, 150 + i / 8 % 5 * 210};
}

// A click at the place; the time from weston's sending the release to the commit of its
// spot.
std::optional<double> Click(Weston& w, const Running& r, int x, int y, int button = 1) {
  w.log->SkipToEnd();
  w.host.FakeClick(x, y, button);
  const std::string released = button == 1 ? ", 272, 0)" : ", 273, 0)";
  std::optional<std::uint32_t> release;
  while (!release) {
    auto line = w.log->Next(5000);
    if (!line) return std::nullopt;
    if (line->text.find(".button(") != std::string::npos && line->text.ends_with(released))
      release = line->us;
  }
  const auto shown = NextCommitWithBuffer(*w.log, r.surface, 5000);
  if (!shown) return std::nullopt;
  return Seconds(*release, *shown);
}

// The shared libraries the process has mapped.
int Libraries(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::set<std::string> libraries;
  std::string line;
  while (std::getline(maps, line))
    if (const std::size_t at = line.find('/');
        at != std::string::npos && line.find(".so", at) != std::string::npos)
      libraries.insert(line.substr(at));
  return static_cast<int>(libraries.size());
}

void StartUp(benchmark::State& state, int scale, const Program& program) {
  Weston& w = Compositor(scale);
  if (!w.Ok()) return state.SkipWithError("no weston");
  for (auto _ : state) {
    auto r = Start(w, program);
    if (!r) return state.SkipWithError("no first frame");
    state.SetIterationTime(r->start_seconds);
    Stop(*r);
  }
}

// 40 clicks, each waited for; then the peak memory and the threads.
void PeakMemory(benchmark::State& state, int scale, const Program& program) {
  Weston& w = Compositor(scale);
  if (!w.Ok()) return state.SkipWithError("no weston");
  for (auto _ : state) {
    auto r = Start(w, program);
    if (!r) return state.SkipWithError("no first frame");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // as a user, who sees it first
    for (int i = 0; i < kPlaces; ++i)
      if (!Click(w, *r, Place(i).first, Place(i).second)) return state.SkipWithError("no spot");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    state.counters["peak_rss_kb"] = static_cast<double>(ProcStatusField(r->child->Pid(), "VmHWM:"));
    state.counters["libraries"] = Libraries(r->child->Pid());
    state.counters["program_threads"] =
        static_cast<double>(ProcStatusField(r->child->Pid(), "Threads:"));
    Stop(*r);
  }
}

void ClickToCommit(benchmark::State& state, int scale, const Program& program) {
  Weston& w = Compositor(scale);
  if (!w.Ok()) return state.SkipWithError("no weston");
  auto r = Start(w, program);
  if (!r) return state.SkipWithError("no first frame");
  // A user clicks once the window is there, not within milliseconds of its first frame.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  int i = 0;
  for (auto _ : state) {
    if (i == kPlaces) {  // the window is full: a right click clears it, untimed
      if (!Click(w, *r, Place(0).first, Place(0).second, 3))
        return state.SkipWithError("not cleared");
      i = 0;
    }
    const auto time = Click(w, *r, Place(i).first, Place(i).second);
    ++i;
    if (!time) return state.SkipWithError("no spot");
    state.SetIterationTime(*time);
  }
  Stop(*r);
}

// The CPU time a program uses in the first second after its first commit, untouched.
void FirstSecondCpu(benchmark::State& state, int scale, const Program& program) {
  Weston& w = Compositor(scale);
  if (!w.Ok()) return state.SkipWithError("no weston");
  for (auto _ : state) {
    auto r = Start(w, program);
    if (!r) return state.SkipWithError("no first frame");
    const long long before = r->child->CpuNs();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    state.counters["first_second_cpu_ms"] = static_cast<double>(r->child->CpuNs() - before) / 1e6;
    Stop(*r);
  }
}

// The CPU time of a Spots left alone for 5 s, 2 s after its first frame.
void BM_WaylandIdleSpots(benchmark::State& state, int scale) {
  Weston& w = Compositor(scale);
  if (!w.Ok()) return state.SkipWithError("no weston");
  for (auto _ : state) {
    auto r = Start(w, kSpots);
    if (!r) return state.SkipWithError("no first frame");
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const long long before = r->child->CpuNs();
    std::this_thread::sleep_for(std::chrono::seconds(5));
    state.counters["idle_cpu_us"] = static_cast<double>(r->child->CpuNs() - before) / 1000;
    Stop(*r);
  }
}

struct TimedRun {
  const char* name;
  void (*run)(benchmark::State&, int, const Program&);
  const Program* program;
  int iterations, repetitions;
  benchmark::TimeUnit unit;
};
constexpr TimedRun kTimedRuns[] = {
    {"BM_WaylandStartSpots", StartUp, &kSpots, 1, 21, benchmark::kMillisecond},
    {"BM_WaylandStartUntouchedFloor", StartUp, &kUntouchedFloor, 1, 21, benchmark::kMillisecond},
    {"BM_WaylandStartFloor", StartUp, &kFloor, 1, 21, benchmark::kMillisecond},
    {"BM_WaylandClickSpots", ClickToCommit, &kSpots, 32, 21, benchmark::kMicrosecond},
    {"BM_WaylandClickFloor", ClickToCommit, &kFloor, 32, 21, benchmark::kMicrosecond},
};
struct MemoryRun {
  const char* name;
  const Program* program;
};
constexpr MemoryRun kMemoryRuns[] = {
    {"BM_WaylandPeakRssSpots", &kSpots},
    {"BM_WaylandPeakRssFloor", &kFloor},
    {"BM_WaylandPeakRssUntouchedFloor", &kUntouchedFloor},
    {"BM_WaylandPeakRssTwoBufferFloor", &kTwoBufferFloor},
};

const bool registered = [] {
  for (const int scale : {1, 2}) {
    const std::string at = "_scale" + std::to_string(scale);
    for (const TimedRun& t : kTimedRuns)
      benchmark::RegisterBenchmark(
          (t.name + at).c_str(), [t, scale](benchmark::State& st) { t.run(st, scale, *t.program); })
          ->UseManualTime()
          ->Iterations(t.iterations)
          ->Repetitions(t.repetitions)
          ->ReportAggregatesOnly(true)
          ->Unit(t.unit);
    for (const MemoryRun& m : kMemoryRuns)
      benchmark::RegisterBenchmark(
          (m.name + at).c_str(),
          [m, scale](benchmark::State& st) { PeakMemory(st, scale, *m.program); })
          ->Iterations(1)
          ->Repetitions(3)
          ->ReportAggregatesOnly(true);
    for (const auto& [name, program] : {std::pair{"BM_WaylandFirstSecondCpuSpots", &kSpots},
                                        std::pair{"BM_WaylandFirstSecondCpuFloor", &kFloor}})
      benchmark::RegisterBenchmark(
          (name + at).c_str(),
          [scale, program](benchmark::State& st) { FirstSecondCpu(st, scale, *program); })
          ->Iterations(1)
          ->Repetitions(5)
          ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark(("BM_WaylandIdleSpots" + at).c_str(), [scale](
                                                                           benchmark::State& st) {
      BM_WaylandIdleSpots(st, scale);
    })->Iterations(1);
  }
  return true;
}();

}  // namespace
