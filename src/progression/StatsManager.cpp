/*
 * Fills the statistics page from the profile and writes back the two things the player can change
 * there, the avatar and the name. LoadStats is the hub: it runs on the first frame and again after
 * SaveName, copies the stored values into fields and shows them, with static helpers wording the
 * rank, ratio and time. SelectAvatar is both a button handler and a step of LoadStats, so loading
 * the page also writes and saves the avatar choice. Separately, onCreate may schedule the bonus
 * chest.
 */
#include "progression/StatsManager.h"

#include <cstdio>

#include <spdlog/spdlog.h>

#include "ads/ADManager.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/Registry.h"
#include "platform/store/ProfileStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Optional.h"
#include "platform/ui/Text.h"
#include "progression/ProfileKeys.h"

namespace cb {

namespace {

constexpr glm::vec4 kWhite{1.f, 1.f, 1.f, 1.f};
constexpr glm::vec4 kYellow{1.f, 0.92f, 0.016f, 1.f};

void showSprite(const Ref<Image>& i, const std::string& sprite) {
  if (i) i->sprite = sprite;
}

}  // namespace

Ref<StatsManager> StatsManager::Instance;

// ---- Rank and figures -----------------------------------------------------------------------

StatsManager::Rank StatsManager::rankFor(int rating) {
  // The limits are inclusive and tested in ascending order, so each test needs only its upper end:
  // 999 gives badge 0, 1000 fails the first test and gives badge 1, and 3500 falls through to
  // badge 3. A negative rating also gets badge 0.
  if (rating <= 999) return {"无排名", 0};
  if (rating <= 1999) return {"青铜", 1};
  if (rating <= 3499) return {"白银", 2};
  return {"", 3};
}

std::string StatsManager::killsPerBattleText(int kills, int battles) {
  // The integers are divided before the conversion, so the fraction is dropped: 7 kills in 2
  // battles show as "3.00". Testing battles first also keeps the division away from zero.
  const float perBattle = kills <= 0 || battles <= 0 ? 0.f : float(kills / battles);
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", double(perBattle));
  return text;
}

std::string StatsManager::timeText(int seconds) {
  const long long t = seconds <= 0 ? 10 : seconds;
  // Hours are not wrapped at 24. For 3725 seconds h is 1 and 125 seconds remain, which split into
  // 2 minutes and 5 seconds: "1 : 02 : 05".
  const long long h = t / 3600;
  char text[48];
  std::snprintf(text, sizeof text, "%lld : %02lld : %02lld", h, (t - 3600 * h) / 60, (t - 3600 * h) % 60);
  return text;
}

// ---- Hooks ----------------------------------------------------------------------------------

void StatsManager::onCreate() {
  // The first page created claims Instance and a later one leaves it alone. The chest is scheduled
  // only if the ad manager already exists here with a high enough day count.
  if (!Instance) Instance = this;
  if (ADManager::_instance && ADManager::_instance->GetDay >= kBonusChestFromDay) yanshi();
}

void StatsManager::onFirstFrame() { LoadStats(); }

// ---- Bonus chest ----------------------------------------------------------------------------

void StatsManager::yanshi() { callLater("ToBaoXiang", kBonusChestDelay); }

// Does not schedule itself again: each yanshi call leads to one showing. yanshi refers to this
// method by string, so a rename must change that string and the registration too.
void StatsManager::ToBaoXiang() { setActive(baoxiang, true); }

// ---- Buttons --------------------------------------------------------------------------------

void StatsManager::SelectAvatar(int id) {
  selectedAvatar = id;
  for (std::size_t k = 0; k < avatarBorders.size(); ++k)
    if (avatarBorders[k]) avatarBorders[k]->color = int(k) == id ? kYellow : kWhite;
  ProfileStore& profile = object().scene().engine().profile();
  keys::selectedAvatar().write(profile, id);
  profile.save();
  // The pictures follow the choice at once, not only on the next visit.
  if (std::size_t(id) < avatars.size()) {
    // A negative id becomes a huge number in the cast, so the single comparison rejects both ends
    // of the range and the pictures stay as they are.
    showSprite(profileImage1, avatars[std::size_t(id)]);
    showSprite(profileImage2, avatars[std::size_t(id)]);
  }
}

void StatsManager::ChangeName() {
  if (NameInput) NameInput->setText(playerName);
  setActive(ChangenameBox, true);
}

void StatsManager::SaveName() {
  if (!NameInput) {
    spdlog::error("statistics page '{}': it has no NameInput to read the name from; the name is unchanged",
                  object().path());
    return;
  }
  ProfileStore& profile = object().scene().engine().profile();
  keys::playerName().write(profile, NameInput->text);
  profile.save();
  LoadStats();
}

// ---- The page -------------------------------------------------------------------------------

void StatsManager::LoadStats() {
  const ProfileStore& profile = object().scene().engine().profile();
  // 1. The avatar. A stored choice the page has no picture for (a list that shrank) shows the
  //    first one.
  selectedAvatar = keys::selectedAvatar().read(profile);
  // With 5 avatars a stored 6 falls back to 0. An empty list skips the upper test, so a page
  // without pictures keeps the stored choice.
  if (selectedAvatar < 0 || (!avatars.empty() && std::size_t(selectedAvatar) >= avatars.size())) {
    spdlog::warn("statistics page: stored avatar {} is not one of the {} avatars; showing avatar 0",
                 selectedAvatar, avatars.size());
    selectedAvatar = 0;
  }
  // Goes through the button handler to set frames and pictures in one place. It also saves, so a
  // fallback to 0 replaces the stored choice for good.
  SelectAvatar(selectedAvatar);
  // 2. The name, on the page and on the menu's card.
  playerName = keys::playerName().read(profile);
  setText(nameText1, playerName);
  setText(nameText2, playerName);
  // 3. The rating and its rank.
  ranking = keys::rankings().read(profile);
  CalculateRank();
  setText(rankText2, "排名: " + rankstring);
  setText(rankText1, rankstring);
  setText(rankingText, "评分: " + std::to_string(ranking));
  // 4. The lifetime figures.
  mostKills = keys::mostKills().read(profile);
  // The stored number counts unlocked levels, one more than the page shows as completed: 5
  // unlocked gives 4.
  levelsCompleted = keys::ulevels(keys::UnlockedLevelsReader::Statistics).read(profile) - 1;
  tKills = keys::totalKills().read(profile);
  roundsPlayed = keys::roundsPlayed().read(profile);
  setText(mostKillsText, std::to_string(mostKills));
  setText(levelsCompletedText, std::to_string(levelsCompleted));
  setText(totalKillsText, std::to_string(tKills));
  setText(roundsPlayedText, std::to_string(roundsPlayed));
  // 5. Kills per battle.
  kda = tKills <= 0 || roundsPlayed <= 0 ? 0.f : float(tKills / roundsPlayed);
  setText(KDAText, killsPerBattleText(tKills, roundsPlayed));
  // 6. Time played.
  timePlayed = keys::totalTime().read(profile);
  ShowTime();
}

void StatsManager::CalculateRank() {
  const Rank r = rankFor(ranking);
  rankstring = r.name;
  // The badge is checked against each list separately, so a short or empty list leaves the picture
  // or the tint unchanged for the ranks it lacks.
  if (std::size_t(r.badge) < rankSprites.size()) showSprite(rankImage, rankSprites[std::size_t(r.badge)]);
  if (rankImage && std::size_t(r.badge) < rankColors.size()) rankImage->color = rankColors[std::size_t(r.badge)];
}

void StatsManager::ShowTime() { setText(timePlayedText, timeText(timePlayed)); }

// ---- Registration ---------------------------------------------------------------------------

CB_COMPONENT(StatsManager, t) {
  t.field("profileImage1", &StatsManager::profileImage1);
  t.field("profileImage2", &StatsManager::profileImage2);
  t.field("rankImage", &StatsManager::rankImage);
  t.field("nameText1", &StatsManager::nameText1);
  t.field("nameText2", &StatsManager::nameText2);
  t.field("rankText1", &StatsManager::rankText1);
  t.field("rankText2", &StatsManager::rankText2);
  t.field("rankingText", &StatsManager::rankingText);
  t.field("levelsCompletedText", &StatsManager::levelsCompletedText);
  t.field("mostKillsText", &StatsManager::mostKillsText);
  t.field("timePlayedText", &StatsManager::timePlayedText);
  t.field("roundsPlayedText", &StatsManager::roundsPlayedText);
  t.field("totalKillsText", &StatsManager::totalKillsText);
  t.field("KDAText", &StatsManager::KDAText);
  t.field("NameInput", &StatsManager::NameInput);
  t.field("avatars", &StatsManager::avatars);
  t.field("rankSprites", &StatsManager::rankSprites);
  t.field("rankColors", &StatsManager::rankColors);
  t.field("avatarBorders", &StatsManager::avatarBorders);
  t.field("rankstring", &StatsManager::rankstring);
  t.field("StatsBox", &StatsManager::StatsBox);
  t.field("ChangenameBox", &StatsManager::ChangenameBox);
  t.field("baoxiang", &StatsManager::baoxiang);
  t.method("yanshi", &StatsManager::yanshi);
  t.method("ToBaoXiang", &StatsManager::ToBaoXiang);
  t.method("SelectAvatar", &StatsManager::SelectAvatar);
  t.method("ChangeName", &StatsManager::ChangeName);
  t.method("SaveName", &StatsManager::SaveName);
  t.method("LoadStats", &StatsManager::LoadStats);
}

}  // namespace cb
