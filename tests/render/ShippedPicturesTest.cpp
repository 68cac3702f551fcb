// Every picture the shipped content names exists: a sprite that would show
// the renderer's shaded placeholder is a content fault, not a silent fallback.

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/render/UiDump.h"
#include "platform/scene/Assets.h"
#include "support/TestEngine.h"

namespace cb {
namespace {

// Fields of the shipped components that hold sprite names, alone or in lists.
const std::set<std::string> kSpriteFields = {"sprite", "avatar", "avatars", "moveUnits", "selectUnits", "spCash",
                                             "rankSprites", "AdSprite", "spriteOn", "spriteOff"};

void collect(const nlohmann::json& j, const std::string& where, bool spriteField,
             std::vector<std::pair<std::string, std::string>>& out) {
  if (j.is_string() && spriteField && !j.get<std::string>().empty() && j.get<std::string>()[0] != '@') {
    out.emplace_back(j.get<std::string>(), where);
  } else if (j.is_array()) {
    for (std::size_t i = 0; i < j.size(); ++i) collect(j[i], where + "/" + std::to_string(i), spriteField, out);
  } else if (j.is_object()) {
    for (const auto& [key, value] : j.items()) collect(value, where + "/" + key, kSpriteFields.count(key) != 0, out);
  }
}

TEST(ShippedContent, EverySpriteItNamesHasAPicture) {
  test::TestEngine te;
  std::vector<std::pair<std::string, std::string>> sprites;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(Assets::root())) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream f(entry.path());
    collect(nlohmann::json::parse(f), std::filesystem::relative(entry.path(), Assets::root()).string() + ":", false,
            sprites);
  }
  ASSERT_GT(sprites.size(), 30u) << "the content names its icons under the fields above";
  for (const auto& [sprite, where] : sprites) {
    EXPECT_TRUE(UiDump::hasPicture(te.engine, sprite))
        << where << ": '" << sprite << "' has no picture (assets/" << sprite << ".png); draw it in scripts/make_icons.py";
  }
}

}  // namespace
}  // namespace cb
