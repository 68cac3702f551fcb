/*
 * Keeps process-wide handler and class lists in plain vectors searched linearly; add() goes
 * through find() first, so a kind and id pair has at most one handler.
 */
#include "platform/net/MessageTable.h"

#include <stdexcept>

namespace cb {

MessageTable& MessageTable::instance() {
  static MessageTable table;
  return table;
}

void MessageTable::add(MessageHandler h) {
  if (const MessageHandler* taken = find(h.kind, h.id))
    throw std::logic_error(std::string("message ") + h.className + "." + h.name + ": id " + std::to_string(h.id) +
                           " is already taken by " + taken->className + "." + taken->name);
  handlers_.push_back(std::move(h));
}

void MessageTable::addClass(std::string className, int channel) {
  // A repeated name is ignored without error and keeps its first channel.
  for (const NetworkedClass& c : classes_)
    if (c.name == className) return;
  classes_.push_back({std::move(className), channel});
}

const MessageHandler* MessageTable::find(MessageKind kind, std::int32_t id) const {
  // The result points into handlers_, so a later add() may invalidate it.
  for (const MessageHandler& h : handlers_)
    if (h.kind == kind && h.id == id) return &h;
  return nullptr;
}

}  // namespace cb
