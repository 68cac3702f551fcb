// Scene and template files: building, references, errors, and scene loads.

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/scene/FieldCodec.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/Template.h"
#include "support/TestEngine.h"

namespace cb {
namespace {

// Loads scene JSON and checks the objects, fields and references it produces, and what stays in
// place when a load fails. The component tables tie JSON keys to members, so the keys in the test
// strings must match the registered names. The first tests hand inline JSON to a TestEngine, whose
// load throws SceneError on a bad file. The later ones use a fixture that writes a scene table to
// a temporary directory and loads by index, at once, at the end of a frame or asynchronously.
struct Troop {
  int type = 0;
  int count = 1;
  static void describe(StructFields<Troop>& f) {
    f.field("type", &Troop::type);
    f.field("count", &Troop::count);
  }
};

// Carries fields of many kinds: numbers, text, a vector, references to an object and to a
// component, lists, nested structs and a template. Each has a default, so a test needs to name
// just the fields it cares about. awokeWithPanel is left out of the table and so cannot be set
// from JSON.
struct Holder : Component {
  int lives = 3;
  float speed = 1.f;
  std::string label;
  glm::vec3 offset{0.f};
  Ref<SceneObject> panel;
  Ref<Holder> other;
  std::vector<Ref<SceneObject>> spawns;
  std::vector<Troop> troops;
  Template unit;
  bool awokeWithPanel = false;
  // Samples the reference at creation time, since a look at panel after the load could not tell
  // whether it was bound before or after this hook.
  void onCreate() override { awokeWithPanel = bool(panel); }
};
CB_COMPONENT(Holder, t) {
  // The lower bound is what turns "lives": -1 into the out of range error expected below; 0 itself
  // is allowed.
  t.field("lives", &Holder::lives).atLeast(0);
  t.field("speed", &Holder::speed);
  t.field("label", &Holder::label);
  t.field("offset", &Holder::offset);
  t.field("panel", &Holder::panel);
  t.field("other", &Holder::other);
  t.field("spawns", &Holder::spawns);
  t.field("troops", &Holder::troops);
  t.field("unit", &Holder::unit);
}

// Marks its own object from onCreate, so naming this component in the JSON is enough to carry the
// object over to the next scene.
struct Keeper : Component {
  void onCreate() override { object().scene().keepAcrossScenes(&object()); }
};
// The table is empty, but the registration is still needed for "type": "Keeper" to resolve in a
// scene file.
CB_COMPONENT(Keeper, t) {}

TEST(SceneFile, BuildsObjectsFieldsAndReferences) {
  test::TestEngine te;
  // Manager comes first and refers to objects written after it, so references can be resolved only
  // once the objects of the whole file are known. The label ends in a space and holds non-ASCII
  // text to show that strings arrive unaltered.
  te.load(R"({"objects": [
    {"name": "Manager", "components": [{"type": "Holder", "lives": 5, "speed": 2.5, "label": "等级 ",
       "offset": [1, 2, 3], "panel": "@/Canvas/Game panel", "other": "@/Canvas",
       "spawns": ["@/Spawn A", "@/Spawn B"], "troops": [{"type": 2, "count": 4}]}]},
    {"name": "Canvas", "components": [{"type": "Holder"}],
     "children": [{"name": "Game panel", "active": false, "tag": "Panel",
                   "transform": {"position": [0, 1, 0], "rotation": [0, 90, 0]}}]},
    {"name": "Spawn A", "tag": "Enemy spawn position"},
    {"name": "Spawn B", "tag": "Enemy spawn position"}
  ]})");
  auto* h = te.scene().find("Manager")->get<Holder>();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->lives, 5);
  EXPECT_FLOAT_EQ(h->speed, 2.5f);
  EXPECT_EQ(h->label, "等级 ");
  EXPECT_EQ(h->offset, glm::vec3(1, 2, 3));
  ASSERT_TRUE(h->panel);
  EXPECT_EQ(h->panel->name, "Game panel");
  // The reference must also find an object that the file makes inactive.
  EXPECT_FALSE(h->panel->isActive());
  EXPECT_TRUE(h->awokeWithPanel) << "references are set before onCreate";
  ASSERT_TRUE(h->other);
  // The path "@/Canvas" names an object, while the field is a Ref<Holder>; it binds to the Holder
  // on that object, so the check goes back through object().
  EXPECT_EQ(&h->other->object(), te.scene().find("Canvas"));
  ASSERT_EQ(h->spawns.size(), 2u);
  EXPECT_EQ(h->spawns[1]->name, "Spawn B");
  ASSERT_EQ(h->troops.size(), 1u);
  EXPECT_EQ(h->troops[0].count, 4);
  EXPECT_EQ(te.scene().findAllWithTag("Enemy spawn position").size(), 2u);
  EXPECT_EQ(te.engine.scenes().activeBuildIndex(), 0);
}

TEST(SceneFile, TemplateCopiesGetTheirOwnReferencesAndOverrides) {
  test::TestEngine te;
  // The path in "panel" starts at the template's own root, Knight, and not at a root of the scene
  // the copy is placed in.
  const Template knight = Template::fromJson("templates/knight.json", nlohmann::json::parse(R"(
    {"name": "Knight", "tag": "Knight", "components": [{"type": "Holder", "lives": 2, "panel": "@/Knight/Body"}],
     "children": [{"name": "Body"}]})"));
  // Both copies are called Knight and have a child called Body, so a lookup by path in the scene
  // could give both the same panel. Each must point to its own child.
  SceneObject* a = te.scene().createFrom(knight, glm::vec3(5, 0, 1), glm::quat(1, 0, 0, 0));
  SceneObject* b = te.scene().createFrom(knight, glm::vec3(-5, 0, 1), glm::quat(1, 0, 0, 0));
  EXPECT_EQ(a->get<Holder>()->panel.get(), a->findChild("Body"));
  EXPECT_EQ(b->get<Holder>()->panel.get(), b->findChild("Body"));
  EXPECT_EQ(b->transform.position(), glm::vec3(-5, 0, 1));
  // The vector comparison also fixes the order: the copy made first comes first.
  EXPECT_EQ(te.scene().findAllWithTag("Knight"), (std::vector<SceneObject*>{a, b}));
}

TEST(SceneFile, ObjectsMarkedToSurviveOutliveSceneLoads) {
  test::TestEngine te;
  te.load(R"({"objects": [{"name": "ADManager", "components": [{"type": "Keeper"}]}, {"name": "Menu"}]})", 1);
  // A Ref turns false when its object is gone, so both can still be tested after the next load; a
  // plain pointer to Menu would dangle.
  Ref<SceneObject> ad(te.scene().find("ADManager"));
  Ref<SceneObject> menu(te.scene().find("Menu"));
  te.load(R"({"objects": [{"name": "Battle"}]})", 3);
  EXPECT_TRUE(ad);
  EXPECT_FALSE(menu);
  EXPECT_NE(te.scene().find("Battle"), nullptr);
  EXPECT_EQ(te.engine.scenes().activeBuildIndex(), 3);
}

TEST(SceneFile, BrokenFilesAreRejectedWithFileAndPathAndChangeNothing) {
  // message is searched for within the error text, so it can be a part of what() and need not
  // equal it.
  struct Case {
    const char* json;
    const char* message;
  };
  // Each message gives the file, the JSON path of the culprit and the reason. A bad value is
  // reported at the field itself (/objects/0/components/0/lives), an unknown key at the object
  // that holds it (/objects/0/components/0). Near misses and old names add a suggestion.
  const std::vector<Case> cases = {
      {R"({"objects": [{"name": "M", "components": [{"type": "Manger"}]}]})",
       "test.json: /objects/0/components/0/type: unknown component type 'Manger'"},
      {R"({"objects": [{"name": "M", "components": [{"type": "Holder", "live": 3}]}]})",
       "test.json: /objects/0/components/0: unknown field 'live' of Holder; did you mean 'lives'?"},
      {R"({"objects": [{"name": "M", "components": [{"type": "Holder", "lives": "three"}]}]})",
       "test.json: /objects/0/components/0/lives: expected int, got string"},
      {R"({"objects": [{"name": "M", "components": [{"type": "Holder", "lives": -1}]}]})",
       "test.json: /objects/0/components/0/lives: value -1 is out of range; it must be >= 0"},
      {R"({"objects": [{"name": "M", "components": [{"type": "Holder", "panel": "@/Canvas/Gone"}]}]})",
       "test.json: /objects/0/components/0/panel: dangling reference: no object at '@/Canvas/Gone' in this file"},
      {R"({"objects": [{"name": "M", "components": [{"type": "Holder", "panel": "Canvas"}]}]})",
       "test.json: /objects/0/components/0/panel: expected a reference \"@/Root/Child\" or null"},
      {R"({"objects": [{"name": "M", "components": [{"type": "Holder", "offset": [1, 2]}]}]})",
       "test.json: /objects/0/components/0/offset: expected an array of 3 numbers"},
      {R"({"objects": [{"name": "M", "components": [{"type": "Holder", "troops": [{"typ": 1}]}]}]})",
       "test.json: /objects/0/components/0/troops/0: unknown field 'typ'; did you mean 'type'?"},
      {R"({"objects": [{"name": "M", "components": [{"type": "Holder", "unit": "templates/none.json"}]}]})",
       "test.json: /objects/0/components/0/unit: templates/none.json: cannot open"},
      {R"({"objects": [{"name": "M", "components": [{"type": "RectTransform"}]}]})",
       "test.json: /objects/0/components/0/type: unknown component type 'RectTransform'; did you mean 'UiRect'? "
       "('RectTransform' is its old name)"},
      {R"({"objects": [{"name": "M", "components": [{"type": "UiRect", "sizeDelta": [1, 2]}]}]})",
       "test.json: /objects/0/components/0: unknown field 'sizeDelta' of UiRect; did you mean 'sizeOffset'? "
       "('sizeDelta' is its old name)"},
      {R"({"objects": [{"name": "M", "childs": []}]})",
       "test.json: /objects/0: unknown object key 'childs'; did you mean 'children'?"},
      {R"({"objects": [{"name": "M", "children": [{"name": "C", "transform": {"pos": [0,0,0]}}]}]})",
       "test.json: /objects/0/children/0/transform: unknown transform key 'pos'"},
      {R"({"objets": []})", "test.json: /: a scene file is an object with an \"objects\" array"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    // A new engine for each case keeps one failed load from affecting the object count of the
    // next.
    test::TestEngine te;
    te.load(R"({"objects": [{"name": "Canvas"}]})");
    try {
      te.load(c.json);
      // Reached only when load returns without throwing. An exception other than SceneError is not
      // caught here and fails the test as a whole.
      ADD_FAILURE() << "loaded a broken scene";
    } catch (const SceneError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    // Runs a frame first, so that work a failed load had left for later would show up in the
    // checks below.
    te.frames(1);
    EXPECT_NE(te.scene().find("Canvas"), nullptr) << "the current scene must stay";
    // The one object is Canvas from the valid scene; a half-built "M" would make it 2.
    EXPECT_EQ(te.scene().objectCount(), 1u) << "nothing of the broken file may remain";
  }
}

// Gives each test its own data directory with a scene table and three scenes. The engines are
// locals of the test bodies, so they are gone before TearDown deletes the files.
struct SceneTable : ::testing::Test {
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("cb-scenes-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                               "-" + std::to_string(std::rand()));
  void SetUp() override {
    // Creates dir and its scenes folder in one call; ofstream does not create missing directories,
    // so this must precede the writes.
    std::filesystem::create_directories(dir / "scenes");
    // The position in this list is the build index: a is 0, b is 1 and broken is 2.
    write("scenes/table.json", R"({"scenes": ["scenes/a.json", "scenes/b.json", "scenes/broken.json"]})");
    write("scenes/a.json", R"({"objects": [{"name": "A"}]})");
    write("scenes/b.json", R"({"objects": [{"name": "B"}]})");
    // Well-formed JSON with an unregistered component type, so the load fails on the content and
    // not in the parser.
    write("scenes/broken.json", R"({"objects": [{"name": "X", "components": [{"type": "Nope"}]}]})");
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  // The temporary stream is closed at the end of the statement, so the text is on file before an
  // engine reads it.
  void write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
};

TEST_F(SceneTable, LoadByBuildIndexHappensAtTheEndOfTheFrame) {
  Engine engine(EngineOptions{true, 1, dir.string()});
  ASSERT_EQ(engine.scenes().table().size(), 3u);
  ASSERT_TRUE(engine.scenes().loadNow(0));
  // This only requests the change: A must still be found on the next line, and the swap comes with
  // the frame after it. loadNow above switches at once.
  SceneManager::loadScene(1);
  EXPECT_NE(engine.scene().find("A"), nullptr);
  engine.frame(1.f / 60);
  EXPECT_EQ(engine.scene().find("A"), nullptr);
  EXPECT_NE(engine.scene().find("B"), nullptr);
  EXPECT_EQ(SceneManager::activeSceneIndex(), 1);
}

TEST_F(SceneTable, BrokenSceneKeepsTheCurrentOne) {
  Engine engine(EngineOptions{true, 1, dir.string()});
  ASSERT_TRUE(engine.scenes().loadNow(0));
  EXPECT_FALSE(engine.scenes().loadNow(2));
  // Index 7 lies beyond the three entries, while index 2 exists but cannot be built. Both come
  // back as false, where the TestEngine load throws.
  EXPECT_FALSE(engine.scenes().loadNow(7));
  EXPECT_NE(engine.scene().find("A"), nullptr);
  EXPECT_EQ(engine.scenes().activeBuildIndex(), 0);
}

TEST_F(SceneTable, AsyncLoadReportsProgressThenActivates) {
  Engine engine(EngineOptions{true, 1, dir.string()});
  ASSERT_TRUE(engine.scenes().loadNow(0));
  auto op = SceneManager::loadSceneAsync(1);
  // Has to be set before the first frame runs, or the scene could become active as soon as it is
  // built.
  op->activateWhenReady = false;
  std::vector<float> progress;
  for (int i = 0; i < 4; ++i) {
    engine.frame(1.f / 60);
    progress.push_back(op->progress());
  }
  // Progress reaches 0.45 after one frame and 0.9 after two, then stays at 0.9 for as long as
  // activation is held back. The last step to 1 comes with activation.
  EXPECT_EQ(progress, (std::vector<float>{0.45f, 0.9f, 0.9f, 0.9f}));
  EXPECT_NE(engine.scene().find("A"), nullptr);
  EXPECT_EQ(engine.scene().find("B"), nullptr) << "a held scene is built but not active";
  op->activateWhenReady = true;
  // One frame is enough to activate, because the held scene has already been built.
  engine.frame(1.f / 60);
  EXPECT_TRUE(op->isDone());
  EXPECT_FLOAT_EQ(op->progress(), 1.f);
  EXPECT_EQ(engine.scene().find("A"), nullptr);
  EXPECT_NE(engine.scene().find("B"), nullptr);
}

}  // namespace
}  // namespace cb
