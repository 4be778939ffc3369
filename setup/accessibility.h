#pragma once

struct TS_Widget;

// The accessibility settings (with the first game's "Accessibility" window), the two
// compatibility limits and the port's own options. The limits and the options have no
// window: they are bound so that saving keeps them with their defaults.

// The port's own options, each an opaque integer passed to the games, under the
// configuration name "tamber_" followed by the field name.
struct PortOptions {
    int automapoverlay = 0;
    int automaprotate = 0;
    int automapstats = 0;
    int bobfactor = 0;
    int btusetimer = 0;
    int brightmaps = 0;
    int centerweapon = 0;
    int coloredblood = 0;
    int coloredhud = 0;
    int crosshair = 0;
    int crosshairhealth = 0;
    int crosshairtarget = 0;
    int crosshairtype = 0;
    int defaultskill = 0;
    int demobar = 0;
    int demotimer = 0;
    int demotimerdir = 0;
    int extautomap = 1;
    int flipcorpses = 0;
    int fpslimit = 0;
    int freeaim = 0;
    int freelook = 0;
    int gamma = 9;
    int hires = 1;
    int jump = 0;
    int leveltime = 0;
    int mouselook = 0;
    int neghealth = 0;
    int overunder = 0;
    int pitch = 0;
    int playercoords = 0;
    int secretmessage = 0;
    int smoothlight = 0;
    int smoothmap = 0;
    int smoothscaling = 1;
    int soundfix = 1;
    int soundfull = 0;
    int soundmono = 0;
    int statsformat = 0;
    int translucency = 0;
    int uncapped = 0;
    int vsync = 1;
    int widescreen = 1;
};

// The record the port options are bound to. The mouse settings bind "tamber_mouselook"
// to its mouselook field for every game.
extern PortOptions port_options;

// Binds the six accessibility variables (every game).
void BindAccessibilityVariables();

// Binds the compatibility limits (every game but the first) and the port options that
// the current game uses.
void BindCompatibilityVariables();

// Opens the "Accessibility" window (offered by the main menu for the first game only).
void OpenAccessibilityDialog(TS_Widget *widget, void *user_data);
