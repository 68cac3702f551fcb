/*
 * Turns a unit's pose into matrices, keeping no state between calls. poseRoot places the whole
 * model and posePart turns one rigid part about its joint; WorldRenderer multiplies root by part,
 * so limbs follow the body. Death takes precedence over walking and acting, and the attack curves
 * end each cycle where they began, so they can loop.
 */
#include "platform/render/UnitPose.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace cb {

namespace {

constexpr glm::vec3 kX{1.f, 0.f, 0.f};
constexpr glm::vec3 kY{0.f, 1.f, 0.f};
constexpr glm::vec3 kZ{0.f, 0.f, 1.f};

bool winged(ModelKind k) { return k == ModelKind::Dragon || k == ModelKind::Griffin; }

// Clamping lets callers pass values beyond either end. The slope is zero at 0 and 1, so phases
// joined end to end do not jerk.
float smooth(float t) {
  t = std::clamp(t, 0.f, 1.f);
  return t * t * (3.f - 2.f * t);
}

// Read right to left: the joint moves to the origin, the turn is applied, the joint moves back.
// Meshes are in model space, so without the shifts a limb would orbit the model's origin.
glm::mat4 about(const glm::vec3& pivot, float degrees, const glm::vec3& axis) {
  return glm::translate(glm::mat4(1.f), pivot) * glm::rotate(glm::mat4(1.f), glm::radians(degrees), axis) *
         glm::translate(glm::mat4(1.f), -pivot);
}

enum class Strike { Swing, Thrust, Draw };

// Kinds not listed swing, the winged beasts included.
Strike strikeOf(ModelKind k) {
  switch (k) {
    case ModelKind::Spearman:
    case ModelKind::Lancer:
    case ModelKind::Rogue:
    case ModelKind::Wizard:
      return Strike::Thrust;
    case ModelKind::Archer:
      return Strike::Draw;
    default:
      return Strike::Swing;
  }
}

/// How far a thrust reaches forward at `t` of the cycle, 0..1.
float thrustReach(float t) {
  // The pieces meet at -0.3 and 1, and the last returns to the starting 0. Halfway through the
  // strike, at t = 0.525, the reach is -0.3 + 1.3 * 0.5 = 0.35.
  if (t < 0.45f) return -0.3f * smooth(t / 0.45f);                  // draw back
  if (t < 0.6f) return -0.3f + 1.3f * smooth((t - 0.45f) / 0.15f);  // strike
  return 1.f - smooth((t - 0.6f) / 0.4f);                           // recover
}

}  // namespace

float swingAngle(float t) {
  // Only the fraction counts, so 1.2 acts as 0.2. The angle runs through -20, -160, -30 and back
  // to -20.
  t = t - std::floor(t);
  if (t < 0.55f) return -20.f - 140.f * smooth(t / 0.55f);          // raise overhead
  if (t < 0.7f) return -160.f + 130.f * smooth((t - 0.55f) / 0.15f);  // strike down and forward
  return -30.f + 10.f * smooth((t - 0.7f) / 0.3f);                  // back to guard
}

glm::mat4 poseRoot(const UnitModel& model, const UnitPose& pose) {
  glm::mat4 m(1.f);
  if (pose.action == UnitAction::Dead) {
    const float d = smooth(pose.death);
    // Applied outside the rotation, so the sinking stays vertical however far the body has tipped.
    m = glm::translate(m, glm::vec3(0.f, -0.06f * d, 0.f));
    if (winged(model.kind))
      return m * about({0.f, 0.f, 0.f}, 80.f * d, kZ);  // rolls onto its side
    // Falls backward about the heels.
    return m * about({0.f, 0.f, -0.15f}, -86.f * d, kX);
  }
  if (pose.moving) {
    // The absolute sine peaks twice per walk cycle, once for each step.
    const float bob = std::abs(std::sin(pose.walkCycle)) * (model.kind == ModelKind::Lancer ? 0.1f : 0.06f);
    m = glm::translate(m, glm::vec3(0.f, bob, 0.f)) * about({0.f, 0.f, 0.f}, 4.f, kX);
  } else {
    m = glm::translate(m, glm::vec3(0.f, 0.012f * std::sin(pose.clock * 2.f), 0.f));
  }
  if (winged(model.kind)) {
    // A winged beast hovers a little with each wing beat.
    m = glm::translate(glm::mat4(1.f), glm::vec3(0.f, 0.08f * std::sin(pose.clock * 4.f), 0.f)) * m;
  }
  return m;
}

glm::mat4 posePart(const UnitModel& model, const ModelPart& part, const UnitPose& pose) {
  const bool dead = pose.action == UnitAction::Dead;
  // Zero when standing or dead, which returns the legs to rest.
  const float stride = pose.moving && !dead ? std::sin(pose.walkCycle) : 0.f;
  const float t = pose.actionTime - std::floor(pose.actionTime);
  switch (part.role) {
    case PartRole::Body:
      return glm::mat4(1.f);
    case PartRole::Head:
      if (dead) return about(part.pivot, -20.f, kX);
      return about(part.pivot, 3.f * std::sin(pose.clock * 0.7f), kY);
    case PartRole::LegLeft:
      return about(part.pivot, 28.f * stride, kX);
    case PartRole::LegRight:
      return about(part.pivot, -28.f * stride, kX);
    case PartRole::MountLegFront:
      return about(part.pivot, 30.f * stride, kX);
    case PartRole::MountLegBack:
      return about(part.pivot, -30.f * stride, kX);
    case PartRole::Tail:
      return about(part.pivot, 10.f * std::sin(pose.clock * 1.5f), kY);
    case PartRole::WingLeft:
    case PartRole::WingRight: {
      // Opposite signs mirror the turn, so both wings rise and fall together.
      const float side = part.role == PartRole::WingLeft ? 1.f : -1.f;
      if (dead) return about(part.pivot, -side * 40.f, kZ);
      const float rate = pose.moving || pose.action == UnitAction::Attack ? 7.f : 3.f;
      return about(part.pivot, side * 28.f * std::sin(pose.clock * rate), kZ);
    }
    case PartRole::ArmLeft:
    case PartRole::ArmRight:
      break;
  }

  // Arms.
  const bool right = part.role == PartRole::ArmRight;
  if (dead) return about(part.pivot, -150.f, kX);  // flung over the head as it falls
  // The 1.5 radian offset keeps the two arms from trembling in unison.
  if (pose.action == UnitAction::Cast)
    return about(part.pivot, -150.f + 10.f * std::sin(pose.clock * 9.f + (right ? 0.f : 1.5f)), kX);
  if (pose.action == UnitAction::Attack) {
    switch (strikeOf(model.kind)) {
      case Strike::Swing:
        if (right) return about(part.pivot, swingAngle(t), kX);
        return about(part.pivot, -35.f, kX);  // shield up
      case Strike::Thrust: {
        const float reach = thrustReach(t);
        const float raise = model.kind == ModelKind::Wizard ? -80.f : -15.f;
        // The slide comes after the turn, so it follows the model's Z axis whatever the arm's
        // angle, from -0.135 to 0.45.
        if (right)
          return glm::translate(glm::mat4(1.f), glm::vec3(0.f, 0.f, 0.45f * reach)) * about(part.pivot, raise, kX);
        return about(part.pivot, -30.f, kX);
      }
      case Strike::Draw: {
        // Bow held out in front; the string hand pulls back and lets go at the end of the cycle.
        if (!right) return about(part.pivot, -85.f, kX);
        // Builds to 1 at t = 0.9, then falls to 0 within the last tenth.
        const float pull = t < 0.9f ? smooth(t / 0.9f) : 1.f - smooth((t - 0.9f) / 0.1f);
        return glm::translate(glm::mat4(1.f), glm::vec3(0.f, 0.f, -0.3f * pull)) * about(part.pivot, -80.f, kX);
      }
    }
  }
  // Walking or standing: arms swing against the legs.
  return about(part.pivot, (right ? 18.f : -18.f) * stride, kX);
}

}  // namespace cb
