#include "battle/DeployBot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <spdlog/spdlog.h>

#include "battle/CharacterManager.h"
#include "battle/Tags.h"
#include "platform/camera/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Screen.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Registry.h"
#include "platform/ui/UiInput.h"

namespace cb {

namespace {

constexpr int kStillFrames = 3;        // a camera unmoved this many frames has finished its blend
constexpr int kVerifyFrames = 2;       // a click fed now is handled by the deployment next frame
constexpr int kMissesBeforeGivingUp = 8;
constexpr float kProbeHeight = 100.f;  // above the ground, for the straight-down probe of a place

bool isBackLine(const nlohmann::json& components) {
  if (!components.is_array()) return false;
  for (const auto& c : components) {
    if (!c.is_object()) continue;
    const std::string type = c.value("type", "");
    if (type == "archer") return true;
    if (type == "Character" && c.contains("wizard") && c["wizard"].is_boolean() && c["wizard"].get<bool>()) return true;
  }
  return false;
}

bool groundBounds(const Scene& scene, glm::vec3& lo, glm::vec3& hi) {
  bool any = false;
  lo = glm::vec3(std::numeric_limits<float>::max());
  hi = glm::vec3(std::numeric_limits<float>::lowest());
  scene.forEachWithTag(tags::kBattleGround, [&](SceneObject* o) {
    for (Collider* c : o->getAll<Collider>()) {
      if (!c->enabled()) continue;
      glm::vec3 a, b;
      c->worldBounds(a, b);
      lo = glm::min(lo, a);
      hi = glm::max(hi, b);
      any = true;
    }
  });
  return any;
}

}  // namespace

DeployBot::Line DeployBot::lineOf(const Template& unit) {
  if (!unit) return Line::Front;
  return isBackLine(unit.json().value("components", nlohmann::json::array())) ? Line::Back : Line::Front;
}

void DeployBot::placementArea(glm::vec2& min, glm::vec2& max) const {
  if (areaMin != areaMax) {
    min = glm::min(areaMin, areaMax);
    max = glm::max(areaMin, areaMax);
    return;
  }
  glm::vec3 lo, hi;
  if (!groundBounds(object().scene(), lo, hi)) {
    min = max = glm::vec2(0.f);
    return;
  }
  const float middle = (lo.z + hi.z) * 0.5f;
  min.x = lo.x + margin;
  max.x = hi.x - margin;
  if (playerAtNegativeZ) {
    min.y = lo.z + margin;
    max.y = middle - frontGap;
  } else {
    min.y = middle + frontGap;
    max.y = hi.z - margin;
  }
}

void DeployBot::onFrame() {
  switch (state_) {
    case State::WaitDeck: {
      // 1. Deployment begins when the unit list shows with its buttons filled.
      const CharacterManager* cm = deployment();
      if (cm && cm->deckReady() && (!cm->characterList || cm->characterList->activeInTree())) state_ = State::WaitCamera;
      break;
    }
    case State::WaitCamera: {
      // 2. Clicks aim through the camera, so it has to have come to rest.
      waited_ += Time::realFrameTime();
      if (const Camera* cam = Camera::main()) {
        const glm::vec3 pos = cam->transform().position();
        const glm::quat rot = cam->transform().rotation();
        const bool still = glm::all(glm::lessThan(glm::abs(pos - lastCamPos_), glm::vec3(1e-4f))) &&
                           std::abs(glm::dot(rot, lastCamRot_)) > 1.f - 1e-7f;
        stillFrames_ = still ? stillFrames_ + 1 : 0;
        lastCamPos_ = pos;
        lastCamRot_ = rot;
      }
      if (stillFrames_ >= kStillFrames || waited_ >= settleSeconds) {
        CharacterManager* cm = deployment();
        if (!cm || !Camera::main()) {
          spdlog::error("deploy bot: {} to place units with; nothing placed",
                        cm ? "there is no main camera" : "the deployment (CharacterManager on \"Manager\") is gone");
          finish();
          break;
        }
        plan(*cm);
        state_ = State::Place;
      }
      break;
    }
    case State::Place:
      // 3. One click on the field.
      if (CharacterManager* cm = deployment())
        placeOne(*cm);
      else
        finish();
      break;
    case State::Verify:
      // 4. The deployment charged for it, or the click went nowhere.
      if (++verifyFrames_ < kVerifyFrames) break;
      if (CharacterManager::gold == expectGold_) {
        ++placed_;
        spdlog::debug("deploy bot: unit type {} at ({:.1f}, {:.1f})", lastType_, lastPoint_.x, lastPoint_.z);
        missesInARow_ = 0;
      } else {
        ++misses_;
        if (++missesInARow_ >= kMissesBeforeGivingUp) {
          spdlog::warn("deploy bot: {} clicks in a row placed nothing; stopping", missesInARow_);
          finish();
          break;
        }
      }
      state_ = State::Place;
      break;
    case State::Done:
      break;
  }
}

CharacterManager* DeployBot::deployment() const {
  const Scene& scene = object().scene();
  if (SceneObject* m = scene.find("Manager"))
    if (auto* cm = m->get<CharacterManager>()) return cm;
  return scene.findComponent<CharacterManager>();
}

void DeployBot::plan(CharacterManager& cm) {
  // The deck by line.
  for (auto& s : slots_) s.clear();
  for (std::size_t slot = 0; slot < cm.DeckID.size(); ++slot) {
    const Troop* t = cm.troop(cm.DeckID[slot]);
    if (!t) continue;
    slots_[int(lineOf(t->deployableTroops))].push_back(int(slot));
  }
  // Each line's round starts at a type of the seed's choosing, so seeds field different armies.
  for (int line = 0; line < 2; ++line) turn_[line] = slots_[line].empty() ? 0 : std::size_t(Random::range(0, int(slots_[line].size())));
  pattern_ = 0;

  // The grid on the player's half, front row nearest the middle.
  placementArea(min_, max_);
  glm::vec3 lo, hi;
  groundTop_ = groundBounds(object().scene(), lo, hi) ? hi.y : 0.f;
  const float step = std::max(spacing, 0.1f);
  columns_ = max_.x >= min_.x ? std::min(int(std::floor((max_.x - min_.x) / step)) + 1, std::max(maxColumns, 1)) : 0;
  rows_ = max_.y >= min_.y ? int(std::floor((max_.y - min_.y) / step)) + 1 : 0;
  used_.clear();

  // The back line stands behind as many rows as the front line will fill.
  const auto savedTurn0 = turn_[0], savedTurn1 = turn_[1];
  const int savedPattern = pattern_;
  int gold = CharacterManager::gold, front = 0;
  for (int total = 0; total < maxUnits; ++total) {
    const Choice c = choose(cm, gold);
    if (c.slot < 0) break;
    gold -= cm.troop(cm.DeckID[std::size_t(c.slot)])->troopCosts;
    if (c.line == Line::Front) ++front;
  }
  turn_[0] = savedTurn0;
  turn_[1] = savedTurn1;
  pattern_ = savedPattern;
  backRow_ = columns_ > 0 ? std::min(rows_, (front + columns_ - 1) / columns_) : 0;
  spdlog::info("deploy bot: {} gold, {} front-line and {} back-line deck types, {} x {} places", CharacterManager::gold,
               slots_[0].size(), slots_[1].size(), columns_, rows_);
}

DeployBot::Choice DeployBot::choose(const CharacterManager& cm, int gold) {
  // Front, front, back, then again; a line with nothing affordable gives way to the other.
  const Line wanted = pattern_ % 3 < 2 ? Line::Front : Line::Back;
  for (const Line line : {wanted, wanted == Line::Front ? Line::Back : Line::Front}) {
    const auto& slots = slots_[int(line)];
    for (std::size_t k = 0; k < slots.size(); ++k) {
      const std::size_t i = (turn_[int(line)] + k) % slots.size();
      const Troop* t = cm.troop(cm.DeckID[std::size_t(slots[i])]);
      if (t && t->troopCosts <= gold) {
        turn_[int(line)] = i + 1;
        ++pattern_;
        return {slots[i], line};
      }
    }
  }
  return {};
}

bool DeployBot::nextPoint(Line line, glm::vec3& point) {
  if (rows_ <= 0 || columns_ <= 0) return false;
  // Front rows fill from the front; the back line from behind the front line, then forward.
  std::vector<int> rowOrder;
  if (line == Line::Front) {
    for (int r = 0; r < rows_; ++r) rowOrder.push_back(r);
  } else {
    for (int r = backRow_; r < rows_; ++r) rowOrder.push_back(r);
    for (int r = backRow_ - 1; r >= 0; --r) rowOrder.push_back(r);
  }
  const float step = std::max(spacing, 0.1f);
  const float width = float(columns_ - 1) * step;
  const float left = (min_.x + max_.x - width) * 0.5f;  // the grid centred across the area
  const int middle = (columns_ - 1) / 2;
  for (const int r : rowOrder) {
    for (int k = 0; k < columns_; ++k) {
      // Columns from the middle out: m, m+1, m-1, m+2, ...
      const int c = middle + ((k % 2) ? (k + 1) / 2 : -(k / 2));
      if (c < 0 || c >= columns_ || used_.count({r, c})) continue;
      used_.insert({r, c});
      const float z = playerAtNegativeZ ? max_.y - float(r) * step : min_.y + float(r) * step;
      point = {left + float(c) * step, groundTop_, z};
      return true;
    }
  }
  return false;
}

bool DeployBot::clickable(const glm::vec3& point, glm::vec2& screen) const {
  const Camera* cam = Camera::main();
  if (!cam) return false;
  // The place itself is bare ground (no castle, no unit standing there).
  RayHit down;
  const Ray probe{{point.x, groundTop_ + kProbeHeight, point.z}, {0.f, -1.f, 0.f}};
  if (!Physics::raycast(probe, down) || !down.object || !down.object->hasTag(tags::kBattleGround)) return false;
  // It shows on screen, away from the edges and from every interface element.
  const glm::vec3 s = cam->worldToScreen(down.point);
  if (s.z <= 0.f || s.x < 1.f || s.y < 1.f || s.x > float(Screen::width()) - 1.f || s.y > float(Screen::height()) - 1.f)
    return false;
  screen = {s.x, s.y};
  if (UiInput::current().raycast(screen)) return false;
  // And the camera's ray through that pixel meets the ground first, as the deployment's will.
  RayHit seen;
  return Physics::raycast(cam->rayThroughScreen(screen), seen) && seen.object &&
         seen.object->hasTag(tags::kBattleGround);
}

void DeployBot::placeOne(CharacterManager& cm) {
  if (placed_ >= maxUnits) {
    finish();
    return;
  }
  // Taps select units in selection mode, which a previous battle may have left on.
  if (CharacterManager::selectionMode) cm.selectCharacters();

  const int gold = CharacterManager::gold;
  const Choice c = choose(cm, gold);
  if (c.slot < 0) {
    finish();  // nothing on the deck is affordable
    return;
  }
  glm::vec3 point;
  glm::vec2 screen;
  bool found = false;
  while (!found && nextPoint(c.line, point)) found = clickable(point, screen);
  if (!found) {
    spdlog::info("deploy bot: no free place left on the player's half");
    finish();
    return;
  }
  cm.selectUnit(c.slot);
  Input& input = Input::current();
  input.feedMouseMove(screen);
  input.feedMouseButton(0, true);
  input.feedMouseButton(0, false);
  expectGold_ = gold - cm.troop(cm.DeckID[std::size_t(c.slot)])->troopCosts;
  lastType_ = cm.DeckID[std::size_t(c.slot)];
  lastPoint_ = point;
  verifyFrames_ = 0;
  state_ = State::Verify;
}

void DeployBot::finish() {
  state_ = State::Done;
  spdlog::info("deploy bot: placed {} units ({} clicks missed), {} gold left", placed_, misses_, CharacterManager::gold);
  if (!startFight) return;
  SceneObject* manager = object().scene().find("Manager");
  if (!manager || !manager->callMethod("StartFight"))
    spdlog::error("deploy bot: there is no \"Manager\" object with StartFight to start the fight");
}

CB_COMPONENT(DeployBot, t) {
  t.field("playerAtNegativeZ", &DeployBot::playerAtNegativeZ);
  t.field("areaMin", &DeployBot::areaMin);
  t.field("areaMax", &DeployBot::areaMax);
  t.field("margin", &DeployBot::margin).atLeast(0);
  t.field("frontGap", &DeployBot::frontGap).atLeast(0);
  t.field("spacing", &DeployBot::spacing).atLeast(0.1);
  t.field("maxColumns", &DeployBot::maxColumns).atLeast(1);
  t.field("maxUnits", &DeployBot::maxUnits).atLeast(0);
  t.field("startFight", &DeployBot::startFight);
  t.field("settleSeconds", &DeployBot::settleSeconds).atLeast(0);
}

}  // namespace cb
