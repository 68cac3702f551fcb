#pragma once
// DeployBot: a stand-in for the player during deployment, for headless
// battles (`castlebattle battle --deploy auto`) and balancing runs.
//
// Once the unit list is shown and the deck buttons are filled, the bot spends
// the battle gold on the deck's unit types the way a player would: it picks a
// deck button with CharacterManager::selectUnit and clicks the battle ground
// through the Input subsystem, so that the deployment's own per-frame handling
// places the unit and charges for it. It buys front-line types (everything
// that is neither an archer nor a wizard) and back-line types two to one,
// going round the deck's types of each line, and sets them out in a block of
// rows on the player's half of the field, centred across it: the front line
// nearest the enemy, the back line behind it. When no deck type is affordable
// any more (or the half is full) it presses the fight button
// (Manager::StartFight on the "Manager" object) unless told not to, and
// reports done().
//
// The bot draws from the game's one seeded generator only, so the same seed
// gives the same army.
//
// Put it on any object of the battle scene, once the scene is loaded.

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Component.h"
#include "platform/scene/Template.h"

namespace cb {

class CharacterManager;

class DeployBot : public Component {
 public:
  /// Which line a unit type stands in.
  enum class Line { Front, Back };

  /// The player's half is the one at negative z, the enemy's toward +z (false: the other way round).
  bool playerAtNegativeZ = true;
  /// The rectangle the bot places in, world (x, z) corners. Left equal (the default), it is the
  /// player's half of the objects tagged "Battle ground", inset by `margin` at the outer edges
  /// and kept `frontGap` from the middle line.
  glm::vec2 areaMin{0.f}, areaMax{0.f};
  float margin = 2.f;    ///< World units. [Limit: >= 0]
  float frontGap = 4.f;  ///< World units between the middle line and the front row. [Limit: >= 0]
  float spacing = 2.5f;  ///< World units between neighbouring units. [Limit: > 0]
  /// Places across a row, at most; a narrow block fights together where a long line would
  /// meet the enemy piece by piece. [Limit: >= 1]
  int maxColumns = 10;
  int maxUnits = 80;     ///< A cap, for decks with free unit types. [Limit: >= 0]
  bool startFight = true;  ///< Press the fight button when done.
  /// Seconds to wait, at most, for the deployment camera to come to rest before clicking.
  float settleSeconds = 5.f;

  void onFrame() override;

  /// The bot has spent what it could (and pressed the fight button if it was to).
  bool done() const { return state_ == State::Done; }
  /// Units the deployment placed for it.
  int placed() const { return placed_; }
  /// Clicks that placed nothing (a point the deployment did not take).
  int misses() const { return misses_; }

  /// The line of a unit template: Back for archers and wizards, else Front.
  static Line lineOf(const Template& unit);
  /// The rectangle the bot places in for this scene (see areaMin).
  void placementArea(glm::vec2& min, glm::vec2& max) const;

 private:
  enum class State { WaitDeck, WaitCamera, Place, Verify, Done };
  struct Choice {
    int slot = -1;
    Line line = Line::Front;
  };

  CharacterManager* deployment() const;
  void plan(CharacterManager& cm);
  Choice choose(const CharacterManager& cm, int gold);
  bool nextPoint(Line line, glm::vec3& point);
  bool clickable(const glm::vec3& point, glm::vec2& screen) const;
  void placeOne(CharacterManager& cm);
  void finish();

  State state_ = State::WaitDeck;
  // Camera settling.
  glm::vec3 lastCamPos_{0.f};
  glm::quat lastCamRot_{1.f, 0.f, 0.f, 0.f};
  int stillFrames_ = 0;
  float waited_ = 0.f;
  // The deck by line: deck slots, and where each line's round goes on next.
  std::vector<int> slots_[2];
  std::size_t turn_[2] = {0, 0};
  int pattern_ = 0;  // position in the front, front, back cycle
  // The grid of places: rows from the front, columns from the middle out.
  glm::vec2 min_{0.f}, max_{0.f};
  float groundTop_ = 0.f;
  int rows_ = 0, columns_ = 0, backRow_ = 0;
  std::set<std::pair<int, int>> used_;
  // The click in flight.
  int expectGold_ = 0;
  int lastType_ = -1;
  glm::vec3 lastPoint_{0.f};
  int verifyFrames_ = 0;
  int placed_ = 0;
  int misses_ = 0;
  int missesInARow_ = 0;
};

}  // namespace cb
