// Lights in scene files.

#include <gtest/gtest.h>

#include "platform/render/Light.h"
#include "platform/scene/FieldCodec.h"
#include "support/TestEngine.h"

namespace cb {
namespace {

// Checks that a light's fields in scene JSON reach the Light component, and that bad ones stop the
// load. The helper leaves the Light object open after its type, so the added fields begin with a
// comma before it closes the brackets. Both tests load that text into a fresh TestEngine; one
// reads the component back, the other catches the SceneError.
std::string withLight(const std::string& fields) {
  return R"({"objects": [{"name": "Lamp", "components": [{"type": "Light")" + fields + "}]}]}";
}

TEST(LightTest, SceneFilesSetTypeColourAndCone) {
  test::TestEngine te;
  te.load(withLight(R"(, "lightType": "spot", "color": [1, 0.5, 0, 1], "intensity": 2, "range": 80, "spotAngle": 20)"));
  const Light* l = te.scene().find("Lamp")->get<Light>();
  ASSERT_TRUE(l);
  EXPECT_EQ(l->type, LightType::Spot);
  EXPECT_EQ(l->color, glm::vec4(1, 0.5f, 0, 1));
  EXPECT_EQ(l->intensity, 2.f);
  EXPECT_EQ(l->range, 80.f);
  EXPECT_EQ(l->spotAngle, 20.f);
}

TEST(LightTest, BadValuesAreRejectedWithTheirPlace) {
  struct Case {
    const char* fields;
    const char* message;
  };
  for (const Case& c : std::vector<Case>{{R"(, "lightType": "spto")", "did you mean 'spot'"},
                                         {R"(, "lightType": 2)", "expected string"},
                                         {R"(, "spotAngle": 180)", "out of range"},
                                         {R"(, "intensity": -1)", "out of range"}}) {
    test::TestEngine te;
    try {
      te.load(withLight(c.fields));
      ADD_FAILURE() << c.fields << " was accepted";
    } catch (const SceneError& e) {
      const std::string what = e.what();
      // The message has to lead to the first component of the first object, so the author of a
      // scene can find the bad field.
      EXPECT_NE(what.find("test.json: /objects/0/components/0/"), std::string::npos) << what;
      EXPECT_NE(what.find(c.message), std::string::npos) << what;
    }
  }
}

}  // namespace
}  // namespace cb
