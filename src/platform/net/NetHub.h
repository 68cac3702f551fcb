#pragma once
// The network hub of a networked scene: hosts on a port, joins an address, stops; registers the
// templates the host may spawn and the player object made for each connection; and keeps the
// connection menu (host, address field, join, stop, a status line), an interface panel of the
// scene set-up, in step with the session.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/scene/Template.h"

namespace cb {

class Button;
class InputField;
class Text;
class NetSession;

struct Endpoint {
  std::string address;
  std::uint16_t port = 0;
};
/// "host", "host:port" or "1.2.3.4:port"; nullopt with `error` set for anything else.
std::optional<Endpoint> parseEndpoint(const std::string& text, std::uint16_t defaultPort, std::string* error);

class NetHub : public Component {
 public:
  int port = 7777;                        ///< Port to host on and default port to join. [Limit: 1 to 65535]
  std::string address = "127.0.0.1";      ///< Where join goes unless the address field says otherwise.
  std::string bindAddress = "0.0.0.0";    ///< Interface the host listens on ("0.0.0.0": all).
  Template playerTemplate;                ///< Made once per connection. Needs a NetEntity.
  std::vector<glm::vec3> startPositions;  ///< Of the host's player, then of the remote player.
  std::vector<Template> spawnables;       ///< Every other template the host spawns.
  Ref<SceneObject> menu;                  ///< The connection menu panel; the hub must not sit inside it. Optional.
  Ref<InputField> addressField;           ///< "address" or "address:port". Optional.
  Ref<Button> hostButton, joinButton, stopButton;  ///< Optional.
  Ref<Text> statusText;                   ///< The status line. Optional.
  bool menuShown = true;                  ///< The menu is shown (while the panel is set).
  /// Turns the session's status into the words the status line shows (the game's language). Optional.
  std::function<std::string(const std::string&)> wording;

  void onCreate() override;
  void onFirstFrame() override;
  void onFrame() override;

  // Bound to the menu's buttons.
  void hostGame();
  void joinGame();
  void stopGame();
  void showMenu(bool shown);
  /// The status line's text.
  std::string status() const;

 private:
  NetSession& session() const;
  std::string note_;  // the hub's own last problem, shown until the session says more
};

}  // namespace cb
