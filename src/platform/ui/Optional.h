#pragma once
// Setters for scene references that the set-up may leave empty: each does
// nothing when its reference is unset or its object is gone, so screens need
// not test every optional text, picture and panel themselves.

#include <string>

#include "platform/core/SceneObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace cb {

inline void setActive(const Ref<SceneObject>& o, bool on) {
  if (o) o->setActive(on);
}
inline void setText(const Ref<Text>& t, std::string s) {
  if (t) t->text = std::move(s);
}
inline void setFill(const Ref<Image>& i, float v) {
  if (i) i->setFillAmount(v);
}

}  // namespace cb
