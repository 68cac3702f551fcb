// Scene and template files: building, references, errors, and scene loads.

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/scene/FieldCodec.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/Template.h"
#include "store/StoreTestSupport.h"
#include "support/TestEngine.h"

namespace cb {
namespace {

// A plain struct, not a component: `describe` gives the JSON keys that an entry of a `troops`
// array may use. A key missing from the entry leaves the default, so an entry without `count` is
// one troop. A key not listed here is an error, which the `typ` case below relies on.
struct Troop {
  int type = 0;
  int count = 1;
  static void describe(StructFields<Troop>& f) {
    f.field("type", &Troop::type);
    f.field("count", &Troop::count);
  }
};

// Carries a field of each kind the tests read from files: numbers, text, a vector, references to
// an object and to a component, arrays of both references and structs, and a template. Keys left
// out of a file keep the defaults written here.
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
  // Not described to the registry below, so no file can set it. It is only a record of what
  // `onCreate` saw.
  bool awokeWithPanel = false;
  // Samples the reference at the moment of waking. It turns true only if `panel` was resolved by
  // then, so a loader that woke components before linking them would show up here.
  void onCreate() override { awokeWithPanel = bool(panel); }
};
// Ties each JSON key to its member. The keys and the type name also appear in the expected error
// messages below, so renaming one means changing those texts too.
CB_COMPONENT(Holder, t) {
  // The lower bound is inclusive: 0 loads, and -1 is refused with "it must be >= 0". The fixture's
  // `templates/unit.json` depends on this limit to fail.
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

// Marks its own object as kept while waking, so a scene file can ask for survival just by naming
// this component.
struct Keeper : Component {
  void onCreate() override { object().scene().keepAcrossScenes(&object()); }
};
// There are no fields to describe, but the registration is still needed for "Keeper" to be a known
// type in a scene file.
CB_COMPONENT(Keeper, t) {}

// Reads a unit template's record when it wakes, as the rosters do.
struct RosterReader : Component {
  Template unit;
  // The record itself is dropped; what matters is that reading it throws when the template has a
  // bad field. As this runs in `onCreate`, the error comes after the scene's objects were built,
  // not while they were being built.
  void onCreate() override { SceneLoader::readComponent<Holder>(unit); }
};
CB_COMPONENT(RosterReader, t) { t.field("unit", &RosterReader::unit); }

// `levels` objects, each the only child of the one before.
std::string nestedObjects(int levels) {
  // Opens every level first, puts a plain `{}` in the middle and then closes them all. For 2
  // levels the text is `{"name": "N", "children": [{"name": "N", "children": [{}]}]}`. It is built
  // in loops, so the helper itself does not recurse at 30000 levels.
  std::string text;
  for (int i = 0; i < levels; ++i) text += R"({"name": "N", "children": [)";
  text += "{}";
  for (int i = 0; i < levels; ++i) text += "]}";
  return text;
}

TEST(SceneFile, BuildsObjectsFieldsAndReferences) {
  test::TestEngine te;
  // Manager comes first and refers to objects written after it, so its references can be resolved
  // only once the whole file has been built.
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
  // Asserted, not just expected, as the lines below dereference the pointer.
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->lives, 5);
  EXPECT_FLOAT_EQ(h->speed, 2.5f);
  EXPECT_EQ(h->label, "等级 ");
  EXPECT_EQ(h->offset, glm::vec3(1, 2, 3));
  // The path leads to a child that is inactive in the file: a reference finds it all the same.
  ASSERT_TRUE(h->panel);
  EXPECT_EQ(h->panel->name, "Game panel");
  EXPECT_FALSE(h->panel->isActive());
  EXPECT_TRUE(h->awokeWithPanel) << "references are set before onCreate";
  ASSERT_TRUE(h->other);
  // `other` is a reference to a component, yet the file names only an object. It resolves to the
  // `Holder` on that object, so the check goes back from the component to its owner.
  EXPECT_EQ(&h->other->object(), te.scene().find("Canvas"));
  ASSERT_EQ(h->spawns.size(), 2u);
  EXPECT_EQ(h->spawns[1]->name, "Spawn B");
  ASSERT_EQ(h->troops.size(), 1u);
  EXPECT_EQ(h->troops[0].count, 4);
  EXPECT_EQ(te.scene().findAllWithTag("Enemy spawn position").size(), 2u);
  // This load passed no build index, and the active index is then 0.
  EXPECT_EQ(te.engine.scenes().activeBuildIndex(), 0);
}

TEST(SceneFile, TemplateCopiesGetTheirOwnReferencesAndOverrides) {
  test::TestEngine te;
  // The JSON is given directly, so the path serves as the template's name and no such file has to
  // exist. The reference starts with the template's own root, "@/Knight", and must lead to the
  // body of the same copy, not to that of the first Knight in the scene.
  const Template knight = Template::fromJson("templates/knight.json", nlohmann::json::parse(R"(
    {"name": "Knight", "tag": "Knight", "components": [{"type": "Holder", "lives": 2, "panel": "@/Knight/Body"}],
     "children": [{"name": "Body"}]})"));
  SceneObject* a = te.scene().createFrom(knight, glm::vec3(5, 0, 1), glm::quat(1, 0, 0, 0));
  SceneObject* b = te.scene().createFrom(knight, glm::vec3(-5, 0, 1), glm::quat(1, 0, 0, 0));
  EXPECT_EQ(a->get<Holder>()->panel.get(), a->findChild("Body"));
  EXPECT_EQ(b->get<Holder>()->panel.get(), b->findChild("Body"));
  EXPECT_EQ(b->transform.position(), glm::vec3(-5, 0, 1));
  // The order counts here: the tag lookup gives the copies in the order they were created.
  EXPECT_EQ(te.scene().findAllWithTag("Knight"), (std::vector<SceneObject*>{a, b}));
}

// A template with a child left for later ("Bar", with one child of its own) between two built
// ones; `onDemand` false gives the same template built all at once.
Template barTemplate(bool onDemand) {
  // Both variants come from this one text and differ only in the flag set on child 1, so any
  // difference between the two engines comes from building the bar late.
  nlohmann::json t = nlohmann::json::parse(R"(
    {"name": "Unit", "children": [
      {"name": "Model"},
      {"name": "Bar", "transform": {"position": [0, 2, 0]},
       "components": [{"type": "Holder", "lives": 7, "panel": "@/Unit/Model"}],
       "children": [{"name": "Fill"}]},
      {"name": "Label"}]})");
  t["children"][1]["onDemand"] = onDemand;
  return Template::fromJson(onDemand ? "templates/unit.json" : "templates/unit-whole.json", t);
}

TEST(SceneFile, ChildrenOnDemandAreBuiltWhenAskedForWithTheSerialsOfAWholeCopy) {
  // The same copies, three of them, built whole and with the bar left for later.
  test::TestEngine whole, held;
  // `w` and `h` run in parallel: the same index means the same copy, made at the same turn in each
  // engine. Serials can be compared only because both engines create their copies in the same
  // sequence.
  std::vector<SceneObject*> w, h;
  for (int i = 0; i < 3; ++i) {
    w.push_back(whole.scene().createFrom(barTemplate(false), glm::vec3(float(i), 0, 0), glm::quat(1, 0, 0, 0)));
    h.push_back(held.scene().createFrom(barTemplate(true), glm::vec3(float(i), 0, 0), glm::quat(1, 0, 0, 0)));
  }
  // A whole copy has 5 objects: Unit, Model, Bar, Fill and Label. A held one lacks Bar and Fill,
  // which makes 2 missing in each of 3 copies: 9 + 6 = 15.
  EXPECT_EQ(held.scene().objectCount() + 3 * 2, whole.scene().objectCount());
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(h[std::size_t(i)]->findChild("Bar"), nullptr) << "not built with the copy";
    EXPECT_EQ(h[std::size_t(i)]->serial(), w[std::size_t(i)]->serial());
    // Label follows the bar in the template, so its serial matches only if the numbers of both Bar
    // and Fill were set aside when the copy was made.
    EXPECT_EQ(h[std::size_t(i)]->findChild("Label")->serial(), w[std::size_t(i)]->findChild("Label")->serial())
        << "what comes after a held child keeps its number";
  }
  // Built late, and out of order: the middle copy first.
  SceneObject* bar = held.scene().buildOnDemand(*h[1], "Bar");
  ASSERT_NE(bar, nullptr);
  SceneObject* wholeBar = w[1]->findChild("Bar");
  EXPECT_EQ(bar->serial(), wholeBar->serial());
  EXPECT_EQ(bar->findChild("Fill")->serial(), wholeBar->findChild("Fill")->serial());
  // Model, Bar and Label: the late child must go in at index 1, not at the end.
  ASSERT_EQ(h[1]->children().size(), 3u);
  EXPECT_EQ(h[1]->children()[1], bar) << "in its place among its siblings";
  EXPECT_EQ(bar->parent(), h[1]);
  EXPECT_TRUE(bar->activeInTree());
  // The copy's root stands at x = 1 and the bar's own position is (0, 2, 0), which gives (1, 2, 0)
  // in the world.
  EXPECT_EQ(bar->transform.position(), glm::vec3(1, 2, 0)) << "placed relative to its parent as it stands";
  const Holder* holder = bar->get<Holder>();
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->lives, 7);
  // "@/Unit/Model" lies outside the part being built, so the late build has to resolve it against
  // the copy that already stands, here the middle one.
  EXPECT_EQ(holder->panel.get(), h[1]->findChild("Model")) << "its references name the copy's root";
  EXPECT_TRUE(holder->awokeWithPanel) << "woken once built, references set";

  EXPECT_EQ(held.scene().buildOnDemand(*h[1], "Bar"), bar) << "asked again: the same child";
  EXPECT_EQ(held.scene().buildOnDemand(*h[1], "Label"), h[1]->findChild("Label")) << "a child built at once";
  // A name the template does not have gives null and no exception, unlike a child whose
  // description is faulty.
  EXPECT_EQ(held.scene().buildOnDemand(*h[1], "Gone"), nullptr);

  // A copy destroyed before it asked lets go of what it held; the others still build theirs.
  held.scene().destroy(h[0]);
  // Lets the frame end, so that the destroyed copy is really gone before another one asks for its
  // bar.
  held.frames(1);
  SceneObject* last = held.scene().buildOnDemand(*h[2], "Bar");
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->serial(), w[2]->findChild("Bar")->serial());
}

TEST(SceneFile, ChildrenOnDemandThatCannotWaitAreRejectedWithFileAndPath) {
  struct Case {
    const char* what;
    std::string json;
    std::string message;
  };
  // Each message is the start of the path plus the reason, and is searched for within the full
  // error text. The paths count from the template's root, which has no prefix of its own.
  const std::vector<Case> cases = {
      {"a root", R"({"name": "U", "onDemand": true})",
       "templates/bad.json: /onDemand: only a child in a template can wait to be built on demand"},
      {"a template copy inside", R"({"name": "U", "children": [{"name": "B", "onDemand": true,
          "children": [{"template": "templates/x.json"}]}]})",
       "templates/bad.json: /children/0/children/0/template: a child built on demand holds no template copies"},
      {"one on demand inside another", R"({"name": "U", "children": [{"name": "B", "onDemand": true,
          "children": [{"name": "C", "onDemand": true}]}]})",
       "templates/bad.json: /children/0/children/0/onDemand: a child built on demand holds no children on demand"},
      {"no name to ask for", R"({"name": "U", "children": [{"onDemand": true}]})",
       "templates/bad.json: /children/0: a child built on demand needs a \"name\" string"},
      {"not a flag", R"({"name": "U", "children": [{"name": "B", "onDemand": "yes"}]})",
       "templates/bad.json: /children/0/onDemand: expected bool"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TestEngine te;
    try {
      // Both steps are inside the `try`: the case passes whether the template is refused when it
      // is read or when it is copied.
      te.scene().createFrom(Template::fromJson("templates/bad.json", nlohmann::json::parse(c.json)));
      ADD_FAILURE() << "built a broken template";
    } catch (const SceneError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    // Destruction completes with the frame, so the count is taken only after one has run.
    te.frames(1);
    EXPECT_EQ(te.scene().objectCount(), 0u) << "nothing of the broken copy may remain";
  }
  // A scene file holds nothing back: it is not kept once loaded.
  test::TestEngine te;
  try {
    te.load(R"({"objects": [{"name": "M", "children": [{"name": "B", "onDemand": true}]}]})");
    ADD_FAILURE() << "loaded a scene with a child on demand";
  } catch (const SceneError& e) {
    EXPECT_NE(std::string(e.what()).find("/objects/0/children/0/onDemand: only a child in a template"),
              std::string::npos)
        << e.what();
  }
  // A child whose description turns out faulty when built fails then, naming where.
  test::TestEngine late;
  // Kept outside the `try` on purpose: the copy must succeed although its held child names an
  // unknown component type. The fault may surface only when that child is asked for.
  SceneObject* u = late.scene().createFrom(Template::fromJson("templates/late.json", nlohmann::json::parse(
      R"({"name": "U", "children": [{"name": "B", "onDemand": true, "components": [{"type": "Manger"}]}]})")));
  try {
    late.scene().buildOnDemand(*u, "B");
    ADD_FAILURE() << "built a faulty child";
  } catch (const SceneError& e) {
    // The path is the child's place in the whole template, not one counted from the child that is
    // being built.
    EXPECT_NE(std::string(e.what()).find("templates/late.json: /children/0/components/0/type: unknown component type"),
              std::string::npos)
        << e.what();
  }
  late.frames(1);
  EXPECT_EQ(u->children().size(), 0u) << "nothing of the faulty child may remain";
}

TEST(SceneFile, ObjectsMarkedToSurviveOutliveSceneLoads) {
  test::TestEngine te;
  te.load(R"({"objects": [{"name": "ADManager", "components": [{"type": "Keeper"}]}, {"name": "Menu"}]})", 1);
  // A `Ref` turns false when its object is destroyed, so it can be tested after the load. A raw
  // pointer to the old menu could not be.
  Ref<SceneObject> ad(te.scene().find("ADManager"));
  Ref<SceneObject> menu(te.scene().find("Menu"));
  te.load(R"({"objects": [{"name": "Battle"}]})", 3);
  EXPECT_TRUE(ad);
  EXPECT_FALSE(menu);
  EXPECT_NE(te.scene().find("Battle"), nullptr);
  EXPECT_EQ(te.engine.scenes().activeBuildIndex(), 3);
}

TEST(SceneFile, BrokenFilesAreRejectedWithFileAndPathAndChangeNothing) {
  struct Case {
    std::string json;
    std::string message;
  };
  // In each pair the message is a part of the expected error, so a row may stop before a
  // suggestion or a long value. Most name the JSON path down to the faulty key or array element,
  // such as `/offset/1` for the second number.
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
      // Numbers the field cannot hold, and limits that keep content numbers from overflowing.
      {R"({"objects": [{"name": "M", "components": [{"type": "Holder", "troops": [{"count": 18446744073709551615}]}]}]})",
       "test.json: /objects/0/components/0/troops/0/count: int 18446744073709551615 is out of range"},
      {R"({"objects": [{"name": "M", "components": [{"type": "Holder", "speed": 1e39}]}]})",
       "test.json: /objects/0/components/0/speed: value 1e+39 is beyond the range of a float"},
      {R"({"objects": [{"name": "M", "components": [{"type": "Holder", "offset": [0, 1e300, 0]}]}]})",
       "test.json: /objects/0/components/0/offset/1: value 1e+300 is beyond the range of a float"},
      {R"({"objects": [{"name": "C", "components": [{"type": "Castle", "lives": -1}]}]})",
       "test.json: /objects/0/components/0/lives: value -1 is out of range; it must be >= 0"},
      {R"({"objects": [{"name": "S", "components": [{"type": "EnemySpawner", "extraEnemiesPerWave": 2147483647}]}]})",
       "test.json: /objects/0/components/0/extraEnemiesPerWave: value 2147483647 is out of range"},
      {R"({"objects": [{"name": "U", "components": [{"type": "Stats", "price": 2147483647}]}]})",
       "test.json: /objects/0/components/0/price: value 2147483647 is out of range"},
      // Depth and size: the building recurses over children, and a message shows only a piece.
      {R"({"objects": [)" + nestedObjects(30000) + "]}", "objects nest more than 100 deep"},
      {R"({"objects": [{"name": "M", "components": [{"type": "Holder", "offset": ")" + std::string(1 << 20, 'x') +
           R"("}]}]})",
       "test.json: /objects/0/components/0/offset: expected an array of 3 numbers, got \"xxx"},
  };
  // Every case gets a fresh engine with one good scene in it, so that there is something to lose
  // when the broken load fails.
  for (const auto& c : cases) {
    // Cut short because two of the cases are huge: one nests 30000 objects and another holds a
    // string of 1048576 characters.
    SCOPED_TRACE(c.json.substr(0, 200));
    test::TestEngine te;
    te.load(R"({"objects": [{"name": "Canvas"}]})");
    try {
      te.load(c.json);
      ADD_FAILURE() << "loaded a broken scene";
    } catch (const SceneError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << std::string(e.what()).substr(0, 1000);
      // The JSON path of a deep object is long itself; a value shows as a short piece.
      EXPECT_LT(std::string(e.what()).size(), 1500u) << "a message shows a piece of the value, not all of it";
    }
    te.frames(1);
    EXPECT_NE(te.scene().find("Canvas"), nullptr) << "the current scene must stay";
    EXPECT_EQ(te.scene().objectCount(), 1u) << "nothing of the broken file may remain";
  }
}

// Writes a small content folder for real engines to load from. The tests go by position in the
// scene table: 0 is a good scene, 1 another, 2 fails while building, 3 fails while waking, and 4
// is left for a test to write.
struct SceneTable : ::testing::Test {
  // A folder of its own: ctest runs the tests of this fixture side by side in separate processes.
  test::ScratchDir scratch;
  // Must stay declared after `scratch`: members are initialised in the order of declaration, and
  // this one reads the folder's path.
  std::filesystem::path dir = scratch.path;
  void SetUp() override {
    // The folders come first, since opening an output file does not create the directories above
    // it.
    std::filesystem::create_directories(dir / "scenes");
    std::filesystem::create_directories(dir / "templates");
    // `scenes/file.json` is listed but not written here. The table is still read with all five
    // entries, because a scene's file is needed only when that scene is loaded.
    write("scenes/table.json", R"({"scenes": ["scenes/a.json", "scenes/b.json", "scenes/broken.json",
        "scenes/wakes-broken.json", "scenes/file.json"]})");
    write("scenes/a.json", R"({"objects": [{"name": "A"}]})");
    write("scenes/b.json", R"({"objects": [{"name": "B"}]})");
    // The unknown type stops this scene while it is being built, before the current scene is given
    // up.
    write("scenes/broken.json", R"({"objects": [{"name": "X", "components": [{"type": "Nope"}]}]})");
    // Builds, but fails while waking: its roster reads a unit template with a field out of range.
    write("templates/unit.json", R"({"name": "Unit", "components": [{"type": "Holder", "lives": -1}]})");
    // The failing component sits between two ordinary objects, so the failure comes with objects
    // both before and after it that have to be cleared away.
    write("scenes/wakes-broken.json", R"({"objects": [{"name": "W"}, {"name": "Roster",
        "components": [{"type": "RosterReader", "unit": "templates/unit.json"}]}, {"name": "Z"}]})");
  }
  // The stream is a temporary, so the file is flushed and closed when the statement ends and can
  // be read at once. Writing the same name again replaces the text.
  void write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
};

TEST_F(SceneTable, LoadByBuildIndexHappensAtTheEndOfTheFrame) {
  Engine engine(EngineOptions{true, 1, dir.string()});
  ASSERT_EQ(engine.scenes().table().size(), 5u);
  ASSERT_TRUE(engine.scenes().loadNow(0));
  // Only asks for the change: A is still there on the next line, and the swap happens within the
  // frame that follows.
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
  // Index 7 is past the end of the five entries. It is refused like a broken file and counts as a
  // failure too, which makes the 2 expected below.
  EXPECT_FALSE(engine.scenes().loadNow(7));
  EXPECT_NE(engine.scene().find("A"), nullptr);
  EXPECT_EQ(engine.scenes().activeBuildIndex(), 0);
  EXPECT_EQ(engine.scenes().loadFailures(), 2);
}

TEST_F(SceneTable, BrokenFileTextIsRefusedWithTheFileAndTheProblem) {
  // The first two numbers, 1e400 and one of 400 nines, are both beyond a double, whose largest
  // value is about 1.8e308. The third text is balanced and fails by its depth alone; the last one
  // simply breaks off.
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {R"({"objects": [{"name": "X", "transform": {"position": [1e400, 0, 0]}}]})",
       "scenes/file.json: a number is out of range"},
      {R"({"objects": [{"name": "X", "transform": {"position": [)" + std::string(400, '9') + ", 0, 0]}}]}",
       "scenes/file.json: a number is out of range"},
      {R"({"objects": [{"name": "X", "tag": )" + std::string(60000, '[') + std::string(60000, ']') + "}]}",
       "scenes/file.json: nests arrays and objects more than 128 levels deep"},
      {R"({"objects": [)", "scenes/file.json: not valid JSON"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    write("scenes/file.json", c.text);
    Engine engine(EngineOptions{true, 1, dir.string()});
    ASSERT_TRUE(engine.scenes().loadNow(0));
    // Starts after the good load, so the text holds what the failing one reports. `loadNow`
    // returns false and logs the reason, where the `te.load` used above throws.
    test::LogCapture log;
    EXPECT_FALSE(engine.scenes().loadNow(4));
    EXPECT_NE(log.text().find(c.message), std::string::npos) << log.text().substr(0, 1000);
    EXPECT_LT(log.text().size(), 1000u);
    EXPECT_NE(engine.scene().find("A"), nullptr) << "the current scene stays";
  }
}

TEST_F(SceneTable, SceneThatFailsWhileWakingFailsItsLoadAndLeavesNoHalfScene) {
  for (const bool async : {false, true}) {
    SCOPED_TRACE(async ? "asynchronous load" : "direct load");
    Engine engine(EngineOptions{true, 1, dir.string()});
    ASSERT_TRUE(engine.scenes().loadNow(0));
    test::LogCapture log;
    if (async) {
      auto op = SceneManager::loadSceneAsync(3);
      // Loading takes a few frames; the limit of 4 keeps a load that never finishes from hanging
      // the test.
      for (int i = 0; i < 4 && !op->isDone(); ++i) engine.frame(1.f / 60);
      EXPECT_TRUE(op->isDone());
      // A failed load counts as done too, so `isDone` alone does not tell success from failure.
      EXPECT_TRUE(op->failed());
    } else {
      EXPECT_FALSE(engine.scenes().loadNow(3));
    }
    engine.frame(1.f / 60);
    EXPECT_NE(log.text().find("templates/unit.json: /components/0/lives: value -1 is out of range"), std::string::npos)
        << log.text();
    EXPECT_EQ(engine.scenes().loadFailures(), 1);
    // The old scene is already gone when waking fails, so there is none to go back to and the
    // index is -1. A scene that fails while building, as index 2 does, leaves the old index in
    // place.
    EXPECT_EQ(engine.scenes().activeBuildIndex(), -1);
    EXPECT_EQ(engine.scene().objectCount(), 0u) << "neither the old scene nor half of the new one is left";
    // The game goes on: the next load works.
    EXPECT_TRUE(engine.scenes().loadNow(1));
    EXPECT_NE(engine.scene().find("B"), nullptr);
  }
}

TEST_F(SceneTable, AsyncLoadReportsProgressThenActivates) {
  Engine engine(EngineOptions{true, 1, dir.string()});
  ASSERT_TRUE(engine.scenes().loadNow(0));
  auto op = SceneManager::loadSceneAsync(1);
  // Set before the first frame, so the load cannot activate before it is told to.
  op->activateWhenReady = false;
  std::vector<float> progress;
  for (int i = 0; i < 4; ++i) {
    engine.frame(1.f / 60);
    progress.push_back(op->progress());
  }
  // Progress is 0.45 after the first frame and 0.9 after the second, where it stays for as long as
  // activation is held back. The value 1 is kept for a scene that has become active.
  EXPECT_EQ(progress, (std::vector<float>{0.45f, 0.9f, 0.9f, 0.9f}));
  EXPECT_NE(engine.scene().find("A"), nullptr);
  EXPECT_EQ(engine.scene().find("B"), nullptr) << "a held scene is built but not active";
  op->activateWhenReady = true;
  // One frame is enough once the hold is lifted, since the scene has been built already: A goes
  // and B takes its place within it.
  engine.frame(1.f / 60);
  EXPECT_TRUE(op->isDone());
  EXPECT_FLOAT_EQ(op->progress(), 1.f);
  EXPECT_EQ(engine.scene().find("A"), nullptr);
  EXPECT_NE(engine.scene().find("B"), nullptr);
}

}  // namespace
}  // namespace cb
