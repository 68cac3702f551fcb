// CharacterManagerMultiplayer, in hook order:
//   creation      the host's account starts from the starting gold
//   first frame   lookups by name, unit buttons, income, bomb and warnings (own player)
//   each frame    the host's account of a remote player; bomb charge, taps, bomb, box
//                 selection, keys and the gold display (own player, both players present)
//   GUI pass      the selection box
//   bodies        CmdSpawnUnit, CmdEnemyUnitKilled, CmdSpawnExplosion, RpcAddTags, RpcEnemyUnitKilled
//   routines      the gold warning, the deploy-wrong-side warning

#include "network/CharacterManagerMultiplayer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>

#include <spdlog/fmt/fmt.h>
#include <spdlog/spdlog.h>

#include "battle/BattleLooks.h"
#include "battle/Tags.h"
#include "network/CharacterMultiplayer.h"
#include "network/GameManagerMultiplayer.h"
#include "network/MobileMultiplayer.h"
#include "platform/camera/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/input/Input.h"
#include "platform/net/NetSession.h"
#include "platform/physics/Physics.h"
#include "platform/render/Light.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneLoader.h"
#include "platform/time/Clock.h"
#include "platform/ui/Button.h"
#include "platform/ui/GUI.h"
#include "platform/ui/Image.h"
#include "platform/ui/Outline.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiInput.h"
#include "platform/ui/UiRect.h"

namespace cb {

// Static, so there is one order marker and one selection mode per process, not per player object;
// only the own player's first frame looks the marker up.
Ref<SceneObject> CharacterManagerMultiplayer::target;
bool CharacterManagerMultiplayer::selectionMode = false;

namespace {

const glm::vec4 kRed{1, 0, 0, 1};
const glm::vec4 kBlue{0, 0, 1, 1};
const glm::vec4 kWhite{1.f};
const glm::vec4 kGrey{0.7f, 0.7f, 0.7f, 1};
const glm::vec4 kCharged{0, 1, 1, 1};
constexpr float kPreviewHeight = 75.f;  // the spot light shines down on the aimed circle from here
constexpr float kMiddleStrip = 2.f;     // no one deploys within this of x = 0
constexpr float kButtonGap = 8.f;       // canvas units between unit buttons, and between kill labels

// One NaN or infinite coordinate is enough to fail. The command bodies ask this before a position
// reaches the half test, the spawn or the blast distance.
bool finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Gives the shortest text that reads back as the same float: 2.5 stays "2.5", where std::to_string
// would print "2.500000".
std::string number(float v) { return fmt::format("{}", v); }

void show(const Ref<SceneObject>& o, bool on) {
  if (o) o->setActive(on);
}

}  // namespace

void troop::describe(StructFields<troop>& f) {
  f.field("deployableTroops", &troop::deployableTroops);
  f.field("troopCosts", &troop::troopCosts);
  f.field("buttonImage", &troop::buttonImage);
  // Filled in by addCharacterButtons with the button it makes; it stays null for an entry that got
  // none, so users of it test first.
  f.field("button", &troop::button);
}

// Creation and first frame ---------------------------------------------------------------------

void CharacterManagerMultiplayer::onCreate() { serverGold = gold; }

void CharacterManagerMultiplayer::onFirstFrame() {
  Scene& scene = object().scene();
  // Looked up before the own-player test because RpcEnemyUnitKilled does not ask whose object it
  // runs on and may need the list on either one.
  killList = scene.find("Kills list");
  if (!isOwnPlayer()) return;

  // 1. Selection-mode button, the order marker, the cursor.
  selectButton = scene.find("Character selection button");
  target = scene.find("target");
  show(target, false);
  setCursor(cursorTexture);

  // 2. Unit buttons.
  characterList = scene.find("Character buttons");
  // Needs characterList from the line above; without it no buttons are made.
  addCharacterButtons();

  // 3. Gold warning and income.
  goldWarning = scene.find("gold warning");
  show(goldWarning, false);
  // The own player's income: the first payment comes after one second, then one every addGoldTime
  // seconds.
  callRepeating("AddGold", 1.f, addGoldTime);

  // 4. Bomb, gold display, deploy warnings.
  bombLoadingBar = scene.find("Loading bar");
  bombButton = scene.find("Bomb button");
  bombRange = scene.find("Bomb range");
  show(bombRange, false);
  isPlacingBomb = false;
  if (SceneObject* o = scene.find("Gold bar")) goldBar = o->get<Image>();
  if (SceneObject* o = scene.find("Gold text")) goldText = o->get<Text>();
  deployWarning1 = scene.find("Unit deploy warning 1");
  deployWarning2 = scene.find("Unit deploy warning 2");
  show(deployWarning1, false);
  show(deployWarning2, false);

  // 5. The bomb and selection buttons.
  if (Button* b = bombButton ? bombButton->get<Button>() : nullptr) b->onClick.addListener([this] { placeBomb(); });
  if (Button* b = selectButton ? selectButton->get<Button>() : nullptr)
    b->onClick.addListener([this] { selectCharacters(); });
}

// Makes one button per deck entry, in deck order. The index is the entry's identity everywhere: it
// names the button, goes to selectUnit and travels in CmdSpawnUnit, so both machines need the same
// deck order. Each button is shifted by its index times its width plus the gap: at a width of 100,
// entry 2 sits 216 units right of entry 0.
void CharacterManagerMultiplayer::addCharacterButtons() {
  if (!characterList || !button) return;
  Scene& scene = object().scene();
  for (std::size_t i = 0; i < troops.size(); ++i) {
    troop& entry = troops[i];
    SceneObject* b = nullptr;
    try {
      b = scene.createFrom(button, characterList.get());
    } catch (const std::exception& e) {
      spdlog::error("deployment: unit button {}: {}", i, e.what());
      // All entries share this button template, so a failure ends the whole row instead of being
      // repeated for each one.
      return;
    }
    if (auto* outline = b->get<Outline>()) {
      outline->effectColor = buttonHighlight;
      outline->setEnabled(i == 0 && highlightSelectedButton);
    }
    if (auto* image = b->get<Image>()) image->sprite = entry.buttonImage;
    // A row, left to right: the template places every button at the same spot.
    if (auto* r = b->get<UiRect>()) r->offset.x += float(i) * (r->sizeOffset.x + kButtonGap);
    b->name = std::to_string(i);
    if (auto* click = b->get<Button>()) {
      // Read back from the name just set, so it equals i. The listener captures it by value
      // because the loop counter is gone when the click comes.
      const int index = std::stoi(b->name);
      click->onClick.addListener([this, index] { selectUnit(index); });
      entry.button = click;
    }
    bool described = false;
    if (entry.deployableTroops) {
      // The template's values, read without making a unit.
      const nlohmann::json& j = entry.deployableTroops.json();
      // Only the template's top-level components are searched. A missing list counts as empty, and
      // a missing damage or lives value falls back to that of a default-built
      // CharacterMultiplayer.
      for (const auto& c : j.value("components", nlohmann::json::array()))
        if (c.value("type", "") == "CharacterMultiplayer") {
          if (auto* text = b->getInChildren<Text>(true))
            text->text = "Price: " + std::to_string(entry.troopCosts) +
                         "\n Damage: " + number(c.value("damage", CharacterMultiplayer{}.damage)) +
                         "\n Lives: " + number(c.value("lives", CharacterMultiplayer{}.lives));
          described = true;
        }
    }
    if (!described) spdlog::error("deployment: deck entry {} has no unit template with a CharacterMultiplayer", i);
  }
}

// Each frame -----------------------------------------------------------------------------------

bool CharacterManagerMultiplayer::bothPresent() const {
  // Exactly two must exist. Until then there is no income, no bomb charge and no input for either
  // player.
  return object().scene().findComponents<GameManagerMultiplayer>().size() == 2;
}

// Shared by the local tap and the host's check of a remote request, so both judge alike. For a
// player at x = -30, a point at x = -5 passes, while -1 (middle strip) and 5 (other half) fail. A
// player standing at exactly x = 0 has no half and fails everywhere unless ownHalfOnly is off.
bool CharacterManagerMultiplayer::onOwnHalf(const glm::vec3& point) const {
  if (!ownHalfOnly) return true;
  const float own = transform().position().x;
  return (own < 0.f && point.x < -kMiddleStrip) || (own > 0.f && point.x > kMiddleStrip);
}

// Two separate roles share this hook. On the host, a remote player's object only advances
// serverGold and serverBomb, which the command bodies later check. On each machine, the own
// player's object runs everything after the early return. The ray hit and the interface test are
// taken once and shared by the tap and the bomb preview.
void CharacterManagerMultiplayer::onFrame() {
  const float dt = Time::frameTime();
  const bool both = bothPresent();

  // The host's account of a remote player: the same income and bomb charge as on its machine.
  if (serverRunning() && !isOwnPlayer() && both) {
    // Capped at a full charge, so waiting longer never stores a second bomb. At a speed of 0.05
    // the charge takes 20 seconds.
    serverBomb = std::min(1.f, serverBomb + dt * bombLoadingSpeed);
    // Income as AddGold gives it: first after a second, then every addGoldTime.
    accountClock_ += dt;
    // A long frame may owe several payments. With nextIncome_ at 1 and addGoldTime at 2, a clock
    // of 3.2 pays for 1 and for 3 and leaves 5 as the next due time. Adding to nextIncome_ instead
    // of restarting from the clock keeps the remainder from being lost.
    while (accountClock_ >= nextIncome_) {
      if (serverGold < maxGold) serverGold = std::min(serverGold + float(addGold), maxGold);
      nextIncome_ += addGoldTime;
    }
  }
  if (!isOwnPlayer() || !both) return;
  Scene& scene = object().scene();
  // Null when selectedUnit lies outside the deck; the tap then neither deploys nor warns about
  // gold.
  const troop* chosen = selectedUnit >= 0 && std::size_t(selectedUnit) < troops.size()
                            ? &troops[std::size_t(selectedUnit)]
                            : nullptr;
  const float cost = chosen ? float(chosen->troopCosts) : 0.f;

  // 1. Bomb charge.
  Image* bar = bombLoadingBar ? bombLoadingBar->get<Image>() : nullptr;
  Button* bombClick = bombButton ? bombButton->get<Button>() : nullptr;
  // The frame that carries the charge past 1 still leaves the button locked; the next one takes
  // the other branch, trims the overshoot and unlocks it.
  if (bombProgress < 1.f) {
    bombProgress += dt * bombLoadingSpeed;
    if (bar) bar->color = kRed;
    if (bombClick) bombClick->interactable = false;
  } else {
    bombProgress = 1.f;
    if (bar) bar->color = kCharged;
    if (bombClick) bombClick->interactable = true;
  }
  if (bar) bar->setFillAmount(std::min(bombProgress, 1.f));

  // 2. A tap on the field.
  RayHit hit;
  const Camera* cam = Camera::main();
  // Also false without a main camera or a hit object, so the code below may use hit.object
  // wherever this is true.
  const bool hitSomething = cam && Physics::raycast(cam->rayThroughScreen(Input::mousePosition()), hit) && hit.object;
  const bool overInterface = UiInput::pointerOverInterface();
  // The static switches of MobileMultiplayer count only when this object is in the scene;
  // otherwise deployment and box selection ignore them.
  const bool mobile = scene.find("Mobile multiplayer") != nullptr;
  if (hitSomething && Input::mousePressed(0)) {
    // 2.1 Too little gold.
    if (chosen && gold < cost && !overInterface) startRoutine(GoldWarning());
    // 2.2 Deploy, or the wrong-side warnings.
    const float ownX = transform().position().x;
    // Every condition except the half, which is tested separately so that a wrong-side warning
    // appears only for a tap that would otherwise have deployed.
    const bool canDeploy = chosen && hit.object->hasTag(tags::kBattleGround) && !selectionMode && !isPlacingBomb &&
                           !overInterface && gold >= cost && (!mobile || MobileMultiplayer::deployMode);
    if (canDeploy && onOwnHalf(hit.point)) {
      if (host)
        hostSpawn(selectedUnit, hit.point);
      else
        CallCmdSpawnUnit(hit.point, selectedUnit);
      // Taken at once on both paths: a client does not wait for an answer. For a remote player the
      // host takes the same cost from serverGold in CmdSpawnUnit.
      gold -= cost;
    } else if (canDeploy && ownX < 0.f && hit.point.x > -kMiddleStrip) {
      // The number is the half that was tapped: a player left of x = 0 who taps at x = 5, or at -1
      // in the middle strip, gets warning 2.
      startRoutine(deployWrongSideWarning(2));
    } else if (canDeploy && ownX > 0.f && hit.point.x < kMiddleStrip) {
      startRoutine(deployWrongSideWarning(1));
    }
    // 2.3 The bomb.
    if (isPlacingBomb && !overInterface) {
      // The interface test above keeps a press on a button from also dropping the bomb on the
      // field behind it.
      if (host)
        explode(hit.point, "Player 2 unit");
      else
        CallCmdSpawnExplosion(hit.point);
      // Emptying the charge makes step 1 lock the bomb button again on the next frame.
      bombProgress = 0.f;
      isPlacingBomb = false;
      show(bombRange, false);
    } else if (hit.object->hasTag(tags::kBattleGround) && isPlacingBomb && overInterface) {
      // A press on the interface with the battleground behind it cancels the aiming; the charge is
      // kept, so the bomb can be placed again.
      isPlacingBomb = false;
      show(bombRange, false);
    }
  }

  // 3. Bomb preview.
  if (hitSomething && isPlacingBomb && !overInterface && bombRange) {
    bombRange->transform.setPosition({hit.point.x, kPreviewHeight, hit.point.z});
    // BombRange has two uses: the light's spot angle here and the blast's diameter in explode.
    // Changing it changes both.
    if (auto* light = bombRange->getInChildren<Light>(true)) light->spotAngle = BombRange;
    bombRange->setActive(true);
  }

  // 4. Box selection.
  if (Input::mousePressed(0) && selectionMode && !isPlacingBomb && (!mobile || !MobileMultiplayer::selectionModeMove)) {
    // The corner that stays fixed during the drag. mouseLastPos is set in the block below within
    // the same frame, so the first box never uses the end of an earlier drag.
    mouseDownPos = Input::mousePosition();
    visible = isDown = true;
  }
  if (isDown) {
    mouseLastPos = Input::mousePosition();
    // Nothing is selected on release: onGuiPass marks units while the box is visible, so letting
    // go only ends the drawing.
    if (Input::mouseReleased(0)) visible = isDown = false;
  }

  // 5. Own units.
  refreshAllies();

  // 6. "x" clears the selection; 7. "space" switches the selection mode.
  if (Input::keyHeld(Key::X))
    for (const Ref<SceneObject>& a : allies)
      if (auto* c = a ? a->get<CharacterMultiplayer>() : nullptr) c->selected = false;
  if (Input::keyPressed(Key::Space)) selectCharacters();

  // 8. Gold display; 9. affordable buttons white.
  if (goldBar) goldBar->setFillAmount(gold / maxGold);
  if (goldText) goldText->text = number(gold);
  // The colour is only a hint; the gold test in canDeploy is what stops a deployment.
  for (const troop& t : troops)
    if (t.button)
      if (auto* image = t.button->object().get<Image>()) image->color = gold >= float(t.troopCosts) ? kWhite : kGrey;
}

// Rebuilt from the tags on each call, so new and removed units need no bookkeeping. A new unit
// joins the list once RpcAddTags has given it its tag.
void CharacterManagerMultiplayer::refreshAllies() {
  allies.clear();
  object().scene().forEachWithTag(host ? "Player 1 unit" : "Player 2 unit",
                                  [this](SceneObject* o) { allies.emplace_back(o); });
}

void CharacterManagerMultiplayer::AddGold() {
  if (!isOwnPlayer() || !bothPresent()) return;
  // The last payment is cut to fit: 95 gold plus 10 with a maximum of 100 gives 100. Gold that
  // already stands above the maximum is left alone, not lowered.
  if (gold < maxGold) gold = std::min(gold + float(addGold), maxGold);
}

// GUI pass -------------------------------------------------------------------------------------

void CharacterManagerMultiplayer::onGuiPass() {
  if (!visible) return;
  const float h = float(Screen::height());
  // The mouse and worldToScreen count y from the bottom, the GUI from the top, so y is flipped. On
  // a screen 1080 high, corners at y = 300 and 700 give a box with its top at 380 and a height of
  // 400. The min and abs calls let the drag run in any direction.
  const Rect box{std::min(mouseDownPos.x, mouseLastPos.x), h - std::max(mouseDownPos.y, mouseLastPos.y),
                 std::abs(mouseDownPos.x - mouseLastPos.x), std::abs(mouseDownPos.y - mouseLastPos.y)};
  GUI::box(box, "", rectangleStyle);
  const Camera* cam = Camera::main();
  if (!cam) return;
  for (const Ref<SceneObject>& a : allies) {
    if (!a) continue;
    const glm::vec3 s = cam->worldToScreen(a->transform.position());
    // The depth test drops units behind the camera, whose projection could still fall inside the
    // box. Selection only adds here: a unit the box has left stays selected until X is held or the
    // mode is switched off.
    if (s.z > 0.f && box.contains({s.x, h - s.y}))
      if (auto* c = a->get<CharacterMultiplayer>()) c->selected = true;
  }
}

// Buttons --------------------------------------------------------------------------------------

void CharacterManagerMultiplayer::selectUnit(int unit) {
  if (highlightSelectedButton)
    for (std::size_t i = 0; i < troops.size(); ++i)
      if (troops[i].button)
        if (auto* outline = troops[i].button->object().get<Outline>()) outline->setEnabled(int(i) == unit);
  // Not checked against the deck here; onFrame treats an index outside it as no choice.
  selectedUnit = unit;
}

// Reached from the selection button and from the space key. While the mode is on, canDeploy is
// false and a press starts a box instead, so one tap never does both.
void CharacterManagerMultiplayer::selectCharacters() {
  selectionMode = !selectionMode;
  Scene& scene = object().scene();
  SceneObject* mobile = scene.find("Mobile multiplayer");
  Image* image = selectButton ? selectButton->get<Image>() : nullptr;
  if (selectionMode) {
    if (image) image->color = kRed;
    setCursor(cursorTexture1);
    if (mobile) {
      // The call is made only while deploy mode is on, because selecting and deploying must not
      // both be active.
      if (MobileMultiplayer::deployMode)
        if (auto* m = mobile->get<MobileMultiplayer>()) m->toggleDeployMode();
      MobileMultiplayer::camEnabled = false;
    }
  } else {
    if (image) image->color = kWhite;
    setCursor(cursorTexture);
    // A click can arrive after units have appeared or gone since the last frame's list, so the
    // list is renewed before the selection is cleared.
    refreshAllies();
    for (const Ref<SceneObject>& a : allies)
      if (auto* c = a ? a->get<CharacterMultiplayer>() : nullptr) c->selected = false;
    show(target, false);
    if (mobile) MobileMultiplayer::camEnabled = true;
  }
}

void CharacterManagerMultiplayer::placeBomb() {
  // Only starts the aiming; the next press on the field drops the bomb. The charge is not tested
  // here because onFrame keeps the button locked until it is full.
  if (isOwnPlayer()) isPlacingBomb = true;
}

// Only the host's branch leads to a count. The command sent by the other branch ends in a refusal
// in CmdEnemyUnitKilled.
void CharacterManagerMultiplayer::enemyUnitKilled(const std::string& tag, const std::string& unitType) {
  if (host)
    CallRpcEnemyUnitKilled(tag, unitType);
  else
    CallCmdEnemyUnitKilled(tag, unitType);
}

void CharacterManagerMultiplayer::enemyKilled(const std::string& unitType) {
  if (!killLabel || !killList) return;
  // Counted before the new label is added, so it does not count itself. At a label height of 20,
  // the third one (shown = 2) goes 56 units below the first.
  const std::size_t shown = killList->children().size();
  SceneObject* label = object().scene().createFrom(killLabel, killList.get());
  // The newest under the others, as a list.
  if (auto* r = label->get<UiRect>()) r->offset.y -= float(shown) * (r->sizeOffset.y + kButtonGap);
  std::string upper = unitType;
  // std::toupper is undefined for negative values, which a plain char can hold for non-ASCII text;
  // hence the unsigned char.
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  if (auto* text = label->getInChildren<Text>(true)) text->text = "ENEMY " + upper + " KILLED";
}

// Spawning -------------------------------------------------------------------------------------

void CharacterManagerMultiplayer::hostSpawn(int unit, const glm::vec3& position) {
  spawnUnit(unit, position, "Player 1 unit", "Player 2 unit", "Player 2 castle", kRed,
            entity() ? entity()->owner() : kHostConnection);
}

// Runs in a fixed order: create the unit, give it to the network session, then send its tags,
// since the tag message refers to an object the session must already carry. If creation or the
// network spawn fails, nothing stays behind and no message goes out. The effect comes last, so its
// failure costs only the effect.
void CharacterManagerMultiplayer::spawnUnit(int unit, const glm::vec3& position, const char* tag,
                                            const char* attackTag, const char* attackCastleTag,
                                            const glm::vec4& color, int owner) {
  // The index is not checked here: onFrame and CmdSpawnUnit have both tested it against the deck
  // before calling.
  const troop& entry = troops[std::size_t(unit)];
  if (!entry.deployableTroops) return;
  Scene& scene = object().scene();
  NetSession& net = object().scene().engine().system<NetSession>();
  SceneObject* u = nullptr;
  try {
    // The template keeps its own rotation.
    u = SceneLoader::createFrom(scene, entry.deployableTroops, nullptr, &position, nullptr);
  } catch (const std::exception& e) {
    spdlog::error("deployment: deck entry {}: {}", unit, e.what());
    return;
  }
  if (!net.spawn(u, owner)) {
    scene.destroy(u);
    return;
  }
  CallRpcAddTags(u, tag, attackTag, attackCastleTag, color);
  if (newUnitEffect)
    if (SceneObject* fx = scene.createFrom(newUnitEffect, position, glm::quat(1, 0, 0, 0)); fx && !net.spawn(fx))
      scene.destroy(fx);
}

void CharacterManagerMultiplayer::explode(const glm::vec3& position, const char* victims) {
  Scene& scene = object().scene();
  if (bombExplosion)
    if (SceneObject* fx = scene.createFrom(bombExplosion, position, glm::quat(1, 0, 0, 0));
        fx && !object().scene().engine().system<NetSession>().spawn(fx))
      scene.destroy(fx);
  // BombRange is a diameter: with 20, units up to and including a distance of 10 are hit. The
  // distance is measured in three dimensions, so height counts too.
  const float reach = BombRange * 0.5f;
  // Only units with the victims' tag are visited, so the thrower's own units are spared. Setting
  // lives to 0 is all that happens here; nothing is destroyed.
  scene.forEachWithTag(victims, [&](SceneObject* o) {
    if (glm::distance(o->transform.position(), position) <= reach)
      if (auto* c = o->get<CharacterMultiplayer>()) c->lives = 0.f;
  });
}

// Bodies ---------------------------------------------------------------------------------------

bool CharacterManagerMultiplayer::commandAllowed(const char* name) {
  // The host's own object runs its bodies directly; the checks are for a remote player's.
  const double now = Time::realTime();
  // A window of one second in real time, so the time scale does not change the limit. All three
  // commands share its count, and a negative start means no window has been opened yet.
  if (windowStart_ < 0 || now - windowStart_ >= 1.0) {
    windowStart_ = now;
    windowCount_ = 0;
    rateNoted_ = false;
  }
  if (++windowCount_ > kMaxCommandsPerSecond) {
    ++refused_;
    // One log line per window, so a flood of commands does not become a flood of log lines;
    // refused_ still counts each one.
    if (!rateNoted_)
      spdlog::warn("match: player object {}: more than {} commands in a second; {} and the rest of this second's dropped",
                   netId(), kMaxCommandsPerSecond, name);
    rateNoted_ = true;
    return false;
  }
  return true;
}

// Returns nothing, so a command body can log and leave in one statement with "return refuse(...)".
void CharacterManagerMultiplayer::refuse(const char* name, const std::string& why) {
  ++refused_;
  spdlog::warn("match: {} from player object {} refused: {}", name, netId(), why);
}

// The order of the tests matters: the rate limit first, as the cheapest; then the index, before it
// is used on troops; then the position, before it is compared. The account is charged last, so a
// refused request costs the player nothing there. The own player's object skips the rate, half and
// gold tests.
void CharacterManagerMultiplayer::CmdSpawnUnit(const glm::vec3& position, int unit) {
  const bool remote = !isOwnPlayer();
  if (remote && !commandAllowed("CmdSpawnUnit")) return;
  if (unit < 0 || std::size_t(unit) >= troops.size())
    return refuse("CmdSpawnUnit", fmt::format("deck index {} is not 0 to {}", unit, int(troops.size()) - 1));
  if (!finite(position)) return refuse("CmdSpawnUnit", "the position is not finite");
  if (remote) {
    if (!onOwnHalf(position))
      return refuse("CmdSpawnUnit", fmt::format("x = {} is not on the sender's half", position.x));
    const float cost = float(troops[std::size_t(unit)].troopCosts);
    // One payment of slack, because the two incomes are not in step: AddGold's timer starts on the
    // first frame, the account's clock only once both players are present. With 45 in the account,
    // addGold at 10 and a cost of 50, the unit is granted and the account drops to -5, which later
    // income makes good.
    if (serverGold + float(addGold) < cost)
      return refuse("CmdSpawnUnit", fmt::format("deck entry {} costs {}; the player has {} by the host's account", unit,
                                                cost, serverGold));
    serverGold -= cost;
  }
  // The host's units are player 1's, with a red health bar; the other player's are player 2's, in
  // blue, with the attack tags swapped.
  if (host)
    hostSpawn(unit, position);
  else
    spawnUnit(unit, position, "Player 2 unit", "Player 1 unit", "Player 1 castle", kBlue,
              entity() ? entity()->owner() : kNoConnection);
}

void CharacterManagerMultiplayer::CmdEnemyUnitKilled(const std::string& tag, const std::string&) {
  // The host announces every death it decides itself; a client's word would only forge counts.
  if (!isOwnPlayer() && !commandAllowed("CmdEnemyUnitKilled")) return;
  // Refused for every sender, so this body never changes a count. The tag is cut to 40 characters
  // so that text from the wire cannot fill the log.
  refuse("CmdEnemyUnitKilled", "kills are counted where they are decided (" + tag.substr(0, 40) + ")");
}

void CharacterManagerMultiplayer::CmdSpawnExplosion(const glm::vec3& position) {
  const bool remote = !isOwnPlayer();
  if (remote && !commandAllowed("CmdSpawnExplosion")) return;
  if (!finite(position)) return refuse("CmdSpawnExplosion", "the position is not finite");
  if (remote) {
    // The slack allows for the client's bar filling slightly before the host's. If it were 1
    // second at a speed of 0.1, an account of 0.9 would be enough.
    if (serverBomb + kBombSlackSeconds * bombLoadingSpeed < 1.f)
      return refuse("CmdSpawnExplosion", fmt::format("the bomb is {:.0f}% charged by the host's account", serverBomb * 100));
    // Set to zero, not reduced by one, so the slack just granted is not carried over as a debt.
    serverBomb = 0.f;
  }
  explode(position, host ? "Player 2 unit" : "Player 1 unit");
}

void CharacterManagerMultiplayer::RpcAddTags(SceneObject* newTroop, const std::string& tag, const std::string& attackTag,
                                             const std::string& attackCastleTag, const glm::vec4& color) {
  if (!newTroop) return;
  // The tag decides the side from here on: refreshAllies finds own units by it and explode finds
  // its victims by it.
  newTroop->setTag(tag);
  unitLook(*newTroop);
  auto* c = newTroop->getInChildren<CharacterMultiplayer>(true);
  if (!c) return;
  // Which units and which castle this one attacks; the template cannot hold them because both
  // players may deploy the same one.
  c->attackTag = attackTag;
  c->attackCastleTag = attackCastleTag;
  if (c->healthBarFill)
    if (auto* image = c->healthBarFill->get<Image>()) image->color = color;
}

// The tag is the dead unit's, so a "Player 1 unit" adds to player2kills. The label is made only on
// an object whose enemy died, as host tells it; the counts change either way. Other tags do
// nothing.
void CharacterManagerMultiplayer::RpcEnemyUnitKilled(const std::string& tag, const std::string& unitType) {
  if (tag == "Player 1 unit") {
    if (!host) enemyKilled(unitType);
    player2kills += 1;
  } else if (tag == "Player 2 unit") {
    if (host) enemyKilled(unitType);
    player1kills += 1;
  }
}

// Routines and helpers -------------------------------------------------------------------------

Routine CharacterManagerMultiplayer::GoldWarning() {
  // While the warning is showing, further taps leave at once, so only one routine ever hides it,
  // two seconds after it appeared.
  if (!goldWarning || goldWarning->isActive()) co_return;
  goldWarning->setActive(true);
  co_await wait(2.f);
  show(goldWarning, false);
}

Routine CharacterManagerMultiplayer::deployWrongSideWarning(int half) {
  // Any half other than 1 or 2 gives an empty reference, and the routine ends without showing
  // anything.
  Ref<SceneObject> warning = half == 2 ? deployWarning2 : half == 1 ? deployWarning1 : Ref<SceneObject>();
  if (!warning) co_return;
  warning->setActive(true);
  co_await wait(1.f);
  show(warning, false);
}

// Only records the name; nothing is drawn here.
void CharacterManagerMultiplayer::setCursor(const std::string& sprite) { cursor_ = sprite; }

CB_COMPONENT(CharacterManagerMultiplayer, t) {
  t.field("rectangleStyle", &CharacterManagerMultiplayer::rectangleStyle);
  t.field("newUnitEffect", &CharacterManagerMultiplayer::newUnitEffect);
  t.field("cursorTexture", &CharacterManagerMultiplayer::cursorTexture);
  t.field("cursorTexture1", &CharacterManagerMultiplayer::cursorTexture1);
  t.field("highlightSelectedButton", &CharacterManagerMultiplayer::highlightSelectedButton);
  t.field("buttonHighlight", &CharacterManagerMultiplayer::buttonHighlight);
  t.field("button", &CharacterManagerMultiplayer::button);
  t.field("bombLoadingSpeed", &CharacterManagerMultiplayer::bombLoadingSpeed).atLeast(0);
  t.field("BombRange", &CharacterManagerMultiplayer::BombRange).atLeast(0);
  t.field("bombExplosion", &CharacterManagerMultiplayer::bombExplosion);
  t.field("killLabel", &CharacterManagerMultiplayer::killLabel);
  t.field("ownHalfOnly", &CharacterManagerMultiplayer::ownHalfOnly);
  // The lower bounds on this and the next field protect onFrame: maxGold divides the gold bar's
  // fill, and an addGoldTime of 0 would keep the income loop from ever ending.
  t.field("maxGold", &CharacterManagerMultiplayer::maxGold).atLeast(0.001);
  t.field("addGoldTime", &CharacterManagerMultiplayer::addGoldTime).atLeast(0.001);
  t.field("addGold", &CharacterManagerMultiplayer::addGold).atLeast(0);
  t.field("troops", &CharacterManagerMultiplayer::troops);
  t.field("gold", &CharacterManagerMultiplayer::gold).atLeast(0);
  // Only the lower end is bounded here, since the upper one depends on the deck; onFrame tests
  // that.
  t.field("selectedUnit", &CharacterManagerMultiplayer::selectedUnit).atLeast(0);
  t.method("selectUnit", &CharacterManagerMultiplayer::selectUnit);
  t.method("selectCharacters", &CharacterManagerMultiplayer::selectCharacters);
  t.method("placeBomb", &CharacterManagerMultiplayer::placeBomb);
  // Must stay registered under this name, which onFirstFrame passes to callRepeating as text.
  t.method("AddGold", &CharacterManagerMultiplayer::AddGold);
}

}  // namespace cb
