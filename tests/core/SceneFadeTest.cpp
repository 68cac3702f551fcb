// The fade of a scene change: the picture comes up from black after every load, on real time, so
// it also runs while the game is paused.

#include <gtest/gtest.h>

#include "platform/scene/SceneFade.h"
#include "platform/time/Clock.h"
#include "support/TestEngine.h"

namespace cb {
namespace {

TEST(SceneFade, EveryLoadStartsFromBlackAndClearsWithinItsTime) {
  test::TestEngine te;
  SceneFade& fade = te.engine.system<SceneFade>();
  te.load(R"({"objects": [{"name": "Menu"}]})", 1);
  EXPECT_FLOAT_EQ(fade.veil(), 1.f);
  float last = 1.f;
  for (int i = 0; i < 30; ++i) {
    te.frames(1);
    EXPECT_LE(fade.veil(), last);
    last = fade.veil();
  }
  EXPECT_FLOAT_EQ(last, 0.f) << "clear after half a second";

  // Paused: the next scene still fades in.
  Time::setTimeScale(0.f);
  te.load(R"({"objects": [{"name": "Battle"}]})", 3);
  EXPECT_FLOAT_EQ(fade.veil(), 1.f);
  te.run(SceneFade::kSeconds / 2);
  EXPECT_GT(fade.veil(), 0.3f);
  EXPECT_LT(fade.veil(), 0.7f);
  te.run(SceneFade::kSeconds);
  EXPECT_FLOAT_EQ(fade.veil(), 0.f);
  Time::setTimeScale(1.f);
}

}  // namespace
}  // namespace cb
