// The control catalogue: the program variables of every game control with their
// defaults, and the groups that bind them to their configuration names.
#include "m_controls.h"

#include <cstdio>

#include "i_system.h"
#include "m_config.h"
#include "ts_keys.h"

// Movement and actions.
int key_right = KC_RIGHT;
int key_left = KC_LEFT;
int key_up = KC_UP;
// Letter keys are stored as their lower-case character and other keys as KC_ codes. These are
// KeyCode values and not the scan codes the file holds; the configuration store translates between
// the two, so a new default here must be a KeyCode.
int key_alt_up = 'w';
int key_down = KC_DOWN;
int key_alt_down = 's';
int key_strafeleft = ',';
int key_alt_strafeleft = 'a';
int key_straferight = '.';
int key_alt_straferight = 'd';
int key_fire = KC_CTRL;
int key_use = ' ';
int key_strafe = KC_ALT;
int key_speed = KC_SHIFT;
int key_demospeed = '+';
int key_pause = KC_PAUSE;
int key_message_refresh = KC_ENTER;
int key_lookup = KC_PGDN;
int key_lookdown = KC_DEL;
int key_lookcenter = KC_END;
int key_jump = '/';
// Zero leaves the control without a key until a configuration file or a dialog gives it one. It is
// still bound below, so a chosen key is loaded and saved like the others.
int key_reverse = 0;
int key_toggleautorun = KC_CAPSLOCK;
int key_togglenovert = 0;
// Button numbers start at 0, so 0 is a real button here, although the same value means "no key" in
// a key_ variable. An unused button has to be -1.
int mouseb_fire = 0;
int mouseb_strafe = 1;
int mouseb_forward = 2;
// Default buttons need not be unique: 3 is also the default of mouseb_nextweapon and
// mouseb_mapzoomin.
int mouseb_speed = 3;
int mouseb_strafeleft = -1;
int mouseb_straferight = -1;
int mouseb_turnleft = -1;
int mouseb_turnright = -1;
int mouseb_use = -1;
int mouseb_backward = -1;
int mouseb_jump = -1;
int mouseb_mouselook = -1;
int mouseb_reverse = -1;
int joyb_fire = 0;
int joyb_strafe = 1;
int joyb_use = 3;
int joyb_speed = 2;
int joyb_menu_activate = -1;
int joyb_toggle_automap = -1;
int joyb_strafeleft = -1;
int joyb_straferight = -1;
int joyb_jump = -1;
int dclick_use = 1;

// Weapons.
int key_weapon1 = '1';
int key_weapon2 = '2';
int key_weapon3 = '3';
int key_weapon4 = '4';
int key_weapon5 = '5';
int key_weapon6 = '6';
int key_weapon7 = '7';
int key_weapon8 = '8';
int key_prevweapon = 0;
int key_nextweapon = 0;
int joyb_prevweapon = -1;
int joyb_nextweapon = -1;
int mouseb_prevweapon = 4;
int mouseb_nextweapon = 3;

// Automap.
int key_map_north = KC_UP;
// The map directions start on the same arrow keys as movement, but they are separate variables:
// changing key_down leaves key_map_south on KC_DOWN.
int key_map_south = KC_DOWN;
int key_map_east = KC_RIGHT;
int key_map_west = KC_LEFT;
int key_map_zoomin = '=';
int key_map_zoomout = '-';
int key_map_toggle = KC_TAB;
int key_map_maxzoom = '0';
int key_map_follow = 'f';
int key_map_grid = 'g';
int key_map_mark = 'm';
int key_map_clearmark = 'c';
int key_map_overlay = 'o';
int key_map_rotate = 'r';
// Buttons 3 and 4 are also the default weapon-change buttons, with 3 for mouseb_nextweapon and 4
// for mouseb_prevweapon.
int mouseb_mapzoomin = 3;
int mouseb_mapzoomout = 4;
int mouseb_mapmaxzoom = -1;
int mouseb_mapfollow = -1;

// Menus and shortcuts.
int key_menu_activate = KC_ESCAPE;
int key_menu_up = KC_UP;
int key_menu_down = KC_DOWN;
int key_menu_left = KC_LEFT;
int key_menu_right = KC_RIGHT;
int key_menu_back = KC_BACKSPACE;
int key_menu_forward = KC_ENTER;
int key_menu_confirm = 'y';
int key_menu_abort = 'n';
int key_menu_help = KC_F1;
int key_menu_save = KC_F2;
int key_menu_load = KC_F3;
int key_menu_volume = KC_F4;
int key_menu_detail = KC_F5;
int key_menu_qsave = KC_F6;
int key_menu_endgame = KC_F7;
int key_menu_messages = KC_F8;
int key_menu_qload = KC_F9;
int key_menu_quit = KC_F10;
int key_menu_gamma = KC_F11;
// Shares '=' with key_map_zoomin, as the next default shares '-' with key_map_zoomout.
int key_menu_incscreen = '=';
int key_menu_decscreen = '-';
int key_menu_screenshot = 0;
int key_menu_cleanscreenshot = 0;
int key_menu_del = KC_DEL;
int key_demo_quit = 'q';
int key_spy = KC_F12;
int key_menu_nextlevel = 0;
int key_menu_reloadlevel = 0;

// Flight and inventory.
int key_flyup = KC_PGUP;
// KC_INS is reused by the fourth game for key_invleft. That game does not bind the flight keys, so
// this default then stays out of its configuration.
int key_flydown = KC_INS;
int key_flycenter = KC_HOME;
int key_invleft = '[';
int key_invright = ']';
int key_useartifact = KC_ENTER;
int mouseb_invleft = -1;
int mouseb_invright = -1;
int mouseb_useartifact = -1;
int joyb_invleft = -1;
int joyb_invright = -1;
int joyb_useartifact = -1;
int joyb_flyup = -1;
int joyb_flydown = -1;
int joyb_flycenter = -1;
int key_arti_quartz = 0;
int key_arti_urn = 0;
int key_arti_bomb = 0;
// KC_BACKSPACE is also the default of key_arti_all, and the third game binds both variables.
int key_arti_tome = KC_BACKSPACE;
int key_arti_ring = 0;
int key_arti_chaosdevice = 0;
int key_arti_shadowsphere = 0;
int key_arti_wings = 0;
int key_arti_torch = 0;
int key_arti_morph = 0;

// The third game's artifacts.
int key_arti_all = KC_BACKSPACE;
// The escape makes this a single backslash character.
int key_arti_health = '\\';
// The artifact digits run downwards from '0' and '9' to '5', so '5' to '8' are also the defaults
// of key_weapon5 to key_weapon8.
int key_arti_poisonbag = '0';
int key_arti_blastradius = '9';
int key_arti_teleport = '8';
int key_arti_teleportother = '7';
int key_arti_egg = '6';
int key_arti_invulnerability = '5';

// The fourth game.
int key_useHealth = 'h';
int key_invquery = 'q';
// The same letter as key_alt_up's default; M_BindKestelControls clears key_alt_up, which leaves
// 'w' to this control in the fourth game.
int key_mission = 'w';
int key_invPop = 'z';
int key_invKey = 'k';
int key_invHome = KC_HOME;
int key_invEnd = KC_END;
int key_invUse = KC_ENTER;
int key_invDrop = KC_BACKSPACE;
int mouseb_invuse = -1;

// Chat.
int key_multi_msg = 't';
// The empty initializer sets all eight entries to 0, so no player has a message key by default.
int key_multi_msgplayer[CHAT_PLAYER_KEYS] = {};

// Binding hands the store the address of each variable, and loading writes through it. The groups
// must therefore run before M_LoadConfigFiles, since a variable that is not bound by then is
// neither read nor saved. The variables are globals, so their addresses stay valid for the whole
// run. Each name has to match an entry of the configuration tables exactly, including case, and
// that entry must have an integer or key type.
void M_BindCommonControls() {
    M_BindInt("key_right", &key_right);
    M_BindInt("key_left", &key_left);
    M_BindInt("key_up", &key_up);
    M_BindInt("key_alt_up", &key_alt_up);
    M_BindInt("key_down", &key_down);
    M_BindInt("key_alt_down", &key_alt_down);
    M_BindInt("key_strafeleft", &key_strafeleft);
    M_BindInt("key_alt_strafeleft", &key_alt_strafeleft);
    M_BindInt("key_straferight", &key_straferight);
    M_BindInt("key_alt_straferight", &key_alt_straferight);
    M_BindInt("key_fire", &key_fire);
    M_BindInt("key_use", &key_use);
    M_BindInt("key_strafe", &key_strafe);
    M_BindInt("key_speed", &key_speed);
    M_BindInt("key_demospeed", &key_demospeed);

    M_BindInt("mouseb_fire", &mouseb_fire);
    M_BindInt("mouseb_strafe", &mouseb_strafe);
    M_BindInt("mouseb_forward", &mouseb_forward);
    M_BindInt("mouseb_speed", &mouseb_speed);

    M_BindInt("joyb_fire", &joyb_fire);
    M_BindInt("joyb_strafe", &joyb_strafe);
    M_BindInt("joyb_use", &joyb_use);
    M_BindInt("joyb_speed", &joyb_speed);
    M_BindInt("joyb_menu_activate", &joyb_menu_activate);
    M_BindInt("joyb_toggle_automap", &joyb_toggle_automap);
    M_BindInt("joyb_strafeleft", &joyb_strafeleft);
    M_BindInt("joyb_straferight", &joyb_straferight);

    M_BindInt("mouseb_strafeleft", &mouseb_strafeleft);
    M_BindInt("mouseb_straferight", &mouseb_straferight);
    M_BindInt("mouseb_turnleft", &mouseb_turnleft);
    M_BindInt("mouseb_turnright", &mouseb_turnright);
    M_BindInt("mouseb_use", &mouseb_use);
    M_BindInt("mouseb_backward", &mouseb_backward);
    M_BindInt("dclick_use", &dclick_use);

    M_BindInt("key_pause", &key_pause);
    M_BindInt("key_message_refresh", &key_message_refresh);
    M_BindInt("key_lookup", &key_lookup);
    M_BindInt("key_lookdown", &key_lookdown);
    M_BindInt("key_lookcenter", &key_lookcenter);
    M_BindInt("key_jump", &key_jump);
    M_BindInt("mouseb_jump", &mouseb_jump);
    M_BindInt("joyb_jump", &joyb_jump);
    M_BindInt("mouseb_mouselook", &mouseb_mouselook);
    M_BindInt("mouseb_reverse", &mouseb_reverse);
    M_BindInt("key_reverse", &key_reverse);
    M_BindInt("key_toggleautorun", &key_toggleautorun);
    M_BindInt("key_togglenovert", &key_togglenovert);
}

// Despite the name, this group also covers the joystick and mouse buttons that change weapon.
void M_BindWeaponKeys() {
    M_BindInt("key_weapon1", &key_weapon1);
    M_BindInt("key_weapon2", &key_weapon2);
    M_BindInt("key_weapon3", &key_weapon3);
    M_BindInt("key_weapon4", &key_weapon4);
    M_BindInt("key_weapon5", &key_weapon5);
    M_BindInt("key_weapon6", &key_weapon6);
    M_BindInt("key_weapon7", &key_weapon7);
    M_BindInt("key_weapon8", &key_weapon8);
    M_BindInt("key_prevweapon", &key_prevweapon);
    M_BindInt("key_nextweapon", &key_nextweapon);
    M_BindInt("joyb_prevweapon", &joyb_prevweapon);
    M_BindInt("joyb_nextweapon", &joyb_nextweapon);
    M_BindInt("mouseb_prevweapon", &mouseb_prevweapon);
    M_BindInt("mouseb_nextweapon", &mouseb_nextweapon);
}

void M_BindAutomapControls() {
    M_BindInt("key_map_north", &key_map_north);
    M_BindInt("key_map_south", &key_map_south);
    M_BindInt("key_map_east", &key_map_east);
    M_BindInt("key_map_west", &key_map_west);
    M_BindInt("key_map_zoomin", &key_map_zoomin);
    M_BindInt("key_map_zoomout", &key_map_zoomout);
    M_BindInt("key_map_toggle", &key_map_toggle);
    M_BindInt("key_map_maxzoom", &key_map_maxzoom);
    M_BindInt("key_map_follow", &key_map_follow);
    M_BindInt("key_map_grid", &key_map_grid);
    M_BindInt("key_map_mark", &key_map_mark);
    M_BindInt("key_map_clearmark", &key_map_clearmark);
    M_BindInt("key_map_overlay", &key_map_overlay);
    M_BindInt("key_map_rotate", &key_map_rotate);
    M_BindInt("mouseb_mapzoomin", &mouseb_mapzoomin);
    M_BindInt("mouseb_mapzoomout", &mouseb_mapzoomout);
    M_BindInt("mouseb_mapmaxzoom", &mouseb_mapmaxzoom);
    M_BindInt("mouseb_mapfollow", &mouseb_mapfollow);
}

void M_BindMenuKeys() {
    M_BindInt("key_menu_activate", &key_menu_activate);
    M_BindInt("key_menu_up", &key_menu_up);
    M_BindInt("key_menu_down", &key_menu_down);
    M_BindInt("key_menu_left", &key_menu_left);
    M_BindInt("key_menu_right", &key_menu_right);
    M_BindInt("key_menu_back", &key_menu_back);
    M_BindInt("key_menu_forward", &key_menu_forward);
    M_BindInt("key_menu_confirm", &key_menu_confirm);
    M_BindInt("key_menu_abort", &key_menu_abort);
    M_BindInt("key_menu_help", &key_menu_help);
    M_BindInt("key_menu_save", &key_menu_save);
    M_BindInt("key_menu_load", &key_menu_load);
    M_BindInt("key_menu_volume", &key_menu_volume);
    M_BindInt("key_menu_detail", &key_menu_detail);
    M_BindInt("key_menu_qsave", &key_menu_qsave);
    M_BindInt("key_menu_endgame", &key_menu_endgame);
    M_BindInt("key_menu_messages", &key_menu_messages);
    M_BindInt("key_menu_qload", &key_menu_qload);
    M_BindInt("key_menu_quit", &key_menu_quit);
    M_BindInt("key_menu_gamma", &key_menu_gamma);
    M_BindInt("key_menu_incscreen", &key_menu_incscreen);
    M_BindInt("key_menu_decscreen", &key_menu_decscreen);
    M_BindInt("key_menu_screenshot", &key_menu_screenshot);
    M_BindInt("key_menu_cleanscreenshot", &key_menu_cleanscreenshot);
    M_BindInt("key_menu_del", &key_menu_del);
    M_BindInt("key_demo_quit", &key_demo_quit);
    M_BindInt("key_spy", &key_spy);
    M_BindInt("key_menu_nextlevel", &key_menu_nextlevel);
    M_BindInt("key_menu_reloadlevel", &key_menu_reloadlevel);
}

// The fourth game does not use this group, so M_BindKestelControls has to bind the inventory
// controls it shares, such as mouseb_invleft, by itself.
void M_BindFlightInventoryControls() {
    M_BindInt("key_flyup", &key_flyup);
    M_BindInt("key_flydown", &key_flydown);
    M_BindInt("key_flycenter", &key_flycenter);
    M_BindInt("key_invleft", &key_invleft);
    M_BindInt("key_invright", &key_invright);
    M_BindInt("key_useartifact", &key_useartifact);
    M_BindInt("mouseb_invleft", &mouseb_invleft);
    M_BindInt("mouseb_invright", &mouseb_invright);
    M_BindInt("mouseb_useartifact", &mouseb_useartifact);
    M_BindInt("joyb_invleft", &joyb_invleft);
    M_BindInt("joyb_invright", &joyb_invright);
    M_BindInt("joyb_useartifact", &joyb_useartifact);
    M_BindInt("joyb_flyup", &joyb_flyup);
    M_BindInt("joyb_flydown", &joyb_flydown);
    M_BindInt("joyb_flycenter", &joyb_flycenter);
    M_BindInt("key_arti_quartz", &key_arti_quartz);
    M_BindInt("key_arti_urn", &key_arti_urn);
    M_BindInt("key_arti_bomb", &key_arti_bomb);
    M_BindInt("key_arti_tome", &key_arti_tome);
    M_BindInt("key_arti_ring", &key_arti_ring);
    M_BindInt("key_arti_chaosdevice", &key_arti_chaosdevice);
    M_BindInt("key_arti_shadowsphere", &key_arti_shadowsphere);
    M_BindInt("key_arti_wings", &key_arti_wings);
    M_BindInt("key_arti_torch", &key_arti_torch);
    M_BindInt("key_arti_morph", &key_arti_morph);
}

// Adds to the flight and inventory group and does not replace it: the third game runs both.
void M_BindVarkaArtifactKeys() {
    M_BindInt("key_arti_all", &key_arti_all);
    M_BindInt("key_arti_health", &key_arti_health);
    M_BindInt("key_arti_poisonbag", &key_arti_poisonbag);
    M_BindInt("key_arti_blastradius", &key_arti_blastradius);
    M_BindInt("key_arti_teleport", &key_arti_teleport);
    M_BindInt("key_arti_teleportother", &key_arti_teleportother);
    M_BindInt("key_arti_egg", &key_arti_egg);
    M_BindInt("key_arti_invulnerability", &key_arti_invulnerability);
}

// Changes values as well as binding. The eleven assignments overwrite whatever the variables hold,
// so this must run before the configuration files are loaded; a later call would discard the
// player's saved choices for these controls.
void M_BindKestelControls() {
    // The fourth game moves some of the common controls.
    key_lookcenter = 0;
    // The four alternate movement keys are cleared because the fourth game uses some of their
    // letters itself: 'w' becomes key_mission and 'a' becomes key_jump.
    key_alt_up = 0;
    key_alt_down = 0;
    key_alt_strafeleft = 0;
    key_alt_straferight = 0;
    // Moves off KC_ENTER, which is key_invUse here. The '/' it takes was key_jump's default, and
    // key_jump moves to 'a' in the next step.
    key_message_refresh = '/';
    key_jump = 'a';
    // The look and inventory keys shift together: looking down leaves KC_DEL for KC_PGDN, looking
    // up leaves KC_PGDN for KC_PGUP, and the freed KC_DEL goes to key_invright.
    key_lookup = KC_PGUP;
    key_lookdown = KC_PGDN;
    key_invleft = KC_INS;
    key_invright = KC_DEL;

    // Already bound by the common group under the same name and to the same address, so this
    // changes nothing when that group has run. The same holds for mouseb_jump and joyb_jump below.
    M_BindInt("key_jump", &key_jump);
    // Names are case-sensitive, so "key_lookUp" and "key_lookup" are two entries that share one
    // int. When a load reads both, the one read later decides the value, and a save writes the
    // same key for both.
    M_BindInt("key_lookUp", &key_lookup);
    M_BindInt("key_lookDown", &key_lookdown);
    // Unlike the look keys, the inventory keys get only this spelling in the fourth game:
    // "key_invleft" belongs to a group it does not bind, so that entry is neither read nor
    // written.
    M_BindInt("key_invLeft", &key_invleft);
    M_BindInt("key_invRight", &key_invright);
    M_BindInt("key_useHealth", &key_useHealth);
    M_BindInt("key_invquery", &key_invquery);
    M_BindInt("key_mission", &key_mission);
    M_BindInt("key_invPop", &key_invPop);
    M_BindInt("key_invKey", &key_invKey);
    M_BindInt("key_invHome", &key_invHome);
    M_BindInt("key_invEnd", &key_invEnd);
    M_BindInt("key_invUse", &key_invUse);
    M_BindInt("key_invDrop", &key_invDrop);
    M_BindInt("mouseb_jump", &mouseb_jump);
    M_BindInt("joyb_jump", &joyb_jump);
    M_BindInt("mouseb_invleft", &mouseb_invleft);
    M_BindInt("mouseb_invright", &mouseb_invright);
    M_BindInt("mouseb_invuse", &mouseb_invuse);
}

// Call once, before loading. The third game ends up with six groups, the second and fourth with
// five, and a mission not named below with the four shared ones.
void M_BindGameControls(GameMission mission) {
    M_BindCommonControls();
    M_BindWeaponKeys();
    M_BindAutomapControls();
    M_BindMenuKeys();
    // The third game passes this test and the next one, so its artifact keys come on top of the
    // shared inventory controls.
    if (mission == GameMission::gravane || mission == GameMission::varka) {
        M_BindFlightInventoryControls();
    }
    if (mission == GameMission::varka) {
        M_BindVarkaArtifactKeys();
    }
    // Must follow the common group in this order, because it replaces defaults of controls that
    // group has bound.
    if (mission == GameMission::kestel) {
        M_BindKestelControls();
    }
}

// A count of 4 binds "key_multi_msgplayer1" to "key_multi_msgplayer4", stored in elements 0 to 3;
// the remaining names stay unbound, so they are neither loaded nor saved.
void M_BindChatKeys(int count) {
    // There are names and program variables for eight players only.
    I_ASSERT(count >= 0 && count <= CHAT_PLAYER_KEYS);
    // Bound even when count is 0, in which case the loop below does not run.
    M_BindInt("key_multi_msg", &key_multi_msg);
    for (int i = 1; i <= count; ++i) {
        // The longest name is 19 letters and underscores plus one digit, 21 bytes with the
        // terminator, so 32 is enough while the count stays within eight. The buffer lasts for one
        // pass of the loop, so the text must not be needed after M_BindInt returns.
        char name[32];
        std::snprintf(name, sizeof(name), "key_multi_msgplayer%i", i);
        // Names count players from 1 and the array from 0, hence the subtraction: player 8 uses
        // element 7, the last one.
        M_BindInt(name, &key_multi_msgplayer[i - 1]);
    }
}
