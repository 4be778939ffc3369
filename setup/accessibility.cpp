/*
 * Stores the accessibility variables, two limits and the port options as plain ints and binds them
 * by address to configuration names. A constant table pairs each port option with the set of games
 * that keep it, so binding them is one loop with a mask test. The mission is read when
 * BindCompatibilityVariables runs, so it has to be settled before that call. The dialog's widgets
 * get the same addresses as the binding, so the window and the configuration work on the same
 * ints.
 */
#include "accessibility.h"

#include <cstdint>

#include "d_mode.h"
#include "help_page.h"
#include "m_config.h"
#include "m_misc.h"
#include "ts_checkbox.h"
#include "ts_label.h"
#include "ts_spinctrl.h"
#include "ts_table.h"
#include "ts_window.h"

PortOptions port_options;

namespace {

// The initial values are the defaults: the five on/off effects start on, the extra lighting level
// starts at 0.
int a11y_sector_lighting = 1;
int a11y_extra_lighting = 0;
int a11y_weapon_flash = 1;
int a11y_weapon_pspr = 1;
int a11y_palette_changes = 1;
int a11y_invul_colormap = 1;

int vanilla_savegame_limit = 0;
int vanilla_demo_limit = 0;

// One bit for each game, so a set of games is an OR of these masks and membership is a single AND.
constexpr uint32_t ZARN = MissionBit(GameMission::zarn);
constexpr uint32_t GRAVANE = MissionBit(GameMission::gravane);
constexpr uint32_t VARKA = MissionBit(GameMission::varka);
constexpr uint32_t KESTEL = MissionBit(GameMission::kestel);
// A game added later must join this mask too, or the options meant for every game would be skipped
// for it.
constexpr uint32_t ALL_GAMES = ZARN | GRAVANE | VARKA | KESTEL;

// One port option: its configuration name, its field and the games that keep it.
struct PortOptionBinding {
    const char *name;
    // A pointer to member rather than an address: the table stays independent of any record, and
    // the field is looked up in port_options only when binding.
    int PortOptions::*field;
    // An OR of the game masks above; a game whose bit is missing does not get the name bound from
    // this table.
    uint32_t games;
};

// A new option needs a field in PortOptions and a row here; without the row, the loop below does
// not bind it and the field keeps its default.
constexpr PortOptionBinding port_option_bindings[] = {
    {"tamber_automapoverlay", &PortOptions::automapoverlay, ZARN | KESTEL},
    {"tamber_automaprotate", &PortOptions::automaprotate, ZARN | KESTEL},
    {"tamber_automapstats", &PortOptions::automapstats, ZARN | GRAVANE},
    {"tamber_bobfactor", &PortOptions::bobfactor, ALL_GAMES},
    {"tamber_btusetimer", &PortOptions::btusetimer, ZARN},
    {"tamber_brightmaps", &PortOptions::brightmaps, ZARN | GRAVANE | VARKA},
    {"tamber_centerweapon", &PortOptions::centerweapon, ALL_GAMES},
    {"tamber_coloredblood", &PortOptions::coloredblood, ZARN},
    {"tamber_coloredhud", &PortOptions::coloredhud, ZARN},
    {"tamber_crosshair", &PortOptions::crosshair, ZARN | KESTEL},
    {"tamber_crosshairhealth", &PortOptions::crosshairhealth, ZARN | KESTEL},
    {"tamber_crosshairtarget", &PortOptions::crosshairtarget, ZARN},
    {"tamber_crosshairtype", &PortOptions::crosshairtype, ZARN},
    {"tamber_defaultskill", &PortOptions::defaultskill, ALL_GAMES},
    {"tamber_demobar", &PortOptions::demobar, ZARN},
    {"tamber_demotimer", &PortOptions::demotimer, ZARN},
    {"tamber_demotimerdir", &PortOptions::demotimerdir, ZARN},
    {"tamber_extautomap", &PortOptions::extautomap, ZARN},
    {"tamber_flipcorpses", &PortOptions::flipcorpses, ZARN},
    {"tamber_fpslimit", &PortOptions::fpslimit, ALL_GAMES},
    {"tamber_freeaim", &PortOptions::freeaim, ZARN},
    {"tamber_freelook", &PortOptions::freelook, ALL_GAMES},
    {"tamber_gamma", &PortOptions::gamma, ZARN},
    {"tamber_hires", &PortOptions::hires, ALL_GAMES},
    {"tamber_jump", &PortOptions::jump, ZARN},
    {"tamber_leveltime", &PortOptions::leveltime, ZARN | GRAVANE | KESTEL},
    {"tamber_mouselook", &PortOptions::mouselook, ZARN | KESTEL},
    {"tamber_neghealth", &PortOptions::neghealth, ZARN},
    {"tamber_overunder", &PortOptions::overunder, ZARN},
    {"tamber_pitch", &PortOptions::pitch, ZARN},
    {"tamber_playercoords", &PortOptions::playercoords, ALL_GAMES},
    {"tamber_secretmessage", &PortOptions::secretmessage, ZARN | GRAVANE},
    {"tamber_smoothlight", &PortOptions::smoothlight, ZARN | KESTEL},
    {"tamber_smoothmap", &PortOptions::smoothmap, ZARN | KESTEL},
    {"tamber_smoothscaling", &PortOptions::smoothscaling, ALL_GAMES},
    {"tamber_soundfix", &PortOptions::soundfix, ZARN | KESTEL},
    {"tamber_soundfull", &PortOptions::soundfull, ZARN | KESTEL},
    {"tamber_soundmono", &PortOptions::soundmono, ALL_GAMES},
    {"tamber_statsformat", &PortOptions::statsformat, ZARN},
    {"tamber_translucency", &PortOptions::translucency, ZARN},
    {"tamber_uncapped", &PortOptions::uncapped, ALL_GAMES},
    {"tamber_vsync", &PortOptions::vsync, ALL_GAMES},
    {"tamber_widescreen", &PortOptions::widescreen, ALL_GAMES},
};

}  // namespace

void BindAccessibilityVariables() {
    M_BindInt("a11y_sector_lighting", &a11y_sector_lighting);
    M_BindInt("a11y_extra_lighting", &a11y_extra_lighting);
    M_BindInt("a11y_weapon_flash", &a11y_weapon_flash);
    M_BindInt("a11y_weapon_pspr", &a11y_weapon_pspr);
    M_BindInt("a11y_palette_changes", &a11y_palette_changes);
    M_BindInt("a11y_invul_colormap", &a11y_invul_colormap);
}

void BindCompatibilityVariables() {
    const GameMission mission = GetCurrentMission();
    // For zarn the two limits stay unbound and keep their 0.
    if (mission != GameMission::zarn) {
        M_BindInt("vanilla_savegame_limit", &vanilla_savegame_limit);
        M_BindInt("vanilla_demo_limit", &vanilla_demo_limit);
    }
    const uint32_t game = MissionBit(mission);
    // With varka, "tamber_brightmaps" passes because its mask includes VARKA, while "tamber_gamma"
    // carries ZARN alone, gives 0 and is skipped.
    for (const PortOptionBinding &option : port_option_bindings) {
        if ((option.games & game) != 0) {
            // The parentheses are needed: & binds tighter than .*, so without them the address of
            // the whole record would be taken before the field is selected.
            M_BindInt(option.name, &(port_options.*option.field));
        }
    }
}

void OpenAccessibilityDialog(TS_Widget *, void *) {
    TS_Window *window = TS_NewWindow("Accessibility");
    SetWindowHelpPage(window, "setup-a11y");

    TS_AddWidgets(window, TS_NewCheckBox("Flickering Sector Lighting", &a11y_sector_lighting),
                  TS_NewCheckBox("Weapon Flash Lighting", &a11y_weapon_flash),
                  TS_NewCheckBox("Weapon Flash Sprite", &a11y_weapon_pspr),
                  TS_NewCheckBox("Palette Changes", &a11y_palette_changes),
                  TS_NewCheckBox("Invulnerability Colormap", &a11y_invul_colormap));

    // The check boxes above then span both columns.
    TS_SetTableColumns(window, 2);
    // The label and the control fill one row of the two columns just set; the control's limits are
    // 0 and 8.
    TS_AddWidgets(window, TS_NewLabel("Extra Lighting"), TS_NewSpinControl(&a11y_extra_lighting, 0, 8));
}
