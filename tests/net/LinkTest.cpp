// Two processes of the game binary on 127.0.0.1: the host and the client of `castlebattle link`
// connect, spawn, exchange commands and client RPCs, see a synchronised variable change and
// disconnect cleanly.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <regex>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/GameBinary.h"

namespace cb::test {
namespace {

/// The last line of a run's output that is a JSON object.
nlohmann::json lastJson(const std::string& log) {
  nlohmann::json found;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line.front() == '{') found = nlohmann::json::parse(line, nullptr, false);
  return found;
}

TEST(Link, TwoGameProcessesPlayTheExchangeAndPartCleanly) {
  ScratchDir dir;
  const auto hostLog = dir / "host.log";
  std::vector<std::string> args = {CB_GAME_BINARY, "link", "--host", "--port", "0", "--bind", "127.0.0.1",
                                   "--timeout", "30"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, hostLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&files, 1, 2);
  pid_t hostPid = -1;
  ASSERT_EQ(posix_spawn(&hostPid, CB_GAME_BINARY, &files, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&files);

  // The host says where it listens.
  std::string port;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  const std::regex hosting("hosting on port ([0-9]+)");
  while (port.empty() && std::chrono::steady_clock::now() < until) {
    std::smatch m;
    const std::string text = readFile(hostLog);
    if (std::regex_search(text, m, hosting)) port = m[1];
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (port.empty()) kill(hostPid, SIGKILL);
  ASSERT_FALSE(port.empty()) << readFile(hostLog);

  const GameRun client = game({"link", "--join", "127.0.0.1:" + port, "--timeout", "30"}, dir.path);
  int status = 0;
  waitpid(hostPid, &status, 0);
  const std::string hostText = readFile(hostLog);
  ASSERT_TRUE(WIFEXITED(status)) << hostText;
  EXPECT_EQ(client.code, 0) << client.log;
  EXPECT_EQ(WEXITSTATUS(status), 0) << hostText;

  const nlohmann::json c = lastJson(client.log), h = lastJson(hostText);
  EXPECT_EQ(c["role"], "client");
  EXPECT_EQ(c["ok"], true) << client.log;
  EXPECT_EQ(c["joined"], true);
  EXPECT_EQ(c["unitTagged"], true);   // the RPC about the spawned unit reached the client's copy
  EXPECT_EQ(c["orderSynced"], true);  // the variables changed by the command came back
  EXPECT_EQ(c["killsSeen"], 1);       // command up, RPC down
  EXPECT_EQ(h["role"], "host");
  EXPECT_EQ(h["ok"], true) << hostText;
  EXPECT_EQ(h["unitsSpawned"], 1);
  EXPECT_EQ(h["killsSeen"], 1);  // the host's own client got the RPC too
  EXPECT_EQ(h["otherLeft"], true);
  EXPECT_NE(hostText.find("closed by the other side"), std::string::npos) << hostText;  // a clean stop, not a time-out
}

TEST(Link, BadArgumentsAreNamed) {
  ScratchDir dir;
  const GameRun none = game({"link"}, dir.path);
  EXPECT_EQ(none.code, 2);
  EXPECT_NE(none.log.find("give --host or --join ADDRESS:PORT"), std::string::npos) << none.log;
  const GameRun badPort = game({"link", "--join", "127.0.0.1:99999"}, dir.path);
  EXPECT_EQ(badPort.code, 2);
  EXPECT_NE(badPort.log.find("--join address '127.0.0.1:99999': the port must be a number from 1 to 65535"),
            std::string::npos)
      << badPort.log;
}

}  // namespace
}  // namespace cb::test
