/*
 * Gathers reserved characters in one shared string and bumps a counter, so a reader can notice
 * growth.
 */
#include "platform/ui/Text.h"

namespace cb {

namespace {
struct Reserved {
  std::string text;
  unsigned generation = 0;
};
Reserved& reserved() {
  static Reserved r;
  return r;
}
}  // namespace

void Text::reserveGlyphs(std::string_view utf8) {
  // Empty input leaves the generation unchanged.
  if (utf8.empty()) return;
  reserved().text.append(utf8);
  ++reserved().generation;
}

const std::string& Text::reservedGlyphs() { return reserved().text; }

unsigned Text::reservedGeneration() { return reserved().generation; }

}  // namespace cb
