// The game binary's command line.

#include <array>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace {

struct Outcome {
  int code;
  std::string out;
};

Outcome run(const std::string& args) {
  const std::string cmd = std::string(CB_GAME_BINARY) + " " + args + " 2>&1";
  Outcome r{0, {}};
  FILE* p = popen(cmd.c_str(), "r");
  std::array<char, 4096> buf{};
  while (fgets(buf.data(), int(buf.size()), p)) r.out += buf.data();
  const int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

TEST(CommandLine, BadArgumentsExitWithCodeTwoAndOneLine) {
  for (const char* args : {"--frames abc", "--frames -3", "--scene -1", "--bogus", "--log-level loud",
                           "--headless --scene 9 --frames 1 --profile /tmp/cb-cli-test.sqlite3"}) {
    SCOPED_TRACE(args);
    const Outcome r = run(args);
    EXPECT_EQ(r.code, 2) << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
  }
}

TEST(CommandLine, HeadlessRunStopsAfterFrames) {
  const Outcome r = run("--headless --frames 30 --seed 3 --profile /tmp/cb-cli-test.sqlite3");
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("ended after 30 frames"), std::string::npos) << r.out;
  EXPECT_EQ(run("--version").code, 0);
}

}  // namespace
