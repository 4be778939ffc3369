#include "setup.h"

#include <cstdio>
#include <cstdlib>

#include "d_mode.h"
#include "display.h"
#include "icon.h"
#include "m_dirs.h"
#include "mainmenu.h"
#include "ts_desktop.h"
#include "ts_screen.h"

void RunSetup() {
    // With the game fixed by -game or the executable's name, BeginSetup runs here, before
    // the screen exists; otherwise later, from the "Select game" window.
    ChooseGame(BeginSetup);

    ApplyVideoDriver();

    if (!TS_Init()) {
        std::fprintf(stderr, "Failed to initialize GUI\n");
        // The menu (or the game choice) is already built; close it before leaving.
        TS_ShutdownDesktop();
        std::exit(-1);
    }

    TS_SetColor(TS_COLOR_BLUE, 4, 20, 64);
    TS_SetColor(TS_COLOR_BRIGHT_GREEN, 249, 227, 0);
    TS_SetColor(TS_COLOR_CYAN, 220, 153, 0);
    TS_SetColor(TS_COLOR_BRIGHT_CYAN, 76, 160, 223);

    SetSetupIcon(TS_SDLWindow);
    TS_SetHelpPageReader(M_HelpPageText);

    // While the "Select game" window is open this is still the first game's title.
    SetSetupTitle();

    TS_RunEventLoop();
}
