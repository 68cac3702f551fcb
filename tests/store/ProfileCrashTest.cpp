// A writer process is killed with SIGKILL at random moments, again and again, on one profile
// file. After every kill the file must open and hold every save the writer had reported done.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "StoreTestSupport.h"
#include "platform/store/ProfileStore.h"

namespace cb {
namespace {

// The writes of step n of the writer (a step is one save, or one frame with coalescing on).
// Every step is a pure function of n, so the expected profile after step n can be rebuilt.
void applyStep(int step, const std::function<void(const std::string&, const ProfileValue&)>& set) {
  const int changed = 1 + step % 12;
  for (int j = 0; j < changed; ++j) set("Killed" + std::to_string((step * 7 + j) % 40), step * 100 + j);
  // A value whose size keeps changing makes commits of several pages and drives checkpoints.
  set("PlayerName", std::string(static_cast<size_t>((step * 997) % 6000), static_cast<char>('a' + step % 26)));
  set("MusicVolume", static_cast<float>(step) / 7.f);
  set("step", step);
}

std::map<std::string, ProfileValue> expectedAfter(int lastStep) {
  std::map<std::string, ProfileValue> model;
  for (int step = 1; step <= lastStep; ++step) {
    applyStep(step, [&](const std::string& key, const ProfileValue& v) { model[key] = v; });
  }
  return model;
}

// The child: continues from the step the file holds, reports each finished step on `ack`.
[[noreturn]] void runWriter(const std::filesystem::path& file, bool coalesce, int ack) {
  ProfileStore store(file);
  store.setFrameCoalescing(coalesce);
  for (int step = store.getInt("step") + 1;; ++step) {
    applyStep(step, [&](const std::string& key, const ProfileValue& v) {
      store.set(key, v);
      if (coalesce) store.save();  // the battle saves after every kill, many times a frame
    });
    if (coalesce) {
      store.frameEnded();
    } else {
      store.save();
    }
    if (write(ack, &step, sizeof step) != sizeof step) _exit(3);
  }
}

class ProfileStoreCrash : public ::testing::TestWithParam<bool> {};

TEST_P(ProfileStoreCrash, KilledWriterLosesNoAcknowledgedSave) {
  const bool coalesce = GetParam();
  test::ScratchDir dir;
  const auto file = dir / "profile.sqlite3";
  std::mt19937 random(coalesce ? 20240531u : 1234567u);
  // Up to 40 ms: from before the writer has opened the file to dozens of commits into it.
  std::uniform_int_distribution<int> delayMicros(0, 40000);

  constexpr int kRounds = 60;
  int previousStored = 0;
  for (int round = 0; round < kRounds; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      runWriter(file, coalesce, fds[1]);
    }
    close(fds[1]);
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the writer stopped by itself in round " << round << " (status " << status << ")";

    int acknowledged = 0, step = 0;
    while (read(fds[0], &step, sizeof step) == sizeof step) acknowledged = step;
    close(fds[0]);

    test::LogCapture log;  // a damaged-file error would show up here
    ProfileStore store(file);
    ASSERT_EQ(log.text(), "") << "round " << round;
    const int stored = store.getInt("step");
    const int mustHold = std::max(previousStored, acknowledged);
    ASSERT_GE(stored, mustHold) << "round " << round << ": an acknowledged save was lost";
    // The writer may have committed one more step before it could report it, never two.
    ASSERT_LE(stored, mustHold + 1) << "round " << round;
    const auto expected = expectedAfter(stored);
    const auto entries = store.entries();
    ASSERT_EQ(entries.size(), expected.size()) << "round " << round;
    for (const ProfileEntry& entry : entries) {
      ASSERT_TRUE(expected.contains(entry.key)) << entry.key;
      ASSERT_EQ(entry.value, expected.at(entry.key)) << "round " << round << ", key " << entry.key;
    }
    previousStored = stored;
  }
  // Guards against a test that never got the writer to save anything.
  EXPECT_GT(previousStored, kRounds);
}

INSTANTIATE_TEST_SUITE_P(, ProfileStoreCrash, ::testing::Values(false, true),
                         [](const auto& info) {
                           return std::string(info.param ? "FrameCoalescing" : "SaveAtOnce");
                         });

}  // namespace
}  // namespace cb
