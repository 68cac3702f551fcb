// The tip line, the tutorial, the rating dialog and the small helpers of the
// front end.

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "frontend/ChangedText.h"
#include "frontend/RateUs.h"
#include "frontend/TipsManager.h"
#include "frontend/Translate.h"
#include "frontend/Tutorial.h"
#include "platform/core/SceneObject.h"
#include "platform/store/ProfileStore.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "store/StoreTestSupport.h"
#include "support/TestEngine.h"

namespace cb::test {
namespace {

// Tips ------------------------------------------------------------------------------

TEST(TipsManager, TheFirstTipShowsAfterATenthOfASecondAndTwoTipsAlternate) {
  TestEngine te;
  SceneObject* line = te.scene().createObject("Tip");
  auto* text = line->add<Text>();
  // Kept off while it is wired up, so the wait for the first tip starts with the tip list in
  // place.
  line->setActive(false);
  auto* tips = line->add<TipsManager>();
  tips->tipText = text;
  tips->tips = {"Archers shoot over walls", "Bombs clear a crowd"};
  line->setActive(true);
  te.frames(5);  // 0.083 s
  EXPECT_EQ(text->text, "");
  te.frames(2);  // 0.117 s
  // Has to hold before the loop, which takes this text as the first one to compare with.
  ASSERT_NE(text->text, "");
  std::string last = text->text;
  for (int change = 0; change < 6; ++change) {
    // With two tips the text must change exactly to the other one. If no change fell within the 2
    // seconds, or two did, the same tip would be back and the check would fail.
    te.run(2.f);
    EXPECT_NE(text->text, last) << "change " << change;
    last = text->text;
  }
  // After a change the tip on show is also remembered as the last one, which is what the next pick
  // has to differ from.
  EXPECT_EQ(tips->currentTip, tips->lastTip);
}

TEST(TipsManager, ASingleTipRepeatsAndNoTipsShowNothing) {
  TestEngine te;
  auto* text = te.scene().createObject("Tip")->add<Text>();
  auto* one = te.scene().createObject("One")->add<TipsManager>();
  one->tipText = text;
  one->tips = {"Only tip"};
  // Called by hand, without frames. The second call has no different tip to pick and must settle
  // for the same one instead of searching on.
  one->ChangeTip();
  one->ChangeTip();
  EXPECT_EQ(text->text, "Only tip");
  EXPECT_EQ(one->currentTip, 0);
  auto* none = te.scene().createObject("None")->add<TipsManager>();
  none->tipText = text;
  // A marker text: with an empty list ChangeTip() must leave the line alone, not blank it.
  text->text = "kept";
  none->ChangeTip();
  EXPECT_EQ(text->text, "kept");
  // The index stays at -1, meaning that no tip has been picked.
  EXPECT_EQ(none->currentTip, -1);
}

// Tutorial --------------------------------------------------------------------------

struct TutorialScene : TestEngine {
  Tutorial* tutorial = nullptr;
  SceneObject* fade = nullptr;
  std::vector<SceneObject*> pages;
  Toggle* dontShow = nullptr;

  // Builds a tutorial with any number of pages, 0 included. The stored choice is read in the frame
  // at the end, so it has to be in the profile beforehand.
  void build(int pageCount) {
    // The fade stands outside the tutorial's root, so hiding the root does not hide it and the
    // tutorial has to switch it off itself.
    fade = scene().createObject("Fade");
    SceneObject* root = scene().createObject("Tutorial");
    root->setActive(false);
    for (int i = 0; i < pageCount; ++i) {
      pages.push_back(scene().createObject("Page " + std::to_string(i), root));
      // Pages start hidden, so a page that is active after build() was shown by the tutorial.
      pages.back()->setActive(false);
    }
    dontShow = scene().createObject("Do not show", root)->add<Toggle>();
    tutorial = root->add<Tutorial>();
    for (SceneObject* p : pages) tutorial->Tips.emplace_back(p);
    tutorial->dontShow = dontShow;
    tutorial->BgFade = fade;
    root->setActive(true);
    frames(1);
  }
  bool open() const { return tutorial->object().isActive(); }
};

TEST(Tutorial, PagesShowOneAtATimeAndReadingToTheEndKeepsItAway) {
  TutorialScene t;
  t.build(3);
  EXPECT_TRUE(t.pages[0]->isActive());
  t.tutorial->NextBtn();
  EXPECT_FALSE(t.pages[0]->isActive());
  EXPECT_TRUE(t.pages[1]->isActive());
  t.tutorial->NextBtn();
  t.tutorial->NextBtn();  // past the last page
  EXPECT_FALSE(t.open());
  EXPECT_FALSE(t.fade->isActive());
  // Reading to the end counts as choosing not to see it again: the tutorial turns the toggle on
  // itself and stores the choice.
  EXPECT_TRUE(t.dontShow->isOn);
  EXPECT_EQ(t.engine.profile().getInt("DontShowTutorial"), 1);
}

TEST(Tutorial, ClosingWithTheToggleOffShowsItAgainNextTime) {
  TutorialScene t;
  t.build(3);
  t.tutorial->SkipBtn();
  EXPECT_FALSE(t.open());
  EXPECT_EQ(t.engine.profile().getInt("DontShowTutorial"), 0);
  // getInt() gives 0 for a missing key as well, so this check is the one that shows nothing was
  // written.
  EXPECT_FALSE(t.engine.profile().hasKey("DontShowTutorial"));

  // Starts from a profile without the key, the same state in which the first tutorial left its
  // own.
  TutorialScene again;
  again.build(3);
  EXPECT_TRUE(again.open());
  EXPECT_TRUE(again.pages[0]->isActive());
}

TEST(Tutorial, AStoredChoiceClosesItAtOnceAndNoPagesCloseOnTheFirstStep) {
  TutorialScene seen;
  seen.engine.profile().setInt("DontShowTutorial", 1);
  seen.build(3);
  EXPECT_FALSE(seen.open());
  EXPECT_FALSE(seen.pages[0]->isActive());

  TutorialScene empty;
  // With no pages the first step is already past the last one, so the tutorial closes within
  // build() and turns the toggle on, as if it had been read.
  empty.build(0);
  EXPECT_FALSE(empty.open());
  EXPECT_TRUE(empty.dontShow->isOn);
}

TEST(Tutorial, TheChoiceIsNotSavedByItselfButReachesTheDiskWhenTheProfileCloses) {
  ScratchDir dir;
  const auto file = dir / "profile.sqlite3";
  {
    TutorialScene t;
    // The file has to replace the profile before build(), or the tutorial would read and write the
    // one in memory.
    t.engine.setProfile(std::make_unique<ProfileStore>(file));
    t.build(2);
    t.dontShow->setIsOn(true);
    t.tutorial->SkipBtn();
  }  // the game ends without another save: its profile closes
  // Opened only after the block above has destroyed the engine, so the value read here must have
  // come from the file.
  ProfileStore after(file);
  EXPECT_EQ(after.getInt("DontShowTutorial"), 1);
}

// Rating dialog ---------------------------------------------------------------------

struct RatingDialog : TestEngine {
  RateUs* rate = nullptr;
  std::vector<SceneObject*> stars;
  SceneObject* thanks = nullptr;
  Text* message = nullptr;
  LogCapture log;

  void build() {
    SceneObject* dialog = scene().createObject("Rate us");
    dialog->setActive(false);
    for (int i = 0; i < 5; ++i) {
      stars.push_back(scene().createObject("Star " + std::to_string(i + 1), dialog));
      stars.back()->setActive(false);
    }
    thanks = scene().createObject("Thanks", dialog);
    thanks->setActive(false);
    message = scene().createObject("Message", dialog)->add<Text>();
    message->text = "Do you like the game?";
    rate = dialog->add<RateUs>();
    for (SceneObject* s : stars) rate->Stars.emplace_back(s);
    rate->messageText = message;
    rate->ThanksDialogue = thanks;
    // The page and the application id are joined as they stand, so the page has to end in a slash.
    rate->storePage = "https://store.example/app/";
    rate->applicationId = "castlebattle";
    dialog->setActive(true);
    frames(1);
  }
  // Adds up the active flags, each counting as 0 or 1.
  int shown() const {
    int n = 0;
    for (SceneObject* s : stars) n += s->isActive();
    return n;
  }
  // The opened address is looked for in the captured log, so no browser is needed.
  bool storeOpened() const { return log.text().find("https://store.example/app/castlebattle") != std::string::npos; }
};

TEST(RateUs, FourOrFiveStarsOpenTheStorePageOnceTheStarsHaveAppeared) {
  for (int rating : {4, 5}) {
    RatingDialog d;
    d.build();
    d.rate->StarRating(rating);
    EXPECT_EQ(d.engine.profile().getInt("StarRating"), rating);
    // Stars appear 0.1 s apart, the first at once. For a rating of 4 this stops at 0.35 s: the
    // fourth star came at 0.3 s and the store is due at 0.4 s, which the next 0.1 s passes.
    d.run(0.1f * float(rating) - 0.05f);
    EXPECT_EQ(d.shown(), rating);
    EXPECT_FALSE(d.storeOpened()) << rating;
    d.run(0.1f);
    EXPECT_TRUE(d.storeOpened()) << rating;
    EXPECT_TRUE(d.thanks->isActive());
  }
}

TEST(RateUs, OneToThreeStarsThankWithoutTheStore) {
  RatingDialog d;
  d.build();
  d.rate->StarRating(3);
  // Long enough for three stars and for whatever follows them, so a store page opened late would
  // be noticed too.
  d.run(1.f);
  EXPECT_EQ(d.shown(), 3);
  EXPECT_TRUE(d.thanks->isActive());
  EXPECT_FALSE(d.storeOpened());
}

TEST(RateUs, AStoredLowRatingReopensAskingAgainWithItsStars) {
  RatingDialog d;
  // Has to be stored before build(), since the dialog looks for an earlier rating in its first
  // frame.
  d.engine.profile().setInt("StarRating", 2);
  d.build();
  EXPECT_EQ(d.message->text, "Have you changed your mind \n Please Let us know");
  EXPECT_EQ(d.shown(), 1);  // the second star follows 0.1 s later
  d.run(0.15f);
  EXPECT_EQ(d.shown(), 2);
  d.run(1.f);
  EXPECT_EQ(d.shown(), 2);
  // Showing the old stars again is not a new rating, so it brings no thanks.
  EXPECT_FALSE(d.thanks->isActive());
  EXPECT_FALSE(d.storeOpened());
}

TEST(RateUs, AStoredHighRatingReopensNothing) {
  RatingDialog d;
  d.engine.profile().setInt("StarRating", 5);
  d.build();
  d.run(1.f);
  // A high rating needs no second question: neither the stars nor the message change.
  EXPECT_EQ(d.shown(), 0);
  EXPECT_EQ(d.message->text, "Do you like the game?");
  EXPECT_FALSE(d.storeOpened());
}

// Helpers ---------------------------------------------------------------------------

TEST(Translate, CaptionsGoOnTheLevelButtonsThereAreAndOneLineNamesTheMissing) {
  TestEngine te;
  LogCapture log;
  SceneObject* grid = te.scene().createObject("Levels");
  grid->setActive(false);
  std::vector<Text*> names, rewards;
  // Only 30 of the 50 buttons are made, so the first one missing is 'Level 31'.
  for (int n = 1; n <= 30; ++n) {
    SceneObject* button = te.scene().createObject("Level " + std::to_string(n), grid);
    // Both captions sit on objects called "Name"; only the parent, "Image" or "Rewards", tells
    // which text goes where.
    names.push_back(te.scene().createObject("Name", te.scene().createObject("Image", button))->add<Text>());
    rewards.push_back(te.scene().createObject("Name", te.scene().createObject("Rewards", button))->add<Text>());
  }
  grid->add<Translate>();
  // No frame is run after this, so the captions have to be in place as soon as the grid becomes
  // active.
  grid->setActive(true);
  for (int i = 0; i < 30; ++i) {
    EXPECT_EQ(names[std::size_t(i)]->text, "关卡");
    EXPECT_EQ(rewards[std::size_t(i)]->text, "奖励");
  }
  const std::string text = log.text();
  EXPECT_NE(text.find("20 of the 50 level buttons"), std::string::npos) << text;
  EXPECT_NE(text.find("'Level 31'"), std::string::npos) << text;
  // A single line break means the 20 missing buttons share one message instead of filling the log
  // with one each.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
}

TEST(ChangedText, FontsAreReplacedOnActiveAndHiddenTexts) {
  struct Case {
    std::string replaced;
    std::vector<std::string> before, after;
  };
  // An empty name to replace means every font. With "Old" given, "Serif" is kept, but a text with
  // no font set is still changed.
  const std::vector<Case> cases{
      {"", {"", "Serif", "Old"}, {"Cjk", "Cjk", "Cjk"}},
      {"Old", {"", "Serif", "Old"}, {"Cjk", "Serif", "Cjk"}},
  };
  for (const Case& c : cases) {
    TestEngine te;
    std::vector<Text*> texts;
    for (std::size_t i = 0; i < c.before.size(); ++i) {
      SceneObject* o = te.scene().createObject("Text " + std::to_string(i));
      texts.push_back(o->add<Text>());
      texts.back()->font = c.before[i];
      // The second text is hidden. In the first case its "Serif" must change all the same, so the
      // search may not stop at active objects.
      if (i == 1) o->setActive(false);
    }
    auto* fixer = te.scene().createObject("Fonts")->add<ChangedText>();
    fixer->targetFont = "Cjk";
    fixer->replacedFont = c.replaced;
    // The replacement happens in the component's first frame, after both font names have been set.
    te.frames(1);
    for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(texts[i]->font, c.after[i]) << c.replaced << " " << i;
  }
}

}  // namespace
}  // namespace cb::test
