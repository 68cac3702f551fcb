#pragma once
// Weak handles between scene objects.
//
// Every SceneObject and Component carries a life token. A Ref<T> keeps the
// token next to the pointer, so a handle to something destroyed tests false
// like a null reference: "if the castle is gone, choose again" is a plain
// `if (!castle)`. No raw pointer to another object is kept across frames.

#include <memory>

#include "platform/core/Prefetch.h"

namespace cb {

struct LifeToken {
  bool alive = true;
};

/// Base of everything a Ref can point at.
///
/// The token is made when something first asks for it (a Ref, a routine, a delayed call): most
/// of a unit's objects and components are never pointed at from outside, and a token each would
/// be a small allocation each. Until then the object's own flag is the whole story.
class Object {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() { kill(); }

  /// False from the moment the object is destroyed (not only once it is freed).
  bool alive() const { return !dead_; }
  const std::shared_ptr<LifeToken>& lifeToken() const {
    if (!life_) life_ = std::make_shared<LifeToken>(LifeToken{!dead_});
    return life_;
  }

 private:
  friend class SceneObject;
  friend class Scene;
  void kill() {
    dead_ = true;
    if (life_) life_->alive = false;
  }

  mutable std::shared_ptr<LifeToken> life_;
  bool dead_ = false;  // last: a derived class's first small members fill the padding after it
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : ptr_(p), life_(p ? p->lifeToken() : nullptr) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : Ref(other.get()) {}

  /// The object, or nullptr once it is destroyed.
  T* get() const { return (life_ && life_->alive) ? ptr_ : nullptr; }
  explicit operator bool() const { return get() != nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }

  void reset() { ptr_ = nullptr; life_.reset(); }

  /// Asks for the memory that get() and a call on the object read (the object's first `bytes`),
  /// ahead of a loop that reaches it. It changes nothing and reads nothing that may be gone: not
  /// the token, so a destroyed object's memory may be asked for, which is harmless.
  [[gnu::always_inline]] void prefetch(std::size_t bytes = 1) const {
    if (!life_) return;
    cb::prefetch(life_.get());
    cb::prefetch(ptr_, bytes);
  }

  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<LifeToken> life_;
};

}  // namespace cb
