#pragma once
// How a unit model stands this frame: what it is doing (from its animator
// state and its movement) turned into a matrix per part. Pure functions, so
// the look of an action can be checked without a window.
//
//   walking   legs and arms swing with the distance walked, the body bobs;
//   attacking the weapon arm swings (swords, axes, hammers, clubs), thrusts
//             (spears, lances, daggers, staves) or draws the bow, once per
//             attack cycle;
//   casting   both arms raised, trembling;
//   dead      the body falls over and settles slightly into the ground.

#include <glm/glm.hpp>

#include "platform/render/UnitModels.h"

namespace cb {

enum class UnitAction { Idle, Walk, Attack, Cast, Dead };

struct UnitPose {
  UnitAction action = UnitAction::Idle;
  float walkCycle = 0.f;   ///< Radians of stride, advanced by the distance walked.
  bool moving = false;     ///< Legs swing while moving, also during an attack or a cast.
  float actionTime = 0.f;  ///< 0..1 through the current attack cycle.
  float death = 0.f;       ///< 0 standing .. 1 lying on the ground.
  float clock = 0.f;       ///< Seconds, for breathing and wing beats.
};

/// The model as a whole, relative to its object (bob, lean, falling over).
glm::mat4 poseRoot(const UnitModel& model, const UnitPose& pose);
/// One part, relative to the model.
glm::mat4 posePart(const UnitModel& model, const ModelPart& part, const UnitPose& pose);

/// The angle (degrees about the shoulder's X axis; negative raises the arm
/// forward) of a swinging weapon arm at `t` (0..1) of its attack cycle.
float swingAngle(float t);

}  // namespace cb
