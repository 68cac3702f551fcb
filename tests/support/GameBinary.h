#pragma once
// Runs the game binary (CB_GAME_BINARY) as a player would start it, without a
// shell, for the end-to-end tests.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "store/StoreTestSupport.h"

extern char** environ;

namespace cb::test {

struct GameRun {
  int code = -1;
  std::string log;  // standard output and error
};

/// Runs the game binary with these arguments, its output into a file of `dir`.
inline GameRun game(std::vector<std::string> args, const std::filesystem::path& dir) {
  const std::filesystem::path logFile = dir / "run.log";
  args.insert(args.begin(), CB_GAME_BINARY);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&files, 1, 2);
  pid_t pid = -1;
  GameRun r;
  if (posix_spawn(&pid, CB_GAME_BINARY, &files, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&files);
  r.log = readFile(logFile);
  return r;
}

/// The events of an input script with a "closeAdverts" just before every press: a player closes
/// the interstitial that a screen may put up before going on with the route.
inline nlohmann::json closingAdverts(const nlohmann::json& events) {
  nlohmann::json out = nlohmann::json::array();
  for (const nlohmann::json& e : events) {
    const bool press = e.contains("click") || e.contains("clickOn") || e.contains("tap") || e.contains("tapOn");
    if (press && e.contains("time")) out.push_back({{"time", std::max(0.0, e["time"].get<double>() - 0.05)}, {"closeAdverts", true}});
    out.push_back(e);
  }
  return out;
}

}  // namespace cb::test
