#pragma once

// Shared pieces of the gamepad tests: keys through the toolkit, and binding the controls
// the way the setup sequence does (virtual controllers: virtual_controller.h).
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "config_values.h"
#include "d_mode.h"
#include "dialog_steps.h"
#include "joystick.h"
#include "m_argv.h"
#include "m_config.h"
#include "mainmenu.h"
#include "screen_text.h"
#include "ts_desktop.h"
#include "ts_window.h"
#include "virtual_controller.h"

namespace tamber_test {

inline void PressKey(SDL_Scancode scancode, Uint16 mod = KMOD_NONE) {
    PushKey(scancode, SDLK_UNKNOWN, mod);
    Step();
}

// The game of that row chosen and everything bound as the setup sequence binds it,
// the joystick settings included, each holding its default.
inline void BindForGame(int row) {
    M_SetArgs({"tamber-setup", "-config", "main.cfg", "-extraconfig", "extra.cfg"});
    ApplyMissionConfig(mission_configs[row]);
    BindAllVariables();
    BindJoystickSettings();
}

}  // namespace tamber_test
