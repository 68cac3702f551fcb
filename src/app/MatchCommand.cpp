#include "app/MatchCommand.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "frontend/SceneTable.h"
#include "network/CharacterManagerMultiplayer.h"
#include "network/CharacterMultiplayer.h"
#include "network/GameManagerMultiplayer.h"
#include "network/MatchBot.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/net/MessageTable.h"
#include "platform/net/NetHub.h"
#include "platform/net/NetSession.h"
#include "platform/net/Protocol.h"
#include "platform/scene/SceneManager.h"
#include "platform/time/Clock.h"
#include "platform/ui/Text.h"

namespace cb {

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitBadArguments = 2;
constexpr float kFrameSeconds = 1.f / 60.f;
/// Real seconds a client waits, once its result shows, for the host to stop.
constexpr double kClientLinger = 3.0;

struct Options {
  bool host = false;
  std::string address;
  int port = 7777;
  std::string bind = "0.0.0.0";
  std::string deploy = "auto";
  unsigned seed = 1;
  double maxSeconds = 600;
  double speed = 1;
  double timeout = 900;
  bool json = false;
  std::string logLevel = "warn";
};

/// Bytes and messages this side sent, by message kind (game messages by name).
struct Tally {
  struct Count {
    std::uint64_t messages = 0, bytes = 0;
  };
  std::map<std::string, Count> byKind;
  void add(std::span<const std::uint8_t> frame) {
    std::string key = "malformed";
    try {
      FrameHeader h = readFrame(frame);
      key = kindName(h.kind);
      if (h.kind == std::int16_t(MessageKind::Command) || h.kind == std::int16_t(MessageKind::Rpc)) {
        const auto id = std::int32_t(h.body.readPacked());
        if (const MessageHandler* m = MessageTable::instance().find(MessageKind(h.kind), id)) key = m->name;
      }
    } catch (const WireError&) {
    }
    Count& c = byKind[key];
    c.messages += 1;
    c.bytes += frame.size();
  }
};

std::vector<CharacterMultiplayer*> units(Scene& scene) {
  auto all = scene.findComponents<CharacterMultiplayer>();
  std::erase_if(all, [](CharacterMultiplayer* u) { return u->netId() == 0; });
  std::sort(all.begin(), all.end(), [](auto* a, auto* b) { return a->netId() < b->netId(); });
  return all;
}

/// A short checksum of every unit copy here: network id, position to a tenth, lives to a unit.
std::uint32_t driftChecksum(Scene& scene) {
  std::uint32_t h = 2166136261u;
  const auto mix = [&h](std::int64_t v) {
    for (int i = 0; i < 8; ++i) {
      h ^= std::uint32_t((v >> (8 * i)) & 0xff);
      h *= 16777619u;
    }
  };
  for (CharacterMultiplayer* u : units(scene)) {
    const glm::vec3 p = u->transform().position();
    mix(u->netId());
    mix(std::llround(p.x * 10));
    mix(std::llround(p.z * 10));
    mix(std::llround(u->lives));
  }
  return h;
}

std::string textOf(Scene& scene, const char* name) {
  SceneObject* o = scene.find(name);
  const Text* t = o ? o->get<Text>() : nullptr;
  return t ? t->text : std::string();
}

GameManagerMultiplayer* ownMatch(Scene& scene) {
  for (GameManagerMultiplayer* m : scene.findComponents<GameManagerMultiplayer>())
    if (m->isOwnPlayer()) return m;
  return nullptr;
}

/// What this side's own player object showed last (it goes when the other side stops).
struct Seen {
  float battleSeconds = 0, player1Castle = 0, player2Castle = 0;
  int player1kills = 0, player2kills = 0;
  nlohmann::json positions = nlohmann::json::object();

  void take(Scene& scene, const GameManagerMultiplayer& match) {
    battleSeconds = match.battleDuration;
    player1Castle = match.player1CastleStrength;
    player2Castle = match.player2CastleStrength;
    // The kill counts live on the host's player object, on both machines.
    const auto* own = match.object().get<CharacterManagerMultiplayer>();
    for (CharacterManagerMultiplayer* m : scene.findComponents<CharacterManagerMultiplayer>())
      if (own && ((own->host && m == own) || (!own->host && !m->isOwnPlayer()))) {
        player1kills = m->player1kills;
        player2kills = m->player2kills;
      }
    positions = nlohmann::json::object();
    for (CharacterMultiplayer* u : units(scene)) {
      const glm::vec3 p = u->transform().position();
      positions[std::to_string(u->netId())] = {p.x, p.z, u->lives};
    }
  }
};

int parse(int argc, char** argv, Options& o) {
  o.host = std::strcmp(argv[0], "host") == 0;
  CLI::App app{o.host ? "Hosts one two-player match headless and waits for the other player."
                      : "Joins a two-player match headless."};
  if (o.host) {
    app.add_option("--port", o.port, "Port to host on (0: any free port, printed at start)")->check(CLI::Range(0, 65535));
    app.add_option("--bind", o.bind, "Address to host on (default: every interface)");
    app.add_option("--max-seconds", o.maxSeconds, "End the match without a result after this much battle time")
        ->check(CLI::Range(1.0, 24 * 3600.0));
  } else {
    app.add_option("address", o.address, "The host, as HOST or HOST:PORT")->required();
  }
  app.add_option("--deploy", o.deploy, "auto: the match bot plays; none: nothing is placed")
      ->check(CLI::IsMember({"auto", "none"}));
  app.add_option("--seed", o.seed, "Seed of the game's random generator (the bot's choices)");
  app.add_option("--speed", o.speed, "Game time per real second (both sides should use the same)")
      ->check(CLI::Range(0.1, 20.0));
  app.add_option("--timeout", o.timeout, "Give up after this many real seconds")->check(CLI::Range(1.0, 24 * 3600.0));
  app.add_flag("--json", o.json, "Print what this side saw as one JSON line");
  app.add_option("--log-level", o.logLevel, "trace, debug, info, warn, error or off")
      ->check(CLI::IsMember({"trace", "debug", "info", "warn", "error", "off"}));
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << "castlebattle " << argv[0] << ": " << e.what() << " (see --help)\n";
    return kExitBadArguments;
  }
  return -1;
}

}  // namespace

int runMatchCommand(int argc, char** argv) {
  Options o;
  if (const int rc = parse(argc, argv, o); rc >= 0) return rc;
  const char* command = o.host ? "host" : "join";
  std::optional<Endpoint> to;
  if (!o.host) {
    std::string error;
    to = parseEndpoint(o.address, 7777, &error);
    if (!to) {
      std::cerr << "castlebattle join: " << error << "\n";
      return kExitBadArguments;
    }
  }
  setupLogging(o.logLevel);

  Engine engine(EngineOptions{true, o.seed, {}});
  if (!engine.scenes().loadNow(kMatchScene)) {
    std::cerr << "castlebattle " << command << ": the match scene (build index " << kMatchScene
              << ") could not be loaded; the log above says why\n";
    return kExitFailure;
  }
  Scene& scene = engine.scene();
  NetHub* hub = scene.findComponent<NetHub>();
  if (!hub) {
    std::cerr << "castlebattle " << command << ": the match scene has no network hub (NetHub)\n";
    return kExitFailure;
  }
  NetSession& session = engine.system<NetSession>();
  Tally tally;
  session.sentTap = [&tally](ConnectionId, std::span<const std::uint8_t> frame) { tally.add(frame); };
  if (o.host) {
    hub->port = o.port;
    hub->bindAddress = o.bind;
    hub->hostGame();
  } else {
    hub->port = to->port;
    hub->address = to->address;
    hub->addressField = nullptr;
    hub->joinGame();
  }
  if (session.role() == NetSession::Role::Off) {
    std::cerr << "castlebattle " << command << ": " << hub->status() << "\n";
    return kExitFailure;
  }
  // With --json the standard output carries the result alone.
  if (o.host) (o.json ? std::cerr : std::cout) << "hosting on port " << session.port() << std::endl;
  Ref<MatchBot> bot;
  if (o.deploy == "auto") bot = scene.createObject("Match bot")->add<MatchBot>();

  // The frames, paced so that both sides' game clocks keep step with real time.
  using clock = std::chrono::steady_clock;
  const auto start = clock::now();
  const auto frameReal = std::chrono::duration<double>(kFrameSeconds / o.speed);
  std::uint64_t frames = 0;
  double nextDrift = 1;
  bool wasTwo = false, otherLeft = false, timedOut = false;
  std::optional<clock::time_point> shownAt;
  Seen seen;
  for (;;) {
    engine.frame(kFrameSeconds);
    ++frames;
    GameManagerMultiplayer* match = ownMatch(scene);
    const bool two = scene.findComponents<GameManagerMultiplayer>().size() == 2;
    if (match && two && session.role() != NetSession::Role::Off) seen.take(scene, *match);
    wasTwo = wasTwo || two;
    if (match && two && match->battleDuration >= nextDrift) {
      spdlog::info("match: drift t={:.0f}s units={} checksum={:08x}", match->battleDuration, units(scene).size(),
                   driftChecksum(scene));
      nextDrift += 1;
    }
    if (GameManagerMultiplayer::battleEnded && !shownAt) shownAt = clock::now();
    const auto now = clock::now();
    if (o.host) {
      if (GameManagerMultiplayer::battleEnded && session.role() == NetSession::Role::Off) break;
      if (match && match->battleDuration >= o.maxSeconds && !GameManagerMultiplayer::battleEnded) {
        timedOut = true;
        break;
      }
    } else {
      if (shownAt && (session.role() == NetSession::Role::Off || !two ||
                      std::chrono::duration<double>(now - *shownAt).count() > kClientLinger))
        break;
      if (session.role() == NetSession::Role::Off && !shownAt) break;
    }
    if (engine.scenes().activeBuildIndex() != kMatchScene) {
      spdlog::error("match: the match scene was left (scene {} is loaded)", engine.scenes().activeBuildIndex());
      break;
    }
    if (wasTwo && !two && !GameManagerMultiplayer::battleEnded) {
      otherLeft = true;
      break;
    }
    if (std::chrono::duration<double>(now - start).count() > o.timeout) {
      timedOut = true;
      break;
    }
    std::this_thread::sleep_until(start + frames * frameReal);
  }

  // What this side saw.
  const bool shown = GameManagerMultiplayer::battleEnded;
  nlohmann::json kinds = nlohmann::json::object();
  for (const auto& [k, c] : tally.byKind) kinds[k] = {{"messages", c.messages}, {"bytes", c.bytes}};
  nlohmann::json out = {
      {"role", o.host ? "host" : "client"},
      {"title", shown ? textOf(scene, "result title") : ""},
      {"duration", shown ? textOf(scene, "duration") : ""},
      {"killedEnemies", shown ? textOf(scene, "killed enemies") : ""},
      {"killedAllies", shown ? textOf(scene, "killed allies") : ""},
      {"battleSeconds", seen.battleSeconds},
      {"player1Castle", seen.player1Castle},
      {"player2Castle", seen.player2Castle},
      {"player1kills", seen.player1kills},
      {"player2kills", seen.player2kills},
      {"refusedCommands", 0},
      {"placed", bot ? bot->placed() : 0},
      {"bombs", bot ? bot->bombs() : 0},
      {"otherLeft", otherLeft},
      {"timedOut", timedOut},
      {"frames", frames},
      {"sent", kinds},
      {"units", seen.positions},
  };
  if (o.host) {
    int refused = 0;
    for (CharacterManagerMultiplayer* m : scene.findComponents<CharacterManagerMultiplayer>()) refused += m->refusedCommands();
    out["refusedCommands"] = refused;
  }
  session.stop();
  if (o.json) std::cout << out.dump() << std::endl;
  if (!shown)
    std::cerr << "castlebattle " << command << ": no result: "
              << (otherLeft ? "the other player left" : timedOut ? "the time limit passed" : session.status()) << "\n";
  return shown ? kExitOk : kExitFailure;
}

}  // namespace cb
