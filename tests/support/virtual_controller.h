#pragma once

// Virtual joysticks and game controllers for tests, and stepping the toolkit so that it
// reads what they report.
#include <SDL.h>

#include <string>

#include "ts_desktop.h"

namespace tamber_test {

// A virtual device attached for the life of the object and held open by the test, so
// that its state can be set (the code under test opens it again by index).
class VirtualController {
  public:
    struct Desc {
        const char *name = nullptr;
        bool gamepad = false;
        int axes = 4, buttons = 12, hats = 1;
        Uint16 vendor = 0, product = 0;
    };

    explicit VirtualController(const Desc &desc) {
        SDL_VirtualJoystickDesc d;
        SDL_zero(d);
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = desc.gamepad ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_FLIGHT_STICK;
        d.naxes = static_cast<Uint16>(desc.axes);
        d.nbuttons = static_cast<Uint16>(desc.buttons);
        d.nhats = static_cast<Uint16>(desc.hats);
        d.name = desc.name;
        d.vendor_id = desc.vendor;
        d.product_id = desc.product;
        index_ = SDL_JoystickAttachVirtualEx(&d);
        joystick_ = index_ >= 0 ? SDL_JoystickOpen(index_) : nullptr;
        SDL_JoystickUpdate();
    }
    ~VirtualController() {
        if (joystick_ != nullptr) {
            SDL_JoystickClose(joystick_);
        }
        SDL_JoystickDetachVirtual(index_);
    }
    VirtualController(const VirtualController &) = delete;
    VirtualController &operator=(const VirtualController &) = delete;

    bool ok() const { return joystick_ != nullptr; }
    int index() const { return index_; }
    SDL_Joystick *joystick() const { return joystick_; }
    SDL_JoystickID instance() const { return SDL_JoystickInstanceID(joystick_); }
    std::string Guid() const {
        char text[33];
        SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(joystick_), text, sizeof(text));
        return text;
    }

    // Staged values take effect (and queue their events) at the next update.
    void SetAxis(int axis, Sint16 value) { SDL_JoystickSetVirtualAxis(joystick_, axis, value); }
    void SetButton(int button, bool down) { SDL_JoystickSetVirtualButton(joystick_, button, down ? 1 : 0); }
    void SetHat(int hat, Uint8 value) { SDL_JoystickSetVirtualHat(joystick_, hat, value); }

    // Presses and releases a button, with the toolkit reading the events between.
    void Click(int button);

  private:
    int index_ = -1;
    SDL_Joystick *joystick_ = nullptr;
};

// Brings SDL's joystick and game-controller subsystems up for the test (so that the
// code under test starting and stopping them does not detach the virtual devices).
// SDL drops presses while none of its windows has the input focus, as the dummy
// window never does, unless background events are allowed.
class ControllerSubsystems {
  public:
    ControllerSubsystems() {
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        ok_ = SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) == 0;
    }
    ~ControllerSubsystems() { SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER); }
    ControllerSubsystems(const ControllerSubsystems &) = delete;
    ControllerSubsystems &operator=(const ControllerSubsystems &) = delete;
    bool ok() const { return ok_; }

  private:
    bool ok_ = false;
};

// Applies staged device values, then lets the toolkit take every pending event and read
// the game controllers (and draws). The sentinel that SDL leaves after a poll would end the next poll before
// the new events.
inline void Step() {
    SDL_JoystickUpdate();
    SDL_FlushEvent(SDL_POLLSENTINEL);
    TS_DispatchEvents();
    TS_DrawDesktop();
}

inline void VirtualController::Click(int button) {
    SetButton(button, true);
    Step();
    SetButton(button, false);
    Step();
}

}  // namespace tamber_test
