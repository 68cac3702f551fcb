#pragma once
// Weak handles between scene objects.
//
// Every SceneObject and Component carries a life token. A Ref<T> keeps the
// token next to the pointer, so a handle to something destroyed tests false
// like a null reference: "if the castle is gone, choose again" is a plain
// `if (!castle)`. No raw pointer to another object is kept across frames.

#include <memory>

namespace cb {

struct LifeToken {
  bool alive = true;
};

/// Base of everything a Ref can point at.
class Object {
 public:
  Object() : life_(std::make_shared<LifeToken>()) {}
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() { life_->alive = false; }

  /// False from the moment the object is destroyed (not only once it is freed).
  bool alive() const { return life_->alive; }
  const std::shared_ptr<LifeToken>& lifeToken() const { return life_; }

 private:
  friend class SceneObject;
  friend class Scene;
  void kill() { life_->alive = false; }


  std::shared_ptr<LifeToken> life_;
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

  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<LifeToken> life_;
};

}  // namespace cb
