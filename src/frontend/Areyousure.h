#pragma once
// Interstitial triggers for dialogs and panels: 0.7 s after each opening they
// ask the ad manager for an interstitial (its gates decide whether one shows).
// `Areyousure` sits on the confirmation dialogs, `s` on other panels; the two
// behave alike.

#include "platform/core/Component.h"

namespace cb {

class Areyousure : public Component {
 public:
  void onEnable() override;
  void diaoyong();
};

class s : public Component {
 public:
  void onEnable() override;
  void diaoyong();
};

}  // namespace cb
