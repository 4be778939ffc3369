// Call flow: ChooseGame -> BeginSetup (title, configuration directory, BindAllVariables,
// M_LoadConfigFiles, music-pack directory, OpenMainMenu) -> the event loop hands keys
// to the menu (KeySequenceListener first) -> Quit -> ConfirmQuit -> QuitAnswer ends the
// program, or the launch entry saves and starts the game.
#include "mainmenu.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "accessibility.h"
#include "d_mode.h"
#include "display.h"
#include "execute_game.h"
#include "help_page.h"
#include "i_platform.h"
#include "joystick.h"
#include "keyboard.h"
#include "launch.h"
#include "m_config.h"
#include "m_controls.h"
#include "m_dirs.h"
#include "m_misc.h"
#include "mouse.h"
#include "multiplayer.h"
#include "sound.h"
#include "ts_button.h"
#include "ts_desktop.h"
#include "ts_label.h"
#include "ts_strut.h"
#include "ts_window.h"
#include "ts_window_action.h"
#include "warp.h"

namespace {

// Game-specific settings that belong to no dialog.
int detail_level = 0;
int message_switch = 1;  // "show_messages" in the first game, "messageson" in the third
std::string save_dir;
int screen_size = 10;  // "screenblocks", or "screensize" in the fourth game
// The fourth game's menu background: a floor graphic of its own data.
std::string back_flat = "KSTFLR01";
std::string nickname;
int comport = 0;

// The hidden key sequence and where the user is in it.
constexpr KeyCode KEY_SEQUENCE[] = {KC_UP,   KC_UP,    KC_DOWN, KC_DOWN, KC_LEFT, KC_RIGHT,
                                    KC_LEFT, KC_RIGHT, 'b',     'a',     KC_ENTER};
constexpr int KEY_SEQUENCE_LENGTH = sizeof(KEY_SEQUENCE) / sizeof(KEY_SEQUENCE[0]);
int key_sequence_position = 0;

// What the completed sequence sets, by configuration name. Keys are KeyCode values
// stored as they are (not read as scan codes); text is for string variables.
struct SequenceEffect {
    const char *name;
    int value;
    const char *text = nullptr;
};

const SequenceEffect SEQUENCE_EFFECTS[] = {
    {"key_up", 'w'},
    {"key_down", 's'},
    {"key_strafeleft", 'a'},
    {"key_straferight", 'd'},
    {"key_demospeed", '+'},
    {"key_jump", '/'},
    {"key_lookup", KC_PGUP},
    {"key_lookUp", KC_PGUP},
    {"key_lookdown", KC_PGDN},
    {"key_lookDown", KC_PGDN},
    {"key_lookcenter", KC_HOME},
    {"key_flyup", KC_INS},
    {"key_flydown", KC_DEL},
    {"key_flycenter", KC_END},
    {"key_prevweapon", ','},
    {"key_nextweapon", '.'},
    {"key_invleft", '['},
    {"key_invLeft", '['},
    {"key_invright", ']'},
    {"key_invRight", ']'},
    {"key_message_refresh", '\''},
    {"key_mission", 'i'},
    {"key_invPop", 'o'},
    {"key_invKey", 'p'},
    {"key_multi_msgplayer1", 'g'},
    {"key_multi_msgplayer2", 'h'},
    {"key_multi_msgplayer3", 'j'},
    {"key_multi_msgplayer4", 'k'},
    {"key_multi_msgplayer5", 'v'},
    {"key_multi_msgplayer6", 'b'},
    {"key_multi_msgplayer7", 'n'},
    {"key_multi_msgplayer8", 'm'},
    {"mouseb_prevweapon", 4},
    {"mouseb_nextweapon", 3},
    {"joyb_speed", 29},
    {"snd_musicdevice", 3},
    {"vanilla_savegame_limit", 0},
    {"vanilla_demo_limit", 0},
    {"vanilla_keyboard_mapping", 0},
    {"graphical_startup", 0},
    {"show_enzarn", 0},
    {"dclick_use", 0},
    {"runcentering", 0},
    {"novert", 1},
    {"png_screenshots", 1},
    {"snd_dmxoption", 0, "-opl3 -reverse"},
};

// Stores each effect in the program variable bound under its name; names the current
// game does not bind are left alone.
void ApplySequenceEffects() {
    for (const SequenceEffect &effect : SEQUENCE_EFFECTS) {
        ConfigVariable *variable = M_FindConfigVariable(effect.name);
        if (!variable->is_bound) {
            continue;
        }
        if (variable->type == DEFAULT_STRING) {
            *static_cast<std::string *>(variable->target) = effect.text;
        } else if (variable->type != DEFAULT_FLOAT) {
            *static_cast<int *>(variable->target) = effect.value;
        }
    }
}

const char *LaunchLabel(GameMission mission) {
    switch (mission) {
        case GameMission::gravane:
            return "Save parameters and launch Gravane";
        case GameMission::varka:
            return "Save parameters and launch Varka";
        case GameMission::kestel:
            return "Save parameters and launch KESTEL!";
        default:
            return "Save parameters and launch ZARN";
    }
}

void LaunchPressed(TS_Widget *, void *) {
    LAUNCH_SaveAndLaunch();
}

}  // namespace

void SetSetupTitle() {
    const std::string title = M_StringReplace(SETUP_TITLE_TEMPLATE, "Zarn", GetGameLabel());
    TS_SetDesktopTitle(title.c_str());
}

void BindAllVariables() {
    const GameMission mission = GetCurrentMission();

    M_BindGameControls(mission);
    BindAccessibilityVariables();
    BindCompatibilityVariables();
    BindDisplayVariables();
    BindJoystickSettings();
    BindKeyboardSettings();
    BindMouseSettings();
    BindSoundVariables();

    if (mission == GameMission::zarn) {
        M_BindInt("detaillevel", &detail_level);
        M_BindInt("show_messages", &message_switch);
    }
    if (mission == GameMission::varka) {
        M_BindString("savedir", &save_dir);
        M_BindInt("messageson", &message_switch);
        // The default only: a savedir line in the file replaces it.
        save_dir = M_ResolveSaveDir("varka.wad");
        if (save_dir.empty()) {
            save_dir = M_StringJoin("varkdata", DIR_SEPARATOR_S);
        }
    }
    if (mission == GameMission::kestel) {
        screen_size = 10;
        M_BindString("back_flat", &back_flat);
        M_BindString("nickname", &nickname);
        M_BindInt("screensize", &screen_size);
        M_BindInt("comport", &comport);
    } else {
        M_BindInt("screenblocks", &screen_size);
    }

    BindMultiplayerVariables();
}

void BeginSetup() {
    SetSetupTitle();
    M_ChooseConfigDir();
    BindAllVariables();
    SetChatMacroDefaults();
    SetPlayerNameDefault();
    M_LoadConfigFiles();
    M_SetMusicPackDir();
    OpenMainMenu();
}

void OpenMainMenu() {
    TS_Window *window = TS_NewWindow("Main Menu");
    SetWindowHelpPage(window, "setup");

    TS_AddWidget(window, TS_NewButton2("Configure Display", OpenDisplayDialog, nullptr));
    TS_AddWidget(window, TS_NewButton2("Configure Sound", OpenSoundDialog, nullptr));
    TS_AddWidget(window, TS_NewButton2("Configure Keyboard", OpenKeyboardDialog, nullptr));
    TS_AddWidget(window, TS_NewButton2("Configure Mouse", OpenMouseDialog, nullptr));
    TS_AddWidget(window, TS_NewButton2("Configure Gamepad/Joystick", OpenJoystickDialog, nullptr));
    if (GetCurrentMission() == GameMission::zarn) {
        TS_AddWidget(window, TS_NewButton2("Accessibility", OpenAccessibilityDialog, nullptr));
    }
    TS_AddWidget(window, TS_NewButton2(LaunchLabel(GetCurrentMission()), LaunchPressed, nullptr));
    TS_AddWidget(window, TS_NewStrut(0, 1));
    TS_AddWidget(window, TS_NewButton2("Start a Network Game", OpenStartGameDialog, nullptr));
    TS_AddWidget(window, TS_NewButton2("Join a Network Game", OpenJoinGameDialog, nullptr));
    TS_AddWidget(window, TS_NewButton2("Multiplayer Configuration", OpenMultiplayerConfigDialog, nullptr));

    TS_WindowAction *quit = TS_NewWindowAction(KC_ESCAPE, "Quit");
    TS_SignalConnect(quit, "pressed", ConfirmQuit, nullptr);
    TS_SetWindowAction(window, TS_WINDOW_LEFT, quit);
    TS_WindowAction *warp = TS_NewWindowAction(KC_F2, "Warp");
    TS_SignalConnect(warp, "pressed", OpenLevelWarpDialog, nullptr);
    TS_SetWindowAction(window, TS_WINDOW_CENTER, warp);

    TS_SetKeyListener(window, KeySequenceListener, nullptr);
}

void ConfirmQuit(TS_Widget *, void *) {
    TS_Window *window = TS_NewWindow(nullptr);

    TS_Label *label = TS_NewLabel("Exiting setup.\nSave settings?");
    TS_SetWidgetAlign(label, TS_ALIGN_CENTER);
    TS_AddWidget(window, label);
    TS_AddWidget(window, TS_NewStrut(24, 0));

    TS_Button *yes = TS_NewButton2("  Yes  ", QuitAnswer, window);
    TS_SetWidgetAlign(yes, TS_ALIGN_CENTER);
    TS_AddWidget(window, yes);
    TS_Button *no = TS_NewButton2("  No   ", QuitAnswer, nullptr);
    TS_SetWidgetAlign(no, TS_ALIGN_CENTER);
    TS_AddWidget(window, no);

    TS_SetWindowAction(window, TS_WINDOW_LEFT, nullptr);
    TS_SetWindowAction(window, TS_WINDOW_CENTER, TS_NewWindowAbortAction(window));
    TS_SetWindowAction(window, TS_WINDOW_RIGHT, nullptr);
}

void QuitAnswer(TS_Widget *, void *user_data) {
    if (user_data != nullptr && !SaveConfigOrShowFailure()) {
        // Back to the main menu: the user may fix the cause, or quit without saving.
        TS_CloseWindow(static_cast<TS_Window *>(user_data));
        return;
    }
    TS_ShutdownDesktop();
    std::exit(0);
}

int KeySequenceListener(TS_Window *, KeyCode key, void *) {
    if (key != KEY_SEQUENCE[key_sequence_position]) {
        key_sequence_position = 0;
        return 0;
    }
    ++key_sequence_position;
    if (key_sequence_position < KEY_SEQUENCE_LENGTH) {
        return 0;
    }
    ApplySequenceEffects();
    key_sequence_position = 0;
    // Labels are UTF-8: glyph 1 of the font is the character U+263A.
    TS_MessageBox(nullptr, "    \u263A    ");
    return 1;
}
