/*
 * Translates SDL events into calls on the engine's input state. Key changes are queued for a
 * coming frame, while stick and button changes are passed on as they arrive. Controllers are known
 * by their joystick instance id, under which one open handle is given to the input when the device
 * joins. Keys, buttons and axes without a counterpart in the engine are dropped.
 */
#include "engine/media/sdl_input.hpp"

#include <SDL.h>

#include "engine/core/input.hpp"
#include "engine/platform/log.hpp"

namespace lp {

namespace {

// Works on key codes, which follow the keyboard layout, not on physical key positions.
std::optional<Key> key_from_sdl(SDL_Keycode code) {
  // SDL's letter codes are the consecutive lower-case ASCII values, so SDLK_c (99) minus SDLK_a
  // (97) gives Key::A + 2. This needs the letters in Key to stay consecutive, and the digits below
  // likewise.
  if (code >= SDLK_a && code <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (code - SDLK_a));
  if (code >= SDLK_0 && code <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Alpha0) + (code - SDLK_0));
  switch (code) {
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_AC_BACK: return Key::Escape;  // the Android back button
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::Return;
    case SDLK_SPACE: return Key::Space;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_TAB: return Key::Tab;
    case SDLK_LEFT: return Key::LeftArrow;
    case SDLK_RIGHT: return Key::RightArrow;
    case SDLK_UP: return Key::UpArrow;
    case SDLK_DOWN: return Key::DownArrow;
    case SDLK_LSHIFT: return Key::LeftShift;
    case SDLK_F11: return Key::F11;
    default: return std::nullopt;
  }
}

std::optional<PadButton> pad_button_from_sdl(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return PadButton::A;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadButton::DpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadButton::DpadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadButton::DpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadButton::DpadRight;
    default: return std::nullopt;
  }
}

// The raw range runs from -32768 to 32767, so each side is divided by its own limit: both ends
// reach exactly -1 and 1, and 0 stays 0.
float stick_value(Sint16 raw) { return raw < 0 ? raw / 32768.0f : raw / 32767.0f; }

// Closed when the controller leaves, or with the input; never after SDL has shut its controllers down.
std::shared_ptr<void> keep_open(SDL_GameController* controller) {
  // The handle is held as void with its own deleter, so its owner can close it without knowing
  // SDL's types.
  return std::shared_ptr<void>(controller, [](void* c) {
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_GameControllerClose(static_cast<SDL_GameController*>(c));
  });
}

}  // namespace

void feed_sdl_event(Input& input, const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // The system repeats key-down events while a key stays pressed, and only the first one is a
      // change.
      if (event.key.repeat) return;
      if (const auto k = key_from_sdl(event.key.keysym.sym)) input.queue_key(*k, event.type == SDL_KEYDOWN);
      return;
    }
    case SDL_CONTROLLERDEVICEADDED: {
      // `which` is a device index here; the other controller events name the joystick's instance id.
      SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which);
      if (!controller) {
        log::warn("input: controller {} could not be opened: {}", event.cdevice.which, SDL_GetError());
        return;
      }
      // The instance id can be read only from an opened controller, which is why the test for a
      // known pad comes after the open.
      const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
      if (input.has_pad(id)) {
        SDL_GameControllerClose(controller);  // opened once more: SDL counts opens, keep one
        return;
      }
      // Ownership passes to the shared pointer here, so nothing after this line may close the
      // controller by hand.
      input.pad_added(id, keep_open(controller));
      // SDL returns null for a controller without a name.
      const char* name = SDL_GameControllerName(controller);
      log::info("input: controller '{}' connected", name ? name : "unnamed");
      return;
    }
    case SDL_CONTROLLERDEVICEREMOVED:
      // A removal for a pad that was not added, such as one that failed to open, is passed over
      // without a log line.
      if (input.has_pad(event.cdevice.which)) {
        input.pad_removed(event.cdevice.which);
        log::info("input: controller {} disconnected", event.cdevice.which);
      }
      return;
    case SDL_CONTROLLERAXISMOTION: {
      // Pushing the stick fully up gives raw -32768, which becomes -1 here and 1 after the sign
      // change for LeftY. Axes other than those of the left stick are ignored.
      const float v = stick_value(event.caxis.value);
      if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) input.set_pad_axis(event.caxis.which, PadAxis::LeftX, v);
      // SDL's sticks point y down; the game's axes point up.
      else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) input.set_pad_axis(event.caxis.which, PadAxis::LeftY, -v);
      return;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (const auto b = pad_button_from_sdl(event.cbutton.button))
        input.set_pad_button(event.cbutton.which, *b, event.type == SDL_CONTROLLERBUTTONDOWN);
      return;
    default: return;
  }
}

}  // namespace lp
