/*
 * Builds the low-poly model for each kind of unit out of boxes, prisms, spheres and triangles, and
 * picks a kind from a unit's name. A name goes through an ordered word table to a ModelKind, and
 * buildUnitModel hands that kind to one builder function. Each builder collects its shapes in a
 * Builder, which keeps one mesh per part role together with the pivot that part turns about. The
 * wanted detail travels in a thread-local rather than as an argument, so it has to be set before a
 * builder runs. Most foot soldiers start from the shared human figure and add their own gear,
 * while mounts and beasts lay out their own parts.
 */
#include "platform/render/UnitModels.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "platform/core/Transform.h"

namespace cb {

namespace {

// Palette.
constexpr glm::vec3 kSkin{0.93f, 0.76f, 0.60f};
constexpr glm::vec3 kSteel{0.74f, 0.76f, 0.80f};
constexpr glm::vec3 kDarkSteel{0.42f, 0.44f, 0.48f};
constexpr glm::vec3 kLeather{0.42f, 0.28f, 0.16f};
constexpr glm::vec3 kWood{0.55f, 0.38f, 0.20f};
constexpr glm::vec3 kCloth{0.26f, 0.23f, 0.21f};
constexpr glm::vec3 kGold{0.92f, 0.76f, 0.26f};
constexpr glm::vec3 kBone{0.90f, 0.88f, 0.80f};
constexpr glm::vec3 kHorse{0.50f, 0.33f, 0.20f};
constexpr glm::vec3 kDark{0.08f, 0.07f, 0.07f};
constexpr glm::vec3 kWhite{0.95f, 0.95f, 0.93f};
constexpr glm::vec3 kOrb{0.55f, 0.85f, 1.00f};
constexpr glm::vec3 kRust{0.55f, 0.40f, 0.30f};
constexpr glm::vec3 kBrute{0.52f, 0.60f, 0.42f};

Paint paint(glm::vec3 c) { return Paint::of(c); }
const Paint kSide = Paint::side();

// Where a shape is put, how it is turned and how it is scaled. The angles are degrees about x, y
// and z. A prism rises from its placement along its own +y, so a positive x angle tips it forward
// to +z and a negative one tips it back.
Placement at(glm::vec3 position, glm::vec3 eulerDegrees = glm::vec3(0.f), glm::vec3 scale = glm::vec3(1.f)) {
  return {position, Transform::fromEuler(eulerDegrees), scale};
}

// The detail new parts are built with; buildUnitModel sets it for the one model it builds.
thread_local ModelDetail gDetail = ModelDetail::Full;

// Collects the parts of one model. Shapes are given in model space, not relative to their part's
// pivot: y is up with the ground at 0, the front faces +z and the right arm is on the +x side.
// Boxes are given by centre and full size.
struct Builder {
  UnitModel model;

  // Parts are handed out by reference while others are added: room for every role up front.
  Builder() { model.parts.reserve(16); }

  // Finds the part with this role or adds it. The pivot counts only on the call that adds the
  // part; a later call with another pivot gets the existing mesh and its pivot stays as it was. So
  // a builder that needs an unusual pivot must ask for the part here before using head(),
  // armRight() or the like. Adding more than 16 roles would reallocate the vector and leave
  // references already handed out dangling.
  MeshData& part(PartRole role, glm::vec3 pivot) {
    for (ModelPart& p : model.parts)
      if (p.role == role) return p.mesh;
    model.parts.push_back({role, pivot, {}});
    MeshData& m = model.parts.back().mesh;
    // The limits go on the mesh while it is still empty, so they are in place before its first
    // shape is added.
    if (gDetail == ModelDetail::Far) {
      m.maxSides = 4;
      m.minFeature = 0.2f;
    }
    return m;
  }
  MeshData& body() { return part(PartRole::Body, {0.f, 0.f, 0.f}); }
  MeshData& head() { return part(PartRole::Head, {0.f, 1.46f, 0.f}); }
  // The pivot is the shoulder: the arm box in human() is centred at y 1.13 and 0.5 tall, so its
  // top is at 1.38.
  MeshData& armRight() { return part(PartRole::ArmRight, {0.34f, 1.38f, 0.f}); }
  MeshData& armLeft() { return part(PartRole::ArmLeft, {-0.34f, 1.38f, 0.f}); }

  // Hands hang at y 0.84, x ±0.36.
  static constexpr glm::vec3 kRightHand{0.36f, 0.84f, 0.f};
  static constexpr glm::vec3 kLeftHand{-0.36f, 0.84f, 0.f};

  // Callers fill this by position, as in {torso, sleeves, legs}, and fields they leave out keep
  // these defaults. A new field therefore belongs at the end, or the existing lists would set the
  // wrong ones.
  struct HumanLook {
    Paint torso = Paint::side();
    Paint sleeves = Paint::side();
    Paint legs = paint(kCloth);
    glm::vec3 skin = kSkin;
    bool legsShown = true;
    float limb = 1.f;  ///< Thickness of arms and legs.
  };

  // Adds the common figure to the body, head, arm and, if shown, leg parts. Gear added afterwards
  // goes into the same meshes and so moves with the limb that carries it.
  void human(const HumanLook& look) {
    const float t = look.limb;
    // Legs swing from the hips.
    if (look.legsShown)
      for (int side : {-1, 1}) {
        const float x = 0.14f * float(side);
        MeshData& leg = part(side < 0 ? PartRole::LegLeft : PartRole::LegRight, {x, 0.85f, 0.f});
        // The leg spans y 0.09 to 0.85, so its top meets the hip pivot and no gap opens there as
        // it swings. The limb factor widens it but leaves its length alone.
        leg.addBox({x, 0.47f, 0.f}, {0.19f * t, 0.76f, 0.22f * t}, look.legs);
        leg.addBox({x, 0.07f, 0.04f}, {0.21f * t, 0.14f, 0.32f}, paint(kLeather));
      }
    // Torso, belt, hips.
    MeshData& b = body();
    b.addBox({0.f, 1.15f, 0.f}, {0.56f, 0.62f, 0.32f}, look.torso);
    b.addBox({0.f, 0.90f, 0.f}, {0.58f, 0.08f, 0.34f}, paint(kLeather));
    b.addBox({0.f, 0.90f, 0.2f}, {0.08f, 0.08f, 0.04f}, paint(kGold));
    // Hips would only sit between the legs, so they are left out along with them.
    if (look.legsShown) b.addBox({0.f, 0.84f, 0.f}, {0.46f, 0.14f, 0.27f}, look.legs);
    // Head with eyes, so the facing shows.
    MeshData& h = head();
    h.addBox({0.f, 1.49f, 0.f}, {0.12f, 0.08f, 0.12f}, paint(look.skin));
    h.addSphere(0.17f, 6, 4, paint(look.skin), at({0.f, 1.63f, 0.f}));
    h.addBox({-0.06f, 1.65f, 0.15f}, {0.04f, 0.04f, 0.04f}, paint(kDark));
    h.addBox({0.06f, 1.65f, 0.15f}, {0.04f, 0.04f, 0.04f}, paint(kDark));
    // Arms hang from the shoulders.
    for (MeshData* arm : {&armRight(), &armLeft()}) {
      // Asking for the right arm again returns the same mesh, so comparing addresses tells which
      // side this is.
      const float x = arm == &armRight() ? 0.36f : -0.36f;
      arm->addBox({x, 1.13f, 0.f}, {0.14f * t, 0.5f, 0.16f * t}, look.sleeves);
      // The hand's height does not depend on the limb factor, so gear placed at kRightHand and
      // kLeftHand meets the hand for thin and thick figures alike.
      arm->addBox({x, 0.84f, 0.f}, {0.12f * t, 0.12f, 0.12f * t}, paint(look.skin));
    }
  }

  void helmet(glm::vec3 color, bool crest) {
    MeshData& h = head();
    h.addPrism(6, 0.2f, 0.15f, 0.16f, paint(color), at({0.f, 1.66f, 0.f}));
    h.addBox({0.f, 1.70f, 0.17f}, {0.04f, 0.16f, 0.04f}, paint(color));  // nose guard
    if (crest) h.addBox({0.f, 1.86f, -0.02f}, {0.05f, 0.1f, 0.34f}, kSide);
  }

  // Points the blade straight ahead from the hand. Its centre lies half a length beyond the guard,
  // so a 0.85 blade held at z 0 runs from z 0.06 to 0.91.
  void sword(MeshData& arm, glm::vec3 hand, float length, glm::vec3 blade) {
    arm.addBox(hand + glm::vec3(0.f, 0.f, 0.06f), {0.26f, 0.05f, 0.05f}, paint(kGold));  // guard
    arm.addBox(hand + glm::vec3(0.f, 0.04f, 0.06f + length * 0.5f), {0.05f, 0.07f, length}, paint(blade),
               at({0.f, 0.f, 0.f}));
  }

  // Adds a shield in the side's colour with a white cross, held in front of the hand and a little
  // toward +x, which is inward for the left arm.
  void kiteShield(MeshData& arm, glm::vec3 hand, glm::vec2 size) {
    const glm::vec3 c = hand + glm::vec3(0.06f, 0.22f, 0.2f);
    arm.addBox(c, {size.x, size.y, 0.06f}, kSide);
    // The cross must stand proud of the board or the two faces would flicker through each other:
    // the board's front is 0.03 from its centre, the cross reaches 0.045.
    arm.addBox(c + glm::vec3(0.f, 0.f, 0.035f), {size.x * 0.25f, size.y * 0.8f, 0.02f}, paint(kWhite));
    arm.addBox(c + glm::vec3(0.f, size.y * 0.15f, 0.035f), {size.x * 0.8f, size.y * 0.16f, 0.02f}, paint(kWhite));
  }

  void roundShield(MeshData& arm, glm::vec3 hand, float radius) {
    const glm::vec3 c = hand + glm::vec3(0.04f, 0.25f, 0.18f);
    // A quarter turn about x points the prism's axis forward, so the disc faces the front. The
    // boss is 0.1 deep against the disc's 0.06 and shows 0.04 beyond it.
    arm.addPrism(8, radius, radius, 0.06f, kSide, at(c, {90.f, 0.f, 0.f}));
    arm.addPrism(6, radius * 0.3f, radius * 0.2f, 0.1f, paint(kSteel), at(c, {90.f, 0.f, 0.f}));
  }
};

std::string lower(std::string_view s) {
  std::string out(s);
  // tolower is undefined for negative values other than EOF, and a plain char may be negative for
  // non-ASCII bytes, hence the cast.
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

UnitModel swordsman() {
  Builder b;
  b.human({});
  b.helmet(kSteel, true);
  b.sword(b.armRight(), Builder::kRightHand, 0.85f, kSteel);
  b.kiteShield(b.armLeft(), Builder::kLeftHand, {0.48f, 0.64f});
  // Heights are set by hand rather than measured from the mesh, so they need changing along with
  // the tallest piece. Here the crest ends at 1.91.
  b.model.height = 1.95f;
  // The move is needed: returning a member of a local object would otherwise copy every mesh.
  return std::move(b.model);
}

UnitModel archer() {
  Builder b;
  b.human({Paint::side(), Paint::side(0.7f), paint(kLeather)});
  // Hood.
  MeshData& h = b.head();
  h.addPrism(6, 0.21f, 0.02f, 0.34f, kSide, at({0.f, 1.62f, -0.03f}));
  // Quiver on the back with fletchings.
  MeshData& body = b.body();
  body.addPrism(6, 0.08f, 0.08f, 0.5f, paint(kLeather), at({0.14f, 0.98f, -0.22f}, {-15.f, 0.f, -15.f}));
  body.addBox({0.22f, 1.52f, -0.34f}, {0.14f, 0.1f, 0.1f}, paint(kWhite));
  // Bow in the left hand: an arc of staves and a string.
  MeshData& arm = b.armLeft();
  const glm::vec3 hand = Builder::kLeftHand + glm::vec3(0.f, 0.f, 0.08f);
  const std::array<float, 5> heights{-0.55f, -0.3f, 0.f, 0.3f, 0.55f};
  for (std::size_t i = 0; i + 1 < heights.size(); ++i) {
    const float y0 = heights[i], y1 = heights[i + 1];
    // The bow follows a parabola that bulges 0.18 forward at the grip and falls to 0 at the tips.
    // Heights of -0.55, -0.3 and 0 give z offsets of 0, about 0.126 and 0.18.
    const float z0 = 0.18f * (1.f - (y0 / 0.55f) * (y0 / 0.55f)), z1 = 0.18f * (1.f - (y1 / 0.55f) * (y1 / 0.55f));
    const glm::vec3 p0 = hand + glm::vec3(0.f, y0, z0), p1 = hand + glm::vec3(0.f, y1, z1);
    const glm::vec3 mid = (p0 + p1) * 0.5f;
    const float len = glm::length(p1 - p0);
    // The x rotation that tips an upright stave from p0 toward p1. The lowest stave rises 0.25 and
    // goes forward 0.126, which gives about 27 degrees and a length of 0.28.
    const float tilt = glm::degrees(std::atan2(p1.z - p0.z, p1.y - p0.y));
    // The box is built around the origin and moved to mid by its placement, so it turns about its
    // own middle and its ends stay on the arc.
    arm.addBox({0.f, 0.f, 0.f}, {0.05f, len, 0.05f}, paint(kWood), at(mid, {tilt, 0.f, 0.f}));
  }
  // The string is as long as the arc is high, 1.1, and joins the two tips, where the bulge is 0.
  arm.addBox(hand + glm::vec3(0.f, 0.f, -0.01f), {0.015f, 1.1f, 0.015f}, paint(kWhite));
  b.model.height = 1.9f;
  return std::move(b.model);
}

UnitModel wizard() {
  Builder b;
  Builder::HumanLook look;
  look.legsShown = false;
  b.human(look);
  MeshData& body = b.body();
  // The robe reaches the ground.
  body.addPrism(8, 0.42f, 0.24f, 1.45f, kSide, at({0.f, 0.f, 0.f}));
  body.addPrism(8, 0.27f, 0.27f, 0.07f, paint(kGold), at({0.f, 0.9f, 0.f}));
  // Pointed hat with a brim, and a white beard.
  MeshData& h = b.head();
  h.addPrism(8, 0.32f, 0.32f, 0.03f, kSide, at({0.f, 1.74f, 0.f}));
  h.addPrism(6, 0.2f, 0.f, 0.55f, kSide, at({0.f, 1.76f, 0.f}, {-12.f, 0.f, 0.f}));
  // Turned upside down, so the beard hangs from y 1.58 to a point at 1.28.
  h.addPrism(6, 0.13f, 0.f, 0.3f, paint(kWhite), at({0.f, 1.58f, 0.12f}, {180.f, 0.f, 0.f}));
  // Staff with an orb.
  MeshData& arm = b.armRight();
  arm.addPrism(5, 0.035f, 0.03f, 1.85f, paint(kWood), at({0.38f, 0.05f, 0.12f}));
  arm.addSphere(0.11f, 6, 4, paint(kOrb), at({0.38f, 1.96f, 0.12f}));
  b.model.height = 2.35f;
  return std::move(b.model);
}

// Does not use human(): the rider sits higher, so the head and arms are added with raised pivots
// of their own. The rider's torso and thighs go in the body part with the horse and move with it.
UnitModel lancer() {
  Builder b;
  // The horse.
  MeshData& body = b.body();
  body.addBox({0.f, 1.05f, 0.f}, {0.55f, 0.55f, 1.5f}, paint(kHorse));
  body.addBox({0.f, 1.45f, 0.72f}, {0.3f, 0.65f, 0.32f}, paint(kHorse), at({0.f, 0.f, 0.f}));
  body.addBox({0.f, 1.78f, 0.98f}, {0.24f, 0.26f, 0.55f}, paint(kHorse));
  body.addBox({0.f, 1.83f, 0.78f}, {0.08f, 0.2f, 0.4f}, paint(kDark));  // mane
  body.addBox({0.f, 1.1f, -0.85f}, {0.1f, 0.55f, 0.12f}, paint(kDark), at({0.f, 0.f, 0.f}, {-25.f, 0.f, 0.f}));
  body.addBox({0.f, 1.34f, 0.f}, {0.62f, 0.08f, 0.62f}, kSide);             // saddle cloth
  body.addBox({0.f, 0.86f, 0.f}, {0.6f, 0.3f, 0.9f}, Paint::side(0.8f));   // caparison
  for (int front : {0, 1}) {
    const float z = front ? 0.55f : -0.55f;
    // One part holds both legs of a pair, so left and right swing together about a shared pivot.
    MeshData& leg = b.part(front ? PartRole::MountLegFront : PartRole::MountLegBack, {0.f, 0.8f, z});
    for (float x : {-0.18f, 0.18f}) {
      leg.addBox({x, 0.42f, z}, {0.14f, 0.8f, 0.14f}, paint(kHorse));
      leg.addBox({x, 0.04f, z}, {0.16f, 0.08f, 0.16f}, paint(kDark));
    }
  }
  // The rider sits on the saddle.
  body.addBox({0.f, 1.72f, 0.f}, {0.5f, 0.56f, 0.3f}, kSide);
  body.addBox({-0.2f, 1.3f, 0.08f}, {0.14f, 0.14f, 0.5f}, paint(kCloth));
  body.addBox({0.2f, 1.3f, 0.08f}, {0.14f, 0.14f, 0.5f}, paint(kCloth));
  MeshData& h = b.part(PartRole::Head, {0.f, 2.0f, 0.f});
  h.addSphere(0.16f, 6, 4, paint(kSkin), at({0.f, 2.14f, 0.f}));
  h.addPrism(6, 0.18f, 0.05f, 0.22f, paint(kSteel), at({0.f, 2.16f, 0.f}));
  h.addBox({0.f, 2.42f, 0.f}, {0.04f, 0.14f, 0.04f}, kSide);
  // Lance and a small shield.
  MeshData& arm = b.part(PartRole::ArmRight, {0.3f, 1.92f, 0.f});
  arm.addBox({0.32f, 1.7f, 0.f}, {0.13f, 0.42f, 0.15f}, kSide);
  // The shaft starts behind the rider and leans 84 degrees forward. Over 2.6 units it rises 0.27
  // and advances 2.59, ending near y 1.82, z 2.08, which is where the steel tip begins; change the
  // angle or length and the tip must move too.
  arm.addPrism(6, 0.05f, 0.03f, 2.6f, paint(kWood), at({0.34f, 1.55f, -0.5f}, {84.f, 0.f, 0.f}));
  arm.addPrism(6, 0.1f, 0.f, 0.3f, paint(kSteel), at({0.34f, 1.82f, 2.08f}, {84.f, 0.f, 0.f}));
  arm.addBox({0.34f, 1.79f, 1.6f}, {0.02f, 0.18f, 0.25f}, kSide);  // pennant
  MeshData& left = b.part(PartRole::ArmLeft, {-0.3f, 1.92f, 0.f});
  left.addBox({-0.32f, 1.7f, 0.f}, {0.13f, 0.42f, 0.15f}, kSide);
  b.roundShield(left, {-0.36f, 1.45f, 0.f}, 0.22f);
  b.model.height = 2.5f;
  b.model.radius = 0.8f;
  return std::move(b.model);
}

UnitModel heavy() {
  Builder b;
  b.human({paint(kSteel), paint(kSteel), paint(kDarkSteel), kSkin, true, 1.25f});
  MeshData& body = b.body();
  body.addBox({0.f, 1.14f, 0.17f}, {0.36f, 0.55f, 0.04f}, kSide);  // tabard
  body.addBox({0.f, 1.4f, 0.f}, {0.8f, 0.16f, 0.38f}, paint(kSteel));  // pauldrons
  MeshData& h = b.head();
  h.addBox({0.f, 1.66f, 0.f}, {0.38f, 0.4f, 0.38f}, paint(kSteel));  // great helm
  h.addBox({0.f, 1.67f, 0.19f}, {0.26f, 0.04f, 0.02f}, paint(kDark));
  h.addPrism(4, 0.05f, 0.12f, 0.22f, kSide, at({0.f, 1.86f, 0.f}));  // plume
  // Great hammer.
  MeshData& arm = b.armRight();
  // At 60 degrees the 1.2 handle ends near y 1.44, z 0.94, inside the hammer head added next.
  arm.addPrism(5, 0.04f, 0.04f, 1.2f, paint(kWood), at({0.38f, 0.84f, -0.1f}, {60.f, 0.f, 0.f}));
  arm.addBox({0.38f, 1.36f, 0.85f}, {0.2f, 0.22f, 0.4f}, paint(kDarkSteel), at({0.f, 0.f, 0.f}));
  // Tower shield.
  MeshData& left = b.armLeft();
  left.addBox({-0.34f, 1.05f, 0.24f}, {0.62f, 1.05f, 0.07f}, kSide);
  left.addBox({-0.34f, 1.05f, 0.28f}, {0.5f, 0.12f, 0.02f}, paint(kSteel));
  left.addBox({-0.34f, 1.05f, 0.28f}, {0.12f, 0.9f, 0.02f}, paint(kSteel));
  b.model.height = 2.05f;
  b.model.radius = 0.6f;
  return std::move(b.model);
}

UnitModel spearman() {
  Builder b;
  b.human({});
  b.head().addPrism(6, 0.2f, 0.f, 0.34f, paint(kSteel), at({0.f, 1.68f, 0.f}));  // conical helmet
  MeshData& arm = b.armRight();
  // At 72 degrees the shaft passes close to the hand at z 0 and ends near y 1.37, z 1.48, the
  // point where the spearhead starts.
  arm.addPrism(5, 0.03f, 0.03f, 2.5f, paint(kWood), at({0.36f, 0.6f, -0.9f}, {72.f, 0.f, 0.f}));
  arm.addPrism(5, 0.07f, 0.f, 0.3f, paint(kSteel), at({0.36f, 1.37f, 1.48f}, {72.f, 0.f, 0.f}));
  b.roundShield(b.armLeft(), Builder::kLeftHand, 0.3f);
  b.model.height = 2.0f;
  return std::move(b.model);
}

UnitModel axeman() {
  Builder b;
  b.human({Paint::side(), paint(kSkin), paint(kLeather)});
  MeshData& h = b.head();
  h.addPrism(6, 0.19f, 0.17f, 0.12f, paint(kDarkSteel), at({0.f, 1.68f, 0.f}));
  // Flattened to 0.6 of its height, the sphere makes a low cap instead of a ball.
  h.addSphere(0.17f, 6, 3, paint(kDarkSteel), at({0.f, 1.72f, 0.f}, {0.f, 0.f, 0.f}, {1.f, 0.6f, 1.f}));
  // Negative z angles lean toward +x, so this horn points outward on the right and the next one,
  // with the sign flipped, on the left.
  h.addPrism(5, 0.05f, 0.f, 0.3f, paint(kBone), at({0.18f, 1.74f, 0.f}, {0.f, 0.f, -55.f}));
  h.addPrism(5, 0.05f, 0.f, 0.3f, paint(kBone), at({-0.18f, 1.74f, 0.f}, {0.f, 0.f, 55.f}));
  h.addBox({0.f, 1.5f, 0.15f}, {0.22f, 0.2f, 0.08f}, paint({0.75f, 0.45f, 0.2f}));  // beard
  // Two-handed axe.
  MeshData& arm = b.armRight();
  arm.addPrism(5, 0.04f, 0.04f, 1.3f, paint(kWood), at({0.36f, 0.7f, -0.2f}, {55.f, 0.f, 0.f}));
  arm.addBox({0.36f, 1.4f, 0.78f}, {0.05f, 0.45f, 0.3f}, paint(kSteel), at({0.f, 0.f, 0.f}));
  b.model.height = 1.95f;
  return std::move(b.model);
}

UnitModel dragon() {
  Builder b;
  const Paint scales = Paint::side(0.65f);
  const Paint belly = paint({0.85f, 0.75f, 0.5f});
  MeshData& body = b.body();
  body.addSphere(1.f, 8, 5, scales, at({0.f, 1.5f, 0.f}, {0.f, 0.f, 0.f}, {0.85f, 0.75f, 1.5f}));
  body.addSphere(1.f, 8, 4, belly, at({0.f, 1.25f, 0.1f}, {0.f, 0.f, 0.f}, {0.6f, 0.5f, 1.2f}));
  // Neck, then the head.
  body.addPrism(6, 0.38f, 0.26f, 1.4f, scales, at({0.f, 1.8f, 1.05f}, {40.f, 0.f, 0.f}));
  MeshData& h = b.part(PartRole::Head, {0.f, 2.8f, 2.0f});
  h.addBox({0.f, 2.85f, 2.25f}, {0.5f, 0.42f, 0.8f}, scales);
  h.addBox({0.f, 2.66f, 2.45f}, {0.42f, 0.14f, 0.7f}, paint(kDark));  // jaw
  h.addBox({-0.16f, 2.98f, 2.5f}, {0.08f, 0.08f, 0.08f}, paint({1.f, 0.85f, 0.1f}));
  h.addBox({0.16f, 2.98f, 2.5f}, {0.08f, 0.08f, 0.08f}, paint({1.f, 0.85f, 0.1f}));
  h.addPrism(4, 0.07f, 0.f, 0.45f, paint(kBone), at({-0.18f, 3.05f, 1.95f}, {-60.f, 0.f, 0.f}));
  h.addPrism(4, 0.07f, 0.f, 0.45f, paint(kBone), at({0.18f, 3.05f, 1.95f}, {-60.f, 0.f, 0.f}));
  // Legs, front and back.
  for (int front : {0, 1}) {
    const float z = front ? 0.8f : -0.8f;
    MeshData& leg = b.part(front ? PartRole::MountLegFront : PartRole::MountLegBack, {0.f, 1.1f, z});
    for (float x : {-0.55f, 0.55f}) {
      leg.addBox({x, 0.55f, z}, {0.28f, 1.1f, 0.32f}, scales);
      leg.addBox({x, 0.06f, z + 0.12f}, {0.34f, 0.12f, 0.5f}, paint(kDark));
    }
  }
  // Wings: a bone along the leading edge and a membrane behind it, seen from both faces.
  for (int side : {-1, 1}) {
    const float s = float(side);
    MeshData& w = b.part(side < 0 ? PartRole::WingLeft : PartRole::WingRight, {0.5f * s, 2.1f, 0.3f});
    const glm::vec3 root{0.5f * s, 2.1f, 0.3f}, tip{3.4f * s, 2.9f, -0.3f}, back{2.6f * s, 1.9f, -1.4f},
        inner{0.6f * s, 2.0f, -1.0f};
    const Paint membrane = Paint::side(0.45f);
    for (glm::vec3 up : {glm::vec3(0, 1, 0), glm::vec3(0, -1, 0)}) {
      // The wing is a four-cornered sheet split along the line from root to back; both triangles
      // use that edge, so no gap shows between them.
      w.addTriangle(root, tip, back, up, membrane);
      w.addTriangle(root, back, inner, up, membrane);
    }
    const glm::vec3 mid = (root + tip) * 0.5f;
    const glm::vec3 d = tip - root;
    // Yaw and pitch turn the box's long z axis onto the line from root to tip. For the right wing
    // d is (2.9, 0.8, -0.6), giving a yaw of about 102 and a pitch of about -15 degrees. The pitch
    // is negated because a positive x rotation would point +z downward.
    const float yaw = glm::degrees(std::atan2(d.x, d.z));
    const float pitch = -glm::degrees(std::asin(d.y / glm::length(d)));
    w.addBox({0.f, 0.f, 0.f}, {0.12f, 0.12f, glm::length(d)}, paint(kDark), at(mid, {pitch, yaw, 0.f}));
  }
  // Tail, tapering backward.
  MeshData& tail = b.part(PartRole::Tail, {0.f, 1.4f, -1.3f});
  // Tipped past horizontal, the tail drops slightly as it runs back and ends near y 0.95, z -3.86,
  // where the dark spike overlaps it.
  tail.addPrism(6, 0.35f, 0.05f, 2.6f, scales, at({0.f, 1.4f, -1.3f}, {-100.f, 0.f, 0.f}));
  tail.addPrism(4, 0.2f, 0.f, 0.4f, paint(kDark), at({0.f, 0.98f, -3.8f}, {-100.f, 0.f, 0.f}));
  b.model.height = 3.3f;
  b.model.radius = 1.8f;
  return std::move(b.model);
}

UnitModel skeleton() {
  Builder b;
  b.human({paint(kBone), paint(kBone), paint(kBone), kBone, true, 0.55f});
  MeshData& body = b.body();
  for (float y : {1.0f, 1.12f, 1.24f, 1.36f})
    body.addBox({0.f, y, 0.17f}, {0.5f, 0.035f, 0.02f}, paint({0.35f, 0.33f, 0.3f}));  // ribs' shadows
  body.addBox({0.f, 1.15f, 0.f}, {0.6f, 0.09f, 0.36f}, kSide, at({0.f, 0.f, 0.f}, {0.f, 0.f, 0.f}));
  body.addBox({0.f, 1.15f, 0.f}, {0.1f, 0.7f, 0.36f}, kSide, at({0.f, 0.f, 0.f}, {0.f, 0.f, 35.f}));  // sash
  MeshData& h = b.head();
  // The sockets are larger than the eyes human() has already added and enclose them completely, so
  // only the sockets show.
  h.addBox({-0.07f, 1.64f, 0.15f}, {0.08f, 0.07f, 0.05f}, paint(kDark));
  h.addBox({0.07f, 1.64f, 0.15f}, {0.08f, 0.07f, 0.05f}, paint(kDark));
  h.addBox({0.f, 1.52f, 0.12f}, {0.16f, 0.05f, 0.06f}, paint(kBone));  // jaw
  b.sword(b.armRight(), Builder::kRightHand, 0.7f, kRust);
  b.model.height = 1.85f;
  return std::move(b.model);
}

UnitModel brute() {
  Builder b;
  b.human({paint(kBrute), paint(kBrute), Paint::side(), kBrute, true, 1.6f});
  MeshData& body = b.body();
  body.addSphere(0.42f, 8, 4, paint(kBrute), at({0.f, 1.05f, 0.08f}, {0.f, 0.f, 0.f}, {1.f, 0.9f, 0.9f}));
  body.addBox({0.f, 0.82f, 0.f}, {0.62f, 0.22f, 0.4f}, kSide);  // loincloth
  MeshData& h = b.head();
  h.addBox({0.f, 1.55f, 0.14f}, {0.26f, 0.1f, 0.1f}, paint(kBrute));  // heavy jaw
  h.addPrism(4, 0.03f, 0.f, 0.1f, paint(kWhite), at({-0.08f, 1.58f, 0.2f}));
  h.addPrism(4, 0.03f, 0.f, 0.1f, paint(kWhite), at({0.08f, 1.58f, 0.2f}));
  // A club, thick at the end.
  b.armRight().addPrism(6, 0.05f, 0.14f, 1.1f, paint(kWood), at({0.4f, 0.8f, 0.f}, {65.f, 0.f, 0.f}));
  UnitModel m = std::move(b.model);
  // A giant: everything half as big again.
  for (ModelPart& p : m.parts) {
    // Scaling about the origin keeps the feet on the ground. Vertices and pivots must grow
    // together or limbs would swing about points off their joints: the shoulder goes from y 1.38
    // to 2.07. Height and radius are set afterwards, already at the final size.
    for (MeshVertex& v : p.mesh.vertices) v.position *= 1.5f;
    p.pivot *= 1.5f;
  }
  m.height = 2.9f;
  m.radius = 0.8f;
  return m;
}

UnitModel rogue() {
  Builder b;
  b.human({Paint::side(0.6f), paint(kCloth), paint(kCloth)});
  MeshData& body = b.body();
  body.addBox({0.f, 1.05f, -0.19f}, {0.6f, 0.9f, 0.05f}, Paint::side(0.6f));  // cloak
  MeshData& h = b.head();
  h.addSphere(0.2f, 6, 4, Paint::side(0.6f), at({0.f, 1.66f, -0.03f}));  // hood
  h.addBox({0.f, 1.58f, 0.15f}, {0.22f, 0.1f, 0.05f}, paint(kCloth));    // mask
  for (bool right : {true, false}) {
    MeshData& arm = right ? b.armRight() : b.armLeft();
    // Both hands get the same dagger, with a blade from z 0.07 to 0.47.
    const glm::vec3 hand = right ? Builder::kRightHand : Builder::kLeftHand;
    arm.addBox(hand + glm::vec3(0.f, 0.f, 0.05f), {0.14f, 0.04f, 0.04f}, paint(kLeather));
    arm.addBox(hand + glm::vec3(0.f, 0.02f, 0.27f), {0.04f, 0.06f, 0.4f}, paint(kSteel));
  }
  b.model.height = 1.9f;
  return std::move(b.model);
}

UnitModel griffin() {
  Builder b;
  const glm::vec3 fur{0.78f, 0.62f, 0.38f}, feathers{0.94f, 0.93f, 0.88f}, beak{0.95f, 0.75f, 0.15f};
  MeshData& body = b.body();
  body.addSphere(1.f, 8, 5, paint(fur), at({0.f, 1.25f, -0.1f}, {0.f, 0.f, 0.f}, {0.55f, 0.5f, 1.05f}));
  body.addSphere(1.f, 8, 4, paint(feathers), at({0.f, 1.5f, 0.7f}, {-20.f, 0.f, 0.f}, {0.45f, 0.5f, 0.45f}));  // breast
  body.addBox({0.f, 1.32f, -0.1f}, {0.9f, 0.1f, 0.7f}, Paint::side());  // saddle blanket in the side's colour
  MeshData& h = b.part(PartRole::Head, {0.f, 1.9f, 0.9f});
  h.addSphere(0.3f, 6, 4, paint(feathers), at({0.f, 2.12f, 1.0f}));
  h.addPrism(4, 0.1f, 0.f, 0.32f, paint(beak), at({0.f, 2.05f, 1.25f}, {100.f, 0.f, 0.f}));
  h.addBox({-0.13f, 2.2f, 1.22f}, {0.06f, 0.06f, 0.06f}, paint(kDark));
  h.addBox({0.13f, 2.2f, 1.22f}, {0.06f, 0.06f, 0.06f}, paint(kDark));
  h.addPrism(4, 0.06f, 0.f, 0.25f, paint(feathers), at({-0.12f, 2.36f, 0.9f}, {-50.f, 0.f, 0.f}));  // ear tufts
  h.addPrism(4, 0.06f, 0.f, 0.25f, paint(feathers), at({0.12f, 2.36f, 0.9f}, {-50.f, 0.f, 0.f}));
  for (int front : {0, 1}) {
    const float z = front ? 0.55f : -0.65f;
    MeshData& leg = b.part(front ? PartRole::MountLegFront : PartRole::MountLegBack, {0.f, 0.95f, z});
    for (float x : {-0.28f, 0.28f}) {
      // The front legs are feathered with beak-coloured feet, the hind legs are all fur.
      leg.addBox({x, 0.5f, z}, {0.16f, 0.95f, 0.18f}, paint(front ? feathers : fur));
      leg.addBox({x, 0.05f, z + 0.08f}, {0.2f, 0.1f, 0.3f}, paint(front ? beak : fur));
    }
  }
  for (int side : {-1, 1}) {
    const float s = float(side);
    MeshData& w = b.part(side < 0 ? PartRole::WingLeft : PartRole::WingRight, {0.35f * s, 1.55f, 0.3f});
    const glm::vec3 root{0.35f * s, 1.55f, 0.3f}, tip{2.3f * s, 2.4f, -0.2f}, back{1.9f * s, 1.5f, -1.1f},
        inner{0.4f * s, 1.45f, -0.7f};
    const Paint feather = Paint::side(0.35f);
    for (glm::vec3 up : {glm::vec3(0, 1, 0), glm::vec3(0, -1, 0)}) {
      w.addTriangle(root, tip, back, up, feather);
      w.addTriangle(root, back, inner, up, feather);
    }
  }
  MeshData& tail = b.part(PartRole::Tail, {0.f, 1.25f, -1.1f});
  // The tail ends near y 0.70, z -2.05, where the tuft is centred.
  tail.addPrism(5, 0.07f, 0.04f, 1.1f, paint(fur), at({0.f, 1.25f, -1.1f}, {-120.f, 0.f, 0.f}));
  tail.addSphere(0.12f, 5, 3, paint(kLeather), at({0.f, 0.7f, -2.05f}));
  b.model.height = 2.5f;
  b.model.radius = 1.2f;
  return std::move(b.model);
}

// Indexed by the enum's value, so the order must follow ModelKind. The names must be lower case,
// because modelKindFromName lowers only its input before comparing.
constexpr std::array<std::string_view, std::size_t(ModelKind::Count)> kNames{
    "swordsman", "archer", "wizard", "lancer", "heavy", "spearman", "axeman", "dragon", "skeleton", "brute", "rogue", "griffin"};

}  // namespace

// Count and larger values fall back to the swordsman's name instead of reading past the table.
std::string_view modelKindName(ModelKind kind) {
  const auto i = std::size_t(kind);
  return i < kNames.size() ? kNames[i] : std::string_view("swordsman");
}

// Needs the whole name, in any letter case; unlike matchModelKind it does not accept a name that
// merely contains a kind.
std::optional<ModelKind> modelKindFromName(std::string_view name) {
  const std::string n = lower(name);
  for (std::size_t i = 0; i < kNames.size(); ++i)
    if (kNames[i] == n) return ModelKind(i);
  return std::nullopt;
}

// Looks for each word anywhere in the lowered name, even inside a longer word, and the first rule
// that hits decides. No hit, as for an empty name, gives nullopt, so a caller can tell a guess
// from a miss.
std::optional<ModelKind> matchModelKind(std::string_view unitName) {
  const std::string n = lower(unitName);
  // Checked in order: "skeleton archer" is a skeleton, "dragon knight" a dragon.
  struct Rule {
    ModelKind kind;
    std::initializer_list<std::string_view> words;
  };
  // Order settles names that fit several rules. "Horse archer" is an archer because that rule
  // comes before the lancer's, and "viking" is an axeman although it contains "king" from the
  // heavy rule. Before adding a word, check which names it would take from the rules below it. The
  // general soldier words come last for that reason.
  static const Rule kRules[] = {
      {ModelKind::Griffin, {"griffin", "griffon", "gryphon", "eagle", "hippogriff"}},
      {ModelKind::Dragon, {"dragon", "wyvern", "drake"}},
      {ModelKind::Skeleton, {"skeleton", "undead", "zombie", "bone"}},
      {ModelKind::Brute, {"giant", "ogre", "troll", "brute", "golem", "orc"}},
      {ModelKind::Wizard, {"wizard", "mage", "sorcer", "necromancer", "warlock", "witch", "priest", "shaman", "druid", "monk", "healer"}},
      {ModelKind::Archer, {"archer", "bow", "ranger", "hunter", "crossbow", "marksman"}},
      {ModelKind::Lancer, {"lancer", "cavalry", "horse", "rider", "lance", "dragoon", "mounted"}},
      {ModelKind::Spearman, {"spear", "pike", "hoplite", "halberd", "guard"}},
      {ModelKind::Axeman, {"axe", "barbarian", "viking", "berserk"}},
      {ModelKind::Heavy, {"heavy", "armou", "armor", "paladin", "champion", "king", "hammer", "templar", "tank"}},
      {ModelKind::Rogue, {"rogue", "assassin", "thief", "ninja", "scout", "bandit"}},
      {ModelKind::Swordsman, {"knight", "sword", "warrior", "soldier", "footman", "infantry"}},
  };
  for (const Rule& r : kRules)
    for (std::string_view w : r.words)
      if (n.find(w) != std::string::npos) return r.kind;
  return std::nullopt;
}

// For callers that need some model whatever the unit is called.
ModelKind modelKindForUnitName(std::string_view unitName) {
  return matchModelKind(unitName).value_or(ModelKind::Swordsman);
}

// The detail must be set before the builder function runs, since parts read it when they are
// created, and it goes back to Full once the model is done.
UnitModel buildUnitModel(ModelKind kind, ModelDetail detail) {
  gDetail = detail;
  UnitModel m;
  switch (kind) {
    case ModelKind::Archer: m = archer(); break;
    case ModelKind::Wizard: m = wizard(); break;
    case ModelKind::Lancer: m = lancer(); break;
    case ModelKind::Heavy: m = heavy(); break;
    case ModelKind::Spearman: m = spearman(); break;
    case ModelKind::Axeman: m = axeman(); break;
    case ModelKind::Dragon: m = dragon(); break;
    case ModelKind::Skeleton: m = skeleton(); break;
    case ModelKind::Brute: m = brute(); break;
    case ModelKind::Rogue: m = rogue(); break;
    case ModelKind::Griffin: m = griffin(); break;
    case ModelKind::Swordsman:
    case ModelKind::Count: m = swordsman(); break;
  }
  // The builder functions leave the kind alone, so it is set here. Count is drawn as a swordsman
  // and is reported as one too.
  m.kind = kind == ModelKind::Count ? ModelKind::Swordsman : kind;
  gDetail = ModelDetail::Full;
  return m;
}

}  // namespace cb
