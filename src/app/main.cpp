// castlebattle: the game, its headless runner and its tools.
//
//   castlebattle [--headless] [--frames N] [--seed S] [--scene INDEX] [--profile PATH] [--input FILE]
//                [--level N] [--fullscreen] [--touch] [--screenshot FILE] [--ad-demo] [--match-bot]
//                [--language auto|zh|en] [--threads N] [--dump-ui FILE [--dump-ui-frame N]]
//   castlebattle profile ...      profile tools (castlebattle profile --help)
//   castlebattle battle ...       one campaign level fought headless (castlebattle battle --help)
//   castlebattle link ...         checks that two machines can play together (castlebattle link --help)
//   castlebattle host|join ...    one two-player match, headless (castlebattle host --help)

#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>
#include <spdlog/spdlog.h>

#include "app/BattleCommand.h"
#include "app/DesktopRun.h"
#include "app/LinkCommand.h"
#include "app/MatchCommand.h"
#include "app/ProfileCommand.h"
#include "battle/TouchControls.h"
#include "network/MatchBot.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Workers.h"
#include "platform/input/InputScript.h"
#include "platform/render/UiDump.h"
#include "platform/scene/Assets.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/ProfileStore.h"
#include "frontend/LanguageManager.h"
#include "progression/LevelManager.h"
#include "progression/ProfileKeys.h"

namespace {

constexpr const char* kAdDemoScene = "scenes/addemo.json";

// Filled by the parser in main and only read by runGame. A default doubles as "not given", and the
// checks in main keep given values clear of it where that matters: level is -1 or at least 0,
// dumpUiFrame is 0 or at least 1.
struct Options {
  bool headless = false;
  // 0 sets no limit. Signed, but main admits no negative value, so the later casts to an unsigned
  // 64-bit count keep the number.
  long long frames = 0;
  unsigned seed = 1;
  int scene = 0;
  std::string profile;
  std::string logLevel = "info";
  std::string assets;
  std::string input;
  int level = -1;
  bool fullscreen = false;
  bool touch = false;
  std::string screenshot;
  bool adDemo = false;
  std::string language;  // empty: the stored choice
  int threads = 0;
  std::string dumpUi;
  long long dumpUiFrame = 0;
  bool matchBot = false;
};

// Sets up engine, profile, optional window and first scene in that order, then runs to the end.
// Returns 2 for arguments that cannot be met, 1 for a failure while starting, running or writing
// the interface dump; a windowed run otherwise returns the window's own code, a headless one 0.
int runGame(const Options& o) {
  cb::EngineOptions eo;
  eo.headless = o.headless;
  eo.seed = o.seed;
  eo.assetDir = o.assets;
  std::string noDisplay;
  // With --headless the display is not even probed, and noDisplay stays empty.
  const bool desktop = !o.headless && cb::DesktopRun::displayAvailable(&noDisplay);
  // Tested before the engine is built, so a request that cannot be met ends at once. The message
  // names one obstacle, in the order headless, frames, display: without --frames on a machine with
  // no display it asks for --frames first.
  if (!o.screenshot.empty() && (o.headless || o.frames == 0 || !desktop)) {
    std::cerr << "castlebattle: --screenshot draws the window after --frames N frames; "
              << (o.headless ? "drop --headless" : o.frames == 0 ? "add --frames N" : "no display (" + noDisplay + "); run it under xvfb-run")
              << "\n";
    return 2;
  }
  if (!o.headless && !desktop) spdlog::warn("no display ({}); running headless", noDisplay);
  // Replaces the value set above: a missing display makes the engine headless even when --headless
  // was not given.
  eo.headless = !desktop;
  // Declared before the window, which is built on it: locals are destroyed in reverse order, so
  // the window goes first.
  cb::Engine engine(eo);
  cb::TouchControls::requested = o.touch;
  engine.system<cb::TouchControls>();  // so that a touch anywhere switches the battle to touch controls
  if (o.level >= 0) cb::LevelManager::LevelId = o.level;

  const auto profilePath = o.profile.empty() ? cb::ProfileStore::defaultPath() : std::filesystem::path(o.profile);
  // The profile is in place before any scene loads. An exception from opening it, storing the
  // language or settling the coins ends the run with 1. Dereferencing the parsed language relies
  // on main having admitted only auto, zh and en.
  try {
    auto store = std::make_unique<cb::ProfileStore>(profilePath);
    store->setFrameCoalescing(true);
    engine.setProfile(std::move(store));
    // The player's language choice is stored like the settings menu stores it.
    if (!o.language.empty())
      cb::LanguageManager::storeChoice(engine.profile(), *cb::LanguageManager::parseChoice(o.language));
    // A new player's coins are one number on every screen: the balance is written, not defaulted.
    if (cb::keys::settleStartingBalance(engine.profile()))
      spdlog::info("profile: a new profile starts with {} coins", cb::keys::kStartingCoins);
  } catch (const std::exception& e) {
    spdlog::error("profile: {}", e.what());
    return 1;
  }

  // The parser knows only a coarse upper limit; the real table size is known once the engine
  // exists. With 6 scenes, --scene 6 is refused and the message says 0 to 5. The negative test
  // comes first so that the cast never wraps.
  if (o.scene < 0 || std::size_t(o.scene) >= engine.scenes().table().size()) {
    std::cerr << "castlebattle: --scene " << o.scene << " is not in the scene table (0 to "
              << int(engine.scenes().table().size()) - 1 << ")\n";
    return 2;
  }
  // Stays empty in a headless run; whether it holds a value later picks the loop that runs the
  // game.
  std::optional<cb::DesktopRun> window;
  if (desktop) {
    window.emplace(engine, cb::DesktopOptions{1280, 720, o.fullscreen, o.screenshot, std::uint64_t(o.frames), false});
    if (!window->open()) return 1;
  }
  // Headless, nobody would see a screen stuck on a scene that could not be loaded.
  engine.scenes().quitOnLoadFailure = !desktop;
  // Takes the place of the scene chosen by --scene, whose index has still been checked above.
  if (o.adDemo) {
    // The channel SDK's test panel is a scene of its own, outside the scene table.
    try {
      engine.scenes().loadJsonNow(cb::Assets::readJson(kAdDemoScene), kAdDemoScene);
    } catch (const std::exception& e) {
      std::cerr << "castlebattle: --ad-demo: " << e.what() << "\n";
      return 1;
    }
  } else if (!engine.scenes().loadNow(o.scene)) {
    return 1;
  }
  // Has to follow the load, since the bot is put into the scene that is current now.
  if (o.matchBot) engine.scene().createObject("Match bot")->add<cb::MatchBot>();
  if (!o.input.empty()) {
    try {
      cb::loadInputScript(engine, o.input);
    } catch (const cb::InputScriptError& e) {
      // A script that cannot be used counts as a bad argument, hence 2 rather than 1.
      std::cerr << "castlebattle: --input " << e.what() << "\n";
      return 2;
    }
  }
  // Frame 0 is passed on when --dump-ui-frame was not given.
  if (!o.dumpUi.empty()) engine.system<cb::UiDump>().schedule(o.dumpUi, std::uint64_t(o.dumpUiFrame));
  // The interface as the run ends, unless the frame asked for came first.
  auto finalDump = [&engine, &o]() {
    // Looks the system up without asking for a new one. None present, or a file already written,
    // counts as success.
    cb::UiDump* dump = engine.findSystem<cb::UiDump>();
    if (!dump || dump->written()) return true;
    // For example, --frames 300 with --dump-ui-frame 500 warns and writes the interface of the
    // last frame.
    if (o.dumpUiFrame > 0)
      spdlog::warn("--dump-ui-frame {}: the run ended on frame {}; the interface is written as it ended", o.dumpUiFrame,
                   engine.clock().frameCount);
    return dump->writeNow();
  };
  if (window) {
    const int code = window->run();
    // The dump comes after the loop has ended, and its failure replaces whatever code the window
    // returned.
    return finalDump() ? code : 1;
  }
  spdlog::info("headless run: scene {}, seed {}, {} frames", o.scene, o.seed,
               o.frames ? std::to_string(o.frames) : std::string("until quit"));
  engine.runHeadless(std::uint64_t(o.frames));
  spdlog::info("headless run ended after {} frames ({:.2f} s of game time)", engine.clock().frameCount,
               engine.clock().time);
  if (!finalDump()) return 1;
  // Checked after the dump, so a run cut short by a failed load still leaves its interface file.
  if (engine.scenes().loadFailures() > 0) {
    std::cerr << "castlebattle: the run ended on frame " << engine.clock().frameCount
              << " because a scene could not be loaded (the log above says why)\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // A command counts only as the first argument; anywhere else the word reaches the game's own
  // parser. Shifting argc and argv by one makes the command's name its argv[0].
  if (argc > 1 && std::strcmp(argv[1], "profile") == 0) {
    cb::setupLogging("warn");
    return cb::runProfileCommand(argc - 1, argv + 1);
  }
  if (argc > 1 && std::strcmp(argv[1], "battle") == 0) return cb::runBattleCommand(argc - 1, argv + 1);
  if (argc > 1 && std::strcmp(argv[1], "link") == 0) return cb::runLinkCommand(argc - 1, argv + 1);
  if (argc > 1 && (std::strcmp(argv[1], "host") == 0 || std::strcmp(argv[1], "join") == 0))
    return cb::runMatchCommand(argc - 1, argv + 1);

  // The parser keeps references to these fields and writes them during parse, so the struct must
  // outlive it.
  Options o;
  CLI::App app{"Castle Battle: place your army, then watch it fight.\n"
               "Commands: profile, battle, link, host, join (each with --help)."};
  app.set_version_flag("--version", std::string("castlebattle ") + CB_VERSION);
  app.add_flag("--headless", o.headless, "Run without a window on a fixed 1/60 s clock, as fast as possible");
  app.add_option("--frames", o.frames, "Stop after N frames (0: run until the game quits)")
      ->check(CLI::Range(0LL, 1LL << 62));
  app.add_option("--seed", o.seed, "Seed of the game's random generator");
  app.add_option("--scene", o.scene, "Start in the scene with this build index instead of 0")
      ->check(CLI::Range(0, 1 << 20));
  app.add_option("--profile", o.profile, "Profile database file (default: the per-user data folder)");
  app.add_option("--log-level", o.logLevel, "trace, debug, info, warn, error or off")
      ->check(CLI::IsMember({"trace", "debug", "info", "warn", "error", "off"}));
  app.add_option("--assets", o.assets, "Content folder (default: the one the game was built with)")
      ->check(CLI::ExistingDirectory);
  app.add_option("--input", o.input, "Input script (JSON) played from the first frame")->check(CLI::ExistingFile);
  app.add_option("--level", o.level, "Campaign level (0-based) the battle scene starts at")->check(CLI::Range(0, 1 << 20));
  app.add_flag("--fullscreen", o.fullscreen, "Open the window full screen");
  app.add_option("--threads", o.threads, "Worker threads for the crowd and the other heavy steps (default 0: every core)")
      ->check(CLI::Range(0, 1024));
  app.add_flag("--touch", o.touch, "Play with the touch controls from the start");
  app.add_flag("--match-bot", o.matchBot, "In the two-player battle (scene 5), the match bot plays this side");
  app.add_flag("--ad-demo", o.adDemo, "Open the channel SDK's test panel (one button per advert call) instead of the game");
  app.add_option("--language", o.language,
                 "Language of texts and pictures, stored in the profile: auto (Chinese in domestic mode, English "
                 "otherwise), zh or en; adverts keep the market's rules")
      ->check(CLI::IsMember({"auto", "zh", "en"}));
  app.add_option("--screenshot", o.screenshot,
                 "Write a PNG of the window after --frames N frames, then end (the game runs on a fixed 1/60 s clock)");
  // Kept so that --dump-ui-frame can require this option.
  auto* dumpUi = app.add_option("--dump-ui", o.dumpUi,
                                 "Write the interface as the player sees it (each visible element's name, screen "
                                 "rectangle and text) to a JSON file when the run ends");
  app.add_option("--dump-ui-frame", o.dumpUiFrame, "Write the --dump-ui file after this frame instead (1 = the first)")
      ->check(CLI::Range(1LL, 1LL << 62))
      ->needs(dumpUi);
  // Help and version requests are also ParseErrors in CLI11, so they must be caught before the
  // general case; exit prints their text and gives 0.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << "castlebattle: " << e.what() << " (see --help)\n";
    return 2;
  }
  // Only now is the level known, and runGame logs from its start. The thread count is likewise set
  // before the engine exists.
  cb::setupLogging(o.logLevel);
  cb::workers::setThreads(o.threads);
  return runGame(o);
}
