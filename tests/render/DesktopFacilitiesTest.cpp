// The smaller desktop facilities: the game's sounds, screenshots, model looks in scene files.

#include <filesystem>

#include <gtest/gtest.h>
#include <stb_image.h>

#include "platform/audio/AudioClip.h"
#include "platform/audio/GameSounds.h"
#include "platform/core/SceneObject.h"
#include "platform/render/ModelLook.h"
#include "platform/render/Screenshot.h"
#include "store/StoreTestSupport.h"
#include "support/TestEngine.h"

namespace cb::test {
namespace {

// Each test calls a facility directly or loads a small JSON scene into its own TestEngine, then
// checks the result. The tests share no variables, so each can run alone. The failure cases expect
// an exception and search its message for the words a user needs, so rewording those errors can
// break them.
TEST(GameSounds, EveryNamedSoundIsInTheLibraryFromTheStart) {
  for (const std::string& name : gameSoundNames()) {
    const AudioClipPtr clip = AudioClips::find(name);
    ASSERT_TRUE(clip) << name;
    // The largest absolute sample, so a clip that swings mostly negative still counts as loud;
    // above 1 it would exceed full scale.
    float peak = 0.f;
    for (float s : clip->samples()) peak = std::max(peak, std::abs(s));
    EXPECT_GT(peak, 0.05f) << name << " is silent";
    EXPECT_LE(peak, 1.f) << name;
  }
  EXPECT_LT(AudioClips::find("click")->length(), 0.1f);      // a click is short
  EXPECT_NEAR(AudioClips::find("music")->length(), 16.f, 0.2f);  // 32 beats at 120 a minute
  EXPECT_GT(AudioClips::find("victory")->length(), 2.f);
}

TEST(GameSounds, SceneFilesNameThem) {
  TestEngine te;
  te.load(R"({"objects": [{"name": "Music", "components": [{"type": "AudioSource", "clip": "victory"}]}]})");
  SUCCEED();  // an unknown clip name would have thrown SceneError
}

TEST(Screenshot, WritesAPngThatReadsBack) {
  const test::ScratchDir scratch;
  const auto path = scratch / "screenshot.png";
  // 4 x 2 pixels of 3 bytes give 24 values, 0 to 230 in steps of 10. None wraps or repeats, so
  // swapped rows or channels would show.
  std::vector<std::uint8_t> rgb(4 * 2 * 3);
  for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = std::uint8_t(i * 10);
  writePng(path.string(), 4, 2, rgb);
  int w = 0, h = 0, n = 0;
  // The last argument forces three channels on return, whatever the file holds; n receives the
  // file's own count.
  unsigned char* back = stbi_load(path.string().c_str(), &w, &h, &n, 3);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(w, 4);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(std::vector<std::uint8_t>(back, back + rgb.size()), rgb);
  stbi_image_free(back);
}

TEST(Screenshot, BadSizeOrFolderIsAClearError) {
  // 12 bytes fit 2 x 2 pixels exactly, while 3 x 3 needs 27. The second call therefore has a valid
  // size and only its folder is wrong.
  std::vector<std::uint8_t> rgb(12);
  try {
    writePng("/tmp/x.png", 3, 3, rgb);
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("3 x 3"), std::string::npos) << e.what();
  }
  try {
    writePng("/nonexistent-folder-for-test/x.png", 2, 2, rgb);
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("does not exist"), std::string::npos) << e.what();
  }
}

TEST(ModelLook, SceneFilesNameModelsAndAMistakeIsNamed) {
  TestEngine te;
  te.load(R"({"objects": [{"name": "Rider", "components": [{"type": "ModelLook", "model": "lancer", "scale": 1.5}]},
                          {"name": "Rock", "components": [{"type": "ModelLook", "model": "rock"}]}]})");
  const ModelLook* rider = te.scene().find("Rider")->get<ModelLook>();
  // One name in the scene can fill two fields: "lancer" sets both the Unit look and which unit it
  // is.
  EXPECT_EQ(rider->model.model, LookModel::Unit);
  EXPECT_EQ(rider->model.unit, ModelKind::Lancer);
  EXPECT_FLOAT_EQ(rider->scale, 1.5f);
  EXPECT_EQ(te.scene().find("Rock")->get<ModelLook>()->model.model, LookModel::Rock);
  try {
    te.load(R"({"objects": [{"name": "X", "components": [{"type": "ModelLook", "model": "lancr"}]}]})");
    FAIL();
  } catch (const SceneError& e) {
    const std::string m = e.what();
    // The path counts from zero, so it points at the first component of the first object.
    EXPECT_NE(m.find("/objects/0/components/0/model"), std::string::npos) << m;
    EXPECT_NE(m.find("lancer"), std::string::npos) << m;  // the suggestion
  }
}

}  // namespace
}  // namespace cb::test
