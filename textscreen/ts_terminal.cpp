// The terminal backend. Call flow:
//   Open      - locale, wake-up pipe, signal handlers, curses, colours, mouse
//   Present   - the view of the cells (ts_terminal_view.h) with its edge marks, or the
//               size note; the cursor on the focus cell; curses sends only what changed
//   Wait      - poll() on the terminal and on the wake-up pipe that SDL's event watch
//               feeds (a byte may be stale: at worst the loop goes round once more)
//   ReadKey   - one curses input, translated to a KeyCode
//   Close     - everything undone (also at exit); Release alone on a signal or fatal error
//   HandOver  - Release while another program (a game) has the terminal; TakeBack after it
// While the screen is up, what the program prints is kept and shown once it is released.
#include "ts_terminal.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>

#include "ts_kept_output.h"
#include "ts_screen.h"
#include "ts_terminal_ascii.h"
#include "ts_terminal_view.h"
#include "ts_utf8.h"

namespace {

// Escape alone is told from the start of a key's sequence after this long.
constexpr int ESCAPE_DELAY_MS = 25;

constexpr int ENDING_SIGNALS[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};

// clang-format off
// The basic colours in terminal order (black, red, green, yellow, blue, magenta, cyan,
// white, then the bright ones) as the text screen's own palette has them.
constexpr SDL_Color BASIC_COLORS[16] = {
    {0, 0, 0, 255},      {168, 0, 0, 255},    {0, 168, 0, 255},    {168, 84, 0, 255},
    {0, 0, 168, 255},    {168, 0, 168, 255},  {0, 168, 168, 255},  {168, 168, 168, 255},
    {84, 84, 84, 255},   {254, 84, 84, 255},  {84, 254, 84, 255},  {254, 254, 84, 255},
    {84, 84, 254, 255},  {254, 84, 254, 255}, {84, 254, 254, 255}, {254, 254, 254, 255},
};
// clang-format on

constexpr int CUBE_LEVELS[6] = {0, 95, 135, 175, 215, 255};

// The basic colour (in terminal order) of each of the text screen's palette entries.
constexpr int BASIC_OF_PALETTE[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

// On a terminal without colours, a background at least this light (0-255) is shown
// reversed: the focus (grey), hover (cyan) and title bars stand out from the windows.
constexpr int LIGHT_BACKGROUND = 110;

// The edge marks of a view, in code page glyphs: up, down, left, right.
constexpr unsigned char MARK_UP = 0x1E;
constexpr unsigned char MARK_DOWN = 0x1F;
constexpr unsigned char MARK_LEFT = 0x11;
constexpr unsigned char MARK_RIGHT = 0x10;

// One input taken from curses: a function key code or a character.
struct RawInput {
    bool function_key;
    unsigned int code;
};

struct Terminal {
    SCREEN *screen = nullptr;
    std::FILE *output = nullptr;  // the terminal, for curses alone while the output is kept
    bool handed_over = false;     // another program has the terminal: nothing is drawn
    std::string previous_ctype;
    int wake_pipe[2] = {-1, -1};
    struct sigaction previous_actions[std::size(ENDING_SIGNALS)] = {};
    bool handler_installed[std::size(ENDING_SIGNALS)] = {};
    std::optional<RawInput> lookahead;  // taken while waiting, handed out next
    SDL_Color palette[16] = {};
    bool utf8 = false;             // the locale's character set is UTF-8
    int colors[16] = {};           // terminal colour of each palette entry
    bool bold[16] = {};            // shown bold for its brightness (8-colour terminals)
    short pairs[16][8] = {};       // colour pair of (foreground, background); 0 = none yet
    int pair_colors[256][2] = {};  // the colours of each pair given out
    int pairs_used = 0;
    bool palette_changed = false;
    int origin_x = 0;  // terminal cell of screen cell (0, 0), outside the terminal when cut
    int origin_y = 0;
    int drawn_lines = -1;  // terminal size at the last present
    int drawn_cols = -1;
    TS_TerminalView view;  // what the last present showed
    TS_ScreenFocus focus;
    int mouse_x = -1;  // the last click's cell; -1: over none
    int mouse_y = -1;
    int modifiers = 0;
};

Terminal terminal;

void GiveBack();
void Close();

int Distance(SDL_Color a, SDL_Color b) {
    const int dr = a.r - b.r;
    const int dg = a.g - b.g;
    const int db = a.b - b.b;
    return dr * dr + dg * dg + db * db;
}

int NearestCubeLevel(int v) {
    int best = 0;
    for (int i = 1; i < 6; ++i) {
        if (std::abs(CUBE_LEVELS[i] - v) < std::abs(CUBE_LEVELS[best] - v)) {
            best = i;
        }
    }
    return best;
}

bool TooSmall() {
    return LINES < TS_TERMINAL_MIN_LINES || COLS < TS_TERMINAL_MIN_COLS;
}

bool IsUtf8Locale() {
    const char *codeset = nl_langinfo(CODESET);
    return codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// The user's character set: UTF-8 shows every glyph of the code page, any other only
// ASCII and the terminal's line-drawing characters.
void UseUserLocale() {
    const char *current = std::setlocale(LC_CTYPE, nullptr);
    terminal.previous_ctype = current != nullptr ? current : "C";
    std::setlocale(LC_CTYPE, "");
    terminal.utf8 = IsUtf8Locale();
}

int WakeOnEvent(void *, SDL_Event *event) {
    // Each poll of the queue pushes a sentinel: no news, and waking for it would spin.
    if (event->type == SDL_POLLSENTINEL) {
        return 0;
    }
    const char byte = 0;
    // A full pipe already holds a wake-up.
    [[maybe_unused]] ssize_t written = write(terminal.wake_pipe[1], &byte, 1);
    return 0;
}

void DrainWakePipe() {
    char buf[64];
    while (read(terminal.wake_pipe[0], buf, sizeof(buf)) > 0) {
    }
}

void ClosePipe() {
    for (int &fd : terminal.wake_pipe) {
        if (fd >= 0) {
            close(fd);
            fd = -1;
        }
    }
}

void RestoreAndResignal(int sig) {
    // Curses' own handler does the same: the program is then waiting for input (or for a
    // game it started), not inside curses.
    GiveBack();
    std::signal(sig, SIG_DFL);
    std::raise(sig);  // delivered with the default action once this handler returns
}

// Only signals that would end the program by default are taken over; an ignored one
// (nohup) stays ignored. Curses leaves alone the signals that have a handler.
void InstallSignalHandlers() {
    for (size_t i = 0; i < std::size(ENDING_SIGNALS); ++i) {
        struct sigaction current = {};
        sigaction(ENDING_SIGNALS[i], nullptr, &current);
        if (current.sa_handler != SIG_DFL) {
            continue;
        }
        struct sigaction action = {};
        action.sa_handler = RestoreAndResignal;
        sigemptyset(&action.sa_mask);
        sigaction(ENDING_SIGNALS[i], &action, &terminal.previous_actions[i]);
        terminal.handler_installed[i] = true;
    }
}

void RemoveSignalHandlers() {
    for (size_t i = 0; i < std::size(ENDING_SIGNALS); ++i) {
        if (terminal.handler_installed[i]) {
            sigaction(ENDING_SIGNALS[i], &terminal.previous_actions[i], nullptr);
            terminal.handler_installed[i] = false;
        }
    }
}

bool ReadRaw(RawInput &input) {
    wint_t ch = 0;
    const int result = get_wch(&ch);
    if (result == ERR) {
        return false;
    }
    input = {result == KEY_CODE_YES, static_cast<unsigned int>(ch)};
    return true;
}

bool TakeInput(RawInput &input) {
    if (terminal.lookahead) {
        input = *terminal.lookahead;
        terminal.lookahead.reset();
        return true;
    }
    return ReadRaw(input);
}

bool SdlEventQueued() {
    // SDL's poll sentinel is no event of ours.
    return SDL_HasEvents(SDL_FIRSTEVENT, SDL_POLLSENTINEL - 1) ||
           SDL_HasEvents(SDL_POLLSENTINEL + 1, SDL_LASTEVENT);
}

// The terminal went away (SIGHUP was ignored): end as a hang-up does, not spin on it.
[[noreturn]] void HangUp() {
    Close();
    std::signal(SIGHUP, SIG_DFL);
    std::raise(SIGHUP);
    std::_Exit(EXIT_FAILURE);
}

KeyCode MouseKey() {
    MEVENT event = {};
    if (getmouse(&event) != OK) {
        return -1;
    }
    terminal.mouse_x = std::clamp(event.x - terminal.origin_x, 0, TS_SCREEN_W - 1);
    terminal.mouse_y = std::clamp(event.y - terminal.origin_y, 0, TS_SCREEN_H - 1);
    terminal.modifiers = ((event.bstate & BUTTON_SHIFT) ? TS_TERMINAL_SHIFT : 0) |
                         ((event.bstate & BUTTON_CTRL) ? TS_TERMINAL_CTRL : 0) |
                         ((event.bstate & BUTTON_ALT) ? TS_TERMINAL_ALT : 0);
    if (event.bstate & BUTTON1_PRESSED) {
        return KC_MOUSE_LEFT;
    }
    if (event.bstate & BUTTON3_PRESSED) {
        return KC_MOUSE_RIGHT;
    }
    if (event.bstate & BUTTON2_PRESSED) {
        return KC_MOUSE_MIDDLE;
    }
    if (event.bstate & BUTTON4_PRESSED) {
        return KC_MOUSE_WHEELUP;
    }
    if (event.bstate & BUTTON5_PRESSED) {
        return KC_MOUSE_WHEELDOWN;
    }
    return -1;
}

// The colour pair for a palette foreground and background, shared by every cell whose
// colours come out the same in the terminal; pair 0 (the terminal's own colours) when
// the terminal has no more.
short PairFor(int fg, int bg) {
    short &pair = terminal.pairs[fg][bg];
    if (pair != 0) {
        return pair;
    }
    const int fg_color = terminal.colors[fg];
    const int bg_color = terminal.colors[bg];
    for (int p = 1; p <= terminal.pairs_used; ++p) {
        if (terminal.pair_colors[p][0] == fg_color && terminal.pair_colors[p][1] == bg_color) {
            return pair = static_cast<short>(p);
        }
    }
    if (terminal.pairs_used + 1 >= std::min(COLOR_PAIRS, static_cast<int>(std::size(terminal.pair_colors)))) {
        return 0;
    }
    const int p = ++terminal.pairs_used;
    init_extended_pair(p, fg_color, bg_color);
    terminal.pair_colors[p][0] = fg_color;
    terminal.pair_colors[p][1] = bg_color;
    return pair = static_cast<short>(p);
}

void ResetPairs() {
    std::memset(terminal.pairs, 0, sizeof(terminal.pairs));
    terminal.pairs_used = 0;
    terminal.palette_changed = true;
}

int Lightness(SDL_Color c) {
    return (c.r * 3 + c.g * 6 + c.b) / 10;
}

// The colour pair and attributes of a cell of palette colours fg on bg.
struct CellStyle {
    short pair;
    attr_t attrs;
};

// Bright colours on 8 colours are their basic colour in bold. Where foreground and
// background come out as one colour although they differ, the text would vanish: on
// black the bold shows it (a dark grey), on any other background it is drawn in black
// or white, whichever stands out. Without colours a light background is reversed.
CellStyle StyleOf(int fg, int bg) {
    if (!has_colors()) {
        return {0, Lightness(terminal.palette[bg]) >= LIGHT_BACKGROUND ? A_REVERSE : A_NORMAL};
    }
    const attr_t bold = terminal.bold[fg] ? A_BOLD : A_NORMAL;
    if (terminal.colors[fg] == terminal.colors[bg] &&
        Distance(terminal.palette[fg], terminal.palette[bg]) != 0 &&
        !(bold && terminal.colors[bg] == COLOR_BLACK)) {
        const bool light = Lightness(BASIC_COLORS[terminal.colors[bg] & 15]) >= LIGHT_BACKGROUND;
        const int contrast = light ? TS_COLOR_BLACK : TS_COLOR_BRIGHT_WHITE;
        return {PairFor(contrast, bg), terminal.bold[contrast] ? A_BOLD : A_NORMAL};
    }
    return {PairFor(fg, bg), bold};
}

void DrawGlyph(int y, int x, unsigned char glyph, CellStyle style) {
    cchar_t cc;
    if (terminal.utf8 || glyph == 0 || (glyph >= 0x20 && glyph < 0x7F)) {
        const wchar_t text[2] = {static_cast<wchar_t>(glyph == 0 ? ' ' : TS_CodePageToUnicode(glyph)), 0};
        setcchar(&cc, text, style.attrs, style.pair, nullptr);
    } else if (const TS_AsciiGlyph ascii = TS_TerminalAsciiGlyph(glyph); ascii.acs != 0) {
        wchar_t text[CCHARW_MAX] = {};
        attr_t acs_attrs = 0;
        short acs_pair = 0;
        getcchar(NCURSES_WACS(ascii.acs), text, &acs_attrs, &acs_pair, nullptr);
        setcchar(&cc, text, acs_attrs | style.attrs, style.pair, nullptr);
    } else {
        const wchar_t text[2] = {static_cast<wchar_t>(ascii.ascii), 0};
        setcchar(&cc, text, style.attrs, style.pair, nullptr);
    }
    mvadd_wch(y, x, &cc);
}

void DrawCell(int y, int x, const unsigned char *cell, bool blink_hidden) {
    const int attr = cell[1];
    const int fg = attr & 15;
    const int bg = (attr >> 4) & 7;
    // A blinking character disappears in alternate periods.
    const unsigned char glyph = (attr & 0x80) && blink_hidden ? ' ' : cell[0];
    DrawGlyph(y, x, glyph, StyleOf(fg, bg));
}

void DrawSizeNote() {
    char note[80];
    std::snprintf(note, sizeof(note), "Make the terminal at least %d x %d.", TS_TERMINAL_MIN_COLS,
                  TS_TERMINAL_MIN_LINES);
    const int len = static_cast<int>(std::strlen(note));
    mvaddnstr(std::max(LINES / 2, 0), std::max((COLS - len) / 2, 0), note, std::max(COLS, 0));
}

}  // namespace

int TS_NearestTerminalColor(SDL_Color c, int colors) {
    if (colors >= 0x1000000) {
        return (c.r << 16) | (c.g << 8) | c.b;
    }
    if (colors >= 256) {
        // The cube (16-231) and the grey ramp (232-255) are the same on every such
        // terminal; the first 16 follow the user's theme and are left out.
        const int r = NearestCubeLevel(c.r);
        const int g = NearestCubeLevel(c.g);
        const int b = NearestCubeLevel(c.b);
        int best = 16 + r * 36 + g * 6 + b;
        int best_distance =
            Distance(c, {static_cast<Uint8>(CUBE_LEVELS[r]), static_cast<Uint8>(CUBE_LEVELS[g]),
                         static_cast<Uint8>(CUBE_LEVELS[b]), 255});
        for (int i = 0; i < 24; ++i) {
            const auto v = static_cast<Uint8>(8 + 10 * i);
            if (const int d = Distance(c, {v, v, v, 255}); d < best_distance) {
                best = 232 + i;
                best_distance = d;
            }
        }
        return best;
    }
    int best = 0;
    for (int i = 1; i < 16; ++i) {
        if (Distance(c, BASIC_COLORS[i]) < Distance(c, BASIC_COLORS[best])) {
            best = i;
        }
    }
    // Eight colours show a bright one as its basic colour in bold.
    return colors >= 16 ? best : best & 7;
}

namespace {

bool Open() {
    if (terminal.screen != nullptr) {
        return true;
    }
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        return false;
    }
    if (pipe2(terminal.wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        return false;
    }
    const int output_fd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    terminal.output = output_fd >= 0 ? fdopen(output_fd, "w") : nullptr;
    if (terminal.output == nullptr) {
        if (output_fd >= 0) {
            close(output_fd);
        }
        ClosePipe();
        return false;
    }
    UseUserLocale();
    // Before curses starts, so that it leaves these signals to us.
    InstallSignalHandlers();
    terminal.screen = newterm(nullptr, terminal.output, stdin);
    if (terminal.screen == nullptr) {
        const char *type = std::getenv("TERM");
        if (type == nullptr || *type == '\0') {
            std::fprintf(stderr, "The terminal type is not set (TERM).\n");
        } else {
            std::fprintf(stderr, "Unknown terminal type \"%s\".\n", type);
        }
    } else {
        set_term(terminal.screen);
        // A terminal that cannot place the cursor (TERM=dumb) would show nothing at all.
        const char *cursor_address = tigetstr("cup");
        if (cursor_address == nullptr || cursor_address == reinterpret_cast<char *>(-1)) {
            endwin();
            delscreen(terminal.screen);
            terminal.screen = nullptr;
        }
    }
    if (terminal.screen == nullptr) {
        RemoveSignalHandlers();
        std::setlocale(LC_CTYPE, terminal.previous_ctype.c_str());
        std::fclose(terminal.output);
        terminal.output = nullptr;
        ClosePipe();
        return false;
    }
    static const bool close_at_exit = std::atexit(Close) == 0;
    (void)close_at_exit;

    cbreak();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    // Every update goes out whole: curses would otherwise stop one when a key is typed,
    // and the screen kept what came before until the next change.
    typeahead(-1);
    curs_set(0);
    if (std::getenv("ESCDELAY") == nullptr) {
        set_escdelay(ESCAPE_DELAY_MS);
    }
    if (has_colors()) {
        start_color();
        // Blank cells outside the screen keep the terminal's own colours, so that
        // clearing it needs no spaces sent.
        use_default_colors();
    }
    mousemask(BUTTON1_PRESSED | BUTTON2_PRESSED | BUTTON3_PRESSED | BUTTON4_PRESSED | BUTTON5_PRESSED |
                  BUTTON_SHIFT | BUTTON_CTRL | BUTTON_ALT,
              nullptr);
    mouseinterval(0);  // presses come at once, not held back to see whether a click follows

    // SDL's queue carries the joystick events and what other threads push.
    SDL_InitSubSystem(SDL_INIT_EVENTS);
    SDL_AddEventWatch(WakeOnEvent, nullptr);

    terminal.drawn_lines = terminal.drawn_cols = -1;
    terminal.view = {};
    terminal.focus = {};
    terminal.mouse_x = terminal.mouse_y = -1;
    terminal.modifiers = 0;
    terminal.lookahead.reset();
    terminal.handed_over = false;
    ResetPairs();
    // Without a store the lines simply go to the terminal, as before the screen was up.
    TS_KeepOutput();
    return true;
}

// The terminal as the user had it, then what the program printed meanwhile. No C streams:
// a signal handler calls it too.
void GiveBack() {
    if (terminal.screen != nullptr && !isendwin()) {
        endwin();
    }
    TS_ReplayKeptOutput();
}

void Release() {
    // What the streams still hold was printed before the release.
    std::fflush(stdout);
    std::fflush(stderr);
    GiveBack();
}

void HandOver() {
    if (terminal.screen == nullptr || terminal.handed_over) {
        return;
    }
    Release();
    terminal.handed_over = true;
}

void TakeBack() {
    if (terminal.screen == nullptr || !terminal.handed_over) {
        return;
    }
    terminal.handed_over = false;
    TS_KeepOutput();
    terminal.drawn_lines = -1;  // the other program drew over it all: the next present repaints
}

void Close() {
    if (terminal.screen == nullptr) {
        return;
    }
    SDL_DelEventWatch(WakeOnEvent, nullptr);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    Release();
    delscreen(terminal.screen);
    terminal.screen = nullptr;
    std::fclose(terminal.output);
    terminal.output = nullptr;
    RemoveSignalHandlers();
    std::setlocale(LC_CTYPE, terminal.previous_ctype.c_str());
    ClosePipe();
}

void SetColor(int index, SDL_Color color) {
    if (terminal.screen == nullptr || index < 0 || index > 15) {
        return;
    }
    terminal.palette[index] = color;
    if (!has_colors()) {
        ResetPairs();
        return;
    }
    int nearest = TS_NearestTerminalColor(color, COLORS);
    if (COLORS < 256 && nearest == COLOR_BLACK && index != TS_COLOR_BLACK) {
        // A dark shade (the windows' dark blue) keeps its basic colour rather than
        // melt into the black behind the other windows.
        nearest = BASIC_OF_PALETTE[index] % COLORS;
    }
    terminal.colors[index] = nearest;
    terminal.bold[index] = COLORS < 16 && TS_NearestTerminalColor(color, 16) >= 8;
    ResetPairs();
}

// Marks each edge of a cut view at its middle, over the cell there (the view keeps the
// focus off the edges).
void DrawEdgeMarks(const TS_TerminalView &view) {
    const CellStyle style = {0, A_REVERSE};
    const int right = view.left + view.w - 1;
    const int bottom = view.top + view.h - 1;
    if (view.MoreAbove()) {
        DrawGlyph(view.top, view.left + view.w / 2, MARK_UP, style);
    }
    if (view.MoreBelow()) {
        DrawGlyph(bottom, view.left + view.w / 2, MARK_DOWN, style);
    }
    if (view.MoreLeft()) {
        DrawGlyph(view.top + view.h / 2, view.left, MARK_LEFT, style);
    }
    if (view.MoreRight()) {
        DrawGlyph(view.top + view.h / 2, right, MARK_RIGHT, style);
    }
}

// The hidden cursor goes to the focus cell, where screen readers look for it.
void PlaceCursor(const TS_TerminalView &view) {
    const std::optional<TS_ScreenCell> &cell = terminal.focus.cell;
    if (cell && cell->x >= view.x && cell->x < view.x + view.w && cell->y >= view.y &&
        cell->y < view.y + view.h) {
        move(terminal.origin_y + cell->y, terminal.origin_x + cell->x);
    } else {
        move(view.top, view.left);
    }
}

void Present(const unsigned char *cells, int x1, int y1, int x2, int y2, bool blink_hidden) {
    if (terminal.screen == nullptr || terminal.handed_over) {
        return;
    }
    // After a resize, and when pairs got other colours, every cell must be sent again.
    bool redraw_all =
        LINES != terminal.drawn_lines || COLS != terminal.drawn_cols || terminal.palette_changed;
    if (redraw_all) {
        erase();
        // The first picture goes onto a terminal curses has just cleared.
        if (terminal.drawn_lines >= 0) {
            clearok(curscr, TRUE);
        }
        terminal.drawn_lines = LINES;
        terminal.drawn_cols = COLS;
        terminal.palette_changed = false;
    }
    if (TooSmall()) {
        DrawSizeNote();
        refresh();
        return;
    }
    const int rows = LINES < TS_SCREEN_H && TS_LastRowIsBlankBar(cells) ? TS_SCREEN_H - 1 : TS_SCREEN_H;
    const TS_TerminalView view = TS_PlaceTerminalView(COLS, LINES, rows, terminal.focus, terminal.view);
    if (view != terminal.view && !redraw_all) {
        erase();
        redraw_all = true;
    }
    terminal.view = view;
    terminal.origin_x = view.left - view.x;
    terminal.origin_y = view.top - view.y;
    if (redraw_all) {
        x1 = y1 = 0;
        x2 = TS_SCREEN_W;
        y2 = TS_SCREEN_H;
    }
    x1 = std::max(x1, view.x);
    y1 = std::max(y1, view.y);
    x2 = std::min(x2, view.x + view.w);
    y2 = std::min(y2, view.y + view.h);
    for (int y = y1; y < y2; ++y) {
        for (int x = x1; x < x2; ++x) {
            DrawCell(terminal.origin_y + y, terminal.origin_x + x, &cells[(y * TS_SCREEN_W + x) * 2],
                     blink_hidden);
        }
    }
    DrawEdgeMarks(view);
    PlaceCursor(view);
    refresh();
}

void SetFocus(const TS_ScreenFocus &focus) {
    terminal.focus = focus;
}

int InputPending() {
    if (terminal.screen == nullptr) {
        return 0;
    }
    RawInput input;
    if (!terminal.lookahead && ReadRaw(input)) {
        terminal.lookahead = input;
    }
    return terminal.lookahead.has_value();
}

KeyCode ReadKey(TS_InputMode mode) {
    if (terminal.screen == nullptr) {
        return -1;
    }
    RawInput input;
    while (TakeInput(input)) {
        if (input.function_key && input.code == KEY_RESIZE) {
            return 0;
        }
        if (TooSmall()) {
            continue;  // nothing is shown, so nothing typed blind is acted on
        }
        KeyCode key;
        if (input.function_key && input.code == KEY_MOUSE) {
            key = MouseKey();
        } else {
            int alt = 0;
            RawInput next;
            // Curses has waited the escape delay already: a character that came with the
            // Escape was typed with Alt.
            if (!input.function_key && input.code == 27 && ReadRaw(next)) {
                if (!next.function_key && next.code != 27) {
                    input = next;
                    alt = TS_TERMINAL_ALT;
                } else {
                    terminal.lookahead = next;
                }
            }
            const TS_TerminalKey translated = TS_TranslateTerminalKey(input.function_key, input.code, mode);
            terminal.modifiers = translated.modifiers | alt;
            key = translated.key;
            // A terminal reports no motion: the pointer is taken as gone with the next key,
            // so that the last click's cell does not stay hovered.
            terminal.mouse_x = terminal.mouse_y = -1;
        }
        if (key >= 0) {
            return key;
        }
    }
    return -1;
}

// Called when poll() finds the terminal readable: with no byte waiting (or none that
// can be counted any more), that is its end of file.
bool AtEndOfFile() {
    int waiting = 0;
    return ioctl(STDIN_FILENO, FIONREAD, &waiting) != 0 || waiting == 0;
}

void Wait(int timeout) {
    if (terminal.screen == nullptr) {
        return;
    }
    const Uint32 deadline = TS_GetTicks() + static_cast<Uint32>(std::max(timeout, 0));
    for (;;) {
        if (InputPending()) {
            return;
        }
        // Attached controllers are read at the window's rate; with none the wait blocks until
        // input or a wake-up comes (one plugged in is found when the next input is read).
        const bool joystick = SDL_WasInit(SDL_INIT_JOYSTICK) != 0 && SDL_NumJoysticks() > 0;
        if (joystick) {
            SDL_PumpEvents();
        }
        if (SdlEventQueued()) {
            return;
        }
        int slice = -1;
        if (timeout > 0) {
            const auto remaining = static_cast<Sint32>(deadline - TS_GetTicks());
            if (remaining <= 0) {
                return;
            }
            slice = remaining;
        }
        if (joystick) {
            slice = slice < 0 ? TS_CONTROLLER_READ_PERIOD_MS : std::min(slice, TS_CONTROLLER_READ_PERIOD_MS);
        }
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {terminal.wake_pipe[0], POLLIN, 0}};
        if (poll(fds, 2, slice) <= 0) {
            continue;
        }
        // Input still queued before the hang-up means nothing now: nobody sees the answer.
        if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) ||
            ((fds[0].revents & POLLIN) && AtEndOfFile())) {
            HangUp();
        }
        if (fds[1].revents & POLLIN) {
            // SDL calls the watch before it queues the event: the event may not be there
            // yet, so the wait ends now rather than look for it (the loop comes back).
            DrainWakePipe();
            return;
        }
    }
}

void SetTitle(const char *) {
    // The desktop's title line shows it; the terminal's own title stays the user's.
}

void MousePosition(int *x, int *y) {
    if (x != nullptr) {
        *x = terminal.mouse_x;
    }
    if (y != nullptr) {
        *y = terminal.mouse_y;
    }
}

int ModifierState(int which) {
    switch (which) {
        case TS_MOD_SHIFT:
            return (terminal.modifiers & TS_TERMINAL_SHIFT) != 0;
        case TS_MOD_CTRL:
            return (terminal.modifiers & TS_TERMINAL_CTRL) != 0;
        case TS_MOD_ALT:
            return (terminal.modifiers & TS_TERMINAL_ALT) != 0;
        default:
            return 0;
    }
}

}  // namespace

const TS_Backend ts_terminal_backend = {
    .open = Open,
    .close = Close,
    .set_color = SetColor,
    .present = Present,
    .set_focus = SetFocus,
    .set_title = SetTitle,
    .mouse_position = MousePosition,
    .release = Release,
    .suspend = HandOver,
    .resume = TakeBack,
    .read_key = ReadKey,
    .wait = Wait,
    .modifier_state = ModifierState,
};
