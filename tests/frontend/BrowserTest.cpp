// The system browser and the more-games button: only web addresses open, the address reaches the
// opener as one argument with no shell in between, and headless runs only log it.

#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "frontend/MainMenu.h"
#include "frontend/MenuTestSupport.h"
#include "platform/device/Browser.h"
#include "store/StoreTestSupport.h"

namespace cb {
namespace {

// An opener that writes the arguments it got, one per line, to a file beside it.
struct RecordingOpener {
  // Members are built in declaration order, so dir must stay first: program and record are paths
  // inside it. It is also destroyed last, after the destructor has put the previous opener back.
  test::ScratchDir dir;
  std::filesystem::path program = dir / "opener";
  std::filesystem::path record = dir / "arguments";
  // Read before the constructor body installs the script, so it holds the opener to restore.
  std::string previous = Browser::opener();

  RecordingOpener() {
    // The script writes the argument count first and then each argument on a line of its own. The
    // temporary stream closes at the end of this statement, so the script is complete before it
    // can be run.
    std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << record.string() << "'\n";
    chmod(program.c_str(), 0755);
    Browser::setOpener(program.string());
  }
  ~RecordingOpener() { Browser::setOpener(previous); }

  /// The arguments of the last run, after waiting up to two seconds for it.
  std::string arguments() {
    // 200 rounds of 10 ms make the two seconds; the loop ends early once the record exists.
    for (int i = 0; i < 200 && !std::filesystem::exists(record); ++i) usleep(10'000);
    return test::readFile(record);
  }
};

// refusal() returns an empty string for an address that may open and a reason otherwise. The
// scheme matches in any case, a host must follow the slashes, and a space or newline is refused
// anywhere.
TEST(Browser, OpensOnlyHttpAndHttpsAddresses) {
  const struct {
    const char* url;
    bool opens;
  } cases[] = {
      {"https://castlebattle.example/more-games", true},
      {"http://example.com", true},
      {"HTTPS://Example.com/Games#top", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.com/", false},
      {"--help", false},
      {"", false},
      {"https://", false},
      {"https:///path", false},
      {"http://exa mple.com", false},
      {"https://example.com/\ntouch x", false},
      {"https//example.com", false},
  };
  for (const auto& c : cases) EXPECT_EQ(Browser::refusal(c.url).empty(), c.opens) << '"' << c.url << '"';
}

TEST(Browser, HandsTheAddressToTheOpenerAsOneArgumentWithoutAShell) {
  RecordingOpener opener;
  // Run through a shell, the substitutions, the separator and the redirection here would create
  // the pwned files checked below.
  const std::string url = "https://example.com/?q=$(touch pwned)&a=`touch pwned2`;touch pwned3|cat>pwned4'\"";
  std::string error;
  const pid_t pid = Browser::launch(opener.program.string(), url, error);
  ASSERT_GT(pid, 0) << error;
  int status = 0;
  // Waiting for the child to exit means the record is fully written before it is read.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_EQ(opener.arguments(), "1\n" + url + "\n");
  for (const char* file : {"pwned", "pwned2", "pwned3", "pwned4"})
    EXPECT_FALSE(std::filesystem::exists(file)) << "nothing in the address ran";
}

TEST(Browser, ReportsAnOpenerThatIsNotThere) {
  std::string error;
  EXPECT_EQ(Browser::launch("/nonexistent/xdg-open", "https://example.com", error), -1);
  EXPECT_NE(error.find("/nonexistent/xdg-open"), std::string::npos) << error;
}

struct MoreGamesCase {
  bool headless;
  const char* url;
  bool opened;
  const char* logged;
};

class MoreGamesButton : public ::testing::TestWithParam<MoreGamesCase> {};

TEST_P(MoreGamesButton, OpensTheStorePageOnTheDesktopAndLogsItHeadless) {
  const MoreGamesCase& c = GetParam();
  RecordingOpener opener;
  test::LogCapture log;
  {
    Engine engine(EngineOptions{c.headless, 1, {}});
    // The address is pasted into the JSON unescaped, so the addresses in the cases must hold no
    // quotes or backslashes.
    engine.scenes().loadJsonNow(nlohmann::json::parse(std::string(R"({"objects": [
      {"name": "Main menu", "components": [{"type": "MainMenu", "moreGamesUrl": ")") + c.url + R"("}]}]})"),
                                "test.json");
    engine.frame(1.f / 60);
    engine.scene().findComponent<MainMenu>()->MoreGames();
  }
  if (c.opened) {
    EXPECT_EQ(opener.arguments(), std::string("1\n") + c.url + "\n");
  } else {
    // There is no event to wait for when nothing should run, so an opener started by mistake gets
    // 100 ms to leave its record.
    usleep(100'000);
    EXPECT_FALSE(std::filesystem::exists(opener.record)) << "the opener did not run";
  }
  EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text();
}

// The headless javascript: case expects the refusal and not "would open", so the address is
// checked before the headless choice is made.
INSTANTIATE_TEST_SUITE_P(
    Cases, MoreGamesButton,
    ::testing::Values(MoreGamesCase{false, "https://example.com/more", true, "opening https://example.com/more"},
                      MoreGamesCase{true, "https://example.com/more", false, "would open https://example.com/more"},
                      MoreGamesCase{false, "file:///etc/passwd", false, "only http:// and https://"},
                      MoreGamesCase{true, "javascript:alert(1)", false, "only http:// and https://"},
                      MoreGamesCase{false, "", false, "'moreGamesUrl' is not set"}));

TEST(MoreGamesButton, ShippedMenuHasAStorePageToOpen) {
  test::MenuScenes m;
  m.enter(test::kMainMenuScene);
  const std::string url = m.scene().findComponent<MainMenu>()->moreGamesUrl;
  EXPECT_EQ(Browser::refusal(url), "") << url;
}

}  // namespace
}  // namespace cb
