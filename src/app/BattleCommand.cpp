// castlebattle battle: one campaign level fought headless on the real battle scene.
//
// The run, phase by phase, each on the fixed 1/60 s clock:
//   1. load the battle scene (3) with the chosen level; its roster comes with it
//   2. the opening, until the unit list shows with the deck buttons filled
//   3. the deployment tutorial, closed with its button
//   4. the deployment: the deployment bot places units (auto), or nothing is placed (none) and,
//      with an input script, the script has the field until it presses the fight button
//   5. the fight button, then the fight until victory, defeat or the time limit
//   6. the end screen, with its profile writes, the reward box taken with OK, and the count-up
// Every click goes through the input path, as a player's would.

#include "app/BattleCommand.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "battle/Castle.h"
#include "battle/Character.h"
#include "battle/CharacterManager.h"
#include "battle/DeployBot.h"
#include "battle/Manager.h"
#include "battle/Tags.h"
#include "frontend/SceneTable.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Workers.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "platform/nav/NavAgent.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/ProfileStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/Text.h"
#include "progression/LevelManager.h"
#include "progression/RewardBox.h"

namespace cb {

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitBadArguments = 2;

constexpr float kFrameSeconds = 1.f / 60.f;
constexpr double kMaxFightSeconds = 24 * 3600;

// Limits of the phases that wait on the game, in frames, so that a broken scene ends the run
// with a message instead of running forever.
constexpr std::uint64_t kOpeningFrames = 60 * 60;        // the opening lasts about 7 s
constexpr std::uint64_t kDeploymentFrames = 60 * 300;    // the bot needs a few seconds
constexpr std::uint64_t kScriptedDeploymentFrames = 60 * 3600;
constexpr std::uint64_t kEndFrames = 60 * 180;           // reward box and count-ups
/// Frames without a change in the end screen's counters after which a defeat screen is done.
constexpr int kSettledFrames = 150;
/// Clicks on the reward box's OK button before the run gives up on it.
constexpr int kOkClicks = 5;

struct Options {
  int level = 0;
  unsigned seed = 1;
  std::string profile;
  std::string deploy = "auto";
  std::string input;
  double maxSeconds = 300;
  bool json = false;
  std::string logLevel = "warn";
  std::string assets;
  int threads = 0;
};

struct Outcome {
  bool victory = false;
  bool defeat = false;
  int stars = 0;
  int xpreward = 0;
  int coinsreward = 0;
  int enemiesKilled = 0;
  int playersKilled = 0;
  double fightSeconds = 0;
  std::uint64_t frames = 0;
};

/// A battle that cannot go on; the message says what is wrong.
struct RunError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class BattleRun {
 public:
  BattleRun(Engine& engine, const Options& o) : engine_(engine), o_(o) {}

  /// Loads the scene and checks the level; false (with the message in `error`) for a level the
  /// campaign does not have.
  bool load(std::string& error);
  Outcome run();

 private:
  void frame() { engine_.frame(kFrameSeconds); }
  /// Runs frames until `done` holds; throws RunError naming `what` after `limit` frames.
  void runUntil(const std::function<bool()>& done, std::uint64_t limit, const char* what);
  /// A click at the centre of an interface element, through the input path (press on one frame,
  /// release on the next). False when the element is not on screen.
  bool click(SceneObject& element);
  void opening();
  void closeTutorial();
  void deploy();
  void pressFight();
  void fight();
  /// A line on how the sides stand (debug log).
  void report() const;
  void endScreen();

  Engine& engine_;
  const Options& o_;
  Manager* manager_ = nullptr;
  CharacterManager* deployment_ = nullptr;
  bool won_ = false, lost_ = false;  // the battle was decided so
};

bool BattleRun::load(std::string& error) {
  LevelManager::LevelId = o_.level;
  const std::vector<std::string>& table = engine_.scenes().table();
  if (table.size() <= std::size_t(kBattleScene))
    throw RunError("the scene table (scenes/table.json in the content folder) has " + std::to_string(table.size()) +
                   " scenes; the battle scene is number " + std::to_string(kBattleScene) + " (the log above says more)");
  if (!engine_.scenes().loadNow(kBattleScene))
    throw RunError("the battle scene (" + table[std::size_t(kBattleScene)] +
                   ") could not be loaded; the log above says why");
  SceneObject* m = engine_.scene().find("Manager");
  manager_ = m ? m->get<Manager>() : nullptr;
  deployment_ = m ? m->get<CharacterManager>() : nullptr;
  if (!manager_ || !deployment_)
    throw RunError("the battle scene has no object \"Manager\" with a Manager and a CharacterManager");
  const int levels = int(manager_->Levels.size());
  if (o_.level >= levels) {
    error = "--level " + std::to_string(o_.level) + " is not in the campaign: the battle scene has " +
            std::to_string(levels) + " levels (0 to " + std::to_string(levels - 1) + ")";
    return false;
  }
  return true;
}

Outcome BattleRun::run() {
  opening();
  closeTutorial();
  deploy();
  pressFight();
  fight();
  if (won_ || lost_) endScreen();

  Outcome out;
  out.victory = won_;
  out.defeat = lost_;
  out.stars = (out.victory || out.defeat) ? manager_->starsvalue : 0;
  out.xpreward = manager_->xpreward;
  out.coinsreward = manager_->coinsreward;
  out.enemiesKilled = Manager::enemiesKilled;
  out.playersKilled = Manager::playersKilled;
  out.fightSeconds = manager_->t;
  out.frames = engine_.clock().frameCount;
  return out;
}

void BattleRun::runUntil(const std::function<bool()>& done, std::uint64_t limit, const char* what) {
  for (std::uint64_t n = 0; !done(); ++n) {
    if (n >= limit)
      throw RunError(std::string(what) + " did not happen within " + std::to_string(limit / 60) +
                     " s of game time");
    if (engine_.quitRequested()) throw RunError(std::string("the game quit before ") + what);
    frame();
  }
}

bool BattleRun::click(SceneObject& element) {
  const std::optional<Rect> r = screenRectOf(element);
  if (!r || !element.activeInTree()) return false;
  Input& input = engine_.system<Input>();
  input.feedMouseMove(r->center());
  input.feedMouseButton(0, true);
  frame();
  input.feedMouseButton(0, false);
  frame();
  return true;
}

void BattleRun::opening() {
  // The deployment begins when the opening shows the unit list and its buttons are filled.
  runUntil(
      [this] {
        return deployment_->deckReady() && deployment_->characterList &&
               deployment_->characterList->activeInTree();
      },
      kOpeningFrames, "the end of the opening (the unit list with its deck buttons)");
}

void BattleRun::closeTutorial() {
  SceneObject* tutorial = manager_->_Tutorial.get();
  if (!tutorial || !tutorial->activeInTree()) return;
  // Its close button, or else the last button it offers.
  SceneObject* close = tutorial->findChild("Close button");
  if (!close)
    for (Button* b : tutorial->getAllInChildren<Button>()) close = &b->object();
  if (!close || !click(*close))
    throw RunError("the deployment tutorial is shown and has no button to close it with");
  if (tutorial->activeInTree() || (manager_->_tutorialFade && manager_->_tutorialFade->activeInTree()))
    throw RunError("the deployment tutorial's '" + close->name + "' did not close it");
}

void BattleRun::deploy() {
  if (o_.deploy == "auto") {
    SceneObject* holder = engine_.scene().createObject("Deploy bot");
    DeployBot* bot = holder->add<DeployBot>();
    bot->startFight = false;  // the fight button is pressed below, through the input path
    // The marked deployment area, when the scene has one: the player's side, short of the middle.
    if (SceneObject* area = manager_->SpawnArea.get()) {
      const glm::vec3 c = area->transform.position();
      const glm::vec3 half = glm::abs(area->transform.worldScale()) * 0.5f;
      bot->areaMin = {c.x - half.x, c.z - half.z};
      bot->areaMax = {c.x + half.x, c.z + half.z};
    }
    runUntil([bot] { return bot->done(); }, kDeploymentFrames, "the deployment bot's deployment");
    spdlog::info("battle: the bot placed {} units ({} clicks missed), {} gold left", bot->placed(), bot->misses(),
                 CharacterManager::gold);
    return;
  }
  // Nothing placed by us. A script may deploy and press the fight button itself.
  if (InputScript* script = engine_.system<Input>().script())
    runUntil([script] { return Manager::canStart || script->finished(); }, kScriptedDeploymentFrames,
             "the input script's fight button press (or its end)");
}

void BattleRun::pressFight() {
  if (Manager::canStart) return;
  // The fight button shows once a unit has been placed; without one the fight is started directly.
  SceneObject* button = deployment_->startBtn.get();
  if (button && button->activeInTree()) {
    click(*button);
    if (!Manager::canStart)
      spdlog::warn("battle: a click on the fight button '{}' did not start the fight; starting it directly",
                   button->path());
  }
  if (!Manager::canStart) manager_->StartFight();
}

void BattleRun::fight() {
  // A script may pause the game for good, so the frames are capped as well as the fight time.
  const auto limit = std::uint64_t((o_.maxSeconds + 3600.0) * 60.0);
  float nextReport = 0;
  for (std::uint64_t n = 0; !Manager::victory && !Manager::gameOver && manager_->t < o_.maxSeconds; ++n) {
    if (n >= limit || engine_.quitRequested()) break;
    if (manager_->t >= nextReport && spdlog::should_log(spdlog::level::debug)) {
      report();
      nextReport += 10.f;
    }
    frame();
  }
  if (spdlog::should_log(spdlog::level::debug)) report();
  // The outcome is what the frame that decided the battle says; both when the last castles of
  // both sides fell together. Castles that fall afterwards change nothing.
  won_ = Manager::victory;
  lost_ = Manager::gameOver;
}

void BattleRun::report() const {
  // How the sides stand: units and their health, castles and theirs.
  const Scene& scene = engine_.scene();
  const auto side = [&scene](const char* unitTag, const char* castleTag) {
    int units = 0;
    float health = 0, castles = 0;
    glm::vec3 centre(0.f);
    scene.forEachWithTag(unitTag, [&](SceneObject* o) {
      ++units;
      centre += o->transform.position();
      if (const Character* c = o->get<Character>()) health += c->lives;
    });
    scene.forEachWithTag(castleTag, [&](SceneObject* o) {
      if (const Castle* c = o->get<Castle>()) castles += c->lives;
    });
    if (units) centre /= float(units);
    return fmt::format("{} units ({:.0f} health, centre x {:.1f} z {:.1f}), castles {:.0f}", units, health, centre.x,
                       centre.z, castles);
  };
  spdlog::debug("battle: fight {:.1f} s: player {}; enemy {}", manager_->t,
                side(tags::kPlayerUnit, tags::kPlayerCastle), side(tags::kEnemyUnit, tags::kEnemyCastle));
  if (!spdlog::should_log(spdlog::level::trace)) return;
  for (const char* tag : {tags::kPlayerUnit, tags::kEnemyUnit})
    scene.forEachWithTag(tag, [](SceneObject* o) {
      const Character* c = o->get<Character>();
      if (!c) return;
      const glm::vec3 p = o->transform.position();
      const SceneObject* target = c->currentTarget.get();
      const NavAgent* agent = c->agent.get();
      spdlog::trace("battle:   {} at ({:.1f}, {:.1f}) lives {:.0f}, target {} at {:.2f}, stopping {:.2f}, speed {:.2f}",
                    o->name, p.x, p.z, c->lives, target ? target->name : std::string("none"),
                    target ? glm::distance(p, target->transform.position()) : 0.f,
                    agent ? agent->stoppingDistance : 0.f, agent ? glm::length(agent->velocity()) : 0.f);
    });
}

void BattleRun::endScreen() {
  // The end sequences start on the frame the battle is decided; they write the profile at once
  // and then play the screen: the reward box on a first victory, stars and count-ups.
  const auto counters = [this] {
    std::string s;
    if (manager_->coinsrewardText) s += manager_->coinsrewardText->text;
    s += '|';
    if (manager_->xprewardText) s += manager_->xprewardText->text;
    return s;
  };
  std::string lastCounters = counters();
  int unchanged = 0, okClicks = 0;
  const auto settled = [&] {
    RewardBox* box = manager_->_rewardBox.get();
    if (box && box->object().activeInTree()) {
      // Taken with OK once the box has handed the reward out.
      if (box->OkBtn && box->OkBtn->activeInTree() && !box->Rewarded) {
        if (++okClicks > kOkClicks)
          throw RunError("the reward box's '" + box->OkBtn->name + "' does not take the reward when clicked");
        click(*box->OkBtn);
      }
      unchanged = 0;
      return false;
    }
    const std::string now = counters();
    unchanged = (now == lastCounters) ? unchanged + 1 : 0;
    lastCounters = now;
    const bool victoryDone = !won_ || (manager_->VictoryBtns && manager_->VictoryBtns->activeInTree());
    const bool defeatDone = !lost_ || (manager_->GameOverMenu && manager_->GameOverMenu->activeInTree() &&
                                       unchanged >= kSettledFrames);
    return victoryDone && defeatDone;
  };
  runUntil(settled, kEndFrames, "the end screen");
}

nlohmann::ordered_json toJson(const Options& o, const Outcome& r) {
  nlohmann::ordered_json j;
  j["level"] = o.level;
  j["victory"] = r.victory;
  j["defeat"] = r.defeat;
  j["stars"] = r.stars;
  j["xpreward"] = r.xpreward;
  j["coinsreward"] = r.coinsreward;
  j["enemiesKilled"] = r.enemiesKilled;
  j["playersKilled"] = r.playersKilled;
  j["fightSeconds"] = std::round(r.fightSeconds * 100.0) / 100.0;
  j["frames"] = r.frames;
  j["seed"] = o.seed;
  return j;
}

std::string summary(const Options& o, const Outcome& r) {
  std::string what = r.victory && r.defeat ? "victory and defeat at once"
                     : r.victory           ? "victory"
                     : r.defeat            ? "defeat"
                                           : "undecided when the time ran out";
  char fight[32];
  std::snprintf(fight, sizeof fight, "%.1f", r.fightSeconds);
  std::string s = "level " + std::to_string(o.level + 1) + " (id " + std::to_string(o.level) + "), seed " +
                  std::to_string(o.seed) + ": " + what;
  if (r.victory || r.defeat) s += ", " + std::to_string(r.stars) + (r.stars == 1 ? " star" : " stars");
  s += "; " + std::to_string(r.enemiesKilled) + " enemies killed, " + std::to_string(r.playersKilled) +
       " units lost; " + fight + " s of fight, " + std::to_string(r.frames) + " frames";
  if (r.victory) s += "; rewards " + std::to_string(r.xpreward) + " xp, " + std::to_string(r.coinsreward) + " coins";
  return s;
}

}  // namespace

int runBattleCommand(int argc, char** argv) {
  Options o;
  CLI::App app{"Fights one campaign level headless on the battle scene and reports the outcome. The rewards go "
               "to the profile as in the game.",
               "castlebattle battle"};
  app.add_option("--level", o.level, "Level id, counted from 0 (level 1 is id 0)")
      ->required()
      ->check(CLI::Range(0, 1 << 20));
  app.add_option("--seed", o.seed, "Seed of the game's random generator (default 1)");
  app.add_option("--profile", o.profile, "Profile database file (default: the per-user data folder)");
  app.add_option("--deploy", o.deploy, "auto (default): the deployment bot places the deck's units; none: nothing is placed")
      ->check(CLI::IsMember({"auto", "none"}));
  app.add_option("--input", o.input, "Input script (JSON) played from the first frame")->check(CLI::ExistingFile);
  app.add_option("--max-seconds", o.maxSeconds,
                 "Seconds of fight after which the battle stops undecided (default 300, at most a day)")
      ->check(CLI::Validator(
          [](const std::string& text) -> std::string {
            // The fight clock is a float counting 1/60 s steps; a day keeps it exact enough. NaN,
            // infinities and numbers beyond a day are refused here rather than ending the fight
            // at once.
            double v = 0;
            if (!CLI::detail::lexical_cast(text, v) || !std::isfinite(v) || v <= 0 || v > kMaxFightSeconds)
              return "must be a number of seconds above 0 and at most " + std::to_string(int(kMaxFightSeconds)) +
                     ", not " + text;
            return {};
          },
          "SECONDS in (0, 86400]"));
  app.add_flag("--json", o.json, "Print the outcome as one JSON object");
  app.add_option("--threads", o.threads,
                 "Worker threads for the crowd and the other heavy steps (default 0: every core); the battle is "
                 "the same for any count")
      ->check(CLI::Range(0, 1024));
  app.add_option("--log-level", o.logLevel, "trace, debug, info, warn (default), error or off")
      ->check(CLI::IsMember({"trace", "debug", "info", "warn", "error", "off"}));
  app.add_option("--assets", o.assets, "Content folder (default: the one the game was built with)")
      ->check(CLI::ExistingDirectory);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << "castlebattle battle: " << e.what() << " (see --help)\n";
    return kExitBadArguments;
  }
  setupLogging(o.logLevel);
  workers::setThreads(o.threads);

  Outcome outcome;
  std::string saveError;
  {
    EngineOptions eo;
    eo.headless = true;
    eo.seed = o.seed;
    eo.assetDir = o.assets;
    Engine engine(eo);
    const auto path = o.profile.empty() ? ProfileStore::defaultPath() : std::filesystem::path(o.profile);
    try {
      auto store = std::make_unique<ProfileStore>(path);
      store->setFrameCoalescing(true);
      engine.setProfile(std::move(store));
    } catch (const std::exception& e) {
      std::cerr << "castlebattle battle: profile " << path.string() << ": " << e.what() << "\n";
      return kExitFailure;
    }

    try {
      BattleRun battle(engine, o);
      std::string levelError;
      if (!battle.load(levelError)) {
        std::cerr << "castlebattle battle: " << levelError << "\n";
        return kExitBadArguments;
      }
      if (!o.input.empty()) {
        try {
          loadInputScript(engine, o.input);
        } catch (const InputScriptError& e) {
          std::cerr << "castlebattle battle: --input " << e.what() << "\n";
          return kExitBadArguments;
        }
      }
      outcome = battle.run();
    } catch (const RunError& e) {
      std::cerr << "castlebattle battle: level " << o.level << ", seed " << o.seed << ": " << e.what() << "\n";
      return kExitFailure;
    }
    engine.profile().setFrameCoalescing(false);  // commits what the last frame saved
    saveError = engine.profile().lastSaveError();
  }

  if (o.json)
    std::cout << toJson(o, outcome).dump() << "\n";
  else
    std::cout << summary(o, outcome) << "\n";
  if (!saveError.empty()) {
    std::cerr << "castlebattle battle: the profile could not be saved: " << saveError << "\n";
    return kExitFailure;
  }
  return kExitOk;
}

}  // namespace cb
