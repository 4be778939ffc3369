// Input translation: SDL events pushed through the queue, read back with TS_GetChar.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "headless_screen.h"
#include "screen_text.h"
#include "ts_input.h"
#include "ts_screen.h"

using tamber_test::MoveMouseToCell;
using tamber_test::PushKey;
using tamber_test::PushMouseButton;
using tamber_test::PushText;
using tamber_test::PushWheel;

namespace {

// Pushed after an event that should be dropped: TS_GetChar must return it next.
constexpr int MARKER_BUTTON = 5;
// Extra buttons keep a fixed distance between number and code: the table in MouseButtonsAndWheel
// expects 261 for button 4 and 272 for button 15, which puts button 5 at 262.
constexpr KeyCode MARKER_KEY = KC_MOUSE_RIGHT + MARKER_BUTTON;

// Each test gets a new fixture, so screen_ is built before SetUp and destroyed after TearDown.
// What TearDown resets is therefore reset while the screen still exists.
class InputTest : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(screen_.ok()); }
    // The modifier state and the hook outlive a single test. A hook may hold a pointer to a test's
    // local log, and one test leaves its hook installed, so both are cleared here.
    void TearDown() override {
        SDL_SetModState(KMOD_NONE);
        TS_SetEventCallback(nullptr, nullptr);
    }

    // The next KeyCode, then checks that nothing else is pending.
    static KeyCode OnlyKey() {
        // Both reads take keys off the queue, so a surplus key is reported and lost, not left for
        // the next check. With an empty queue the result is -1 and the check passes.
        const KeyCode key = TS_GetChar();
        EXPECT_EQ(TS_GetChar(), -1) << "more input than expected after " << key;
        return key;
    }

    // The KeyCode for whatever the test pushed, or -1 when it was dropped.
    static KeyCode KeyFor(void (*push)()) {
        // The push goes in before the marker, so reading the marker first means that the push gave
        // no key. Button 5 itself can't be tested this way. The parameter is a plain function
        // pointer, so the lambdas passed can't capture anything.
        push();
        PushMouseButton(MARKER_BUTTON);
        const KeyCode key = TS_GetChar();
        if (key == MARKER_KEY) {
            EXPECT_EQ(TS_GetChar(), -1);
            return -1;
        }
        // The push gave a key, so the marker must come straight after it. This also limits each
        // push to one key: a wheel turn of 4 that gave four keys would fail here.
        EXPECT_EQ(TS_GetChar(), MARKER_KEY);
        EXPECT_EQ(TS_GetChar(), -1);
        return key;
    }

    tamber_test::HeadlessScreen screen_;
};

// One key press and the code expected in each input mode. A 0 differs from -1: F13 has no code but
// still arrives as key 0 in normal and raw mode.
struct KeyCase {
    const char *name;
    SDL_Scancode scancode;
    SDL_Keycode sym;
    Uint16 mod;
    // Normal mode follows the layout where it can: scancode A with sym q gives 'q'. A sym outside
    // ASCII, such as 0xE9 on the 2 key, falls back to the scancode's '2'.
    KeyCode normal;  // -1: dropped
    // Raw mode goes by the physical key, so scancode A gives 'a' even when the layout puts q
    // there.
    KeyCode raw;
    // Text mode lets only Enter, Escape and Backspace through as keys, since characters come as
    // text events. It goes by the sym: Caps Lock remapped to Escape gives KC_ESCAPE here but
    // KC_CAPSLOCK in the other modes. Keypad Enter is dropped.
    KeyCode text;
};

// A sym that differs from the scancode's usual key stands for another keyboard layout.
const KeyCase key_cases[] = {
    {"letter", SDL_SCANCODE_A, SDLK_a, KMOD_NONE, 'a', 'a', -1},
    {"letter on another layout", SDL_SCANCODE_A, SDLK_q, KMOD_NONE, 'q', 'a', -1},
    {"shifted digit", SDL_SCANCODE_1, SDLK_1, KMOD_LSHIFT, '1', '1', -1},
    {"non-ASCII key on another layout", SDL_SCANCODE_2, 0xE9, KMOD_NONE, '2', '2', -1},
    {"space", SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_NONE, ' ', ' ', -1},
    {"apostrophe", SDL_SCANCODE_APOSTROPHE, SDLK_QUOTE, KMOD_NONE, '\'', '\'', -1},
    {"enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, KC_ENTER, KC_ENTER, KC_ENTER},
    {"escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, KC_ESCAPE, KC_ESCAPE, KC_ESCAPE},
    {"backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, KC_BACKSPACE, KC_BACKSPACE,
     KC_BACKSPACE},
    {"tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE, KC_TAB, KC_TAB, -1},
    {"left", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE, KC_LEFT, KC_LEFT, -1},
    {"up", SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE, KC_UP, KC_UP, -1},
    {"keypad 8", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NONE, KC_UP, KC_UP, -1},
    {"keypad 5", SDL_SCANCODE_KP_5, SDLK_KP_5, KMOD_NONE, KC_KEYPAD5, KC_KEYPAD5, -1},
    {"keypad 0", SDL_SCANCODE_KP_0, SDLK_KP_0, KMOD_NONE, KC_INS, KC_INS, -1},
    {"keypad enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NONE, KC_ENTER, KC_ENTER, -1},
    {"keypad minus", SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, KMOD_NONE, '-', '-', -1},
    {"keypad equals", SDL_SCANCODE_KP_EQUALS, SDLK_KP_EQUALS, KMOD_NONE, '=', '=', -1},
    {"F10", SDL_SCANCODE_F10, SDLK_F10, KMOD_NONE, KC_F10, KC_F10, -1},
    {"F11", SDL_SCANCODE_F11, SDLK_F11, KMOD_NONE, KC_F11, KC_F11, -1},
    {"pause", SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_NONE, KC_PAUSE, KC_PAUSE, -1},
    {"page down", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, KMOD_NONE, KC_PGDN, KC_PGDN, -1},
    {"right ctrl", SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_NONE, KC_CTRL, KC_CTRL, -1},
    {"right shift", SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, KMOD_NONE, KC_SHIFT, KC_SHIFT, -1},
    {"left alt", SDL_SCANCODE_LALT, SDLK_LALT, KMOD_NONE, KC_ALT, KC_ALT, -1},
    {"caps lock", SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, KMOD_NONE, KC_CAPSLOCK, KC_CAPSLOCK, -1},
    {"escape moved to caps lock", SDL_SCANCODE_CAPSLOCK, SDLK_ESCAPE, KMOD_NONE, KC_CAPSLOCK, KC_CAPSLOCK,
     KC_ESCAPE},
    {"key without a code", SDL_SCANCODE_NONUSHASH, SDLK_HASH, KMOD_NONE, 0, 0, -1},
    {"scancode beyond the table", SDL_SCANCODE_F13, SDLK_F13, KMOD_NONE, 0, 0, -1},
};

TEST_F(InputTest, KeysInEachMode) {
    const struct {
        TS_InputMode mode;
        // A pointer to member picks the column of KeyCase to compare, so one loop body serves all
        // three modes.
        KeyCode KeyCase::*expected;
    } modes[] = {
        {TS_INPUT_NORMAL, &KeyCase::normal},
        {TS_INPUT_RAW, &KeyCase::raw},
        {TS_INPUT_TEXT, &KeyCase::text},
    };
    for (const auto &mode : modes) {
        TS_SetInputMode(mode.mode);
        for (const KeyCase &c : key_cases) {
            SCOPED_TRACE(std::string(c.name) + " in mode " + std::to_string(mode.mode));
            PushKey(c.scancode, c.sym, c.mod);
            PushMouseButton(MARKER_BUTTON);
            const KeyCode expected = c.*mode.expected;
            // The test is >= 0, not > 0, because 0 is a delivered key. For -1 this read is skipped
            // and the very next read must give the marker.
            if (expected >= 0) {
                EXPECT_EQ(TS_GetChar(), expected);
            }
            EXPECT_EQ(TS_GetChar(), MARKER_KEY);
            EXPECT_EQ(TS_GetChar(), -1);
        }
    }
}

// ASCII characters arrive as themselves, others as KC_UNICODE_BASE plus the code point: é is 0xE9,
// or 233, and 617 - 233 makes the base 384. A commit of several characters gives one key per read,
// all of them before the marker that was queued behind it.
TEST_F(InputTest, TextArrivesOnlyInTextMode) {
    const struct {
        const char *text;
        std::vector<KeyCode> keys;
    } cases[] = {
        {"!", {'!'}},
        {"a", {'a'}},
        {"\xC3\xA9", {KC_UNICODE_BASE + 0xE9}},  // é is 617
        {"\xE2\x82\xAC", {KC_UNICODE_BASE + 0x20AC}},
        {"\xE4\xBD\xA0\xE5\xA5\xBD", {KC_UNICODE_BASE + 0x4F60, KC_UNICODE_BASE + 0x597D}},  // one commit
        {"ab", {'a', 'b'}},
        {"\x80", {}},  // undecodable
    };
    TS_SetInputMode(TS_INPUT_TEXT);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        PushText(c.text);
        PushMouseButton(MARKER_BUTTON);
        for (KeyCode key : c.keys) {
            EXPECT_EQ(TS_GetChar(), key);
        }
        EXPECT_EQ(TS_GetChar(), MARKER_KEY);
        EXPECT_EQ(TS_GetChar(), -1);
    }
    // PushText queues the event directly, so these modes must drop text themselves and can't rely
    // on SDL having text input switched off.
    for (TS_InputMode mode : {TS_INPUT_NORMAL, TS_INPUT_RAW}) {
        SCOPED_TRACE(mode);
        TS_SetInputMode(mode);
        EXPECT_EQ(KeyFor([] { PushText("x"); }), -1);
    }
}

// Reading 'x' leaves "yz" held back from the same commit. The mode change has to discard them, or
// the next two reads would return characters meant for the text field.
TEST_F(InputTest, LeavingTextModeDropsTheRestOfATextCommit) {
    TS_SetInputMode(TS_INPUT_TEXT);
    PushText("xyz");
    EXPECT_EQ(TS_GetChar(), 'x');
    TS_SetInputMode(TS_INPUT_NORMAL);
    EXPECT_EQ(TS_GetChar(), -1);
}

TEST_F(InputTest, TextModeSwitchesSdlTextInput) {
    EXPECT_EQ(TS_GetChar(), -1);
    EXPECT_FALSE(SDL_IsTextInputActive());  // SDL starts with it on; normal mode has it off
    TS_SetInputMode(TS_INPUT_TEXT);
    EXPECT_TRUE(SDL_IsTextInputActive());
    // Setting the mode that is already active must leave text input on; a mere toggle would switch
    // it off here.
    TS_SetInputMode(TS_INPUT_TEXT);
    EXPECT_TRUE(SDL_IsTextInputActive());
    TS_SetInputMode(TS_INPUT_RAW);
    EXPECT_FALSE(SDL_IsTextInputActive());
    // Text mode is entered again so that the direct change to normal is checked as well as the
    // change to raw.
    TS_SetInputMode(TS_INPUT_TEXT);
    TS_SetInputMode(TS_INPUT_NORMAL);
    EXPECT_FALSE(SDL_IsTextInputActive());
}

// Button 15 is the last one with a code; 16 and 255 are dropped. Wheel keys depend on the
// direction alone, not the distance, and a purely horizontal scroll gives none.
TEST_F(InputTest, MouseButtonsAndWheel) {
    const struct {
        const char *name;
        void (*push)();
        KeyCode key;
    } cases[] = {
        {"left", [] { PushMouseButton(SDL_BUTTON_LEFT); }, KC_MOUSE_LEFT},
        {"middle", [] { PushMouseButton(SDL_BUTTON_MIDDLE); }, KC_MOUSE_MIDDLE},
        {"right", [] { PushMouseButton(SDL_BUTTON_RIGHT); }, KC_MOUSE_RIGHT},
        {"button 4", [] { PushMouseButton(4); }, 261},
        {"button 15", [] { PushMouseButton(15); }, 272},
        {"button 16", [] { PushMouseButton(16); }, -1},
        {"button 255", [] { PushMouseButton(255); }, -1},
        {"wheel up", [] { PushWheel(1); }, KC_MOUSE_WHEELUP},
        {"wheel up fast", [] { PushWheel(4); }, KC_MOUSE_WHEELUP},
        {"wheel down", [] { PushWheel(-1); }, KC_MOUSE_WHEELDOWN},
        {"sideways scroll", [] { PushWheel(0, 3); }, -1},
        {"sideways scroll left", [] { PushWheel(0, -3); }, -1},
        {"close button", [] { tamber_test::PushQuit(); }, KC_ESCAPE},
        {"button release",
         [] {
             SDL_Event event{};
             event.type = SDL_MOUSEBUTTONUP;
             event.button.button = SDL_BUTTON_LEFT;
             tamber_test::PushEvent(event);
         },
         -1},
    };
    // Unlike the keyboard, the mouse and the close button give the same keys in all three modes.
    for (TS_InputMode mode : {TS_INPUT_NORMAL, TS_INPUT_RAW, TS_INPUT_TEXT}) {
        TS_SetInputMode(mode);
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.name) + " in mode " + std::to_string(mode));
            EXPECT_EQ(KeyFor(c.push), c.key);
        }
    }
}

// A move into another cell is reported as key 0, a move within the cell not at all. The steps
// build on one another, as each is judged against the cell where the last one ended.
TEST_F(InputTest, MouseMotionReportsOnlyCellChanges) {
    int ww, wh;
    SDL_GetWindowSize(TS_SDLWindow, &ww, &wh);
    // The steps are worked out from the cell size. With cells of 8 by 16 pixels, for example, the
    // second step goes to pixel (81, 81) and the third to (87, 95), the far corner of the same
    // cell (10, 5), so only the second gives a key.
    const int cell_w = ww / TS_SCREEN_W;
    const int cell_h = wh / TS_SCREEN_H;
    const struct {
        int px, py;
        KeyCode key;
    } steps[] = {
        {1, 1, -1},  // still the first cell (0, 0)
        {10 * cell_w + 1, 5 * cell_h + 1, 0},
        {10 * cell_w + cell_w - 1, 5 * cell_h + cell_h - 1, -1},
        {11 * cell_w, 5 * cell_h, 0},
        {11 * cell_w, 6 * cell_h, 0},
        {0, 0, 0},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(std::to_string(step.px) + ", " + std::to_string(step.py));
        // An earlier read can leave SDL's poll sentinel in the queue. The motion event would land
        // behind it, and the next read could stop at the sentinel and return -1.
        SDL_FlushEvent(SDL_POLLSENTINEL);
        SDL_WarpMouseInWindow(TS_SDLWindow, step.px, step.py);
        EXPECT_EQ(OnlyKey(), step.key);
    }
}

TEST_F(InputTest, ClickAtACell) {
    tamber_test::PushClick(30, 12);
    EXPECT_EQ(TS_GetChar(), 0);  // the mouse moved to another cell
    EXPECT_EQ(OnlyKey(), KC_MOUSE_LEFT);
    int x, y;
    // The position is given in character cells, not pixels, so it matches the arguments of
    // PushClick.
    TS_GetMousePosition(&x, &y);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 12);
    MoveMouseToCell(30, 12);
    EXPECT_EQ(TS_GetChar(), -1);
}

TEST_F(InputTest, DroppedFilesAreReleased) {
    // The leak checker fails this test if the dropped file's text is not freed.
    EXPECT_EQ(KeyFor([] {
                  SDL_Event event{};
                  event.type = SDL_DROPFILE;
                  // SDL hands over the name of a dropped file as memory that the receiver must
                  // release with SDL_free, so the test allocates it with SDL's own allocator. A
                  // string literal couldn't be freed.
                  event.drop.file = SDL_strdup("/tmp/some file.wad");
                  tamber_test::PushEvent(event);
              }),
              -1);
}

// The user data of RecordingHook: the event types in the order seen, and a switch that a test can
// flip while the hook stays installed.
struct HookLog {
    std::vector<Uint32> seen;
    bool consume_keys = true;
};

int RecordingHook(SDL_Event *event, void *user_data) {
    auto *log = static_cast<HookLog *>(user_data);
    log->seen.push_back(event->type);
    // A result of 1 consumes the event, so no key comes of it; 0 passes it on for translation.
    // Only key presses are ever consumed.
    return log->consume_keys && event->type == SDL_KEYDOWN;
}

// The loop redraws when the count of inputs moved: it counts what can change the screen.
TEST_F(InputTest, InputCountFollowsWhatCanChangeTheScreen) {
    // Puts the mouse in a known cell, so that the later move to (4, 3) is a change and its
    // repetition is not. The queue is then emptied, since the key 0 from this move would count
    // towards the first case.
    MoveMouseToCell(3, 3);
    while (TS_GetChar() >= 0) {
    }
    struct Case {
        const char *name;
        void (*push)();
        unsigned int counted;
    };
    const Case cases[] = {
        {"key press", [] { PushKey(SDL_SCANCODE_A); }, 1},
        {"key release",
         [] {
             SDL_Event event{};
             event.type = SDL_KEYUP;
             event.key.keysym.scancode = SDL_SCANCODE_A;
             tamber_test::PushEvent(event);
         },
         0},
        {"mouse move to another cell", [] { MoveMouseToCell(4, 3); }, 1},
        {"mouse move within the cell", [] { MoveMouseToCell(4, 3); }, 0},
        {"two wheel steps",
         [] {
             PushWheel(1);
             PushWheel(-1);
         },
         2},
        {"an event the hook sees",
         [] {
             // This hook stays installed after its case, so the row has to come last. The same key
             // release counts 0 further up, without a hook, and 1 here, because a hook may react
             // to any event it sees.
             TS_SetEventCallback([](SDL_Event *, void *) { return 0; }, nullptr);
             SDL_Event event{};
             event.type = SDL_KEYUP;
             tamber_test::PushEvent(event);
         },
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const unsigned int before = TS_InputCount();
        c.push();
        while (TS_GetChar() >= 0) {
        }
        // The difference of two unsigned counts stays right even if the counter wraps round
        // between them.
        EXPECT_EQ(TS_InputCount() - before, c.counted);
    }
}

TEST_F(InputTest, EventHookSeesEventsFirstAndCanConsumeThem) {
    HookLog log;
    TS_SetEventCallback(RecordingHook, &log);
    PushKey(SDL_SCANCODE_A);
    PushMouseButton(SDL_BUTTON_LEFT);
    // The key press was consumed, so only the click comes out, yet the log holds both events, once
    // each and in the order pushed.
    EXPECT_EQ(OnlyKey(), KC_MOUSE_LEFT);
    EXPECT_EQ(log.seen, (std::vector<Uint32>{SDL_KEYDOWN, SDL_MOUSEBUTTONDOWN}));

    log.consume_keys = false;
    PushKey(SDL_SCANCODE_B);
    EXPECT_EQ(OnlyKey(), 'b');

    // A null callback removes the hook even though user data is still passed.
    TS_SetEventCallback(nullptr, &log);
    log.seen.clear();
    PushKey(SDL_SCANCODE_C);
    EXPECT_EQ(OnlyKey(), 'c');
    EXPECT_TRUE(log.seen.empty());
}

TEST_F(InputTest, ModifierState) {
    const struct {
        SDL_Keymod mod;
        int shift, ctrl, alt;
    } cases[] = {
        {KMOD_NONE, 0, 0, 0},  {KMOD_LSHIFT, 1, 0, 0}, {KMOD_RSHIFT, 1, 0, 0},
        {KMOD_LCTRL, 0, 1, 0}, {KMOD_RCTRL, 0, 1, 0},  {KMOD_LALT, 0, 0, 1},
        {KMOD_RALT, 0, 0, 1},  {KMOD_CAPS, 0, 0, 0},   {SDL_Keymod(KMOD_LSHIFT | KMOD_RALT), 1, 0, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mod);
        // Sets SDL's modifier state directly, with no key event. The left and right keys count
        // alike, and Caps Lock counts as none of the three.
        SDL_SetModState(c.mod);
        EXPECT_EQ(TS_GetModifierState(TS_MOD_SHIFT), c.shift);
        EXPECT_EQ(TS_GetModifierState(TS_MOD_CTRL), c.ctrl);
        EXPECT_EQ(TS_GetModifierState(TS_MOD_ALT), c.alt);
        // A number that names no modifier gives 0, even in the row where Shift and Alt are both
        // held.
        EXPECT_EQ(TS_GetModifierState(7), 0);
    }
}

// Two tests share this table, one with the SDL window and one without, so a name changed here must
// hold for both. A code with no name is shown as two question marks and its decimal number.
const struct {
    KeyCode key;
    // In the last row one question mark is escaped because two of them followed by a minus sign
    // form a trigraph, which older C++ standards turn into a tilde.
    std::string name;
} KEY_DESCRIPTION_CASES[] = {
    {KC_ENTER, "ENTER"},  {KC_ESCAPE, "ESC"},
    {'a', "A"},  // the layout's name for the key
    {'1', "1"},           {';', ";"},
    {KC_SPACE, "SPACE"},  {KC_TAB, "TAB"},
    {KC_UP, "UP"},  // the arrow key comes before keypad 8
    {KC_PGUP, "PAGEUP"},  {KC_DEL, "DELETE"},
    {KC_F11, "F11"},      {KC_BACKSPACE, "BACKSP"},  // the layout's "Backspace" is too long
    {KC_PGDN, "PGDN"},    {KC_CAPSLOCK, "CAPS"},
    {KC_PRTSCR, "PRTSC"}, {KC_KEYPAD5, "NUM5"},
    {KC_CTRL, "CTRL"},  // modifier keys are not looked up in the layout
    {KC_SHIFT, "SHIFT"},  {KC_ALT, "ALT"},
    {'*', "*"},  // only on the keypad, whose name is too long
    {'+', "+"},           {'~', "~"},
    {'!', "!"},           {31, "??31"},
    {1000, "??1000"},     {KC_MOUSE_LEFT, "??256"},
    {-5, "?\?-5"},
};

TEST_F(InputTest, KeyDescriptions) {
    for (const auto &c : KEY_DESCRIPTION_CASES) {
        SCOPED_TRACE(c.key);
        char buf[16];
        TS_GetKeyDescription(c.key, buf, sizeof(buf));
        EXPECT_EQ(std::string(buf), c.name);
    }
}

// Without the SDL window (in a terminal) there is no layout to ask: the names are those
// the window shows with the US layout, which the dummy driver has.
TEST(InputNoWindowTest, KeyDescriptionsAreTheUsLayouts) {
    // Uses no fixture, as that would start the screen. If an earlier test in this process had left
    // SDL video running, the names could come from its layout and the test would prove nothing.
    ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    for (const auto &c : KEY_DESCRIPTION_CASES) {
        SCOPED_TRACE(c.key);
        char buf[16];
        TS_GetKeyDescription(c.key, buf, sizeof(buf));
        EXPECT_EQ(std::string(buf), c.name);
    }
}

// The size includes the terminating zero: 7 just holds the six letters of BACKSP, 4 leaves BAC,
// and 1 leaves an empty string.
TEST_F(InputTest, KeyDescriptionIsTruncatedToTheBuffer) {
    const struct {
        KeyCode key;
        size_t size;
        std::string name;
    } cases[] = {
        {KC_BACKSPACE, 7, "BACKSP"}, {KC_BACKSPACE, 4, "BAC"}, {KC_BACKSPACE, 1, ""},
        {KC_PGUP, 5, "PAGE"},        {1000, 4, "??1"},         {KC_ENTER, 2, "E"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.key) + " in " + std::to_string(c.size));
        char buf[16];
        // The filler shows up an overrun: the byte just past the given size must still be 'x'
        // afterwards.
        memset(buf, 'x', sizeof(buf));
        TS_GetKeyDescription(c.key, buf, c.size);
        EXPECT_EQ(std::string(buf), c.name);
        EXPECT_EQ(buf[c.size], 'x');
    }
    // With size 0 there is no room even for the terminator, so the buffer must not be touched.
    char untouched[4] = "abc";
    TS_GetKeyDescription(KC_ENTER, untouched, 0);
    EXPECT_STREQ(untouched, "abc");
}

// A clock that moves on by one millisecond each time it is read.
Uint32 clock_now = 0;
// Returns the value before the step, so clock_now minus its starting value is the number of times
// the clock was read.
Uint32 SteppingClock() {
    return clock_now++;
}

class SleepTest : public InputTest {
  protected:
    void SetUp() override {
        InputTest::SetUp();
        // The counter is shared by all tests in the file and keeps moving, so it goes back to 1000
        // for the limits that tests compare it with.
        clock_now = 1000;
        TS_SetTicksFunction(SteppingClock);
    }
    void TearDown() override {
        TS_SetTicksFunction(nullptr);
        InputTest::TearDown();
    }
};

TEST_F(SleepTest, ReturnsAtOnceWhenAnEventIsPendingAndLeavesItQueued) {
    PushKey(SDL_SCANCODE_A);
    TS_Sleep(0);
    TS_Sleep(200);
    // Below 1005 means at most four clock reads for both calls together. Waiting out 200 ms on
    // this clock would take some two hundred.
    EXPECT_LT(clock_now, 1005u);
    EXPECT_EQ(OnlyKey(), 'a');
}

// Blinking changes phase every 250 ms, and the wait is the smaller of the timeout and the time to
// 1 ms past the change. At 1249 that is 251 - 249 = 2; at 1000 it is 251, so a timeout of 250
// stands. A timeout of 0 means no limit, and is returned as 0 when nothing blinks.
TEST_F(SleepTest, WaitFollowsTheToolkitClockAndTheBlinkPhase) {
    const struct {
        const char *name;
        Uint32 now;
        bool blinking;
        int timeout;
        int wait;
    } cases[] = {
        {"plain timeout", 1000, false, 120, 120},
        {"no limit", 1040, false, 0, 0},
        {"short timeout while blinking", 1040, true, 100, 100},
        // 251 - 40 ms: just past the next blink phase change
        {"long timeout while blinking", 1040, true, 1000, 211},
        {"no limit while blinking", 1040, true, 0, 211},
        {"timeout ending on the phase change", 1000, true, 250, 250},
        {"just before the phase change", 1249, true, 0, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The two attributes differ only in the top bit, 0x80, which marks a blinking cell in text
        // mode.
        tamber_test::FillScreen(' ', c.blinking ? 0x9E : 0x1E);
        // Takes the place of the stepping clock, which would move on with each read and could turn
        // an expected 211 into 210.
        tamber_test::FakeTicks ticks(c.now);
        EXPECT_EQ(TS_SleepTimeout(c.timeout), c.wait);
    }
}

// The loop sleeps until an event arrives; one pushed by another thread (as a network
// watcher does) must end the wait, which would otherwise last without limit.
TEST_F(SleepTest, AnEventFromAnotherThreadEndsAWaitWithoutLimit) {
    // An event left over from the start of the screen would end the wait before the other thread
    // has pushed anything.
    tamber_test::DrainEvents();
    // A type registered for this test can't be mistaken for one of SDL's own events. SDL returns
    // the value -1, cast to Uint32, when it has no types left.
    const Uint32 wake_type = SDL_RegisterEvents(1);
    ASSERT_NE(wake_type, static_cast<Uint32>(-1));
    std::thread pusher([wake_type] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // most likely inside the wait
        SDL_Event event{};
        event.type = wake_type;
        SDL_PushEvent(&event);
    });
    // With no limit, a missed wake-up shows as a test that hangs, not as a failed check. If the
    // push comes before the wait begins, the call returns at once and the test still holds.
    TS_Sleep(0);
    pusher.join();
    SDL_Event event;
    // Asks for this type only, and finds it because the wait leaves the event that ended it in the
    // queue.
    EXPECT_EQ(SDL_PeepEvents(&event, 1, SDL_GETEVENT, wake_type, wake_type), 1);
}

// The event that ends a wait is the next input. A wait leaves SDL's poll sentinel queued
// (here one that timed out); an event coming behind it must still be read right after
// the next wait, not left for a second one.
TEST_F(SleepTest, TheEventThatEndsAWaitIsReadRightAfterIt) {
    tamber_test::DrainEvents();
    // The queue is empty, so this wait times out after 1 ms and leaves the sentinel behind, ahead
    // of the key press pushed next.
    TS_Sleep(1);
    // Pushed as a device's input or another thread's event comes, not through PushKey,
    // which clears the sentinel first.
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.scancode = SDL_SCANCODE_A;
    event.key.keysym.sym = SDLK_a;
    SDL_PushEvent(&event);
    TS_Sleep(0);
    // The first read must already give 'a'. If it stopped at the old sentinel it would return -1,
    // and the key would come only on the read after.
    EXPECT_EQ(OnlyKey(), 'a');
}

}  // namespace
