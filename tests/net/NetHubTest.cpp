// The network hub: its connection menu drives the session (host, join with the address field,
// stop) and shows what the session does on its status line; bad addresses are named.

#include <gtest/gtest.h>

#include "net/NetTestSupport.h"
#include "platform/net/NetHub.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"

namespace cb::test {
namespace {

TEST(NetHub, AddressesAreReadOrNamedAsWrong) {
  struct Case {
    const char* text;
    const char* address;
    int port;
    const char* error;
  };
  const Case cases[] = {
      {"192.168.1.20:7000", "192.168.1.20", 7000, ""},
      {"  castle-host.local ", "castle-host.local", 7777, ""},
      {"127.0.0.1", "127.0.0.1", 7777, ""},
      {"", "", 0, "address '': empty; type the host's address, for example 192.168.1.20:7777"},
      {"1.2.3.4:0", "", 0, "address '1.2.3.4:0': the port must be a number from 1 to 65535"},
      {"1.2.3.4:70000", "", 0, "address '1.2.3.4:70000': the port must be a number from 1 to 65535"},
      {"1.2.3.4:12ab", "", 0, "address '1.2.3.4:12ab': the port must be a number from 1 to 65535"},
      {":7000", "", 0, "address ':7000': no host before the port"},
      {"host;rm -rf /", "", 0, "address 'host;rm -rf /': a host name holds letters, digits, dots and dashes only"},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto e = parseEndpoint(c.text, 7777, &error);
    if (*c.error) {
      EXPECT_FALSE(e) << c.text;
      EXPECT_EQ(error, c.error);
    } else {
      ASSERT_TRUE(e) << c.text << ": " << error;
      EXPECT_EQ(e->address, c.address);
      EXPECT_EQ(e->port, c.port);
    }
  }
}

/// A scene with a hub and its menu: the panel with host, join and stop buttons, the address
/// field and the status line.
struct HubScene {
  Machine m;
  SceneObject* panel = m.t.scene().createObject("Connection menu");
  Button* host = m.t.scene().createObject("Host", panel)->add<Button>();
  Button* join = m.t.scene().createObject("Join", panel)->add<Button>();
  Button* stop = m.t.scene().createObject("Stop", panel)->add<Button>();
  InputField* field = m.t.scene().createObject("Address", panel)->add<InputField>();
  Text* status = m.t.scene().createObject("Status", panel)->add<Text>();
  NetHub* hub = nullptr;
  explicit HubScene(int port) {
    SceneObject* o = m.t.scene().createObject("Network hub");
    hub = o->add<NetHub>();
    hub->port = port;
    hub->bindAddress = "127.0.0.1";
    hub->menu = panel;
    hub->hostButton = host;
    hub->joinButton = join;
    hub->stopButton = stop;
    hub->addressField = field;
    hub->statusText = status;
    m.frame();
  }
};

TEST(NetHub, TheMenuHostsJoinsStopsAndShowsTheStatus) {
  HubScene h(7100);
  EXPECT_EQ(h.field->text, "127.0.0.1:7100");
  h.hub->bindAddress = "999.1.1.1";  // hosting fails, with the reason on the status line
  h.host->onClick.fire();
  h.m.frame();
  EXPECT_EQ(h.status->text, "cannot host: '999.1.1.1' is not an IPv4 address");
  EXPECT_TRUE(h.host->interactable);

  // A real host on a free port, and a second hub that joins it through its address field.
  Machine other;
  ASSERT_TRUE(other.session.host(0, "127.0.0.1"));
  h.field->text = "127.0.0.1:" + std::to_string(other.session.port());
  h.join->onClick.fire();
  ASSERT_TRUE(pumpUntil({&h.m, &other}, [&] { return h.m.session.connected(); }));
  h.m.frame();
  EXPECT_EQ(h.status->text, "connected to 127.0.0.1:" + std::to_string(other.session.port()));
  EXPECT_FALSE(h.host->interactable);
  EXPECT_FALSE(h.join->interactable);
  EXPECT_TRUE(h.stop->interactable);

  // The match hides the menu and shows it again.
  h.hub->showMenu(false);
  h.m.frame();
  EXPECT_FALSE(h.panel->isActive());
  h.hub->showMenu(true);
  h.m.frame();
  EXPECT_TRUE(h.panel->isActive());

  h.stop->onClick.fire();
  h.m.frame();
  EXPECT_EQ(h.m.session.role(), NetSession::Role::Off);
  EXPECT_EQ(h.status->text, "stopped");
  EXPECT_TRUE(h.join->interactable);

  h.field->text = "nowhere:99999";
  h.join->onClick.fire();
  h.m.frame();
  EXPECT_EQ(h.status->text, "address 'nowhere:99999': the port must be a number from 1 to 65535");
}

TEST(NetHub, SpawnableTemplatesNeedAnIdentityWithAnIdOfTheirOwn) {
  Machine m;
  const Template plain = Template::fromJson("net-test/plain.json", nlohmann::json::parse(R"({"name": "Plain"})"));
  try {
    m.session.registerTemplate(plain);
    ADD_FAILURE() << "a template without a NetEntity was accepted";
  } catch (const SceneError& e) {
    EXPECT_STREQ(e.what(), "net-test/plain.json: a spawnable template needs a NetEntity component on its root");
  }
  // Two templates on one asset id would spawn the wrong object on the other machine.
  const Template clash = Template::fromJson(
      "net-test/clash.json", nlohmann::json::parse(R"({"name": "Clash", "components": [{"type": "NetEntity", "assetId": 2}]})"));
  try {
    m.session.registerTemplate(clash);
    ADD_FAILURE() << "a clash was accepted";
  } catch (const SceneError& e) {
    EXPECT_STREQ(e.what(), "net-test/clash.json: asset id 2 is taken by net-test/unit.json");
  }
}

}  // namespace
}  // namespace cb::test
