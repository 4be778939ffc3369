#pragma once

#include "d_mode.h"

// The game controls: keys (KeyCode values, 0 = no key), mouse buttons and joystick
// buttons (button numbers, -1 = none). Each is a program variable holding its default
// until the configuration files are loaded; the binding groups below tie them to their
// configuration names, and the keyboard, mouse and joystick dialogs edit them in place.
//
// A few variables are bound under two names: key_lookup (also "key_lookUp"),
// key_lookdown ("key_lookDown"), key_invleft ("key_invLeft") and key_invright
// ("key_invRight").

// Movement and actions.
extern int key_right, key_left, key_up, key_alt_up, key_down, key_alt_down;
extern int key_strafeleft, key_alt_strafeleft, key_straferight, key_alt_straferight;
extern int key_fire, key_use, key_strafe, key_speed, key_demospeed;
extern int key_pause, key_message_refresh;
extern int key_lookup, key_lookdown, key_lookcenter, key_jump;
extern int key_reverse, key_toggleautorun, key_togglenovert;
extern int mouseb_fire, mouseb_strafe, mouseb_forward, mouseb_speed;
extern int mouseb_strafeleft, mouseb_straferight, mouseb_turnleft, mouseb_turnright;
extern int mouseb_use, mouseb_backward, mouseb_jump, mouseb_mouselook, mouseb_reverse;
extern int joyb_fire, joyb_strafe, joyb_use, joyb_speed;
extern int joyb_menu_activate, joyb_toggle_automap, joyb_strafeleft, joyb_straferight, joyb_jump;
extern int dclick_use;

// Weapons.
extern int key_weapon1, key_weapon2, key_weapon3, key_weapon4;
extern int key_weapon5, key_weapon6, key_weapon7, key_weapon8;
extern int key_prevweapon, key_nextweapon;
extern int joyb_prevweapon, joyb_nextweapon, mouseb_prevweapon, mouseb_nextweapon;

// Automap.
extern int key_map_north, key_map_south, key_map_east, key_map_west;
extern int key_map_zoomin, key_map_zoomout, key_map_toggle, key_map_maxzoom;
extern int key_map_follow, key_map_grid, key_map_mark, key_map_clearmark;
extern int key_map_overlay, key_map_rotate;
extern int mouseb_mapzoomin, mouseb_mapzoomout, mouseb_mapmaxzoom, mouseb_mapfollow;

// Menus and shortcuts.
extern int key_menu_activate, key_menu_up, key_menu_down, key_menu_left, key_menu_right;
extern int key_menu_back, key_menu_forward, key_menu_confirm, key_menu_abort;
extern int key_menu_help, key_menu_save, key_menu_load, key_menu_volume, key_menu_detail;
extern int key_menu_qsave, key_menu_endgame, key_menu_messages, key_menu_qload, key_menu_quit;
extern int key_menu_gamma, key_menu_incscreen, key_menu_decscreen;
extern int key_menu_screenshot, key_menu_cleanscreenshot, key_menu_del;
extern int key_demo_quit, key_spy, key_menu_nextlevel, key_menu_reloadlevel;

// Flight and inventory (second and third game).
extern int key_flyup, key_flydown, key_flycenter, key_invleft, key_invright, key_useartifact;
extern int mouseb_invleft, mouseb_invright, mouseb_useartifact;
extern int joyb_invleft, joyb_invright, joyb_useartifact, joyb_flyup, joyb_flydown, joyb_flycenter;
extern int key_arti_quartz, key_arti_urn, key_arti_bomb, key_arti_tome, key_arti_ring;
extern int key_arti_chaosdevice, key_arti_shadowsphere, key_arti_wings, key_arti_torch, key_arti_morph;

// The third game's artifact keys.
extern int key_arti_all, key_arti_health, key_arti_poisonbag, key_arti_blastradius;
extern int key_arti_teleport, key_arti_teleportother, key_arti_egg, key_arti_invulnerability;

// The fourth game's own controls.
extern int key_useHealth, key_invquery, key_mission, key_invPop, key_invKey;
extern int key_invHome, key_invEnd, key_invUse, key_invDrop, mouseb_invuse;

// Chat: the message key and the keys that message one player (key_multi_msgplayer[0]
// is "key_multi_msgplayer1").
constexpr int CHAT_PLAYER_KEYS = 8;
extern int key_multi_msg;
extern int key_multi_msgplayer[CHAT_PLAYER_KEYS];

// The binding groups, each binding its variables in its fixed order.
void M_BindCommonControls();           // every game
void M_BindWeaponKeys();               // every game
void M_BindAutomapControls();          // every game
void M_BindMenuKeys();                 // every game
void M_BindFlightInventoryControls();  // second and third game
void M_BindVarkaArtifactKeys();        // third game
// Fourth game: first gives some already-bound controls its own defaults, then binds
// its own names (among them the second names of the look and inventory keys).
void M_BindKestelControls();
// The groups above that the game uses, in the order given: the four of every game,
// then the game's own.
void M_BindGameControls(GameMission mission);
// Binds key_multi_msg, then the first count (at most 8) player keys.
void M_BindChatKeys(int count);
