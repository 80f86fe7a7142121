// SPDX-License-Identifier: MIT
// Runs the benchmarks, then prints each goal as the ratio of two benchmarks of this run,
// so that a busy machine moves both sides alike.
#include <benchmark/benchmark.h>
#include <sys/prctl.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

unsigned long& InheritedTimerSlack() {
  static unsigned long slack = 50000;
  return slack;
}

namespace {

// The console's table, keeping each benchmark's time per iteration and counters.
class KeepingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // A repeated benchmark counts by its median, the least moved by a busy moment.
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.error_occurred || (run.run_type != Run::RT_Iteration && !median)) continue;
      std::string name = run.run_name.function_name;
      Result& r = results[name];
      r.seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      for (const auto& [counter, value] : run.counters) r.counters[counter] = value;
    }
  }
  struct Result {
    double seconds = 0;
    std::map<std::string, double> counters;
  };
  std::map<std::string, Result> results;
};

struct Goal {
  std::string name;
  std::string numerator;
  std::string denominator;  // none: the numerator's counter is the figure itself
  const char* counter;      // compared instead of the time, where set
  bool at_most;
  double goal;              // kNoGoal: printed beside the goals, not judged
  bool difference = false;  // the numerator less the denominator, not their ratio
};
constexpr double kNoGoal = -1;

std::vector<Goal> Goals() {
  std::vector<Goal> goals{
      {"spot vs fill", "BM_SpotPerFill", "", "spot_per_fill", true, 1.6},
      {"spot of spot vs fill, ns", "BM_SpotPerFill", "", "spot_ns", true, kNoGoal},
      {"fill of spot vs fill, ns", "BM_SpotPerFill", "", "fill_ns", true, kNoGoal},
      {"admission vs spot", "BM_AdmitAgainst1000Spots", "BM_DrawSpot", nullptr, true, 0.5},
      {"naive vs spot", "BM_NaiveSpot", "BM_DrawSpot", nullptr, false, 50},
      {"server work spot vs frame", "BM_ServerShowsSpot", "BM_ServerShowsFrame", nullptr, true,
       0.05},
      // No ratio: what another client waits at most, in ms, from Spots' map on, at 8K.
      {"another client's longest wait from the map on (8K), ms", "BM_LongestWaitSpots_8K", "",
       "longest_wait_ms", true, 1},
      {"first click vs floor's first click (1080p)", "BM_FirstClickSpots_1080p",
       "BM_FirstClickFloor_1080p", nullptr, true, 1.2},
      // The floors' pages are given, not left to a store that a compiler dropped.
      {"Xlib floor's picture resident a second after its first frame (1080p)",
       "BM_PicturePagesFloor_1080p", "", "picture_resident", false, 0.99},
      {"XCB floor's picture resident a second after its first frame (1080p)",
       "BM_PicturePagesXcbFloor_1080p", "", "picture_resident", false, 0.99},
      {"Spots' picture resident a second after its first frame (1080p)",
       "BM_PicturePagesSpots_1080p", "", "picture_resident", false, kNoGoal},
  };
  // The window's, at each size: against the same job on bare XCB and on bare Xlib, with its
  // pages given as Spots' are, or not, and beside a lean SDL2 program that does it.
  for (const std::string size : {"1080p", "8K"}) {
    const std::string at = "_" + size, in = " (" + size + ")";
    auto add = [&](const char* name, const char* numerator, const char* denominator,
                   const char* counter, double goal) {
      goals.push_back({name + in, numerator + at, denominator + at, counter, true, goal});
    };
    add("start vs XCB floor", "BM_StartSpots", "BM_StartXcbFloor", nullptr, 1.5);
    add("start vs Xlib floor", "BM_StartSpots", "BM_StartFloor", nullptr, kNoGoal);
    add("start vs bare SDL", "BM_StartSpots", "BM_StartBareWindow", nullptr, kNoGoal);
    add("memory vs Xlib floor", "BM_PeakRssSpots", "BM_PeakRssFloor", "peak_rss_kb", 1.1);
    add("memory vs untouched floor", "BM_PeakRssSpots", "BM_PeakRssUntouchedFloor", "peak_rss_kb",
        kNoGoal);
    add("memory vs bare SDL", "BM_PeakRssSpots", "BM_PeakRssBareWindow", "peak_rss_kb", kNoGoal);
    add("click vs Xlib floor", "BM_ClickSpots", "BM_ClickFloor", nullptr, 1.1);
    add("click vs Xlib floor, 4 busy processes on its cores", "BM_ClickSpotsLoaded",
        "BM_ClickFloorLoaded", nullptr, 1.1);
    add("click vs untouched floor", "BM_ClickSpots", "BM_ClickUntouchedFloor", nullptr, kNoGoal);
    add("click vs bare SDL", "BM_ClickSpots", "BM_ClickBareWindow", nullptr, kNoGoal);
    add("clear vs Xlib floor", "BM_ClearSpots", "BM_ClearFloor", nullptr, 1.05);
    add("clear vs bare SDL", "BM_ClearSpots", "BM_ClearBareWindow", nullptr, kNoGoal);
  }
  // On Wayland, at each scale: against the same job on bare libwayland-client, with one
  // buffer (its pages given as Spots gives its own, or not) or with two.
  for (const std::string scale : {"1", "2"}) {
    const std::string at = "_scale" + scale, in = " (Wayland, scale " + scale + ")";
    auto add = [&](const char* name, const char* numerator, const char* denominator,
                   const char* counter, double goal) {
      goals.push_back(
          {name + in, numerator + at, *denominator ? denominator + at : "", counter, true, goal});
    };
    add("start vs untouched floor", "BM_WaylandStartSpots", "BM_WaylandStartUntouchedFloor",
        nullptr, 2);
    add("start vs floor", "BM_WaylandStartSpots", "BM_WaylandStartFloor", nullptr, kNoGoal);
    add("memory vs two-buffer floor", "BM_WaylandPeakRssSpots", "BM_WaylandPeakRssTwoBufferFloor",
        "peak_rss_kb", 1.1);
    add("memory vs floor", "BM_WaylandPeakRssSpots", "BM_WaylandPeakRssFloor", "peak_rss_kb",
        kNoGoal);
    add("memory vs untouched floor", "BM_WaylandPeakRssSpots", "BM_WaylandPeakRssUntouchedFloor",
        "peak_rss_kb", kNoGoal);
    add("click vs floor", "BM_WaylandClickSpots", "BM_WaylandClickFloor", nullptr, 1.1);
    add("threads after 40 clicks", "BM_WaylandPeakRssSpots", "", "program_threads", 1);
    add("libraries mapped", "BM_WaylandPeakRssSpots", "", "libraries", kNoGoal);
    add("libraries mapped by the floor", "BM_WaylandPeakRssFloor", "", "libraries", kNoGoal);
    add("idle CPU over 5 s, us", "BM_WaylandIdleSpots", "", "idle_cpu_us", 0);
    goals.push_back({"CPU in the first second after the first frame, less the floor's, ms" + in,
                     "BM_WaylandFirstSecondCpuSpots" + at, "BM_WaylandFirstSecondCpuFloor" + at,
                     "first_second_cpu_ms", true, 5, true});
  }
  return goals;
}

}  // namespace

int main(int argc, char** argv) {
  bool filtered = false, interleaving_chosen = false;
  for (int i = 1; i < argc; ++i) {
    filtered |= std::string(argv[i]).starts_with("--benchmark_filter");
    interleaving_chosen |=
        std::string(argv[i]).starts_with("--benchmark_enable_random_interleaving");
  }
  // The runs of all benchmarks interleaved at random, unless the command line says otherwise:
  // the two sides of a ratio then see the same moments of a busy machine.
  std::vector<char*> args(argv, argv + argc);
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  if (!interleaving_chosen) args.insert(args.begin() + 1, interleave);
  args.push_back(nullptr);
  argc = static_cast<int>(args.size()) - 1;
  argv = args.data();
  // A look at the screen every few microseconds while a time runs, not every 50 more that
  // the kernel's default slack adds to each sleep: the time of a click is then not rounded
  // to a step of the looking. The programs measured are started with the slack as it was.
  InheritedTimerSlack() = static_cast<unsigned long>(prctl(PR_GET_TIMERSLACK));
  prctl(PR_SET_TIMERSLACK, 1UL);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  KeepingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  int missed = 0;
  std::printf("\n");
  for (const Goal& g : Goals()) {
    const auto n = reporter.results.find(g.numerator);
    const auto d = reporter.results.find(g.denominator.empty() ? g.numerator : g.denominator);
    if (n == reporter.results.end() || d == reporter.results.end()) {
      // Only a run that leaves benchmarks out on purpose may leave a goal unmeasured.
      std::printf("ratio %s: not measured\n", g.name.c_str());
      missed += filtered ? 0 : 1;
      continue;
    }
    const double top = g.counter ? n->second.counters[g.counter] : n->second.seconds;
    const double bottom = g.denominator.empty() ? 1
                          : g.counter           ? d->second.counters[g.counter]
                                                : d->second.seconds;
    const double ratio = g.difference ? top - bottom : bottom > 0 ? top / bottom : 0;
    if (g.goal == kNoGoal) {
      std::printf("ratio %s: %.3g (no goal)\n", g.name.c_str(), ratio);
      continue;
    }
    const bool ok = g.at_most ? ratio <= g.goal : ratio >= g.goal;
    missed += !ok;
    std::printf("ratio %s: %.3g (goal %s %g) %s\n", g.name.c_str(), ratio,
                g.at_most ? "<=" : ">=", g.goal, ok ? "ok" : "MISS");
  }
  if (missed > 0) std::printf("%d goal%s missed\n", missed, missed == 1 ? "" : "s");
  return missed > 0 ? 1 : 0;
}
