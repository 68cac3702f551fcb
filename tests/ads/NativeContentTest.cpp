// The native advert's content text, as the channel SDK sends it.

#include <gtest/gtest.h>

#include "ads/NativeContent.h"

namespace cb {
namespace {

TEST(NativeContent, ReadsEntriesByTheRules) {
  struct Case {
    const char* content;
    std::map<std::string, std::string, std::less<>> want;
  };
  const Case cases[] = {
      {"clickBnText,Play;logo,;img,http://a/b.jpg.short.webp;icon,http://a/i.png",
       {{"clickBnText", "Play"}, {"logo", ""}, {"img", "http://a/b.jpg"}, {"icon", "http://a/i.png"}}},
      // Only a value that ends in it loses ".short.webp", and then every one of them.
      {"img,a.short.webp.short.webp;logo,a.short.webp.png", {{"img", "a"}, {"logo", "a.short.webp.png"}}},
      // Empty keys are skipped; an entry without "," has an empty value.
      {",x;;clickBnText;;", {{"clickBnText", ""}}},
      // A repeated key: the later entry wins.
      {"img,first;img,second", {{"img", "second"}}},
      // The value runs to the end of its entry, commas and all.
      {"clickBnText,Go, now", {{"clickBnText", "Go, now"}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    EXPECT_EQ(NativeContent::parse(c.content).values, c.want);
  }
}

TEST(NativeContent, AMissingKeyReadsEmpty) {
  const NativeContent c = NativeContent::parse("clickBnText,Install");
  EXPECT_EQ(c["clickBnText"], "Install");
  EXPECT_EQ(c["img"], "");
}

}  // namespace
}  // namespace cb
