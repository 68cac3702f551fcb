/*
 * Puts the connection menu of a networked scene on top of the NetSession. onCreate hands the
 * session the templates it may spawn and the player template, which has to happen before a game is
 * hosted or joined. The menu's buttons call hostGame, joinGame and stopGame; each clears note_,
 * calls the session, and keeps the reason in note_ if a start fails. onFrame does the reverse,
 * copying the session's role and status into the buttons and the status line.
 */
#include "platform/net/NetHub.h"

#include <cctype>
#include <charconv>

#include <spdlog/spdlog.h>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/net/NetSession.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/Registry.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"

namespace cb {

CB_COMPONENT(NetHub, t) {
  t.field("port", &NetHub::port).range(1, 65535);
  t.field("address", &NetHub::address);
  t.field("bindAddress", &NetHub::bindAddress);
  t.field("playerTemplate", &NetHub::playerTemplate);
  t.field("startPositions", &NetHub::startPositions);
  t.field("spawnables", &NetHub::spawnables);
  t.field("menu", &NetHub::menu);
  t.field("addressField", &NetHub::addressField);
  t.field("hostButton", &NetHub::hostButton);
  t.field("joinButton", &NetHub::joinButton);
  t.field("stopButton", &NetHub::stopButton);
  t.field("statusText", &NetHub::statusText);
  t.field("menuShown", &NetHub::menuShown);
  t.method("hostGame", &NetHub::hostGame);
  t.method("joinGame", &NetHub::joinGame);
  t.method("stopGame", &NetHub::stopGame);
  t.method("showMenu", &NetHub::showMenu);
}

std::optional<Endpoint> parseEndpoint(const std::string& text, std::uint16_t defaultPort, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<Endpoint> {
    if (error) *error = "address '" + text + "': " + why;
    return std::nullopt;
  };
  // Blank text needs no special case: find_first_not_of gives npos and the first erase empties the
  // string; the second then gets npos + 1, which is 0, and erases nothing.
  std::string s = text;
  s.erase(0, s.find_first_not_of(" \t"));
  s.erase(s.find_last_not_of(" \t") + 1);
  if (s.empty()) return fail("empty; type the host's address, for example 192.168.1.20:7777");
  Endpoint e{s, defaultPort};
  // The split is at the last colon, so "x:y:80" gives port 80 and host "x:y", which the character
  // check below refuses.
  if (const auto colon = s.rfind(':'); colon != std::string::npos) {
    const std::string portText = s.substr(colon + 1);
    unsigned value = 0;
    // from_chars stops at the first character that is not a digit, so comparing `end` with the end
    // of the text refuses "77x"; "70000" does parse and falls to the range test.
    const auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), value);
    if (portText.empty() || ec != std::errc() || end != portText.data() + portText.size() || value < 1 || value > 65535)
      return fail("the port must be a number from 1 to 65535");
    e.address = s.substr(0, colon);
    e.port = std::uint16_t(value);
  }
  if (e.address.empty()) return fail("no host before the port");
  for (char c : e.address)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-'))
      return fail("a host name holds letters, digits, dots and dashes only");
  return e;
}

NetSession& NetHub::session() const { return object().scene().engine().system<NetSession>(); }

void NetHub::onCreate() {
  NetSession& net = session();
  try {
    // The try block surrounds the loop, so the first template that throws ends the registration
    // and setPlayerTemplate is not reached.
    for (const Template& t : spawnables)
      if (t) net.registerTemplate(t);
    net.setPlayerTemplate(playerTemplate, startPositions);
  } catch (const SceneError& e) {
    note_ = e.what();
    spdlog::error("network hub: {}", e.what());
  }
}

void NetHub::onFirstFrame() {
  if (hostButton) hostButton->onClick.addListener([this] { hostGame(); });
  if (joinButton) joinButton->onClick.addListener([this] { joinGame(); });
  if (stopButton) stopButton->onClick.addListener([this] { stopGame(); });
  if (addressField && addressField->text.empty()) addressField->text = address + ":" + std::to_string(port);
}

void NetHub::onFrame() {
  // Keep the menu in step with the session.
  if (menu && menu->isActive() != menuShown) menu->setActive(menuShown);
  // findSystem can give nullptr, which counts as not running, so host and join stay enabled.
  const NetSession* s = object().scene().engine().findSystem<NetSession>();
  const bool running = s && s->role() != NetSession::Role::Off;
  if (hostButton) hostButton->interactable = !running;
  if (joinButton) joinButton->interactable = !running;
  if (stopButton) stopButton->interactable = running;
  if (statusText) statusText->text = wording ? wording(status()) : status();
}

void NetHub::hostGame() {
  note_.clear();
  if (!session().host(std::uint16_t(port), bindAddress)) note_ = session().status();
}

void NetHub::joinGame() {
  note_.clear();
  const std::string text = addressField ? addressField->text : address + ":" + std::to_string(port);
  std::string error;
  const auto to = parseEndpoint(text, std::uint16_t(port), &error);
  if (!to) {
    note_ = error;
    spdlog::error("network hub: {}", error);
    return;
  }
  if (!session().join(to->address, to->port)) note_ = session().status();
}

void NetHub::stopGame() {
  note_.clear();
  session().stop();
}

void NetHub::showMenu(bool shown) { menuShown = shown; }

std::string NetHub::status() const {
  // The hub's own note hides the session's status until hostGame, joinGame or stopGame clears it.
  if (!note_.empty()) return note_;
  const NetSession* s = object().scene().engine().findSystem<NetSession>();
  return s ? s->status() : "not connected";
}

}  // namespace cb
