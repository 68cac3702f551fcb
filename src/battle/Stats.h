#pragma once
// Stats: a unit type's identity (id, name, picture, price) and its fighting
// values, as base values for level 1 and effective values at `level`.
// Carried by every unit template of both sides and by every unit-card view.

#include <string>

#include "platform/core/Component.h"

namespace cb {

class Stats : public Component {
 public:
  int level = 1;
  std::string Name;
  float b_health = 10;
  float b_movSpeed = 1;
  float b_range = 1;
  float b_dmg = 1;
  std::string avatar;  ///< Sprite name of the unit card's picture.
  float health = 1;    ///< Effective health at `level`; a whole number once computed.
  float dmg = 1;       ///< Effective damage per second.
  float range = 1;     ///< Display only.
  float movSpeed = 0;  ///< Display only.
  int price = 1;       ///< Battle gold to deploy one unit. [Limit: >= 0]
  int id = 0;          ///< Index of the unit type in the roster.
  bool isPlayer = false;  ///< The level comes from the player profile ("P" + id).

  void onCreate() override;

  /// Player types read their level from the profile; then the effective values are recomputed.
  void UpdateInfo();
  /// Copies identity and base values from `b`; effective values are left as they are.
  void copyStats(const Stats& b);

  struct Effective {
    float health, dmg, range, movSpeed;
  };
  /// The level scaling: each level above 1 adds 20 % health, 25 % damage, 10 % range and speed.
  static Effective atLevel(const Stats& base, int level);
};

}  // namespace cb
