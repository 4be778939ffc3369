#include "ts_input.h"

#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "ts_backend.h"
#include "ts_gamepad.h"
#include "ts_screen.h"
#include "ts_utf8.h"

namespace {

TS_InputMode input_mode = TS_INPUT_NORMAL;
TS_SDLEventCallbackFunc event_callback = nullptr;
void *event_callback_data = nullptr;
int last_mouse_x = 0;
int last_mouse_y = 0;
// Code points of a text-input event after the first, handed out one per TS_GetChar.
std::string pending_text;
unsigned int input_count = 0;          // see TS_InputCount
bool last_input_from_gamepad = false;  // see TS_LastInputFromGamepad
// Set by a wait, which has just gathered the pending events into SDL's queue: until the
// queue is empty, events are taken from it without asking the devices again.
bool events_gathered = false;
// TS_GetChar has read a wake-up since TS_TakeWakeUp last looked.
bool wake_up_read = false;

constexpr int BLINK_PERIOD_MS = 250;
constexpr int MAX_MOUSE_BUTTON = 15;

// KeyCode of each SDL scancode 0-103; the modifier keys are handled apart.
// clang-format off
constexpr KeyCode scancode_translate_table[104] = {
    0, 0, 0, 0,
    'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm',
    'n', 'o', 'p', 'q', 'r', 's', 't', 'u', 'v', 'w', 'x', 'y', 'z',
    '1', '2', '3', '4', '5', '6', '7', '8', '9', '0',
    KC_ENTER, KC_ESCAPE, KC_BACKSPACE, KC_TAB, KC_SPACE,
    '-', '=', '[', ']', '\\',
    0,                                      // non-US hash
    ';', '\'', '`', ',', '.', '/',
    KC_CAPSLOCK,
    KC_F1, KC_F2, KC_F3, KC_F4, KC_F5, KC_F6, KC_F7, KC_F8, KC_F9, KC_F10,
    KC_F11, KC_F12,
    KC_PRTSCR, KC_SCRLCK, KC_PAUSE,
    KC_INS, KC_HOME, KC_PGUP, KC_DEL, KC_END, KC_PGDN,
    KC_RIGHT, KC_LEFT, KC_DOWN, KC_UP,
    KC_NUMLOCK,
    '/', '*', '-', '+',                     // keypad divide, multiply, minus, plus
    KC_ENTER,                               // keypad Enter
    KC_END, KC_DOWN, KC_PGDN, KC_LEFT, KC_KEYPAD5, KC_RIGHT, KC_HOME, KC_UP, KC_PGUP,  // keypad 1-9
    KC_INS,                                 // keypad 0
    0, 0, 0, 0,                             // keypad period, non-US backslash, application, power
    '=',                                    // keypad equals
};
// clang-format on

struct KeyName {
    KeyCode key;
    const char *name;
};

// Searched in order, first match wins.
constexpr KeyName key_names[] = {
    {KC_BACKSPACE, "BACKSP"},
    {KC_TAB, "TAB"},
    {KC_INS, "INS"},
    {KC_DEL, "DEL"},
    {KC_PGUP, "PGUP"},
    {KC_PGDN, "PGDN"},
    {KC_ENTER, "ENTER"},
    {KC_ESCAPE, "ESC"},
    {KC_F1, "F1"},
    {KC_F2, "F2"},
    {KC_F3, "F3"},
    {KC_F4, "F4"},
    {KC_F5, "F5"},
    {KC_F6, "F6"},
    {KC_F7, "F7"},
    {KC_F8, "F8"},
    {KC_F9, "F9"},
    {KC_F10, "F10"},
    {KC_F11, "F11"},
    {KC_F12, "F12"},
    {KC_HOME, "HOME"},
    {KC_END, "END"},
    {'-', "-"},
    {'=', "="},
    {KC_NUMLOCK, "NUMLCK"},
    {KC_SCRLCK, "SCRLCK"},
    {KC_PAUSE, "PAUSE"},
    {KC_PRTSCR, "PRTSC"},
    {KC_UP, "UP"},
    {KC_DOWN, "DOWN"},
    {KC_LEFT, "LEFT"},
    {KC_RIGHT, "RIGHT"},
    {KC_ALT, "ALT"},
    {KC_ALT, "ALT"},
    {KC_SHIFT, "SHIFT"},
    {KC_CAPSLOCK, "CAPS"},
    {KC_CTRL, "CTRL"},
    {KC_KEYPAD5, "NUM5"},
    {KC_SPACE, "SPACE"},
    {'a', "A"},
    {'b', "B"},
    {'c', "C"},
    {'d', "D"},
    {'e', "E"},
    {'f', "F"},
    {'g', "G"},
    {'h', "H"},
    {'i', "I"},
    {'j', "J"},
    {'k', "K"},
    {'l', "L"},
    {'m', "M"},
    {'n', "N"},
    {'o', "O"},
    {'p', "P"},
    {'q', "Q"},
    {'r', "R"},
    {'s', "S"},
    {'t', "T"},
    {'u', "U"},
    {'v', "V"},
    {'w', "W"},
    {'x', "X"},
    {'y', "Y"},
    {'z', "Z"},
    {'0', "0"},
    {'1', "1"},
    {'2', "2"},
    {'3', "3"},
    {'4', "4"},
    {'5', "5"},
    {'6', "6"},
    {'7', "7"},
    {'8', "8"},
    {'9', "9"},
    {'[', "["},
    {']', "]"},
    {';', ";"},
    {'`', "`"},
    {',', ","},
    {'.', "."},
    {'/', "/"},
    {'\\', "\\"},
    {'\'', "'"},
};
static_assert(std::size(key_names) == 84);

KeyCode TranslateScancode(SDL_Scancode scancode) {
    switch (scancode) {
        case SDL_SCANCODE_LCTRL:
        case SDL_SCANCODE_RCTRL:
            return KC_CTRL;
        case SDL_SCANCODE_LSHIFT:
        case SDL_SCANCODE_RSHIFT:
            return KC_SHIFT;
        case SDL_SCANCODE_LALT:
        case SDL_SCANCODE_RALT:
            return KC_ALT;
        default:
            if (scancode >= 0 && scancode < static_cast<int>(std::size(scancode_translate_table))) {
                return scancode_translate_table[scancode];
            }
            return 0;
    }
}

// Keeps SDL's text input in line with the mode (SDL starts with it on).
void SyncTextInput() {
    const bool want = input_mode == TS_INPUT_TEXT;
    if (want && !SDL_IsTextInputActive()) {
        SDL_StartTextInput();
    } else if (!want && SDL_IsTextInputActive()) {
        SDL_StopTextInput();
    }
}

KeyCode TextKey(unsigned int c) {
    return c <= 127 ? static_cast<KeyCode>(c) : KC_UNICODE_BASE + static_cast<KeyCode>(c);
}

// The next code point of the pending text, or 0 when there is none.
unsigned int TakePendingText() {
    if (pending_text.empty()) {
        return 0;
    }
    const char *p = pending_text.c_str();
    const unsigned int c = TS_DecodeUTF8(&p);
    if (c == 0) {
        pending_text.clear();
        return 0;
    }
    pending_text.erase(0, p - pending_text.c_str());
    return c;
}

KeyCode KeyDown(const SDL_KeyboardEvent &key) {
    const KeyCode k = TranslateScancode(key.keysym.scancode);
    switch (input_mode) {
        case TS_INPUT_NORMAL:
            // Printable keys follow the keyboard layout, where the layout gives an ASCII
            // character there; the rest go by position (keypad signs have key codes
            // outside the character range, other layouts' letters would clash with the
            // special keys and typed text).
            if (k >= 32 && k <= 126 && key.keysym.sym >= 32 && key.keysym.sym <= 126) {
                return static_cast<KeyCode>(key.keysym.sym);
            }
            return k;
        case TS_INPUT_RAW:
            return k;
        case TS_INPUT_TEXT:
            // Text arrives as text-input events; only the editing keys pass.
            switch (key.keysym.sym) {
                case SDLK_ESCAPE:
                    return KC_ESCAPE;
                case SDLK_BACKSPACE:
                    return KC_BACKSPACE;
                case SDLK_RETURN:
                    return KC_ENTER;
                default:
                    return -1;
            }
    }
    return -1;
}

KeyCode TextInput(const SDL_TextInputEvent &text) {
    if (input_mode != TS_INPUT_TEXT) {
        return -1;
    }
    const char *p = text.text;
    const unsigned int c = TS_DecodeUTF8(&p);
    if (c == 0) {
        return -1;
    }
    // An input method can commit several characters at once: keep the rest.
    pending_text = p;
    return TextKey(c);
}

KeyCode MouseMotion() {
    int x, y;
    TS_GetMousePosition(&x, &y);
    if (x == last_mouse_x && y == last_mouse_y) {
        return -1;
    }
    last_mouse_x = x;
    last_mouse_y = y;
    return 0;
}

KeyCode MouseButton(const SDL_MouseButtonEvent &button) {
    switch (button.button) {
        case SDL_BUTTON_LEFT:
            return KC_MOUSE_LEFT;
        case SDL_BUTTON_RIGHT:
            return KC_MOUSE_RIGHT;
        case SDL_BUTTON_MIDDLE:
            return KC_MOUSE_MIDDLE;
        default:
            if (button.button < 1 || button.button > MAX_MOUSE_BUTTON) {
                return -1;
            }
            return KC_MOUSE_RIGHT + button.button;
    }
}

KeyCode MouseWheel(const SDL_MouseWheelEvent &wheel) {
    // A purely sideways scroll has no vertical amount and means neither direction.
    if (wheel.y > 0) {
        return KC_MOUSE_WHEELUP;
    } else if (wheel.y < 0) {
        return KC_MOUSE_WHEELDOWN;
    }
    return -1;
}

// The KeyCode of one event, or -1 when the event means nothing here.
KeyCode TranslateEvent(SDL_Event &event) {
    switch (event.type) {
        case SDL_QUIT:
            return KC_ESCAPE;  // the window's close button
        case SDL_KEYDOWN:
            return KeyDown(event.key);
        case SDL_TEXTINPUT:
            return TextInput(event.text);
        case SDL_MOUSEMOTION:
            return MouseMotion();
        case SDL_WINDOWEVENT:
            // A new window size moves the centred screen under a pointer that stays put.
            return event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ? MouseMotion() : -1;
        case SDL_KEYMAPCHANGED:
            return 0;  // the keys' names follow the layout: a redraw is due
        case SDL_MOUSEBUTTONDOWN:
            return MouseButton(event.button);
        case SDL_MOUSEWHEEL:
            return MouseWheel(event.wheel);
        case SDL_DROPFILE:
        case SDL_DROPTEXT:
            SDL_free(event.drop.file);  // the receiver owns the dropped text
            return -1;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERAXISMOTION:
            return TS_GamepadEventKey(event, input_mode, event_callback != nullptr);
        default:
            return -1;
    }
}

// Whether the event is a press on a controller (the hints then name its buttons) or on
// the keyboard or mouse (they name keys again).
void NoteInputDevice(const SDL_Event &event) {
    switch (event.type) {
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_JOYBUTTONDOWN:
            last_input_from_gamepad = true;
            break;
        case SDL_KEYDOWN:
        case SDL_TEXTINPUT:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEWHEEL:
            last_input_from_gamepad = false;
            break;
        default:
            break;
    }
}

// The next event of SDL's queue, gathering new ones from the devices unless a wait has just
// done that.
bool NextEvent(SDL_Event *event) {
    if (!events_gathered) {
        return SDL_PollEvent(event) != 0;
    }
    if (SDL_PeepEvents(event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        return true;
    }
    events_gathered = false;
    return false;
}

// Whether a cell's attribute has its blink bit (bit 7). The buffer is read eight bytes at a
// time; the mask holds 0x80 at each attribute byte in memory order, whatever the byte order.
bool AnyCellBlinks() {
    const unsigned char *screen = TS_GetScreenData();
    if (screen == nullptr) {
        return false;
    }
    constexpr unsigned char BLINK_BITS[8] = {0, 0x80, 0, 0x80, 0, 0x80, 0, 0x80};
    constexpr size_t SCREEN_BYTES = TS_SCREEN_W * TS_SCREEN_H * 2;
    static_assert(SCREEN_BYTES % sizeof(uint64_t) == 0);
    uint64_t any = 0;
    for (size_t i = 0; i < SCREEN_BYTES; i += sizeof(uint64_t)) {
        uint64_t word;
        std::memcpy(&word, screen + i, sizeof word);
        any |= word;
    }
    uint64_t mask;
    std::memcpy(&mask, BLINK_BITS, sizeof mask);
    return (any & mask) != 0;
}

// A usable layout name: at most 6 code points, each with a glyph (empty is usable).
bool NameCanBeShown(const char *name) {
    int count = 0;
    for (const char *p = name; *p != '\0'; ++count) {
        const unsigned int c = TS_DecodeUTF8(&p);
        if (c == 0 || count >= 6 || TS_UnicodeToCodePage(c) < 0) {
            return false;
        }
    }
    return true;
}

const char *FindKeyName(KeyCode key) {
    if (key == KC_ENTER) {
        return "ENTER";
    }
    if (key == KC_ESCAPE) {
        return "ESC";
    }
    for (int scancode = 0; scancode < static_cast<int>(std::size(scancode_translate_table)); ++scancode) {
        if (scancode_translate_table[scancode] == key) {
            // Without SDL's video (in a terminal) there is no keyboard layout to ask: SDL's
            // name of the scancode is the key's name on the US layout.
            const auto code = static_cast<SDL_Scancode>(scancode);
            const char *name = SDL_WasInit(SDL_INIT_VIDEO) != 0 ? SDL_GetKeyName(SDL_GetKeyFromScancode(code))
                                                                : SDL_GetScancodeName(code);
            if (NameCanBeShown(name)) {
                return name;
            }
            break;
        }
    }
    for (const KeyName &entry : key_names) {
        if (entry.key == key) {
            return entry.name;
        }
    }
    return nullptr;
}

}  // namespace

KeyCode TS_GetChar() {
    SyncTextInput();
    if (const unsigned int c = TakePendingText(); c != 0) {
        ++input_count;
        return TextKey(c);
    }
    SDL_Event event;
    while (NextEvent(&event)) {
        NoteInputDevice(event);
        wake_up_read = wake_up_read || event.type >= SDL_USEREVENT;
        if (event_callback != nullptr) {
            ++input_count;  // the hook may change what is shown, whatever it answers
            if (event_callback(&event, event_callback_data) != 0) {
                continue;
            }
        }
        const KeyCode key = TranslateEvent(event);
        if (key >= 0) {
            ++input_count;
            return key;
        }
    }
    const TS_Backend *backend = TS_CurrentBackend();
    KeyCode key = backend != nullptr && backend->read_key != nullptr ? backend->read_key(input_mode) : -1;
    if (key > 0) {
        last_input_from_gamepad = false;
    } else if (key < 0) {
        key = TS_GamepadRepeatKey(input_mode, event_callback != nullptr);
    }
    if (key >= 0) {
        ++input_count;
    }
    return key;
}

void TS_SetInputMode(TS_InputMode mode) {
    input_mode = mode;
    if (mode != TS_INPUT_TEXT) {
        pending_text.clear();
    }
    SyncTextInput();
}

int TS_GetModifierState(int which) {
    const TS_Backend *backend = TS_CurrentBackend();
    if (backend != nullptr && backend->modifier_state != nullptr) {
        return backend->modifier_state(which);
    }
    const SDL_Keymod mod = SDL_GetModState();
    switch (which) {
        case TS_MOD_SHIFT:
            return (mod & KMOD_SHIFT) != 0;
        case TS_MOD_CTRL:
            return (mod & KMOD_CTRL) != 0;
        case TS_MOD_ALT:
            return (mod & KMOD_ALT) != 0;
        default:
            return 0;
    }
}

void TS_SetEventCallback(TS_SDLEventCallbackFunc callback, void *user_data) {
    if (callback != nullptr && event_callback == nullptr) {
        // What the controllers reported before the hook came is the toolkit's (the press
        // that opened the hook's window, say), not the hook's.
        SDL_FlushEvents(SDL_JOYAXISMOTION, SDL_CONTROLLERSENSORUPDATE);
    }
    event_callback = callback;
    event_callback_data = callback != nullptr ? user_data : nullptr;
}

unsigned int TS_InputCount() {
    return input_count;
}

int TS_TakeWakeUp() {
    const bool queued = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_USEREVENT, SDL_LASTEVENT) > 0;
    if (queued) {
        SDL_FlushEvents(SDL_USEREVENT, SDL_LASTEVENT);
    }
    const bool woken = wake_up_read || queued;
    wake_up_read = false;
    return woken ? 1 : 0;
}

int TS_SleepTimeout(int timeout) {
    timeout = TS_GamepadWaitLimit(timeout, event_callback != nullptr);
    if (AnyCellBlinks()) {
        // Wake just after the next blink phase change so that the change is shown.
        const int r = static_cast<int>(TS_GetTicks() % BLINK_PERIOD_MS);
        if (timeout == 0 || timeout > BLINK_PERIOD_MS - r) {
            timeout = BLINK_PERIOD_MS + 1 - r;
        }
    }
    return timeout;
}

void TS_Sleep(int timeout) {
    timeout = TS_SleepTimeout(timeout);
    const TS_Backend *backend = TS_CurrentBackend();
    if (backend != nullptr && backend->wait != nullptr) {
        backend->wait(timeout);
        return;
    }
    // Blocks in SDL until an event arrives (also one pushed by another thread) or the time
    // is up: no polling.
    if (TS_PauseGamepadEvents(event_callback != nullptr)) {
        if (timeout <= 0) {
            SDL_WaitEvent(nullptr);
        } else {
            SDL_WaitEventTimeout(nullptr, timeout);
        }
        TS_ResumeGamepadEvents();
    }
    // The wait leaves SDL's poll sentinel ahead of the events that ended it. Left there, it
    // would end the next poll before those events, and they would need a second wake.
    SDL_FlushEvent(SDL_POLLSENTINEL);
    events_gathered = true;
}

bool TS_LastInputFromGamepad() {
    return last_input_from_gamepad;
}

const char *TS_GamepadButtonName(KeyCode key) {
    // While a hook has the controllers their buttons are its input, not these keys.
    return event_callback == nullptr ? TS_GamepadKeyName(key) : nullptr;
}

void TS_GetKeyDescription(KeyCode key, char *buf, size_t buf_len) {
    const char *name = FindKeyName(key);
    // A printable character without a key of its own (Shift+= gives '+') names itself.
    const char character[2] = {static_cast<char>(key), '\0'};
    if (name == nullptr && key >= 32 && key <= 126) {
        name = character;
    }
    if (name == nullptr) {
        TS_snprintf(buf, buf_len, "??%i", key);
        return;
    }
    TS_StringCopy(buf, name, buf_len);
    for (char *p = buf; buf_len > 0 && *p != '\0'; ++p) {
        if (*p >= 'a' && *p <= 'z') {
            *p = static_cast<char>(*p - 'a' + 'A');
        }
    }
}
