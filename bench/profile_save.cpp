// Cost of committing the player profile to a real file: one save after one changed key, one
// after 100 changed keys, and one frame of a heavy battle with frame coalescing (16 kills, each
// with its counter write and save, then the frame's single commit).
//
// Run on the disk the game will use; a tmpfs temp folder hides the fsync that dominates:
//   TMPDIR=/some/disk/folder build/bench/bench_profile_save --benchmark_repetitions=10

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/store/ProfileStore.h"

namespace {

class ScratchProfile {
 public:
  ScratchProfile() {
    std::string pattern = (std::filesystem::temp_directory_path() / "cb-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    dir = pattern;
    store = std::make_unique<cb::ProfileStore>(dir / "profile.sqlite3");
    // A played-in profile: a few hundred entries, as after a long campaign.
    for (int i = 0; i < 300; ++i) store->setInt("levelStars" + std::to_string(i), i % 4);
    store->save();
  }
  ~ScratchProfile() {
    store.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  std::filesystem::path dir;
  std::unique_ptr<cb::ProfileStore> store;
};

void saveWithChangedKeys(benchmark::State& state) {
  ScratchProfile profile;
  const int changed = static_cast<int>(state.range(0));
  std::vector<std::string> keys;
  for (int i = 0; i < changed; ++i) keys.push_back("Killed" + std::to_string(i));
  int value = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ++value;
    for (const std::string& key : keys) profile.store->setInt(key, value);
    state.ResumeTiming();
    profile.store->save();
  }
  if (!profile.store->lastSaveError().empty()) state.SkipWithError(profile.store->lastSaveError().c_str());
}
BENCHMARK(saveWithChangedKeys)->Arg(1)->Arg(100)->UseRealTime()->Unit(benchmark::kMicrosecond);

void coalescedBattleFrame(benchmark::State& state) {
  ScratchProfile profile;
  profile.store->setFrameCoalescing(true);
  int kill = 0;
  for (auto _ : state) {
    // 1,000 kills a second at 60 frames a second.
    for (int i = 0; i < 16; ++i) {
      ++kill;
      profile.store->setInt("Killed" + std::to_string(kill % 24), kill);
      profile.store->save();
    }
    profile.store->frameEnded();
  }
  if (!profile.store->lastSaveError().empty()) state.SkipWithError(profile.store->lastSaveError().c_str());
}
BENCHMARK(coalescedBattleFrame)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
