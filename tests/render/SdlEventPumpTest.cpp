// SDL's events into the engine's input, without a window.

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/core/Screen.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiInput.h"
#include "platform/window/SdlEventPump.h"
#include "ui/UiTestSupport.h"

namespace cb::test {
namespace {

SDL_Event mouseButton(bool down, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  e.button.which = which;
  return e;
}

SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

struct PumpScene : UiScene {
  SdlEventPump pump{engine, nullptr};
  PumpScene() { pump.setSizes({640, 360}, {1280, 720}); }  // a high-density window: two pixels per point
};

TEST(SdlEventPump, MousePositionsFlipToTheBottomLeftInDrawablePixels) {
  PumpScene s;
  EXPECT_EQ(Screen::width(), 1280);
  EXPECT_EQ(Screen::height(), 720);
  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.x = 100;
  move.motion.y = 30;
  s.pump.handle(move);
  s.frames(1);
  EXPECT_EQ(Input::mousePosition(), glm::vec2(200.f, 660.f));
  s.pump.handle(mouseButton(true, 100, 30, SDL_BUTTON_RIGHT));
  s.frames(1);
  EXPECT_TRUE(Input::mousePressed(1));
  // SDL's copies of touches are dropped: the input makes its own from the fingers.
  s.pump.handle(mouseButton(true, 10, 10, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
  s.frames(1);
  EXPECT_FALSE(Input::mouseHeld(0));
}

TEST(SdlEventPump, FingersGetSmallIdsAndBottomLeftPositions) {
  PumpScene s;
  s.pump.handle(finger(SDL_FINGERDOWN, 9001, 0.25f, 0.25f));
  s.pump.handle(finger(SDL_FINGERDOWN, 42, 0.75f, 0.5f));
  s.frames(1);
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::touchAt(0).fingerId, 0);
  EXPECT_EQ(Input::touchAt(0).position, glm::vec2(320.f, 540.f));
  EXPECT_EQ(Input::touchAt(1).fingerId, 1);
  s.pump.handle(finger(SDL_FINGERUP, 9001, 0.25f, 0.25f));
  s.frames(2);
  // The freed id goes to the next finger down.
  s.pump.handle(finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f));
  s.frames(1);
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::touchAt(1).fingerId, 0);
  EXPECT_EQ(Input::touchAt(1).position, glm::vec2(640.f, 360.f));
}

TEST(SdlEventPump, APressAnOverlayTakesNeverReachesWhatLiesBeneath) {
  PumpScene s;
  SceneObject* b = s.element("Button", {100.f, 100.f, 200.f, 100.f});
  int clicks = 0;
  b->add<Button>()->onClick.addListener([&clicks] { ++clicks; });
  glm::vec2 tapped{-1.f};
  s.pump.overlayTap = [&tapped](glm::vec2 p) {
    tapped = p;
    return p.x < 400.f;  // the overlay covers the left of the screen
  };
  // 1. Over the overlay: it takes the press; neither the button nor the input see it or its release.
  s.pump.handle(mouseButton(true, 100, 280));  // screen (200, 160): over the button, under the overlay
  s.frames(1);
  s.pump.handle(mouseButton(false, 100, 280));
  s.frames(1);
  EXPECT_EQ(tapped, glm::vec2(200.f, 160.f));
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(Input::mouseReleased(0));
  // 2. Without the overlay the same click presses the button, and the battlefield hears the
  //    pointer is over the interface.
  s.pump.overlayTap = nullptr;
  s.pump.handle(mouseButton(true, 100, 280));
  s.frames(1);
  EXPECT_TRUE(UiInput::pointerOverInterface());
  s.pump.handle(mouseButton(false, 100, 280));
  s.frames(1);
  EXPECT_EQ(clicks, 1);
}

TEST(SdlEventPump, KeysTextResizeAndQuit) {
  PumpScene s;
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_SPACE;
  s.pump.handle(key);
  key.key.keysym.sym = SDLK_BACKSPACE;
  s.pump.handle(key);
  key.key.keysym.sym = SDLK_w;
  key.key.repeat = 1;  // a held key repeating is not a new press
  s.pump.handle(key);
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::strcpy(text.text.text, "等");
  s.pump.handle(text);
  s.frames(1);
  EXPECT_TRUE(Input::keyPressed(Key::Space));
  EXPECT_FALSE(Input::keyHeld(Key::W));
  EXPECT_EQ(Input::inputString(), "\b等");

  SDL_Event resize{};
  resize.type = SDL_WINDOWEVENT;
  resize.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  resize.window.data1 = 800;
  resize.window.data2 = 600;
  s.pump.handle(resize);
  EXPECT_EQ(Screen::width(), 800);
  EXPECT_EQ(Screen::height(), 600);

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  s.pump.handle(quit);
  EXPECT_TRUE(s.engine.quitRequested());
}

TEST(SdlEventPump, KeyNames) {
  const struct {
    SDL_Keycode sdl;
    Key key;
  } cases[] = {{SDLK_a, Key::A}, {SDLK_z, Key::Z}, {SDLK_0, Key::Alpha0}, {SDLK_9, Key::Alpha9}, {SDLK_F12, Key::F12},
               {SDLK_KP_0, Key::Keypad0}, {SDLK_KP_7, Key::Keypad7}, {SDLK_UP, Key::UpArrow}, {SDLK_LSHIFT, Key::LeftShift},
               {SDLK_ESCAPE, Key::Escape}};
  for (const auto& c : cases) EXPECT_EQ(SdlEventPump::keyFromSdl(c.sdl), c.key) << SDL_GetKeyName(c.sdl);
  EXPECT_FALSE(SdlEventPump::keyFromSdl(SDLK_CAPSLOCK).has_value());
}

}  // namespace
}  // namespace cb::test
