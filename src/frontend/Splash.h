#pragma once
// Splash: the start-up screen. After a short pause it shows the loading bar,
// runs it to a random point, starts loading the main menu, and lets the bar
// run on until the menu replaces the start-up scene.

#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace cb {

class SceneLoad;
class Image;
class Text;

class Splash : public Component {
 public:
  float waitTime = 0.f;     ///< Seconds before loading starts. [Limit: >= 0]
  Ref<Image> sliderBar;     ///< The loading bar (fill 0..1).
  Ref<SceneObject> Loading;  ///< The loading panel, inactive until loading begins.
  Ref<Text> loadingProgressText;  ///< The percentage label, "NN%".

  void onFirstFrame() override;

  /// The bar point at which the load starts (0 until the bar begins).
  float loadTarget() const { return loadTarget_; }
  /// The running scene load, once requested.
  const std::shared_ptr<SceneLoad>& loadOperation() const { return load_; }

 private:
  Routine waitandLoad();
  Routine LoadNewScene(int sceneNum);

  float loadTarget_ = 0.f;
  std::shared_ptr<SceneLoad> load_;
};

}  // namespace cb
