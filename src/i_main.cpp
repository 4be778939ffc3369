// Entry point of tamber-setup: the start-up steps in their fixed order, then the
// hand-over to the setup sequence.

#include <SDL.h>

#include <clocale>
#include <cstdio>

#include "i_system.h"
#include "m_argv.h"
#include "setup.h"

int main(int argc, char **argv) {
    // Each line goes out as it is printed, also into a pipe or a file (or what the terminal
    // screen keeps while it is up), so that standard output and error keep their order.
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    I_InstallNewHandler();
    M_InitArgs(argc, argv);

    // Only the time category follows the user: numbers must stay in the "C" form.
    std::setlocale(LC_TIME, "");

    // Checked before any expansion, so only the real command line can ask for it.
    if (M_HasParameter("-version") || M_HasParameter("--version")) {
        std::printf("%s\n", PACKAGE_STRING);
        return 0;
    }

    M_ExpandDroppedFiles();
    M_ExpandResponseFiles();
    M_FindExecutableDir();

    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");

    RunSetup();
    return 0;
}
