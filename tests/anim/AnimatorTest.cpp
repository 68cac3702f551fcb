// Animators: normalized time, bool and trigger transitions, exit times,
// cross-fades, controllers read from scene files, and one controller shared by
// the copies of a template.

#include <gtest/gtest.h>

#include "platform/anim/Animator.h"
#include "platform/core/Scene.h"
#include "platform/core/Workers.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/Template.h"
#include "support/TestEngine.h"

namespace cb {
namespace {

// A unit's controller much like the battle's: idle, walk, attack and die.
const char* kUnitController = R"({
  "parameters": {"Idle": "bool", "Attacking": "bool", "Start": "trigger", "Die": "trigger"},
  "states": [{"name": "Idle", "length": 2.0},
             {"name": "Walk", "length": 1.0},
             {"name": "Attack", "length": 0.5},
             {"name": "Die", "length": 1.5, "loop": false}],
  "transitions": [
    {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "Start"}]},
    {"from": "Walk", "to": "Attack", "conditions": [{"parameter": "Attacking", "is": true}], "duration": 0.25},
    {"from": "Attack", "to": "Walk", "conditions": [{"parameter": "Attacking", "is": false}], "exitTime": 1.0},
    {"from": "Walk", "to": "Idle", "conditions": [{"parameter": "Start"}]},
    {"to": "Die", "conditions": [{"parameter": "Die"}]}
  ]})";

// Loads a scene with the controller text spliced into the Animator on Knight/Model, so a malformed
// controller throws from this constructor. The scene inside te owns the animator, so anim is valid
// only while the rig lives and the object stays in the scene.
struct AnimRig {
  test::TestEngine te;
  Animator* anim = nullptr;
  explicit AnimRig(const char* controllerJson = kUnitController) {
    te.load(std::string(R"({"objects": [{"name": "Knight", "children": [{"name": "Model",
              "components": [{"type": "Animator", "controller": )") +
            controllerJson + "}]}]}]}");
    anim = te.scene().find("Knight/Model")->get<Animator>();
  }
};

TEST(Animator, NormalizedTimeGrowsAcrossLoopsAndStopsAtOneWithoutLooping) {
  AnimRig r;
  EXPECT_EQ(r.anim->currentStateName(), "Idle") << "the first state is the default";
  // 5 s over a 2 s clip gives 2.5: the whole part counts finished loops and the fraction is the
  // place in the current one.
  r.te.run(5.f);  // Idle is 2 s long
  EXPECT_NEAR(r.anim->normalizedTime(), 2.5f, 1e-3f) << "halfway through the third loop";

  // At double speed, half a second advances the clip by 1 s, which is 0.5 of Idle's length and
  // takes 2.5 to 3.0.
  r.anim->speed = 2.f;
  r.te.run(0.5f);
  EXPECT_NEAR(r.anim->normalizedTime(), 3.f, 1e-3f) << "speed scales the clock";

  r.anim->setTrigger("Die");
  r.te.frames(1);
  EXPECT_EQ(r.anim->currentStateName(), "Die");
  // 0.375 s x 2 / 1.5 s = 0.5. At 60 frames a second that is 22.5 frames, so rounding to a whole
  // frame moves the result by about 0.011, which the wider tolerance absorbs.
  r.te.run(0.375f);  // a quarter of the 1.5 s clip at double speed
  EXPECT_NEAR(r.anim->normalizedTime(), 0.5f, 2e-2f);
  r.te.run(3.f);
  EXPECT_FLOAT_EQ(r.anim->normalizedTime(), 1.f) << "a non-looping state holds its last frame";
}

TEST(Animator, ATriggerFiresOneTransitionAndIsConsumed) {
  AnimRig r;
  r.anim->setTrigger("Start");
  // getBool reads a trigger too: true while it is pending, false once it has been consumed or
  // reset.
  EXPECT_TRUE(r.anim->getBool("Start"));
  r.te.frames(1);
  EXPECT_EQ(r.anim->currentStateName(), "Walk");
  EXPECT_FALSE(r.anim->getBool("Start")) << "the transition used the trigger up";
  // Idle -> Walk and Walk -> Idle both test Start. If the first transition left the trigger set,
  // one of these frames would send the unit back to Idle.
  r.te.frames(5);
  EXPECT_EQ(r.anim->currentStateName(), "Walk") << "Walk -> Idle also tests Start, but it was consumed";

  // A trigger that nothing tests yet waits until a transition can use it; resetTrigger withdraws it.
  r.anim->setBool("Attacking", true);
  // Walk -> Attack has no exit time, so its 0.25 s fade starts at once and is over well within
  // this half second. From Attack no transition tests Start, which is what leaves the trigger
  // below pending.
  r.te.run(0.5f);
  ASSERT_EQ(r.anim->currentStateName(), "Attack");
  r.anim->setTrigger("Start");
  r.te.frames(3);
  EXPECT_TRUE(r.anim->getBool("Start"));
  r.anim->resetTrigger("Start");
  EXPECT_FALSE(r.anim->getBool("Start"));
}

TEST(Animator, BoolTransitionsCrossFadeAndWaitForTheirExitTime) {
  AnimRig r;
  r.anim->play("Walk");
  r.anim->setBool("Attacking", true);
  // One frame is enough to start the fade but not to finish it, so both ends can be seen:
  // currentStateName still gives the state being left and nextStateName the one coming in.
  r.te.frames(1);
  EXPECT_TRUE(r.anim->isInTransition());
  EXPECT_EQ(r.anim->currentStateName(), "Walk") << "during a cross-fade the current state is the one left";
  EXPECT_EQ(r.anim->nextStateName(), "Attack");
  // With the frame before it, this outlasts the 0.25 s fade. Attack's clock has been running since
  // the fade began, so it stands near 0.27 / 0.5 = 0.53 rather than at 0 when Attack becomes the
  // current state.
  r.te.run(0.27f);
  EXPECT_FALSE(r.anim->isInTransition());
  EXPECT_EQ(r.anim->currentStateName(), "Attack");
  EXPECT_NEAR(r.anim->normalizedTime(), 0.5f, 0.05f) << "the new state played during the 0.25 s fade";

  // Attack -> Walk waits for the end of the current attack loop, also in a later loop.
  r.te.run(0.5f);
  // Attack has reached about 1.53 by now. The next 0.15 s adds 0.3 and gives 1.83, still short of
  // the loop's end at 2.0; the 0.15 s after that passes it, and the switch, having no duration, is
  // immediate.
  r.anim->setBool("Attacking", false);
  r.te.run(0.15f);
  EXPECT_EQ(r.anim->currentStateName(), "Attack");
  EXPECT_GT(r.anim->normalizedTime(), 1.7f);
  r.te.run(0.15f);
  EXPECT_EQ(r.anim->currentStateName(), "Walk");
}

TEST(Animator, ExitTimeBelowOneOffersTheTransitionInEveryLoop) {
  AnimRig r(R"({"parameters": {"Shoot": "bool"},
    "states": [{"name": "Aim", "length": 1.0}, {"name": "Release", "length": 1.0}],
    "transitions": [{"from": "Aim", "to": "Release", "exitTime": 0.9,
                     "conditions": [{"parameter": "Shoot", "is": true}]}]})");
  r.te.run(1.5f);
  // The clock is at 1.5 here. Were the exit time compared with the total, 1.5 would already be
  // past 0.9 and Aim would be left on the next frame; it is tested within the current loop, so the
  // next chance comes at 1.9.
  r.anim->setBool("Shoot", true);
  r.te.run(0.3f);  // 1.8: past this loop's window at 0.9 .. 1.0, short of the next
  EXPECT_EQ(r.anim->currentStateName(), "Aim");
  r.te.run(0.15f);  // 1.95
  EXPECT_EQ(r.anim->currentStateName(), "Release");
}

TEST(Animator, AnyStateTransitionsDoNotRestartTheStateTheyLeadTo) {
  AnimRig r;
  r.anim->setTrigger("Die");
  // Half of the 1.5 s clip. The transition to Die names no "from", so it is also a candidate while
  // Die itself is playing, and the second trigger below could take it again.
  r.te.run(0.75f);
  ASSERT_EQ(r.anim->currentStateName(), "Die");
  const float halfway = r.anim->normalizedTime();
  r.anim->setTrigger("Die");
  // A restart would drop the time to nearly 0, so a value above halfway shows that the clip simply
  // went on.
  r.te.frames(1);
  EXPECT_GT(r.anim->normalizedTime(), halfway) << "dying again does not restart the clip";
}

TEST(Animator, EnablingAgainStartsOverWithTheDefaults) {
  AnimRig r;
  r.anim->setBool("Idle", true);
  r.anim->play("Attack", 0.5f);
  EXPECT_EQ(r.anim->currentStateName(), "Attack");
  // No frame runs between these calls and the checks, so switching the object off and on must
  // itself restore the first state and the parameter defaults.
  r.anim->object().setActive(false);
  r.anim->object().setActive(true);
  EXPECT_EQ(r.anim->currentStateName(), "Idle");
  EXPECT_FALSE(r.anim->getBool("Idle"));
}

TEST(Animator, UnknownNamesAreIgnored) {
  AnimRig r;
  // Misspelled on purpose. At run time a wrong name or a wrong parameter type changes nothing and
  // throws nothing, and reading an unknown bool gives false; wrong names inside a controller, by
  // contrast, are refused when the scene loads.
  r.anim->setBool("Attackign", true);
  r.anim->setFloat("Idle", 2.f);  // a bool, not a float
  r.anim->play("Jump");
  EXPECT_FALSE(r.anim->getBool("Attackign"));
  EXPECT_FALSE(r.anim->getBool("Idle"));
  EXPECT_EQ(r.anim->currentStateName(), "Idle");
}

TEST(Animator, ControllerSetInCodeTakesEffect) {
  test::TestEngine te;
  auto* anim = te.scene().createObject("Model")->add<Animator>();
  LoadContext ctx;
  ctx.file = "code";
  anim->controller = AnimatorController::parse(nlohmann::json::parse(kUnitController), ctx, "");
  // The trigger is set before any frame has run, so the assignment above must already have given
  // the animator this controller's parameters. Otherwise Start would be an unknown name and be
  // ignored.
  anim->setTrigger("Start");
  te.frames(1);
  EXPECT_EQ(anim->currentStateName(), "Walk");
}

TEST(Animator, ScenesWithBrokenControllersAreRejectedWithThePath) {
  struct Case {
    const char* controller;
    const char* message;
  };
  // The messages are fragments searched for in the error text, so an entry can check the path, the
  // wording or both. The catch block separately requires the path from the scene's root down to
  // the controller.
  const Case cases[] = {
      {R"({"states": []})", "/states: a controller needs a non-empty array of states"},
      {R"({"states": [{"name": "Idle", "length": 0}]})", "/states/0/length: a clip length must be above 0"},
      {R"({"states": [{"name": "Idle"}, {"name": "Idle"}]})", "/states/1/name: state 'Idle' is declared twice"},
      {R"({"states": [{"name": "Idle"}], "transitions": [{"to": "Idel", "exitTime": 1}]})",
       "/transitions/0/to: unknown state 'Idel'; did you mean 'Idle'?"},
      {R"({"parameters": {"Attacking": "bool"}, "states": [{"name": "A"}],
           "transitions": [{"to": "A", "conditions": [{"parameter": "Attack", "is": true}]}]})",
       "/transitions/0/conditions/0/parameter: unknown parameter 'Attack'"},
      {R"({"parameters": {"Attacking": "bool"}, "states": [{"name": "A"}],
           "transitions": [{"to": "A", "conditions": [{"parameter": "Attacking"}]}]})",
       "bool 'Attacking' needs \"is\": true or false"},
      {R"({"parameters": {"Die": "trigger"}, "states": [{"name": "A"}],
           "transitions": [{"to": "A", "conditions": [{"parameter": "Die", "is": true}]}]})",
       "trigger 'Die' takes no test"},
      {R"({"states": [{"name": "A"}, {"name": "B"}], "transitions": [{"from": "A", "to": "B"}]})",
       "a transition needs conditions or an \"exitTime\""},
      {R"({"parameters": {"Idle": "boolean"}, "states": [{"name": "A"}]})", "unknown parameter type 'boolean'"},
      {R"({"states": [{"name": "A", "lenght": 1}]})", "unknown state key 'lenght'; did you mean 'length'?"},
  };
  for (const Case& c : cases) {
    test::TestEngine te;
    try {
      te.load(std::string(R"({"objects": [{"name": "Knight", "components": [{"type": "Animator", "controller": )") +
              c.controller + "}]}]}");
      // Reached only when load did not throw. An exception of another type is not caught below and
      // fails the test as well.
      ADD_FAILURE() << "accepted: " << c.controller;
    } catch (const SceneError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("/objects/0/components/0/controller"), std::string::npos) << e.what();
    }
  }
}

// A unit template as the battle places it: the animator is on the model child.
Template unitTemplate(const std::string& controllerJson) {
  return Template::fromJson("templates/units/test-unit.json",
                            nlohmann::json::parse(R"({"name": "Unit", "children": [{"name": "Model",
                              "components": [{"type": "Animator", "controller": )" +
                                                  controllerJson + "}]}]}"));
}

// The scene owns the returned animator, so the pointer must not be used after te is gone.
Animator* place(test::TestEngine& te, const Template& t) {
  return te.scene().createFrom(t)->findChild("Model")->get<Animator>();
}

TEST(Animator, CopiesOfATemplateShareOneControllerAndKeepTheirOwnState) {
  test::TestEngine te;
  const Template unit = unitTemplate(kUnitController);
  Animator* a = place(te, unit);
  Animator* b = place(te, unit);
  ASSERT_TRUE(a->controller);
  EXPECT_EQ(a->controller.get(), b->controller.get()) << "equal JSON, one controller";

  a->setTrigger("Start");
  a->setBool("Attacking", true);
  // Long enough for the whole chain: Start leads to Walk on the first frame, Attacking then begins
  // the 0.25 s fade, and Attack is current after roughly 0.3 s.
  te.run(0.5f);
  EXPECT_EQ(a->currentStateName(), "Attack");
  EXPECT_EQ(b->currentStateName(), "Idle") << "the other copy's state did not move";
  EXPECT_FALSE(b->getBool("Attacking"));
  EXPECT_FALSE(b->getBool("Start"));

  // A controller that differs in one clip length is a controller of its own.
  std::string slower = kUnitController;
  // Must match the text in kUnitController character for character. If it does not, find returns
  // npos and replace throws std::out_of_range.
  const std::string attack = R"({"name": "Attack", "length": 0.5})";
  slower.replace(slower.find(attack), attack.size(), R"({"name": "Attack", "length": 0.6})");
  Animator* c = place(te, unitTemplate(slower));
  EXPECT_NE(c->controller.get(), a->controller.get());
  EXPECT_FLOAT_EQ(c->controller->states[std::size_t(c->controller->findState("Attack"))].length, 0.6f);
  EXPECT_FLOAT_EQ(a->controller->states[std::size_t(a->controller->findState("Attack"))].length, 0.5f);
}

TEST(Animator, ASharedControllerGoesWithTheLastAnimatorUsingIt) {
  // Declared outside the block so that the template outlives the first engine. If the template
  // itself held the parsed controller, the weak pointer below would not expire.
  const Template unit = unitTemplate(kUnitController);
  std::weak_ptr<const AnimatorController> shared;
  {
    test::TestEngine te;
    Animator* a = place(te, unit);
    place(te, unit);
    shared = a->controller;
  }
  EXPECT_TRUE(shared.expired()) << "the animators are gone; nothing else may hold their controller";

  // The same JSON is read again, and plays.
  test::TestEngine te;
  Animator* a = place(te, unit);
  a->setTrigger("Start");
  te.frames(1);
  EXPECT_EQ(a->currentStateName(), "Walk");
}

TEST(Animator, ManyParametersKeepTheirOwnValues) {
  // More parameters than a unit's controller has, each with its own value.
  const auto name = [](int i) { return "P" + std::to_string(i); };
  std::string params;
  for (int i = 0; i < 9; ++i)
    params += (i ? ", \"" : "\"") + name(i) + R"(": {"type": "float", "default": )" + std::to_string(i) + "}";
  // P8 starts at its default of 8, so "less": 0 does not hold until the test sets it to -80.
  // AnimRig copies the text while it is being constructed, so the temporary string behind c_str()
  // lives long enough.
  AnimRig r((R"({"parameters": {)" + params + R"(},
    "states": [{"name": "A"}, {"name": "B"}],
    "transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "P8", "less": 0}]}]})")
                .c_str());
  for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(r.anim->getFloat(name(i)), float(i)) << "default of P" << i;
  // The values are all written before any is read back, so two parameters sharing storage would
  // show up as a wrong number.
  for (int i = 0; i < 9; ++i) r.anim->setFloat(name(i), -10.f * float(i));
  for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(r.anim->getFloat(name(i)), -10.f * float(i));
  r.te.frames(1);
  EXPECT_EQ(r.anim->currentStateName(), "B") << "the transition read the last parameter";

  // A smaller controller set in code replaces them all.
  LoadContext ctx;
  ctx.file = "code";
  // The animator is in state B when this is assigned. With no frame in between it must already
  // report the new controller's first state and know its parameters.
  r.anim->controller = AnimatorController::parse(nlohmann::json::parse(kUnitController), ctx, "");
  EXPECT_EQ(r.anim->currentStateName(), "Idle");
  EXPECT_FALSE(r.anim->getBool("Attacking"));
  r.anim->setBool("Attacking", true);
  EXPECT_TRUE(r.anim->getBool("Attacking"));
}

// An army's animators advance side by side on the workers: each advances exactly once a frame,
// those whose curves scale their objects and those given a new controller mid-run as well, and
// the army ends in the same states with 1 thread as with 4.
TEST(Animator, AnArmysAnimatorsAdvanceOnceAFrameAndTheSameOnAnyNumberOfThreads) {
  // Idle grows its object from 1 to 2 over each 2 s loop.
  const std::string growing = std::string(kUnitController).replace(
      std::string(kUnitController).find(R"({"name": "Idle", "length": 2.0})"),
      std::string(R"({"name": "Idle", "length": 2.0})").size(),
      R"({"name": "Idle", "length": 2.0, "scale": [[0, 1], [1, 2]]})");
  // Compared with exact float equality: a different thread count may not change even the last bit.
  struct Seen {
    std::string state;
    float time, scale;
    bool operator==(const Seen&) const = default;
  };
  const auto army = [&](int threads) {
    workers::setThreads(threads);
    test::TestEngine te;
    std::string objects;
    constexpr int kUnits = 1500;
    for (int i = 0; i < kUnits; ++i)
      objects += (i ? "," : "") + std::string(R"({"name": "U)") + std::to_string(i) +
                 R"(", "components": [{"type": "Animator", "controller": )" +
                 (i % 5 == 0 ? growing : std::string(kUnitController)) + "}]}";
    te.load(R"({"objects": [)" + objects + "]}");
    std::vector<Animator*> units;
    for (int i = 0; i < kUnits; ++i) units.push_back(te.scene().find("U" + std::to_string(i))->get<Animator>());
    // Half a second of idling: every animator has advanced 30 frames, no more, no less.
    te.frames(30);
    // 30 frames are 0.5 s, a quarter of Idle's 2 s, and the curve from 1 to 2 then gives 1.25. One
    // frame too many or too few would move the time by 1/120, about 0.008, far outside the
    // tolerance.
    for (int i = 0; i < kUnits; ++i) {
      EXPECT_NEAR(units[std::size_t(i)]->normalizedTime(), 0.25f, 1e-4f) << "unit " << i;
      if (i % 5 == 0) {
        EXPECT_NEAR(te.scene().find("U" + std::to_string(i))->transform.localScale().x, 1.25f, 1e-4f);
      }
    }
    // Then orders in a fixed pattern, and new controllers for some.
    LoadContext ctx;
    ctx.file = "code";
    const auto fresh = AnimatorController::parse(nlohmann::json::parse(kUnitController), ctx, "");
    for (int f = 0; f < 90; ++f) {
      // Frame f gives orders to the units whose index leaves the remainder f % 7, so a unit hears
      // from this loop once in 7 frames.
      for (int i = f % 7; i < kUnits; i += 7) {
        Animator* a = units[std::size_t(i)];
        if (f % 3 == 0) a->setTrigger("Start");
        a->setBool("Attacking", (i + f) % 4 == 0);
        // At frame 40 the loop visits 5, 12, 19 and so on, and of these the multiples of 11 are
        // 33, 110, 187 up to 1496: 20 units sharing one controller. Some, such as 110, lose a
        // controller with a scale curve.
        if (f == 40 && i % 11 == 0) a->controller = fresh;
      }
      te.frames(1);
    }
    std::vector<Seen> seen;
    for (Animator* a : units) seen.push_back({a->currentStateName(), a->normalizedTime(), a->object().transform.localScale().x});
    workers::setThreads(0);
    return seen;
  };
  const std::vector<Seen> one = army(1);
  if (HasFailure()) return;
  EXPECT_TRUE(one == army(4));
  // Guards the comparison above, which two armies that never left Idle would also pass.
  EXPECT_TRUE(std::any_of(one.begin(), one.end(), [](const Seen& s) { return s.state == "Attack"; }));
}

}  // namespace
}  // namespace cb
