#pragma once
// Scene settings of the desktop channel simulator: what the simulated store's
// SDK answers and how its rewarded videos behave. Put it on the "ADManager"
// object before the ADManager component, so that it wakes first: the ad manager
// asks for the advertising type as it wakes. With another SDK installed (the
// recording fake of the tests, a device SDK) it does nothing.

#include <string>

#include "platform/core/Component.h"
#include "platform/device/DesktopChannelSimulator.h"

namespace cb {

class ChannelSimulatorSettings : public Component {
 public:
  int ggtype = 1;                  ///< Answer to "getGGtype": 0 no adverts, 1 to 3 the advertising types.
  int languageType = 1;            ///< Answer to "getLanguageType".
  bool videoFill = true;           ///< False: every rewarded video reports onVideoFailed.
  float videoSeconds = 5;          ///< Real seconds a rewarded video runs. [Limit: > 0]
  bool headlessPlaysVideos = false;  ///< Headless, play videos in real time instead of completing them at once.
  float toastSeconds = 2.5f;       ///< [Limit: > 0]
  /// Empty: no native advert. "{pictures}" stands for the simulator's picture server.
  std::string nativeContent = DesktopChannelSimulator::kDefaultNativeContent;

  void onCreate() override;
};

}  // namespace cb
