// The game binary's command line.

#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace {

// Runs the built game binary as a separate process and judges it only by its exit code and printed
// text. run() passes an argument string through the shell and returns both results in an Outcome,
// which the tests compare with the expected code and with phrases from the output.
struct Outcome {
  int code;
  std::string out;
};

Outcome run(const std::string& args) {
  // Error output is folded into standard output, so a message counts whichever stream it was
  // written to.
  const std::string cmd = std::string(CB_GAME_BINARY) + " " + args + " 2>&1";
  Outcome r{0, {}};
  FILE* p = popen(cmd.c_str(), "r");
  // A line longer than the buffer arrives in several pieces, which appending joins again.
  std::array<char, 4096> buf{};
  while (fgets(buf.data(), int(buf.size()), p)) r.out += buf.data();
  const int status = pclose(p);
  // A process ended by a signal has no exit code; -1 stands for that and matches none of the codes
  // the tests expect.
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

TEST(CommandLine, BadArgumentsExitWithCodeTwoAndOneLine) {
  for (const char* args : {"--frames abc", "--frames -3", "--scene -1", "--bogus", "--log-level loud", "--language fr",
                           "--headless --scene 9 --frames 1 --profile /tmp/cb-cli-test.sqlite3"}) {
    SCOPED_TRACE(args);
    const Outcome r = run(args);
    EXPECT_EQ(r.code, 2) << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
  }
}

TEST(CommandLine, HeadlessRunEndsWithAFailureWhenTheStartUpSceneCannotLoadTheMenu) {
  // The start-up scene loads the menu, whose castle starts fallen: a load that fails.
  const auto assets = std::filesystem::temp_directory_path() / ("cb-cli-assets-" + std::to_string(getpid()));
  // The process id in the folder name keeps test processes running at the same time out of each
  // other's assets.
  std::filesystem::create_directories(assets / "scenes");
  std::ofstream(assets / "scenes" / "table.json") << R"({"scenes": ["scenes/startup.json", "scenes/menu.json"]})";
  std::ofstream(assets / "scenes" / "startup.json")
      << R"({"objects": [{"name": "Splash", "components": [{"type": "Splash", "waitTime": 0}]}]})";
  std::ofstream(assets / "scenes" / "menu.json")
      << R"({"objects": [{"name": "Castle", "components": [{"type": "Castle", "lives": -1}]}]})";
  // The frame limit is far beyond what the failure needs, so reaching it would show that the run
  // carried on regardless.
  const Outcome r = run("--headless --frames 100000 --assets " + assets.string() + " --profile " +
                        (assets / "profile.sqlite3").string());
  std::filesystem::remove_all(assets);
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_NE(r.out.find("scenes/menu.json: /objects/0/components/0/lives: value -1 is out of range"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("because a scene could not be loaded"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("ended after 100000 frames"), std::string::npos) << "the run stops at the failure";
}

TEST(CommandLine, HeadlessRunStopsAfterFrames) {
  const Outcome r = run("--headless --frames 30 --seed 3 --profile /tmp/cb-cli-test.sqlite3");
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("ended after 30 frames"), std::string::npos) << r.out;
  EXPECT_EQ(run("--version").code, 0);
}

}  // namespace
