/*
 * Forwards screen size reads and writes to the current Engine, raising each dimension to at least
 * 1.
 */
#include "platform/core/Screen.h"

#include <algorithm>

#include "platform/core/Engine.h"

namespace cb {

int Screen::width() { return Engine::current().screenWidth(); }
int Screen::height() { return Engine::current().screenHeight(); }
void Screen::setSize(int w, int h) { Engine::current().setScreenSize(std::max(w, 1), std::max(h, 1)); }

}  // namespace cb
