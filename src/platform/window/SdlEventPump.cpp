/*
 * Drains SDL's queue and routes each event by its type to Input or to the Engine. Mouse positions
 * are mapped with the two stored sizes, so a resize has to be handled before the pointer events
 * that follow it. A press and its release arrive as separate events: the finger map and the two
 * swallowed sets carry what was decided at the press over to the release.
 */
#include "platform/window/SdlEventPump.h"

#include <algorithm>

#include <SDL.h>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/window/Window.h"

namespace cb {

// Without a window the engine gets no screen size here; the default sizes serve the mapping until
// setSizes() runs.
SdlEventPump::SdlEventPump(Engine& engine, Window* window) : engine_(engine), window_(window) {
  if (window_) setSizes(window_->windowSize(), window_->drawableSize());
}

void SdlEventPump::setSizes(glm::ivec2 window, glm::ivec2 drawable) {
  // A size of zero would make toScreen() divide by zero, so both sizes are kept at 1 or more.
  windowSize_ = glm::max(window, glm::ivec2(1));
  drawableSize_ = glm::max(drawable, glm::ivec2(1));
  engine_.setScreenSize(drawableSize_.x, drawableSize_.y);
}

glm::vec2 SdlEventPump::toScreen(float x, float y) const {
  // With a 1280x720 window and a 2560x1440 drawable the scale is 2, so SDL's (100, 50) becomes
  // (200, 1440 - 100) = (200, 1340).
  const glm::vec2 scale = glm::vec2(drawableSize_) / glm::vec2(windowSize_);
  return {x * scale.x, float(drawableSize_.y) - y * scale.y};
}

void SdlEventPump::poll() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle(e);
}

int SdlEventPump::fingerSlot(SDL_FingerID id, bool create) {
  if (auto it = fingers_.find(id); it != fingers_.end()) return it->second;
  if (!create) return -1;
  // The lowest id no finger holds, as a phone numbers its touches.
  int slot = 0;
  while (std::any_of(fingers_.begin(), fingers_.end(), [slot](const auto& entry) { return entry.second == slot; })) ++slot;
  // With slots 0 and 2 held, the search above stops at 1. The slot stays taken until the finger's
  // release erases the entry.
  fingers_[id] = slot;
  return slot;
}

void SdlEventPump::handle(const SDL_Event& e) {
  Input& input = engine_.system<Input>();
  switch (e.type) {
    case SDL_QUIT:
      engine_.requestQuit();
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
        if (window_)
          setSizes(window_->windowSize(), window_->drawableSize());
        else
          setSizes({e.window.data1, e.window.data2}, {e.window.data1, e.window.data2});
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const bool down = e.type == SDL_KEYDOWN;
      if (e.key.repeat) {
        // A held key is one press; but a held backspace keeps deleting, as in any text field.
        if (down && e.key.keysym.sym == SDLK_BACKSPACE) input.feedText("\b");
        break;
      }
      // Keys that keyFromSdl() doesn't know are dropped.
      if (auto key = keyFromSdl(e.key.keysym.sym)) input.feedKey(*key, down);
      break;
    }
    case SDL_TEXTINPUT:
      input.feedText(e.text.text);
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      input.feedMouseMove(toScreen(float(e.motion.x), float(e.motion.y)));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      // SDL numbers the middle button 2 and the right one 3, while Input is fed right as 1 and
      // middle as 2. Other buttons give -1 and are ignored.
      const int button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1
                         : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
      if (button < 0) break;
      const glm::vec2 p = toScreen(float(e.button.x), float(e.button.y));
      // The move goes first so that Input has the pointer at the press position when the button
      // arrives. It is fed even when an overlay then takes the press.
      input.feedMouseMove(p);
      if (e.type == SDL_MOUSEBUTTONDOWN) {
        if (button == 0 && overlayTap && overlayTap(p)) {
          swallowedButtons_.insert(button);
          break;
        }
        input.feedMouseButton(button, true);
      } else {
        // erase() returns 1 only if the matching press was swallowed, and it clears the mark, so
        // one release is dropped per swallowed press.
        if (swallowedButtons_.erase(button)) break;
        input.feedMouseButton(button, false);
      }
      break;
    }
    case SDL_MOUSEWHEEL: {
      // SDL reverses the wheel's signs under flipped scrolling; multiplying by -1 turns them back.
      const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f;
      input.feedScroll(glm::vec2(float(e.wheel.x), float(e.wheel.y)) * flip);
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      const SDL_FingerID id = e.tfinger.fingerId;
      // SDL gives finger positions as fractions of the window, so they go straight to drawable
      // pixels without toScreen(). In a 1280x720 drawable, (0.25, 0.25) becomes (320, 540).
      const glm::vec2 p{e.tfinger.x * float(drawableSize_.x), (1.f - e.tfinger.y) * float(drawableSize_.y)};
      if (e.type == SDL_FINGERDOWN) {
        if (overlayTap && overlayTap(p)) {
          swallowedFingers_.insert(id);
          break;
        }
        input.feedTouch(fingerSlot(id, true), TouchAction::Down, p);
      } else if (swallowedFingers_.count(id)) {
        if (e.type == SDL_FINGERUP) swallowedFingers_.erase(id);
      } else if (const int slot = fingerSlot(id, false); slot >= 0) {
        input.feedTouch(slot, e.type == SDL_FINGERUP ? TouchAction::Up : TouchAction::Move, p);
        // Erased after the Up is fed, because the Up must carry the same slot as the Down.
        if (e.type == SDL_FINGERUP) fingers_.erase(id);
      }
      break;
    }
    default:
      break;
  }
}

std::optional<Key> SdlEventPump::keyFromSdl(SDL_Keycode k) {
  // The range cases need Key's enumerators to be consecutive and in SDL's order: SDLK_c is SDLK_a
  // + 2, so it gives Key::A + 2.
  if (k >= SDLK_a && k <= SDLK_z) return Key(int(Key::A) + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return Key(int(Key::Alpha0) + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return Key(int(Key::F1) + (k - SDLK_F1));
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return Key(int(Key::Keypad1) + (k - SDLK_KP_1));
  switch (k) {
    // SDL places keypad 0 after keypad 9, outside the range above.
    case SDLK_KP_0: return Key::Keypad0;
    case SDLK_KP_ENTER: return Key::KeypadEnter;
    case SDLK_SPACE: return Key::Space;
    case SDLK_RETURN: return Key::Return;
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_TAB: return Key::Tab;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_DELETE: return Key::Delete;
    case SDLK_INSERT: return Key::Insert;
    case SDLK_HOME: return Key::Home;
    case SDLK_END: return Key::End;
    case SDLK_PAGEUP: return Key::PageUp;
    case SDLK_PAGEDOWN: return Key::PageDown;
    case SDLK_UP: return Key::UpArrow;
    case SDLK_DOWN: return Key::DownArrow;
    case SDLK_LEFT: return Key::LeftArrow;
    case SDLK_RIGHT: return Key::RightArrow;
    case SDLK_LSHIFT: return Key::LeftShift;
    case SDLK_RSHIFT: return Key::RightShift;
    case SDLK_LCTRL: return Key::LeftControl;
    case SDLK_RCTRL: return Key::RightControl;
    case SDLK_LALT: return Key::LeftAlt;
    case SDLK_RALT: return Key::RightAlt;
    case SDLK_MINUS: return Key::Minus;
    case SDLK_EQUALS: return Key::Equals;
    case SDLK_COMMA: return Key::Comma;
    case SDLK_PERIOD: return Key::Period;
    case SDLK_SLASH: return Key::Slash;
    default: return std::nullopt;
  }
}

}  // namespace cb
