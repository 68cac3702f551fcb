/*
 * Builds a headless engine with a network session, hosts or joins, and plays one scripted exchange
 * frame by frame until it completes or time runs out. The client drives the exchange through the
 * step machine in runLinkCommand, while the host answers through the message bodies of the probe
 * components and watches for its client to leave. Those bodies record what they saw in the global
 * gReport, which the loop reads after every frame to decide whether to move on. The templates are
 * handed to the session before it hosts or joins.
 */
#include "app/LinkCommand.h"

#include <chrono>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "network/MessageCatalogue.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/net/NetHub.h"
#include "platform/net/NetSession.h"
#include "platform/scene/Registry.h"
#include "platform/scene/Template.h"

namespace cb {

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitBadArguments = 2;

const glm::vec3 kProbeUnitAt{12, 0, 3};
// The client compares the returned position with == rather than a tolerance. That works because
// 4.5 and 7.25 have exact binary float values; a coordinate such as 0.1 would depend on every
// conversion rounding the same way. The point also differs from kProbeUnitAt, so the spawn
// position cannot pass for the order.
const glm::vec3 kProbeOrder{4.5f, 0, -7.25f};

/// What one side saw; printed as the run's JSON line.
struct LinkReport {
  bool joined = false;            ///< both player objects exist on this machine
  int unitsSpawned = 0;           ///< host: CmdSpawnUnit bodies run
  bool unitTagged = false;        ///< RpcAddTags reached the unit's copy here
  bool orderSynced = false;       ///< client: the unit's clickedPosition came back from the host
  int killsSeen = 0;              ///< RpcEnemyUnitKilled bodies run here
  bool otherLeft = false;         ///< host: the client disconnected cleanly
};
// Global because the message bodies run on components created from templates, which hold no
// pointer to the running command. runLinkCommand resets it before connecting.
LinkReport gReport;
Template gUnitTemplate;

/// The probe on each player object: message bodies that answer the client's requests.
class LinkProbe : public CharacterManagerMultiplayerMessages {
 public:
  // Spawns the unit for the owner of the player object that received the request, so the unit
  // belongs to the asking client and not to the host. The unit number is ignored, since there is
  // one probe template. When creation or spawning fails, nothing is counted or tagged, and the
  // client stays in AwaitUnit until the time-out.
  void CmdSpawnUnit(const glm::vec3& position, int unit) override {
    SceneObject* u = object().scene().createFrom(gUnitTemplate, position, glm::quat(1, 0, 0, 0));
    auto* e = entity();
    if (!u || !e || !NetSession::get().spawn(u, e->owner())) return;
    ++gReport.unitsSpawned;
    CallRpcAddTags(u, "Player 2 unit", "Player 1 unit", "Player 1 castle", {0, 0, 1, 1});
  }
  void CmdSpawnExplosion(const glm::vec3&) override {}
  // Only the first tag is applied, so the unit ends up as "Player 2 unit". A null troop leaves
  // unitTagged false, which keeps either side from reporting success.
  void RpcAddTags(SceneObject* troop, const std::string& tag, const std::string&, const std::string&,
                  const glm::vec4&) override {
    if (!troop) return;
    troop->setTag(tag);
    gReport.unitTagged = true;
  }
  void RpcEnemyUnitKilled(const std::string&, const std::string&) override { ++gReport.killsSeen; }
};

/// The probe unit: the go-to-point order sets the synchronised variables that carry it back.
class LinkProbeUnit : public CharacterMultiplayerMessages {
 public:
  // Goes through the Network setters instead of the plain fields the client reads back,
  // goingToClickedPos and clickedPosition. The client waits until both have the expected values,
  // so a copy with just one of them updated does not count.
  void goToClickedPosition(const glm::vec3& position) override {
    NetworkgoingToClickedPos(true);
    NetworkclickedPosition(position);
  }
  void RpcSetClosestCastle(const glm::vec3&, int) override {}
  void RpcSetCurrentTarget(NetId) override {}
  void RpcChangeDestination(int) override {}
  void RpcSetAnimation(const std::string&, bool) override {}
  void RpcResumeAgent() override {}
};

// Registers the types under the names that the template JSON below uses; no fields are exposed, as
// the probes have nothing to configure.
CB_COMPONENT(LinkProbe, t) {}
CB_COMPONENT(LinkProbeUnit, t) {}

Template probePlayer() {
  return Template::fromJson("link/player.json", nlohmann::json::parse(R"({"name": "Player",
    "components": [{"type": "NetEntity", "assetId": 1}, {"type": "LinkProbe"}]})"));
}
Template probeUnit() {
  return Template::fromJson("link/unit.json", nlohmann::json::parse(R"({"name": "Probe unit",
    "components": [{"type": "NetEntity", "assetId": 2}, {"type": "LinkProbeUnit"}]})"));
}

std::vector<LinkProbe*> players(Scene& scene) { return scene.findComponents<LinkProbe>(); }

// Null when no matching player object exists, as on the client before the host's objects have
// arrived.
LinkProbe* player(Scene& scene, bool own) {
  for (LinkProbe* p : players(scene))
    if (p->isOwnPlayer() == own) return p;
  return nullptr;
}

}  // namespace

int runLinkCommand(int argc, char** argv) {
  bool host = false;
  std::string join;
  int port = 7777;
  std::string bind = "0.0.0.0";
  double timeout = 30;
  std::string logLevel = "info";
  CLI::App app{"Checks that two machines can play the two-player battle together."};
  auto* hostFlag = app.add_flag("--host", host, "Host the check and wait for the other machine");
  auto* joinOpt = app.add_option("--join", join, "Join a host at ADDRESS:PORT");
  // Giving both flags is a parse error and giving neither is caught after parsing, so exactly one
  // role remains.
  hostFlag->excludes(joinOpt);
  app.add_option("--port", port, "Port to host on (0: any free port, printed at start)")->check(CLI::Range(0, 65535));
  app.add_option("--bind", bind, "Address to host on (default: every interface)");
  app.add_option("--timeout", timeout, "Give up after this many seconds")->check(CLI::Range(1.0, 3600.0));
  app.add_option("--log-level", logLevel, "trace, debug, info, warn, error or off")
      ->check(CLI::IsMember({"trace", "debug", "info", "warn", "error", "off"}));
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << "castlebattle link: " << e.what() << " (see --help)\n";
    return kExitBadArguments;
  }
  if (!host && join.empty()) {
    std::cerr << "castlebattle link: give --host or --join ADDRESS:PORT (see --help)\n";
    return kExitBadArguments;
  }
  std::optional<Endpoint> to;
  if (!host) {
    std::string error;
    to = parseEndpoint(join, 7777, &error);
    if (!to) {
      std::cerr << "castlebattle link: --join " << error << "\n";
      return kExitBadArguments;
    }
  }
  setupLogging(logLevel);

  Engine engine(EngineOptions{true, 1, {}});
  NetSession& session = engine.system<NetSession>();
  gReport = {};
  gUnitTemplate = probeUnit();
  session.registerTemplate(gUnitTemplate);
  session.setPlayerTemplate(probePlayer(), {{-20, 0, 0}, {20, 0, 0}});
  // The conditional evaluates only the chosen side, so `to` is read just when joining, where it
  // was filled above.
  if (host ? !session.host(std::uint16_t(port), bind) : !session.join(to->address, to->port)) {
    std::cerr << "castlebattle link: " << session.status() << "\n";
    return kExitFailure;
  }
  if (host) std::cout << "hosting on port " << session.port() << std::endl;

  // The client's steps, each once the one before has been seen.
  enum class Step { Join, AwaitUnit, AwaitSync, AwaitKill, Done } step = Step::Join;
  NetId unitId = 0;
  // The limit is real time, while each frame advances the game by 1/60 s whatever the loop's
  // actual speed. With the 2 ms sleep, game time may therefore run faster than the clock on the
  // wall.
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
  bool ok = false;
  while (std::chrono::steady_clock::now() < until) {
    engine.frame(1.f / 60.f);
    Scene& scene = engine.scene();
    // Kept once true: the count falls back to one when the client leaves, and the final report
    // must still say that both had joined.
    gReport.joined = gReport.joined || players(scene).size() == 2;
    if (host) {
      // The host is done once its client has been through and left.
      if (gReport.unitsSpawned > 0 && gReport.killsSeen > 0 && players(scene).size() == 1) {
        // One player object is also what the host has before anybody joins, so the unit and kill
        // counts are tested as well to tell a departure from the start.
        gReport.otherLeft = true;
        ok = gReport.unitTagged;
        break;
      }
    } else if (session.role() == NetSession::Role::Off) {
      break;  // refused or lost; the session logged why
    } else {
      LinkProbe* own = player(scene, true);
      switch (step) {
        case Step::Join:
          if (gReport.joined && own) {
            own->CallCmdSpawnUnit(kProbeUnitAt, 0);
            step = Step::AwaitUnit;
          }
          break;
        // Waits for the unit and its tag message, which are seen separately; the unit's id is kept
        // so that the next step can look it up afresh each frame.
        case Step::AwaitUnit:
          for (LinkProbeUnit* u : scene.findComponents<LinkProbeUnit>())
            if (u->ownedHere() && gReport.unitTagged) {
              unitId = u->netId();
              u->CallCmdGoToClickedPosition(kProbeOrder);
              step = Step::AwaitSync;
            }
          break;
        case Step::AwaitSync:
          if (SceneObject* o = session.objectOf(unitId))
            if (auto* u = o->get<LinkProbeUnit>(); u && u->goingToClickedPos && u->clickedPosition == kProbeOrder) {
              gReport.orderSynced = true;
              own->CallCmdEnemyUnitKilled("Player 1 unit", "probe");
              step = Step::AwaitKill;
            }
          break;
        case Step::AwaitKill:
          if (gReport.killsSeen > 0) step = Step::Done;
          break;
        case Step::Done: break;
      }
      // Checked after the switch, so the client stops in the frame that shows the kill. Leaving
      // the loop leads to session.stop(), the disconnection the host is waiting for.
      if (step == Step::Done) {
        ok = true;
        break;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // Read before stop(), so that the report describes the session as the exchange left it.
  const std::string status = session.status();
  session.stop();
  nlohmann::json out = {{"role", host ? "host" : "client"},   {"ok", ok},
                        {"joined", gReport.joined},           {"unitsSpawned", gReport.unitsSpawned},
                        {"unitTagged", gReport.unitTagged},   {"orderSynced", gReport.orderSynced},
                        {"killsSeen", gReport.killsSeen},     {"otherLeft", gReport.otherLeft},
                        {"status", status}};
  std::cout << out.dump() << std::endl;
  if (!ok) std::cerr << "castlebattle link: the check did not complete: " << status << "\n";
  return ok ? kExitOk : kExitFailure;
}

}  // namespace cb
