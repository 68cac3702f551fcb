// The procedural models and the poses, without a window.

#include <algorithm>
#include <set>
#include <tuple>

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/MeshData.h"
#include "platform/render/UnitModels.h"
#include "platform/render/UnitPose.h"
#include "platform/render/WorldModels.h"

namespace cb {
namespace {

/// Every triangle is front-facing from outside: its stored normal points away
/// from `inside`, and its corners run the way the renderer's culling keeps.
void expectFacesOut(const MeshData& m, glm::vec3 inside, const std::string& what) {
  // Stops the helper before the loop, which reads three indices at a time and would run past the
  // end on a partial triangle.
  ASSERT_EQ(m.indices.size() % 3, 0u) << what;
  for (std::size_t i = 0; i < m.indices.size(); i += 3) {
    const MeshVertex& a = m.vertices[m.indices[i]];
    const glm::vec3 b = m.vertices[m.indices[i + 1]].position, c = m.vertices[m.indices[i + 2]].position;
    const glm::vec3 centre = (a.position + b + c) / 3.f;
    // Compares the first corner's normal with the direction from `inside` to the triangle's
    // centre. This holds for convex shapes with `inside` within them.
    EXPECT_GT(glm::dot(a.normal, centre - inside), 0.f) << what << " triangle " << i / 3;
    // Negative means the corners run clockwise when seen from the side the normal points to. With
    // a = (0,0,0), b = (0,1,0), c = (1,0,0) and normal +Z, the cross product is (0,0,-1) and the
    // dot product -1.
    EXPECT_LT(glm::dot(glm::cross(b - a.position, c - a.position), a.normal), 0.f) << what << " triangle " << i / 3;
  }
}

TEST(MeshData, PrimitivesFaceOutward) {
  MeshData box, prism, sphere;
  box.addBox({1.f, 2.f, 3.f}, {2.f, 1.f, 4.f}, Paint::side());
  prism.addPrism(6, 1.f, 0.5f, 2.f, Paint::side(), {{0.f, -1.f, 0.f}});
  sphere.addSphere(1.f, 6, 4, Paint::side(), {{5.f, 0.f, 0.f}});
  EXPECT_EQ(box.triangleCount(), 12u);
  EXPECT_EQ(prism.triangleCount(), 6u * 2 + 6u * 2);  // sides and both caps
  EXPECT_EQ(sphere.triangleCount(), 6u * 2 + 6u * 2 * 2);  // two fans and two bands of quads
  expectFacesOut(box, {1.f, 2.f, 3.f}, "box");
  expectFacesOut(prism, {0.f, 0.f, 0.f}, "prism");
  expectFacesOut(sphere, {5.f, 0.f, 0.f}, "sphere");
}

TEST(MeshData, MirroredAndRotatedCopiesStillFaceOutward) {
  MeshData box;
  box.addBox({0.f, 0.f, 0.f}, {1.f, 2.f, 3.f}, Paint::side());
  MeshData mirrored;
  // One negative scale axis mirrors the box, which reverses the winding of its triangles. append
  // has to turn the corners back and carry the normals along, or the winding check fails. The box
  // is centred on the origin, so the translation (4,0,0) is the point inside the copy.
  mirrored.append(box, {{4.f, 0.f, 0.f}, glm::angleAxis(0.7f, glm::normalize(glm::vec3(1, 1, 0))), {-1.f, 1.f, 2.f}});
  expectFacesOut(mirrored, {4.f, 0.f, 0.f}, "mirrored box");
}

TEST(UnitModels, EveryKindStandsOnTheGroundWithinTheTriangleBudget) {
  std::set<std::tuple<int, int, int>> silhouettes;
  for (int k = 0; k < int(ModelKind::Count); ++k) {
    const ModelKind kind = ModelKind(k);
    const UnitModel m = buildUnitModel(kind);
    const std::string name(modelKindName(kind));
    EXPECT_EQ(m.kind, kind) << name;
    // The name must lead back to the same kind, so two kinds cannot share one.
    EXPECT_EQ(modelKindFromName(name), kind);
    ASSERT_GE(m.parts.size(), 4u) << name;
    EXPECT_TRUE(std::any_of(m.parts.begin(), m.parts.end(), [](const ModelPart& p) { return p.role == PartRole::Body; }))
        << name;
    std::size_t triangles = 0, sideVertices = 0;
    // Starts inverted, so the first vertex replaces both corners of the bounds.
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const ModelPart& p : m.parts) {
      EXPECT_FALSE(p.mesh.empty()) << name;
      triangles += p.mesh.triangleCount();
      for (const MeshVertex& v : p.mesh.vertices) {
        if (v.team > 0.f) ++sideVertices;
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
      }
    }
    // A thousand units of ~600 triangles stay near half a million triangles a frame.
    EXPECT_LT(triangles, 900u) << name;
    EXPECT_GT(sideVertices, 12u) << name << " shows no side colour";
    EXPECT_NEAR(lo.y, 0.f, 0.08f) << name << " does not stand on the ground";
    // The stated height may be off by a fifth of the highest vertex: a top at 2 allows 1.6 to 2.4.
    EXPECT_NEAR(m.height, hi.y, hi.y * 0.2f) << name;
    // Facing +Z: something reaches further forward than the shoulders.
    EXPECT_GT(hi.z, 0.2f) << name;
    // The key is the bounding box's size in tenths, so an extent of 1.23 becomes 12. Kinds whose
    // three rounded extents agree fall into one set entry and make the count below too small.
    silhouettes.insert({int(std::lround((hi.x - lo.x) * 10)), int(std::lround((hi.y - lo.y) * 10)),
                        int(std::lround((hi.z - lo.z) * 10))});
  }
  EXPECT_EQ(silhouettes.size(), std::size_t(ModelKind::Count)) << "two kinds share the same outline";
}

TEST(UnitModels, FarModelsAreLighterWithTheSameJoints) {
  auto triangles = [](const UnitModel& m) {
    std::size_t n = 0;
    for (const ModelPart& p : m.parts) n += p.mesh.triangleCount();
    return n;
  };
  // Counted before any far model is built, so the comparison after the loop would show detail
  // leaking from one build into the next.
  const std::size_t swordsman = triangles(buildUnitModel(ModelKind::Swordsman));
  for (int k = 0; k < int(ModelKind::Count); ++k) {
    const UnitModel full = buildUnitModel(ModelKind(k)), far = buildUnitModel(ModelKind(k), ModelDetail::Far);
    // The loop below uses one index for both part lists, so a difference in length has to end the
    // test here.
    ASSERT_EQ(full.parts.size(), far.parts.size()) << modelKindName(ModelKind(k));
    for (std::size_t i = 0; i < full.parts.size(); ++i) {
      EXPECT_EQ(full.parts[i].role, far.parts[i].role);
      EXPECT_EQ(full.parts[i].pivot, far.parts[i].pivot);
    }
    // A full model of 500 triangles needs a far one below 400.
    EXPECT_LT(float(triangles(far)), float(triangles(full)) * 0.8f) << modelKindName(ModelKind(k));
  }
  // Building a far model leaves the next one at full detail.
  EXPECT_EQ(triangles(buildUnitModel(ModelKind::Swordsman)), swordsman);
}

TEST(UnitModels, UnitNamesChooseTheirModel) {
  const struct {
    const char* name;
    std::optional<ModelKind> kind;
  } cases[] = {
      {"Knight", ModelKind::Swordsman},        {"Archer", ModelKind::Archer},       {"Crossbowman", ModelKind::Archer},
      {"Wizard", ModelKind::Wizard},           {"Necromancer", ModelKind::Wizard},  {"Lancer", ModelKind::Lancer},
      {"Paladin", ModelKind::Heavy},           {"Spearman", ModelKind::Spearman},   {"Berserker", ModelKind::Axeman},
      {"Dragon", ModelKind::Dragon},           {"GOLEM", ModelKind::Brute},         {"Griffin", ModelKind::Griffin},
      {"Skeleton archer", ModelKind::Skeleton}, {"avatars/lancer", ModelKind::Lancer}, {"Banner", std::nullopt},
      {"", std::nullopt},
  };
  // The table also fixes the less plain matches: capitals are ignored, a folder before the name
  // does no harm, and "Skeleton archer" is a Skeleton although it also contains an archer's name.
  for (const auto& c : cases) EXPECT_EQ(matchModelKind(c.name), c.kind) << c.name;
  // Where matchModelKind finds nothing, this call still gives a drawable kind.
  EXPECT_EQ(modelKindForUnitName("Banner"), ModelKind::Swordsman);
}

// Carries a point through the first part with the given role: the part's own pose is applied
// first, then the root's. The fourth coordinate of 1 lets translations count. A missing role
// records a failure and returns the origin.
glm::vec3 partPoint(const UnitModel& m, PartRole role, const UnitPose& pose, glm::vec3 local) {
  for (const ModelPart& p : m.parts)
    if (p.role == role) return glm::vec3(poseRoot(m, pose) * posePart(m, p, pose) * glm::vec4(local, 1.f));
  ADD_FAILURE() << "no part";
  return {};
}

TEST(UnitPose, WalkingSwingsTheLegsAgainstEachOther) {
  const UnitModel m = buildUnitModel(ModelKind::Swordsman);
  UnitPose pose;
  pose.action = UnitAction::Walk;
  pose.moving = true;
  pose.walkCycle = glm::half_pi<float>();  // full stride
  const glm::vec3 foot{0.14f, 0.05f, 0.f};
  // Negating foot and then flipping y back changes only x, giving (-0.14, 0.05, 0), the mirrored
  // foot.
  const glm::vec3 left = partPoint(m, PartRole::LegLeft, pose, -foot * glm::vec3(1, -1, 1));
  const glm::vec3 right = partPoint(m, PartRole::LegRight, pose, foot);
  EXPECT_GT(std::abs(left.z - right.z), 0.5f);
  EXPECT_LT((left.z - 0.f) * (right.z - 0.f), 0.f);  // one forward, one back
  pose.moving = false;
  pose.action = UnitAction::Idle;
  // walkCycle still holds the full stride here, so this shows that a standing unit ignores it.
  EXPECT_NEAR(partPoint(m, PartRole::LegRight, pose, foot).z, 0.f, 1e-4f);
}

TEST(UnitPose, TheDeadLieOnTheGround) {
  for (ModelKind kind : {ModelKind::Swordsman, ModelKind::Wizard, ModelKind::Dragon}) {
    const UnitModel m = buildUnitModel(kind);
    UnitPose pose;
    pose.action = UnitAction::Dead;
    pose.death = 1.f;
    // Only the root transform is applied, so this tests the fall of the whole body and not the
    // pose of its parts.
    const glm::vec3 top = glm::vec3(poseRoot(m, pose) * glm::vec4(0.f, m.height, 0.f, 1.f));
    EXPECT_LT(top.y, m.height * 0.3f) << modelKindName(kind);
    pose.death = 0.f;
    // The action is still Dead: it is the death amount that lays the body down, and at 0 it stands
    // upright.
    EXPECT_NEAR(glm::vec3(poseRoot(m, pose) * glm::vec4(0.f, m.height, 0.f, 1.f)).y, m.height, 0.1f);
  }
}

TEST(UnitPose, TheWeaponArmRisesOverheadThenStrikesOncePerCycle) {
  EXPECT_NEAR(swingAngle(0.f), -20.f, 1e-3f);
  // The arm takes 0.55 of the cycle to get from -20 to -160, then only 0.15 to come down to -30.
  EXPECT_NEAR(swingAngle(0.55f), -160.f, 1e-3f);  // raised over the head
  EXPECT_NEAR(swingAngle(0.7f), -30.f, 1e-3f);    // the blow has landed
  EXPECT_NEAR(swingAngle(1.55f), swingAngle(0.55f), 1e-3f);  // looping states go past 1
  // The sword's tip is high at the top of the swing and low and forward after the blow.
  const UnitModel m = buildUnitModel(ModelKind::Swordsman);
  UnitPose pose;
  pose.action = UnitAction::Attack;
  // The same point is used for both moments, so just actionTime can account for the difference.
  const glm::vec3 tip{0.36f, 0.88f, 0.9f};
  pose.actionTime = 0.55f;
  const glm::vec3 raised = partPoint(m, PartRole::ArmRight, pose, tip);
  pose.actionTime = 0.7f;
  const glm::vec3 struck = partPoint(m, PartRole::ArmRight, pose, tip);
  EXPECT_GT(raised.y, 2.f);
  EXPECT_LT(struck.y, 1.5f);
  EXPECT_GT(struck.z, 0.8f);
}

TEST(WorldModels, CastleFitsItsFootprintAndItsRuinIsLow) {
  const glm::vec3 size{12.f, 10.f, 16.f};
  glm::vec3 lo, hi;
  buildCastle(size).bounds(lo, hi);
  EXPECT_NEAR(lo.y, 0.f, 1e-4f);
  // The castle is centred on the origin and may overhang by half a unit: x stays within 6.5 either
  // way, z within 8.5.
  EXPECT_GE(lo.x, -size.x * 0.5f - 0.5f);
  EXPECT_LE(hi.x, size.x * 0.5f + 0.5f);
  EXPECT_GE(lo.z, -size.z * 0.5f - 0.5f);
  EXPECT_LE(hi.z, size.z * 0.5f + 0.5f);
  EXPECT_GT(hi.y, size.y);  // roofs and flags over the walls
  buildRubble(size).bounds(lo, hi);
  EXPECT_LT(hi.y, size.y * 0.4f);
}

TEST(WorldModels, GroundReliefIsGentleFlatAtTheEdgesAndRepeatable) {
  const glm::vec2 lo{-100.f, -100.f}, hi{100.f, 100.f};
  float biggest = 0.f;
  // The uneven step puts samples at many different places inside the ground; the exact edges are
  // tested separately below.
  for (float x = -100.f; x <= 100.f; x += 3.7f)
    for (float z = -100.f; z <= 100.f; z += 3.7f) {
      const float r = groundRelief(lo, hi, x, z);
      EXPECT_LE(std::abs(r), kGroundRelief + 1e-5f);
      biggest = std::max(biggest, std::abs(r));
    }
  EXPECT_GT(biggest, kGroundRelief * 0.3f);  // there is some relief
  // Steps of 10 are exact in float, so t reaches 100 and the corners are included.
  for (float t = -100.f; t <= 100.f; t += 10.f) {
    EXPECT_FLOAT_EQ(groundRelief(lo, hi, -100.f, t), 0.f);
    EXPECT_FLOAT_EQ(groundRelief(lo, hi, t, 100.f), 0.f);
  }
  const MeshData a = buildGround(lo, hi, 0.f, -1.f), b = buildGround(lo, hi, 0.f, -1.f);
  // The loop below indexes both meshes by the first one's count.
  ASSERT_EQ(a.vertices.size(), b.vertices.size());
  // That is 8192 triangles for the grid and two for each side, 8200 in all.
  EXPECT_EQ(a.triangleCount(), 64u * 64u * 2u + 8u);  // the grid, at most 64 cells a side, and four sides
  // Comparing every 97th vertex samples the whole mesh without a check for each one.
  for (std::size_t i = 0; i < a.vertices.size(); i += 97) {
    EXPECT_EQ(a.vertices[i].position, b.vertices[i].position);
    EXPECT_EQ(a.vertices[i].color, b.vertices[i].color);
  }
}

}  // namespace
}  // namespace cb
