// The game binary in a window under Xvfb, with Mesa's software OpenGL: the
// battle scene at level 0 is drawn, and a unit placed by a scripted click
// shows where it stands. Skips when xvfb-run is not installed.

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <stb_image.h>

#include "render/RenderTestSupport.h"

namespace cb::test {
namespace {

namespace fs = std::filesystem;

bool haveXvfb() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }

/// Runs the game in a virtual display and loads the screenshot it writes. Returns the exit code.
int capture(const fs::path& dir, const std::string& name, const std::string& script, int frames, Picture& picture,
            const std::string& extra = {}, const std::string& screen = "1280x720x24",
            const std::string& where = "--scene 3 --level 0") {
  const fs::path input = dir / (name + ".json"), png = dir / (name + ".png"), log = dir / (name + ".log");
  std::ofstream(input) << script;
  // A sanitizer build would report the display and sound libraries' own leaks at exit.
  const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy xvfb-run -a -s '-screen 0 " + screen + "' " +
                          std::string(CB_GAME_BINARY) + " " + where + " --seed 7 --frames " +
                          std::to_string(frames) + " --screenshot " + png.string() + " --profile " +
                          (dir / (name + ".db")).string() + " --input " + input.string() + " " + extra + " >" +
                          log.string() + " 2>&1";
  const int status = std::system(cmd.c_str());
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  int w = 0, h = 0, n = 0;
  if (unsigned char* data = stbi_load(png.string().c_str(), &w, &h, &n, 3)) {
    picture.width = w;
    picture.height = h;
    picture.rgb.assign(data, data + std::size_t(w) * std::size_t(h) * 3);
    stbi_image_free(data);
  }
  return code;
}

double luminanceDeviation(const Picture& p) {
  double sum = 0, sq = 0;
  const std::size_t n = p.rgb.size() / 3;
  for (std::size_t i = 0; i < n; ++i) {
    const double y = 0.299 * p.rgb[i * 3] + 0.587 * p.rgb[i * 3 + 1] + 0.114 * p.rgb[i * 3 + 2];
    sum += y;
    sq += y * y;
  }
  const double mean = sum / double(n);
  return std::sqrt(std::max(0.0, sq / double(n) - mean * mean));
}

// The opening takes about seven seconds; then the tutorial is closed and the first deck button chosen.
constexpr const char* kChoose = R"(
  {"time": 7.4, "clickOn": "/Canvas/_Tutorial/Close button"},
  {"time": 7.6, "clickOn": "Unit button 0"})";
constexpr int kClickX = 640, kClickY = 330;  // on the player's half of the ground, bottom-left pixels
// The click waits for the deployment view: the opening ends at 7 s and blends into it until 8.5 s.
constexpr int kFrames = 9 * 60 + 30;         // nine and a half seconds on the fixed clock

TEST(DesktopScreenshot, BattleIsDrawnAndAPlacedUnitShowsWhereItStands) {
  if (!haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
  const fs::path dir = fs::temp_directory_path() / ("cb-desktop-" + std::to_string(::getpid()));
  fs::create_directories(dir);

  Picture without, with;
  ASSERT_EQ(capture(dir, "without", std::string(R"({"events": [)") + kChoose + "]}", kFrames, without), 0)
      << "see " << (dir / "without.log");
  ASSERT_EQ(capture(dir, "with",
                    std::string(R"({"events": [)") + kChoose + R"(, {"time": 8.7, "click": [)" + std::to_string(kClickX) +
                        ", " + std::to_string(kClickY) + "]}]}",
                    kFrames, with),
            0)
      << "see " << (dir / "with.log");
  ASSERT_EQ(with.width, 1280);
  ASSERT_EQ(with.height, 720);
  ASSERT_EQ(without.width, 1280);
  with.dump("desktop-with");
  without.dump("desktop-without");

  // 1. A drawn battle, not an empty window.
  EXPECT_GT(luminanceDeviation(without), 15.0);

  // 2. The unit stands where the click was: the picture changes just above that point.
  const int y = 720 - kClickY;
  const int near = with.differing(without, kClickX - 40, y - 70, kClickX + 40, y + 10);
  EXPECT_GT(near, 40) << "no unit drawn at the clicked point";
  // Far from it, the battlefield is the same (the interface's gold and the start button aside).
  const int far = with.differing(without, 0, 150, 400, 560) + with.differing(without, 880, 160, 1280, 460);
  EXPECT_LT(far, 200);

  fs::remove_all(dir);
}

TEST(DesktopScreenshot, FullScreenFillsAScreenLargerThanTheWindow) {
  if (!haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
  const fs::path dir = fs::temp_directory_path() / ("cb-desktop-full-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  Picture shot;
  ASSERT_EQ(capture(dir, "full", R"({"events": []})", 20, shot, "--fullscreen", "1920x1080x24", "--scene 1"), 0);
  ASSERT_EQ(shot.width, 1920);
  ASSERT_EQ(shot.height, 1080);
  // The main menu's backdrop reaches the far corner as it does the near one: no undrawn black.
  for (const glm::ivec3 corner : {shot.at(1900, 20), shot.at(20, 1060)}) {
    EXPECT_GT(corner.r + corner.g + corner.b, 60) << corner.r << " " << corner.g << " " << corner.b;
  }
  fs::remove_all(dir);
}

TEST(DesktopScreenshot, ScreenshotWithoutFramesOrDisplayIsRefused) {
  const std::string bin = CB_GAME_BINARY;
  const int status = std::system((bin + " --screenshot /tmp/never.png >/dev/null 2>&1").c_str());
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2);
  const int headless = std::system((bin + " --headless --frames 3 --screenshot /tmp/never.png >/dev/null 2>&1").c_str());
  EXPECT_EQ(WIFEXITED(headless) ? WEXITSTATUS(headless) : -1, 2);
  EXPECT_FALSE(fs::exists("/tmp/never.png"));
}

}  // namespace
}  // namespace cb::test
