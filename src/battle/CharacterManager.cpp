// CharacterManager, in hook order:
//   creation      the troops on offer from the roster, the "Characters" parent
//   first frame   lookups by name, starting gold
//   deck set-up   UpdateCardsDelay: deck slots, prices, pictures, levels
//   buttons       selectUnit, HighlightBtn, placeBomb, selectCharacters
//   each frame    placing, refunding, the bomb, box selection, keys
//   GUI pass      the selection rectangle
//   routines      the gold warning, the bomb notice

#include "battle/CharacterManager.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include <glm/gtx/quaternion.hpp>
#include <spdlog/spdlog.h>

#include "battle/Character.h"
#include "battle/GameCharacters.h"
#include "battle/Manager.h"
#include "battle/Mobile.h"
#include "battle/Stats.h"
#include "battle/Tags.h"
#include "battle/TouchControls.h"
#include "frontend/LanguageManager.h"
#include "platform/camera/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Screen.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/render/Light.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/UiInput.h"
#include "platform/ui/GUI.h"
#include "platform/ui/Image.h"
#include "platform/ui/Outline.h"
#include "platform/ui/Text.h"
#include "progression/CharacterBtn.h"
#include "progression/ProfileKeys.h"

namespace cb {

int CharacterManager::gold = 0;
bool CharacterManager::selectionMode = false;
Ref<SceneObject> CharacterManager::target;

namespace {

const glm::vec4 kRed{1.f, 0.f, 0.f, 1.f};
const glm::vec4 kWhite{1.f};
constexpr float kBombMarkerHeight = 75.f;  // the spot light shines down on the aimed circle from here

}  // namespace

// Creation -------------------------------------------------------------------

void CharacterManager::onCreate() {
  loadTroops();
  characterParent = object().scene().createObject("Characters");
}

void CharacterManager::loadTroops() {
  troops.clear();
  const GameCharacters* roster = GameCharacters::instance;
  if (!roster) return;
  for (int id = 0; id < roster->count(); ++id) {
    Troop t;
    t.deployableTroops = roster->PlayerCharacters[std::size_t(id)];
    if (const Stats* s = roster->templateStats(id)) {
      t.troopCosts = s->price;
      t.buttonImage = s->avatar;
    }
    troops.push_back(std::move(t));
  }
}

// First frame ----------------------------------------------------------------

void CharacterManager::onFirstFrame() {
  // A roster that comes later in the same scene file than this object wakes after it.
  if (troops.empty()) loadTroops();
  if (troops.empty()) spdlog::warn("deployment: there is no unit roster (GameCharacters); nothing can be placed");

  setCursor(cursorTexture);
  Scene& scene = object().scene();
  // Found by name; a reference the scene already set is kept when the object is not there.
  if (SceneObject* o = scene.find("Character buttons")) characterList = o;
  if (characterList) characterList->setActive(false);
  DeckID.assign(Deck_cards.size(), 0);
  gold = startGold;
  if (SceneObject* o = scene.find("gold text")) goldText = o;
  if (SceneObject* o = scene.find("gold warning")) goldWarning = o;
  if (goldWarning) goldWarning->setActive(false);
  if (SceneObject* o = scene.find("bomb notice")) bombNotice = o;
  if (bombNotice) bombNotice->setActive(false);
}

// Deck set-up ------------------------------------------------------------------

Routine CharacterManager::UpdateCardsDelay() {
  // The unit-button row was shown this frame; its buttons are filled once the frame is through.
  co_await endOfFrame();
  ProfileStore& store = Engine::current().profile();
  const GameCharacters* roster = GameCharacters::instance;
  DeckID.resize(Deck_cards.size(), 0);
  for (std::size_t i = 0; i < Deck_cards.size(); ++i) {
    const int slot = int(i);
    int id = keys::deckCard(slot).read(store);
    if (!troop(id)) {
      // A deck entry that names no unit type (an old or damaged profile): the slot offers its
      // default type, and the stored entry is left for the deck screen to put right.
      spdlog::error("deployment: profile key {} holds {}, which is not a unit type (0 to {}); slot {} offers unit type {}",
                    keys::deckCard(slot).name, id, int(troops.size()) - 1, slot, slot);
      id = slot;
    }
    DeckID[i] = id;
    CharacterBtn* btn = Deck_cards[i].get();
    if (!btn || !troop(id)) continue;
    btn->price = troops[std::size_t(id)].troopCosts;
    btn->sp = troops[std::size_t(id)].buttonImage;
    btn->level = keys::unitLevel(id).read(store);
    // The button's own record: its first frame may still be ahead if the row was hidden until now.
    if (!btn->_mstat) btn->_mstat = btn->object().get<Stats>();
    const Stats* unit = roster ? roster->templateStats(id) : nullptr;
    if (btn->_mstat && unit) CopyStats(*btn->_mstat, *unit);
    btn->UpdateInfo();
  }
  deckReady_ = true;
}

void CharacterManager::CopyStats(Stats& a, const Stats& b) {
  a.Name = b.Name;
  a.b_health = b.b_health;
  a.b_dmg = b.b_dmg;
  a.b_range = b.b_range;
  a.b_movSpeed = b.b_movSpeed;
  a.id = b.id;
  a.isPlayer = true;
  a.UpdateInfo();
}

// Buttons ----------------------------------------------------------------------

void CharacterManager::selectUnit(int unit) {
  if (unit < 0 || std::size_t(unit) >= DeckID.size()) {
    spdlog::error("deployment: selectUnit({}) names no deck button; there are {}", unit, DeckID.size());
    return;
  }
  selectedUnit = DeckID[std::size_t(unit)];
  HighlightBtn();
}

void CharacterManager::HighlightBtn() {
  for (std::size_t i = 0; i < Deck_cards.size() && i < DeckID.size(); ++i) {
    CharacterBtn* btn = Deck_cards[i].get();
    if (!btn) continue;
    const bool chosen = DeckID[i] == selectedUnit;
    if (auto* outline = btn->object().get<Outline>()) outline->effectColor = chosen ? highlightColor : baseColor;
    if (btn->StatsOBJ) btn->StatsOBJ->setActive(chosen);
  }
}

void CharacterManager::placeBomb() {
  isPlacingBomb = true;
  // Aiming starts either way; the player hears at once when a tap would drop nothing.
  if (Manager::canStart)
    showBombNotice(bombFightText);
  else if (selectedUnit == -1)
    showBombNotice(bombNoCardText);
}

void CharacterManager::selectCharacters() {
  selectionMode = !selectionMode;
  Scene& scene = object().scene();
  SceneObject* mobile = findTouchPanel(scene);
  Image* buttonImage = selectButton ? selectButton->get<Image>() : nullptr;
  if (selectionMode) {
    if (buttonImage) buttonImage->color = kRed;
    setCursor(cursorTexture1);
    if (mobile) {
      if (Mobile::deployMode)
        if (auto* m = mobile->get<Mobile>()) m->toggleDeployMode();
      Mobile::camEnabled = false;
    }
  } else {
    if (buttonImage) buttonImage->color = kWhite;
    setCursor(cursorTexture);
    for (const Ref<SceneObject>& k : knights)
      if (k)
        if (auto* c = k->get<Character>()) c->selected = false;
    if (target) target->setActive(false);
    if (mobile) Mobile::camEnabled = true;
  }
}

// Each frame -------------------------------------------------------------------

void CharacterManager::onFrame() {
  Scene& scene = object().scene();

  // 1. The gold on screen.
  if (goldText)
    if (auto* text = goldText->get<Text>()) text->text = std::to_string(gold);

  // 2. Nothing more until a deck button has been chosen; a bomb aimed now drops nothing.
  if (selectedUnit == -1) {
    if (isPlacingBomb && Input::mousePressed(0) && !UiInput::pointerOverInterface()) showBombNotice(bombNoCardText);
    return;
  }
  const Troop* chosen = troop(selectedUnit);
  if (!chosen) {
    if (!warnedUnknownUnit_) spdlog::error("deployment: selected unit type {} is not in the roster", selectedUnit);
    warnedUnknownUnit_ = true;
    return;
  }

  // 3. A tap on the battlefield: refund, place or bomb.
  RayHit hit;
  bool hitSomething = false;
  if (const Camera* cam = Camera::main()) hitSomething = Physics::raycast(cam->rayThroughScreen(Input::mousePosition()), hit);
  SceneObject* hitObject = hitSomething ? hit.object.get() : nullptr;
  hitSomething = hitObject != nullptr;
  const bool overInterface = UiInput::pointerOverInterface();

  if (hitSomething && Input::mousePressed(0)) {
    // 3.1 The fight has begun: the field is out of bounds.
    if (Manager::canStart) {
      if (isPlacingBomb && !overInterface) showBombNotice(bombFightText);
      return;
    }

    // 3.2 Too little gold for the chosen type.
    if (gold < chosen->troopCosts && !overInterface) startRoutine(goldWarningRoutine());

    // 3.3 Taking a placed own unit back, for its full price.
    if (hitObject->hasTag(tags::kPlayerUnit)) {
      const Stats* s = hitObject->get<Stats>();
      if (const Troop* own = s ? troop(s->id) : nullptr) {
        gold += own->troopCosts;
        scene.destroy(hitObject);
      } else {
        spdlog::warn("deployment: '{}' is a player unit of no known type; it cannot be taken back", hitObject->path());
      }
      return;
    }

    // 3.4 Placing the chosen type.
    if (hitObject->hasTag(tags::kBattleGround) && !selectionMode && !isPlacingBomb &&
        !pointerOverInterfaceForPlacing() && gold >= chosen->troopCosts)
      place(*chosen, hit);

    // 3.5 Throwing the bomb.
    if (isPlacingBomb && !overInterface) {
      throwBomb(hit.point);
    } else if (hitObject->hasTag(tags::kBattleGround) && isPlacingBomb && overInterface) {
      // 3.6 A tap on the interface over the field calls the bomb off.
      isPlacingBomb = false;
      if (bombRange) bombRange->setActive(false);
    }
  }

  // 4. The aiming marker follows the pointer over the field.
  if (hitSomething && isPlacingBomb && !overInterface && bombRange) {
    bombRange->transform.setPosition({hit.point.x, kBombMarkerHeight, hit.point.z});
    if (auto* light = bombRange->getInChildren<Light>(true)) light->spotAngle = BombRange;
    bombRange->setActive(true);
  }

  // 5. A box selection starts with a press in selection mode (unless taps give move orders).
  if (Input::mousePressed(0) && selectionMode && !isPlacingBomb &&
      (!findTouchPanel(scene) || !Mobile::selectionModeMove)) {
    mouseDownPos = Input::mousePosition();
    visible = isDown = true;
  }

  // 6. The drag follows the pointer until the button comes up.
  if (isDown) {
    mouseLastPos = Input::mousePosition();
    if (Input::mouseReleased(0)) visible = isDown = false;
  }

  // 7. The player's units as they stand now.
  knights.clear();
  scene.forEachWithTag(tags::kPlayerUnit, [this](SceneObject* o) { knights.emplace_back(o); });

  // 8. Holding "x" clears the selection.
  if (Input::keyHeld(Key::X))
    for (const Ref<SceneObject>& k : knights)
      if (auto* c = k->get<Character>()) c->selected = false;

  // 9. "space" switches selection mode.
  if (Input::keyPressed(Key::Space)) selectCharacters();
}

bool CharacterManager::pointerOverInterfaceForPlacing() const {
  if (bOrvaneEditor) return UiInput::pointerOverInterface();
  // On a touch screen the first finger is tested; a tap that comes from the mouse has no
  // finger, so the mouse pointer is tested instead.
  if (Input::touchCount() > 0) return UiInput::pointerOverInterface(Input::touchAt(0).fingerId);
  return UiInput::pointerOverInterface();
}

void CharacterManager::place(const Troop& chosen, const RayHit& hit) {
  if (!chosen.deployableTroops) {
    spdlog::error("deployment: unit type {} has no template to place", selectedUnit);
    return;
  }
  Scene& scene = object().scene();
  SceneObject* unit = nullptr;
  try {
    // The template keeps its own rotation.
    unit = SceneLoader::createFrom(scene, chosen.deployableTroops, nullptr, &hit.point, nullptr);
  } catch (const std::exception& e) {
    spdlog::error("deployment: cannot place unit type {}: {}", selectedUnit, e.what());
    return;
  }
  if (newUnitEffect) {
    try {
      scene.createFrom(newUnitEffect, hit.point, glm::rotation(glm::vec3(0, 0, 1), hit.normal));
    } catch (const std::exception& e) {
      spdlog::error("deployment: placement effect: {}", e.what());
    }
  }
  if (characterParent) unit->setParent(characterParent.get());
  gold -= chosen.troopCosts;
  if (startBtn && !startBtn->isActive()) startBtn->setActive(true);
}

void CharacterManager::throwBomb(const glm::vec3& point) {
  Scene& scene = object().scene();
  if (bombExplosion) {
    try {
      scene.createFrom(bombExplosion, point, glm::quat(1, 0, 0, 0));
    } catch (const std::exception& e) {
      spdlog::error("deployment: bomb explosion: {}", e.what());
    }
  }
  isPlacingBomb = false;
  if (bombRange) bombRange->setActive(false);
  // BombRange is the circle's diameter; the victims die in their next fighting frame. They
  // fall at once, so the player sees what the bomb did; the kills count when they die.
  const float reach = BombRange * 0.5f;
  int hit = 0;
  scene.forEachWithTag(tags::kEnemyUnit, [&](SceneObject* o) {
    if (glm::distance(o->transform.position(), point) <= reach)
      if (auto* c = o->get<Character>()) {
        c->lives = 0;
        c->fallToBomb();
        ++hit;
      }
  });
  if (hit == 0) {
    showBombNotice(bombMissText);
    return;
  }
  std::string message = LanguageManager::getLanguageText(bombHitText);
  if (const std::size_t at = message.find('#'); at != std::string::npos)
    message.replace(at, 1, std::to_string(hit));
  showBombNotice(message);
}

// GUI pass ---------------------------------------------------------------------

void CharacterManager::onGuiPass() {
  if (!visible) return;
  const float h = float(Screen::height());
  // Pointer coordinates count from the bottom, the GUI's from the top.
  const Rect box{std::min(mouseDownPos.x, mouseLastPos.x), h - std::max(mouseDownPos.y, mouseLastPos.y),
                 std::abs(mouseDownPos.x - mouseLastPos.x), std::abs(mouseDownPos.y - mouseLastPos.y)};
  GUI::box(box, "", rectangleStyle);
  const Camera* cam = Camera::main();
  if (!cam) return;
  for (const Ref<SceneObject>& k : knights) {
    if (!k) continue;
    const glm::vec3 s = cam->worldToScreen(k->transform.position());
    if (s.z <= 0.f) continue;  // behind the camera: not on screen at all
    if (box.contains({s.x, h - s.y}))
      if (auto* c = k->get<Character>()) c->selected = true;
  }
}

// Routines and helpers ---------------------------------------------------------

Routine CharacterManager::goldWarningRoutine() {
  if (!goldWarning || goldWarning->isActive()) co_return;
  goldWarning->setActive(true);
  co_await wait(2.f);
  if (goldWarning) goldWarning->setActive(false);
}

void CharacterManager::showBombNotice(const std::string& message) {
  if (!bombNotice) return;
  if (auto* text = bombNotice->getInChildren<Text>(true)) text->text = message;
  bombNotice->setActive(true);
  startRoutine(bombNoticeRoutine(++bombNoticeShown_));
}

Routine CharacterManager::bombNoticeRoutine(std::uint64_t shown) {
  co_await wait(bombNoticeSeconds);
  if (bombNotice && shown == bombNoticeShown_) bombNotice->setActive(false);
}

const Troop* CharacterManager::troop(int id) const {
  if (id < 0 || std::size_t(id) >= troops.size()) return nullptr;
  return &troops[std::size_t(id)];
}

void CharacterManager::setCursor(const std::string& sprite) {
  // There is no pointer picture to change headless; the desktop window reads cursor().
  if (cursor_ != sprite) spdlog::debug("deployment: cursor '{}'", sprite);
  cursor_ = sprite;
}

CB_COMPONENT(CharacterManager, t) {
  t.field("startGold", &CharacterManager::startGold);
  t.field("rectangleStyle", &CharacterManager::rectangleStyle);
  t.field("newUnitEffect", &CharacterManager::newUnitEffect);
  t.field("cursorTexture", &CharacterManager::cursorTexture);
  t.field("cursorTexture1", &CharacterManager::cursorTexture1);
  t.field("BombRange", &CharacterManager::BombRange).atLeast(0);
  t.field("bombExplosion", &CharacterManager::bombExplosion);
  t.field("selectedUnit", &CharacterManager::selectedUnit).atLeast(-1);
  t.field("goldText", &CharacterManager::goldText);
  t.field("goldWarning", &CharacterManager::goldWarning);
  t.field("characterList", &CharacterManager::characterList);
  t.field("selectButton", &CharacterManager::selectButton);
  t.field("isPlacingBomb", &CharacterManager::isPlacingBomb);
  t.field("bombRange", &CharacterManager::bombRange);
  t.field("Deck_cards", &CharacterManager::Deck_cards);
  t.field("startBtn", &CharacterManager::startBtn);
  t.field("bOrvaneEditor", &CharacterManager::bOrvaneEditor);
  t.field("highlightColor", &CharacterManager::highlightColor);
  t.field("baseColor", &CharacterManager::baseColor);
  t.field("bombNotice", &CharacterManager::bombNotice);
  t.field("bombNoCardText", &CharacterManager::bombNoCardText);
  t.field("bombFightText", &CharacterManager::bombFightText);
  t.field("bombHitText", &CharacterManager::bombHitText);
  t.field("bombMissText", &CharacterManager::bombMissText);
  t.field("bombNoticeSeconds", &CharacterManager::bombNoticeSeconds).atLeast(0);
  t.method("selectUnit", &CharacterManager::selectUnit);
  t.method("HighlightBtn", &CharacterManager::HighlightBtn);
  t.method("placeBomb", &CharacterManager::placeBomb);
  t.method("selectCharacters", &CharacterManager::selectCharacters);
}

}  // namespace cb
