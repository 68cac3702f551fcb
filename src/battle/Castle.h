#pragma once
// Castles and their destruction: a Castle holds a side's health; when it falls
// its broken model (Destruction) sinks into the ground. DeleteParticles removes
// short-lived effect objects.

#include "platform/core/Component.h"
#include "platform/scene/Template.h"

namespace cb {

class Castle : public Component {
 public:
  float lives = 500;  ///< Remaining health; the strength bars treat 500 per side as full.
  float size = 5;     ///< Added to an attacker's castleStoppingDistance to give its striking reach. [Limit: >= 0]
  Ref<SceneObject> fracture;  ///< Broken model, inactive until the castle falls. Optional.

  void onCreate() override;
  void onFrame() override;
};

class Destruction : public Component {
 public:
  Template Smoke;  ///< Dust cloud made when the sinking starts. Optional.
  bool destroying = false;

  void onCreate() override;
  void onFirstFrame() override;

 private:
  Routine sink();
};

class DeleteParticles : public Component {
 public:
  float lifetime = 1;  ///< Seconds until the object removes itself. [Limit: >= 0]
  void onFirstFrame() override;
};

}  // namespace cb
