// Entry point of tamber-setup: the start-up steps in their fixed order, then the
// hand-over to the setup sequence.

#include <SDL.h>

#include <clocale>
#include <cstdio>
#include <initializer_list>

#include "i_system.h"
#include "m_argv.h"
#include "net_sdl.h"
#include "setup.h"

namespace {

constexpr char USAGE[] = R"(Usage: tamber-setup [OPTION...]
       tamber-setup FILE...
Edits what the games Zarn, Gravane, Varka and Kestel read at start-up, saves their
configuration files and starts them. The game is taken from -game, or from the name
the program was started under (tamber-zarn-setup, ...), else chosen in a window.

Options (names in any case, values as written here):
  -h, -?, -help, --help    print this help and exit
  -version, --version      print the version and exit
  @FILE, -response FILE    read more arguments from a response file
  -nogui                   print fatal errors on standard error only, without a window
  -game NAME               configure this game: zarn, gravane, varka or kestel
  -config FILE             use this main configuration file
  -extraconfig FILE        use this extra configuration file
  -savedir DIR             Varka: keep saved games in this directory
  -cdrom                   Varka: keep saved games in the configuration directory
  -port N                  the UDP port of game servers, 1 to 65535 (default 2342)
Files given by absolute path alone (as when dropped on the program) become the game's
-iwad, -merge, -deh and -playdemo parameters.

Environment:
  TEXTSCREEN_BACKEND       sdl (a window) or terminal; by default a window where a
                           display can be opened, else the terminal
  TEXTSCREEN_FONT          small, normal, normal-highdpi or large
  ZARNWADDIR, ZARNWADPATH  where main data files are looked for
  SDL_VIDEODRIVER          SDL's video driver
  TEMP, TMPDIR             where each launch writes its response file
  TAMBER_HELP_URL          base address of the help pages that F1 opens
  TAMBER_MASTER_SERVER     the master server, host or host:port

The settings are kept in the program's own directory when it may write there, else
in $XDG_DATA_HOME/tamber-zarn/ (by default ~/.local/share/tamber-zarn/).
The manual: man tamber-setup.
)";

// Checked before any expansion, so only the real command line can ask for these.
bool AskedFor(std::initializer_list<const char *> spellings) {
    for (const char *spelling : spellings) {
        if (M_HasParameter(spelling)) {
            return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char **argv) {
    // Each line goes out as it is printed, also into a pipe or a file (or what the terminal
    // screen keeps while it is up), so that standard output and error keep their order.
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    I_InstallNewHandler();
    M_InitArgs(argc, argv);

    // Only the time category follows the user: numbers must stay in the "C" form.
    std::setlocale(LC_TIME, "");

    if (AskedFor({"-version", "--version"})) {
        std::printf("%s\n", PACKAGE_STRING);
        return 0;
    }
    if (AskedFor({"--help", "-help", "-h", "-?"})) {
        std::fputs(USAGE, stdout);
        return 0;
    }

    M_ExpandDroppedFiles();
    M_ExpandResponseFiles();
    M_FindExecutableDir();
    // The network opens late; a bad "-port" is reported before any window opens.
    NET_SDL_PortOption();

    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");

    RunSetup();
    return 0;
}
