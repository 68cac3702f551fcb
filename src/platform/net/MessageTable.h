#pragma once
// The table of message handlers: which receive routine a command or client RPC id reaches, on
// which networked component class. Filled once per class and process, at class initialisation,
// before any instance exists; the session looks arriving messages up in it by kind and id.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/net/Protocol.h"

namespace cb {

class Component;
class SceneObject;

/// Called with the target component (of the class recorded with the handler) and a reader
/// positioned at the message's first argument.
using ReceiveRoutine = void (*)(Component& target, WireReader& args);

struct MessageHandler {
  MessageKind kind = MessageKind::Command;
  std::int32_t id = 0;
  std::string name;       ///< "CmdSpawnUnit"
  std::string className;  ///< "CharacterManagerMultiplayer"
  /// The recorded class's component on the target object, or nullptr.
  Component* (*findOn)(SceneObject&) = nullptr;
  ReceiveRoutine receive = nullptr;
};

struct NetworkedClass {
  std::string name;
  int channel = 0;
};

class MessageTable {
 public:
  static MessageTable& instance();

  /// Registers a handler; throws std::logic_error for an id already taken in the same kind
  /// (two messages on one id would reach the wrong body on the other machine).
  template <class T>
  void addCommand(std::int32_t id, std::string name, std::string className, ReceiveRoutine receive) {
    add({MessageKind::Command, id, std::move(name), std::move(className), &findComponent<T>, receive});
  }
  template <class T>
  void addRpc(std::int32_t id, std::string name, std::string className, ReceiveRoutine receive) {
    add({MessageKind::Rpc, id, std::move(name), std::move(className), &findComponent<T>, receive});
  }
  /// The last step of a class's registration: its name with its channel.
  void addClass(std::string className, int channel);

  const MessageHandler* find(MessageKind kind, std::int32_t id) const;
  /// In registration order.
  const std::vector<MessageHandler>& handlers() const { return handlers_; }
  const std::vector<NetworkedClass>& classes() const { return classes_; }

 private:
  template <class T>
  static Component* findComponent(SceneObject& o);
  void add(MessageHandler h);
  std::vector<MessageHandler> handlers_;
  std::vector<NetworkedClass> classes_;
};

}  // namespace cb

#include "platform/core/SceneObject.h"

namespace cb {

template <class T>
Component* MessageTable::findComponent(SceneObject& o) {
  return o.getInChildren<T>(true);
}

}  // namespace cb
