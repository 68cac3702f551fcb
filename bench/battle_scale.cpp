// The battle at scale: one frame of a fight of N units against N, with the indexed target search
// and with the literal walk over every unit of the other side, side by side in one run.
//
// The battlefield is ScaleBattle's (src/battle/ScaleBattle.h): the real battle scene with its
// Manager, deployment, interface and cameras, two castles a side, and two armies of the shipped
// unit templates (melee in front, archers behind, wizards last) facing each other 20 units apart.
// Seed 1 for every case, so both searches start from the same battle.
//
// The moment measured: the armies engaged. The fight runs until the first unit is hurt and two
// seconds more (front lines in melee, archers shooting, the rest closing in); that warm-up always
// uses the indexed search, which gives the same battle as the literal walk, so the literal case
// does not pay minutes of warm-up at 5,000. From there each iteration is one engine frame on the
// headless clock's fixed 1/60 s (all hooks, routines, delayed calls, navigation, physics, the
// profile commit), and the benchmark's time is the frame's.
//
// Times are wall-clock: the crowd's step runs on the worker threads (the threads argument, 0 for
// every core), whose time the benchmark thread's CPU clock would not see. Pin the run to as many
// cores as the most threads asked, and repeat it on a shared machine.
// Counters (milliseconds, medians over the measured frames):
//   median_ms    the whole frame
//   search_ms    every live unit's target search, timed on its own on the state the frame starts
//                from, the units found beforehand as a frame has them at hand
//                (ScaleBattle::searchAllTargets: as in the frame, the indexed search works out each
//                side's nearest enemies at once on the workers, and the units take theirs in
//                turn); inside the frame it is part of update
//   nav_ms       the navigation's physics steps of the frame (the crowd), 0 or 1 step a frame
//                (50 steps a second against 60 frames), at times 2
//   physics_ms   the physics world's steps of the frame
//   save_ms      the profile commit at the end of the frame
//   other_ms     the frame less all of the above (the rest of update, animation, interface, ...)
//   kib_per_unit the process's peak resident size after the case, less the peak after a battle
//                of no units, over 2N
//
// Every case runs in a process of its own, so that none starts from a heap that the cases
// before it left behind. With --benchmark_format=json or csv, each case prints a document of
// its own.
//
// Cases: N = 100, 500, 1,000, 2,500 and 5,000 for each search, each a fixed number of frames
// (300, 120, 60, 16 and 8: seconds of the literal walk at the largest), the same for both
// searches so that both measure the same stretch of the fight; the indexed search also with 2, 4
// and every thread, and at N = 10,000 (8 frames) with the indexed search alone. A table (N,
// threads, medians, literal ratio, split, KiB per unit) is printed at the end.
//
//   Full run, by hand:   taskset -c 0-14 build/bench/bench_battle_scale
//   Short run (CI):      bench_battle_scale --benchmark_filter='N:100/'

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <regex.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include "battle/Character.h"
#include "battle/ScaleBattle.h"
#include "platform/core/Engine.h"
#include "platform/core/Workers.h"
#include "platform/store/ProfileStore.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// ---- Where the frame's time goes -------------------------------------------------------------
// Marker subsystems around the navigation (order -10) and the physics world (order 100), and one
// after every other end-of-frame hook, so that the profile commit is what follows it.

struct FrameClock {
  Clock::time_point navStart, physicsStart, endStart;
  double nav = 0, physics = 0;
  void reset() { nav = physics = 0; }
};
FrameClock gClock;

enum class Mark { NavStart, NavEnd, PhysicsStart, PhysicsEnd, Saves };

template <Mark M, int Order>
struct Marker final : cb::Subsystem {
  explicit Marker(cb::Engine&) {}
  int order() const override { return Order; }
  void physicsStep(float) override {
    const auto now = Clock::now();
    if constexpr (M == Mark::NavStart) gClock.navStart = now;
    if constexpr (M == Mark::NavEnd) gClock.nav += ms(now - gClock.navStart);
    if constexpr (M == Mark::PhysicsStart) gClock.physicsStart = now;
    if constexpr (M == Mark::PhysicsEnd) gClock.physics += ms(now - gClock.physicsStart);
  }
  void frameEnded() override {
    if constexpr (M == Mark::Saves) gClock.endStart = Clock::now();
  }
};

void addMarkers(cb::Engine& e) {
  e.system<Marker<Mark::NavStart, -11>>();
  e.system<Marker<Mark::NavEnd, -9>>();
  e.system<Marker<Mark::PhysicsStart, 99>>();
  e.system<Marker<Mark::PhysicsEnd, 101>>();
  e.system<Marker<Mark::Saves, INT_MAX>>();
}

// ---- Memory ----------------------------------------------------------------------------------

/// Peak resident size of the process, KiB (VmHWM).
double peakKib() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmHWM:") {
      double kib = 0;
      status >> kib;
      return kib;
    }
    status.ignore(1 << 12, '\n');
  }
  return 0;
}

// ---- The battle under test -------------------------------------------------------------------

/// An engine with a profile file of its own, as the battle command has, and the generated battle.
struct Battle {
  std::filesystem::path profile;
  std::unique_ptr<cb::Engine> engine;
  std::unique_ptr<cb::ScaleBattle> battle;

  explicit Battle(int perSide) {
    profile = std::filesystem::temp_directory_path() /
              ("cb-battle-scale-" + std::to_string(::getpid()) + "-" + std::to_string(perSide) + ".db");
    std::filesystem::remove(profile);
    engine = std::make_unique<cb::Engine>(cb::EngineOptions{true, 1, {}});
    auto store = std::make_unique<cb::ProfileStore>(profile);
    store->setFrameCoalescing(true);
    engine->setProfile(std::move(store));
    cb::ScaleBattleOptions o;
    o.perSide = perSide;
    battle = std::make_unique<cb::ScaleBattle>(*engine, o);
    addMarkers(*engine);
  }
  ~Battle() {
    battle.reset();
    engine.reset();
    std::filesystem::remove(profile);
  }
};

double gBaselineKib = -1;

void measureBaseline() {
  if (gBaselineKib >= 0) return;
  { Battle empty(0); }
  gBaselineKib = peakKib();
}

/// The battle of the case being measured; Google Benchmark calls a case several times while it
/// settles on a number of iterations, and each call goes on with the same fight.
struct Cached {
  int perSide = -1;
  int search = -1;
  int threads = -1;
  std::unique_ptr<Battle> battle;
  bool engaged = false;
};
Cached gCached;

Battle& battleFor(int perSide, int search, int threads, bool& engaged) {
  if (gCached.perSide != perSide || gCached.search != search || gCached.threads != threads || !gCached.battle) {
    gCached.battle.reset();  // the previous case's battle goes first
    gCached.battle = std::make_unique<Battle>(perSide);
    gCached.perSide = perSide;
    gCached.search = search;
    gCached.threads = threads;
    cb::Character::targetSearch = cb::Character::TargetSearch::Indexed;
    gCached.battle->battle->startFight();
    gCached.engaged = gCached.battle->battle->runUntilEngaged();
  }
  engaged = gCached.engaged;
  return *gCached.battle;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : 0.5 * (v[m - 1] + v[m]);
}

struct Row {
  double median = 0, search = 0, nav = 0, physics = 0, save = 0, other = 0, kib = 0;
  std::size_t frames = 0;
};
struct RowKey {
  int perSide, threads, search;  // search 0 indexed, 1 literal; threads 0 every core
  int order() const { return threads == 0 ? INT_MAX : threads; }  // every core after the counts
  bool operator<(const RowKey& o) const {
    return std::tuple(perSide, order(), search) < std::tuple(o.perSide, o.order(), o.search);
  }
};
std::map<RowKey, Row> gRows;

// Args: units per side, search (0: indexed, 1: literal), worker threads (0: every core).
void BM_BattleFrame(benchmark::State& state) {
  const int perSide = int(state.range(0));
  const int search = int(state.range(1));
  const int threads = int(state.range(2));
  cb::workers::setThreads(threads);
  measureBaseline();
  bool engaged = false;
  Battle& b = battleFor(perSide, search, threads, engaged);
  if (!engaged) {
    state.SkipWithError("the armies never engaged");
    return;
  }
  cb::Character::targetSearch = search == 0 ? cb::Character::TargetSearch::Indexed : cb::Character::TargetSearch::Literal;
  cb::Scene& scene = b.engine->scene();

  std::vector<double> frame, searchTime, nav, physics, save, other;
  for (auto _ : state) {
    // 1. The search on its own, on the state the frame starts from.
    const std::vector<const cb::Character*> units = cb::ScaleBattle::fightingUnits(scene);
    const auto s0 = Clock::now();
    benchmark::DoNotOptimize(cb::ScaleBattle::searchAllTargets(scene, units));
    const double s = ms(Clock::now() - s0);
    // 2. The frame.
    gClock.reset();
    const auto f0 = Clock::now();
    b.battle->frame();
    const auto f1 = Clock::now();
    const double f = ms(f1 - f0), sv = ms(f1 - gClock.endStart);
    state.SetIterationTime(f / 1000.0);
    frame.push_back(f);
    searchTime.push_back(s);
    nav.push_back(gClock.nav);
    physics.push_back(gClock.physics);
    save.push_back(sv);
    other.push_back(std::max(0.0, f - s - gClock.nav - gClock.physics - sv));
  }
  cb::Character::targetSearch = cb::Character::TargetSearch::Indexed;

  Row r;
  r.median = median(frame);
  r.search = median(searchTime);
  r.nav = median(nav);
  r.physics = median(physics);
  r.save = median(save);
  r.other = median(other);
  r.kib = perSide > 0 ? (peakKib() - gBaselineKib) / (2.0 * perSide) : 0;
  r.frames = frame.size();
  gRows[{perSide, threads, search}] = r;

  state.counters["median_ms"] = r.median;
  state.counters["search_ms"] = r.search;
  state.counters["nav_ms"] = r.nav;
  state.counters["physics_ms"] = r.physics;
  state.counters["save_ms"] = r.save;
  state.counters["other_ms"] = r.other;
  state.counters["kib_per_unit"] = r.kib;
  const cb::ScaleBattle::Standing st = b.battle->standing();
  state.counters["units"] = st.playerUnits + st.enemyUnits;
  state.SetLabel(search == 0 ? "indexed" : "literal");
  cb::workers::setThreads(0);
}

void cases(benchmark::internal::Benchmark* b) {
  b->ArgNames({"N", "literal", "threads"})->UseManualTime()->Unit(benchmark::kMillisecond);
}

// Both searches measure the same stretch of the fight: the same number of frames from the same
// moment (the frames are fixed, not Google Benchmark's choice, which would run the cheap indexed
// case for many more frames, deep into a thinning battle).
constexpr struct {
  int perSide;
  int frames;
} kCases[] = {{100, 300}, {500, 120}, {1000, 60}, {2500, 16}, {5000, 8}, {10000, 8}};
constexpr int kLiteralUpTo = 5000;  // the literal walk at 10,000 takes minutes a frame

struct Case {
  int perSide, search, threads, frames;
  std::string name() const {
    return "BM_BattleFrame/N:" + std::to_string(perSide) + "/literal:" + std::to_string(search) +
           "/threads:" + std::to_string(threads) + "/iterations:" + std::to_string(frames) + "/manual_time";
  }
};

std::vector<Case> allCases() {
  std::vector<Case> out;
  for (const int search : {0, 1})
    for (const auto& c : kCases)
      for (const int threads : {1, 2, 4, 0}) {
        if (search == 1 && (threads != 1 || c.perSide > kLiteralUpTo)) continue;
        out.push_back({c.perSide, search, threads, c.frames});
      }
  return out;
}

void registerCase(const Case& c) {
  benchmark::RegisterBenchmark("BM_BattleFrame", BM_BattleFrame)
      ->Apply(cases)
      ->Args({c.perSide, c.search, c.threads})
      ->Iterations(c.frames);
}

/// The console's lines for one case of many: the machine and the column heads only for the
/// first, and every case's name in a column as wide as the longest.
class CaseReporter final : public benchmark::ConsoleReporter {
 public:
  CaseReporter(OutputOptions options, bool first, std::size_t nameWidth)
      : ConsoleReporter(options), first_(first), nameWidth_(nameWidth) {}
  bool ReportContext(const Context& context) override {
    Context c = context;
    c.name_field_width = std::max(c.name_field_width, nameWidth_);
    std::ostringstream quiet;
    std::ostream* err = &GetErrorStream();
    if (!first_) SetErrorStream(&quiet);
    const bool ok = ConsoleReporter::ReportContext(c);
    SetErrorStream(err);
    return ok;
  }

 protected:
  void PrintHeader(const Run& run) override {
    if (first_) ConsoleReporter::PrintHeader(run);
  }

 private:
  bool first_;
  std::size_t nameWidth_;
};

/// How the run was asked to print: the console's options, read from the flags as Google
/// Benchmark reads them.
struct Output {
  bool console = true;
  benchmark::ConsoleReporter::OutputOptions options = benchmark::ConsoleReporter::OO_None;
  std::string filter = ".";

  Output(int argc, char** argv) {
    bool color = ::isatty(STDOUT_FILENO) != 0, tabular = false;
    for (int i = 1; i < argc; ++i) {
      const std::string_view a(argv[i]);
      auto value = [&](std::string_view flag) -> std::optional<std::string_view> {
        if (!a.starts_with(flag) || a.size() <= flag.size() || a[flag.size()] != '=') return std::nullopt;
        return a.substr(flag.size() + 1);
      };
      auto yes = [](std::string_view v) { return v == "true" || v == "yes" || v == "1"; };
      if (auto v = value("--benchmark_format")) console = *v == "console";
      if (auto v = value("--benchmark_color")) color = *v == "auto" ? color : yes(*v);
      if (auto v = value("--benchmark_counters_tabular")) tabular = yes(*v);
      if (auto v = value("--benchmark_filter")) filter = std::string(*v);
    }
    options = benchmark::ConsoleReporter::OutputOptions((color ? benchmark::ConsoleReporter::OO_Color : 0) |
                                                        (tabular ? benchmark::ConsoleReporter::OO_Tabular : 0));
  }
};

/// Whether Google Benchmark's filter picks the case: an extended regular expression searched for
/// in the name, the cases it does not match when it begins with '-'.
class Filter {
 public:
  explicit Filter(std::string pattern) {
    if (pattern.empty() || pattern == "all") pattern = ".";
    negative_ = pattern.front() == '-';
    if (negative_) pattern.erase(0, 1);
    ok_ = ::regcomp(&re_, pattern.c_str(), REG_EXTENDED | REG_NOSUB) == 0;
  }
  ~Filter() {
    if (ok_) ::regfree(&re_);
  }
  Filter(const Filter&) = delete;
  Filter& operator=(const Filter&) = delete;
  bool valid() const { return ok_; }
  bool picks(const std::string& name) const { return (::regexec(&re_, name.c_str(), 0, nullptr, 0) == 0) != negative_; }

 private:
  regex_t re_{};
  bool ok_ = false, negative_ = false;
};

/// In a process of its own: the case, when the filter picks it, and its row written to `out`.
int runCase(const Case& c, int out, const Output& output, bool first, std::size_t nameWidth) {
  benchmark::ClearRegisteredBenchmarks();
  registerCase(c);
  CaseReporter reporter(output.options, first, nameWidth);
  const std::size_t ran =
      output.console ? benchmark::RunSpecifiedBenchmarks(&reporter) : benchmark::RunSpecifiedBenchmarks();
  gCached.battle.reset();
  benchmark::Shutdown();
  if (ran == 0) return 0;
  const auto it = gRows.find({c.perSide, c.threads, c.search});
  if (it == gRows.end()) return 0;  // skipped (the armies never engaged), reported as such
  const Row& r = it->second;
  return ::write(out, &r, sizeof r) == ssize_t(sizeof r) ? 0 : 1;
}

void printTable() {
  if (gRows.empty()) return;
  std::printf("\n%6s %7s %10s %8s | %8s %8s %8s %8s %8s | %8s\n", "N", "threads", "frame ms", "literal", "search",
              "nav", "physics", "save", "other", "KiB/unit");
  for (const auto& [key, r] : gRows) {
    if (key.search != 0) continue;
    const auto lit = gRows.find({key.perSide, 1, 1});
    char literal[16] = "-";
    if (key.threads == 1 && lit != gRows.end() && r.median > 0)
      std::snprintf(literal, sizeof literal, "x%.1f", lit->second.median / r.median);
    std::printf("%6d %7s %10.3f %8s | %8.3f %8.3f %8.3f %8.3f %8.3f | %8.2f\n", key.perSide,
                key.threads == 0 ? std::to_string(cb::workers::cores()).append(" (all)").c_str()
                                 : std::to_string(key.threads).c_str(),
                r.median, literal, r.search, r.nav, r.physics, r.save, r.other, r.kib);
  }
  std::printf("(medians per frame; literal: the literal walk's frame over the indexed one, one thread; the search\n"
              " column times the search alone on the frame's starting state, as the frame does it)\n");
}

}  // namespace

int main(int argc, char** argv) {
  spdlog::set_level(spdlog::level::warn);
  const Output output(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const Filter filter(output.filter);
  if (!filter.valid()) {
    std::fprintf(stderr, "bench_battle_scale: --benchmark_filter=%s is not a regular expression\n",
                 output.filter.c_str());
    return 1;
  }

  // Each case in a process of its own, forked before anything of the engine or the workers
  // starts: a case begins from the same empty heap whatever ran before it, so its time and its
  // peak memory are its own.
  const std::vector<Case> all = allCases();
  std::size_t nameWidth = 0;
  for (const Case& c : all) nameWidth = std::max(nameWidth, c.name().size());
  bool first = true, failed = false;
  int picked = 0;
  for (const Case& c : all) {
    if (!filter.picks(c.name())) continue;
    ++picked;
    std::fflush(stdout);
    std::fflush(stderr);
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
      std::perror("bench_battle_scale: pipe");
      return 1;
    }
    const pid_t child = ::fork();
    if (child < 0) {
      std::perror("bench_battle_scale: fork");
      return 1;
    }
    if (child == 0) {
      ::close(pipeEnds[0]);
      const int rc = runCase(c, pipeEnds[1], output, first, nameWidth);
      std::fflush(stdout);
      std::fflush(stderr);
      ::_exit(rc);
    }
    ::close(pipeEnds[1]);
    Row r;
    const bool got = ::read(pipeEnds[0], &r, sizeof r) == ssize_t(sizeof r);
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "bench_battle_scale: the case %s failed (%s %d)\n", c.name().c_str(),
                   WIFEXITED(status) ? "exit status" : "signal", WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));
      failed = true;
    }
    if (got) {
      gRows[{c.perSide, c.threads, c.search}] = r;
      first = false;
    }
  }
  benchmark::Shutdown();
  if (picked == 0) {
    std::fprintf(stderr, "bench_battle_scale: no case matches --benchmark_filter=%s\n", output.filter.c_str());
    return 1;
  }
  printTable();
  return failed ? 1 : 0;
}
