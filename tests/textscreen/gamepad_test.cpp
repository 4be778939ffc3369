// Game controllers as keys: each button's key, the left stick's dead zone, repeat while
// a direction is held (on the toolkit's clock), the input modes, and the hand-over to a
// window that reads the controllers itself through the event hook.
#include <SDL.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "headless_screen.h"
#include "screen_text.h"
#include "ts_button.h"
#include "ts_desktop.h"
#include "ts_input.h"
#include "ts_window.h"
#include "virtual_controller.h"

using tamber_test::VirtualController;

namespace {

using Keys = std::vector<KeyCode>;

int TakePresses(SDL_Event *event, void *);

// Button numbers of the virtual game controller's mapping.
constexpr int A = 0, B = 1, X = 2, Y = 3, BACK = 4, GUIDE = 5, START = 6, LEFT_STICK = 7, LEFT_SHOULDER = 9,
              RIGHT_SHOULDER = 10, DPAD_UP = 11, DPAD_DOWN = 12, DPAD_LEFT = 13, DPAD_RIGHT = 14;
constexpr int LEFT_X = 0, LEFT_Y = 1;

// Applies the staged values and takes every key the toolkit gives now.
Keys Read() {
    SDL_JoystickUpdate();
    SDL_FlushEvent(SDL_POLLSENTINEL);
    Keys keys;
    for (KeyCode key = TS_GetChar(); key != -1 && keys.size() < 10; key = TS_GetChar()) {
        keys.push_back(key);
    }
    return keys;
}

class GamepadKeysTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(screen_.ok());
        ASSERT_TRUE(subsystems_.ok());
        ASSERT_TRUE(pad_.ok());
        ASSERT_TRUE(SDL_IsGameController(pad_.index()));
        ASSERT_EQ(Read(), Keys{});  // the first read opens the controller
    }
    void TearDown() override {
        TS_SetEventCallback(nullptr, nullptr);
        TS_SetInputMode(TS_INPUT_NORMAL);
        TS_SetSleepFunction(nullptr);
        while (TS_Window *window = TS_GetActiveWindow()) {
            TS_CloseWindow(window);
        }
    }

    tamber_test::HeadlessScreen screen_;
    tamber_test::ControllerSubsystems subsystems_;
    tamber_test::FakeTicks ticks_{1000};
    VirtualController pad_{{.name = "Pad", .gamepad = true, .axes = 6, .buttons = 15, .hats = 0}};
};

TEST_F(GamepadKeysTest, EachButtonGivesItsKeyWhenPressed) {
    struct Case {
        const char *what;
        int button;
        Keys pressed;
        bool repeats;
    };
    const Case cases[] = {
        {"A", A, {KC_ENTER}, false},
        {"B", B, {KC_ESCAPE}, false},
        {"X", X, {KC_BACKSPACE}, false},
        {"Y", Y, {KC_F2}, false},
        {"Start", START, {KC_F10}, false},
        {"Back", BACK, {KC_F1}, false},
        {"left shoulder", LEFT_SHOULDER, {KC_PGUP}, true},
        {"right shoulder", RIGHT_SHOULDER, {KC_PGDN}, true},
        {"D-pad up", DPAD_UP, {KC_UP}, true},
        {"D-pad down", DPAD_DOWN, {KC_DOWN}, true},
        {"D-pad left", DPAD_LEFT, {KC_LEFT}, true},
        {"D-pad right", DPAD_RIGHT, {KC_RIGHT}, true},
        {"guide", GUIDE, {}, false},
        {"left stick click", LEFT_STICK, {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        pad_.SetButton(c.button, true);
        EXPECT_EQ(Read(), c.pressed);
        EXPECT_EQ(Read(), Keys{});
        ticks_.Advance(1000);
        EXPECT_EQ(Read(), c.repeats ? c.pressed : Keys{});
        pad_.SetButton(c.button, false);
        EXPECT_EQ(Read(), Keys{});
    }
}

TEST_F(GamepadKeysTest, TheLeftStickPointsBeyondItsDeadZoneAlongItsLargerDeflection) {
    struct Case {
        Sint16 x, y;
        Keys keys;
    };
    const Case cases[] = {
        {0, 16384, {}},         {0, 16385, {KC_DOWN}},     {0, -32768, {KC_UP}},       {32767, 0, {KC_RIGHT}},
        {-20000, 0, {KC_LEFT}}, {20000, 25000, {KC_DOWN}}, {-25000, 20000, {KC_LEFT}}, {16000, -16000, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "stick at " << c.x << ", " << c.y);
        pad_.SetAxis(LEFT_X, c.x);
        pad_.SetAxis(LEFT_Y, c.y);
        EXPECT_EQ(Read(), c.keys);
        pad_.SetAxis(LEFT_X, 0);
        pad_.SetAxis(LEFT_Y, 0);
        EXPECT_EQ(Read(), Keys{});
    }
}

TEST_F(GamepadKeysTest, AHeldDirectionRepeatsLikeAHeldKey) {
    for (bool stick : {false, true}) {
        SCOPED_TRACE(stick ? "stick" : "D-pad");
        auto hold = [&](bool down) {
            if (stick) {
                pad_.SetAxis(LEFT_Y, down ? 32767 : 0);
            } else {
                pad_.SetButton(DPAD_DOWN, down);
            }
        };
        ticks_.Set(1000);
        hold(true);
        EXPECT_EQ(Read(), Keys{KC_DOWN});
        ticks_.Set(1399);
        EXPECT_EQ(Read(), Keys{});
        ticks_.Set(1400);
        EXPECT_EQ(Read(), Keys{KC_DOWN});
        ticks_.Set(1499);
        EXPECT_EQ(Read(), Keys{});
        ticks_.Set(1500);
        EXPECT_EQ(Read(), Keys{KC_DOWN});
        ticks_.Set(1650);
        EXPECT_EQ(Read(), Keys{KC_DOWN});
        hold(false);
        EXPECT_EQ(Read(), Keys{});
        // Pressed again, it starts over with the long delay.
        ticks_.Set(1700);
        hold(true);
        EXPECT_EQ(Read(), Keys{KC_DOWN});
        ticks_.Set(2099);
        EXPECT_EQ(Read(), Keys{});
        hold(false);
        EXPECT_EQ(Read(), Keys{});
    }
}

// A press gives its key however short it is: one released again before the toolkit
// reads the controller (SDL has queued both changes) is not lost.
TEST_F(GamepadKeysTest, APressReleasedBeforeTheToolkitReadsIsSeen) {
    struct Case {
        const char *what;
        void (*press)(VirtualController &pad, bool down);
        Keys keys;
    };
    const Case cases[] = {
        {"A", [](VirtualController &pad, bool down) { pad.SetButton(A, down); }, {KC_ENTER}},
        {"D-pad", [](VirtualController &pad, bool down) { pad.SetButton(DPAD_LEFT, down); }, {KC_LEFT}},
        {"stick", [](VirtualController &pad, bool down) { pad.SetAxis(LEFT_Y, down ? -32768 : 0); }, {KC_UP}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.press(pad_, true);
        SDL_JoystickUpdate();
        ticks_.Advance(5);
        c.press(pad_, false);
        SDL_JoystickUpdate();
        EXPECT_EQ(Read(), c.keys);
        ticks_.Advance(1000);
        EXPECT_EQ(Read(), Keys{}) << "a released control does not repeat";
    }
}

// Held, a direction repeats after 400 ms, then every 100 ms, faster and faster until it
// repeats every 40 ms once it has been held 2 s.
TEST_F(GamepadKeysTest, TheRepeatSpeedsUpTheLongerADirectionIsHeld) {
    ticks_.Set(1000);
    pad_.SetButton(DPAD_DOWN, true);
    std::vector<Uint32> times;
    for (Uint32 t = 1000; t <= 4000; ++t) {
        ticks_.Set(t);
        for (KeyCode key : Read()) {
            EXPECT_EQ(key, KC_DOWN);
            times.push_back(t - 1000);
        }
    }
    ASSERT_GE(times.size(), 3u);
    EXPECT_EQ(times[0], 0u);
    EXPECT_EQ(times[1], 400u);
    EXPECT_EQ(times[2], 500u);
    for (size_t i = 3; i < times.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "repeat at " << times[i] << " ms");
        const Uint32 gap = times[i] - times[i - 1];
        EXPECT_LE(gap, times[i - 1] - times[i - 2]);
        EXPECT_GE(gap, 40u);
        if (times[i - 1] >= 2000) {
            EXPECT_EQ(gap, 40u);
        }
    }
    EXPECT_GE(times.back(), 2960u);
}

// The hints name the controller's buttons after a press on it, keys after the keyboard
// or the mouse.
TEST_F(GamepadKeysTest, TheLastInputTellsAControllerFromTheKeyboardAndTheMouse) {
    EXPECT_FALSE(TS_LastInputFromGamepad());
    pad_.SetButton(X, true);
    EXPECT_EQ(Read(), Keys{KC_BACKSPACE});
    EXPECT_TRUE(TS_LastInputFromGamepad());
    tamber_test::PushKey(SDL_SCANCODE_DOWN);
    EXPECT_EQ(Read(), Keys{KC_DOWN});
    EXPECT_FALSE(TS_LastInputFromGamepad());
    pad_.SetButton(X, false);
    pad_.SetButton(B, true);
    EXPECT_EQ(Read(), Keys{KC_ESCAPE});
    EXPECT_TRUE(TS_LastInputFromGamepad());
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    ASSERT_EQ(SDL_PushEvent(&click), 1);
    EXPECT_EQ(Read(), Keys{KC_MOUSE_LEFT});
    EXPECT_FALSE(TS_LastInputFromGamepad());
}

TEST_F(GamepadKeysTest, ButtonNamesForTheKeysTheyGive) {
    const struct {
        KeyCode key;
        const char *name;
    } cases[] = {
        {KC_ESCAPE, "B"}, {KC_ENTER, "A"}, {KC_BACKSPACE, "X"}, {KC_F2, "Y"},     {KC_F10, "START"},
        {KC_F1, "BACK"},  {KC_PGDN, "RB"}, {'t', nullptr},      {KC_F3, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        const char *name = TS_GamepadButtonName(c.key);
        EXPECT_EQ(name != nullptr ? std::string(name) : "(none)", c.name != nullptr ? c.name : "(none)");
    }
    // While a hook has the controllers, B is its input and closes nothing.
    TS_SetEventCallback(TakePresses, nullptr);
    EXPECT_EQ(TS_GamepadButtonName(KC_ESCAPE), nullptr);
}

// A controller never types or gives a key to bind: text mode takes the editing keys,
// raw mode (a key prompt) only Escape.
TEST_F(GamepadKeysTest, TheInputModeFiltersTheKeys) {
    struct Case {
        TS_InputMode mode;
        int button;
        Keys keys;
    };
    const Case cases[] = {
        {TS_INPUT_TEXT, A, {KC_ENTER}},
        {TS_INPUT_TEXT, B, {KC_ESCAPE}},
        {TS_INPUT_TEXT, X, {KC_BACKSPACE}},
        {TS_INPUT_TEXT, DPAD_DOWN, {}},
        {TS_INPUT_TEXT, START, {}},
        {TS_INPUT_RAW, B, {KC_ESCAPE}},
        {TS_INPUT_RAW, A, {}},
        {TS_INPUT_RAW, DPAD_LEFT, {}},
        {TS_INPUT_RAW, LEFT_SHOULDER, {}},
        {TS_INPUT_NORMAL, DPAD_LEFT, {KC_LEFT}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " button " << c.button);
        TS_SetInputMode(c.mode);
        pad_.SetButton(c.button, true);
        EXPECT_EQ(Read(), c.keys);
        pad_.SetButton(c.button, false);
        EXPECT_EQ(Read(), Keys{});
    }
}

int seen_presses = 0;
int TakePresses(SDL_Event *event, void *) {
    if (event->type == SDL_CONTROLLERBUTTONDOWN) {
        ++seen_presses;
        return 1;
    }
    return 0;
}

// A window that reads the controllers itself switches their events on and installs the
// hook; what is held when it has gone waits for its release, and the events it switched
// off are switched on again for the toolkit.
TEST_F(GamepadKeysTest, AnEventHookHasTheControllersToItself) {
    seen_presses = 0;
    TS_SetEventCallback(TakePresses, nullptr);
    SDL_JoystickEventState(SDL_ENABLE);
    SDL_GameControllerEventState(SDL_ENABLE);
    pad_.SetButton(B, true);
    EXPECT_EQ(Read(), Keys{});
    EXPECT_EQ(seen_presses, 1);

    SDL_JoystickEventState(SDL_IGNORE);
    SDL_GameControllerEventState(SDL_IGNORE);
    TS_SetEventCallback(nullptr, nullptr);
    EXPECT_EQ(Read(), Keys{});
    pad_.SetButton(B, false);
    EXPECT_EQ(Read(), Keys{});
    pad_.SetButton(B, true);
    EXPECT_EQ(Read(), Keys{KC_ESCAPE});
    EXPECT_EQ(seen_presses, 1);
}

TEST_F(GamepadKeysTest, ControllersAttachedLaterAreReadAndThoseDetachedLetGo) {
    {
        VirtualController second({.name = "Second", .gamepad = true, .axes = 6, .buttons = 15, .hats = 0});
        ASSERT_TRUE(second.ok());
        EXPECT_EQ(Read(), Keys{});
        second.SetButton(X, true);
        EXPECT_EQ(Read(), Keys{KC_BACKSPACE});
        // Plain joysticks give no keys.
        VirtualController stick({.name = "Stick", .gamepad = false});
        ASSERT_TRUE(stick.ok());
        EXPECT_EQ(Read(), Keys{});
        stick.SetButton(A, true);
        stick.SetHat(0, SDL_HAT_DOWN);
        EXPECT_EQ(Read(), Keys{});
    }
    // The second one went while its X was held.
    EXPECT_EQ(Read(), Keys{});
    pad_.SetButton(X, true);
    EXPECT_EQ(Read(), Keys{KC_BACKSPACE});
}

// The wait ends in time to read the controllers while they give keys or a hook's window
// reads them, and only then.
TEST_F(GamepadKeysTest, TheWaitIsShortOnlyWhileTheControllersAreRead) {
    EXPECT_EQ(TS_SleepTimeout(0), 20);
    EXPECT_EQ(TS_SleepTimeout(1000), 20);
    EXPECT_EQ(TS_SleepTimeout(5), 5);
    TS_SetEventCallback(TakePresses, nullptr);
    EXPECT_EQ(TS_GetChar(), -1);
    EXPECT_EQ(TS_SleepTimeout(0), 20) << "the hook's window has their events on";
    SDL_JoystickEventState(SDL_IGNORE);
    EXPECT_EQ(TS_SleepTimeout(0), 0) << "nothing reads them";
    SDL_JoystickEventState(SDL_ENABLE);
    TS_SetEventCallback(nullptr, nullptr);
    EXPECT_EQ(TS_GetChar(), -1);
    EXPECT_EQ(TS_SleepTimeout(0), 20);
}

// A hook's window with joystick events on waits without limit until a joystick (a plain
// one too) is attached.
TEST(GamepadKeys, AHookWaitsWithoutLimitUntilAJoystickIsAttached) {
    tamber_test::HeadlessScreen screen;
    ASSERT_TRUE(screen.ok());
    tamber_test::ControllerSubsystems subsystems;
    ASSERT_TRUE(subsystems.ok());
    TS_SetEventCallback(TakePresses, nullptr);
    SDL_JoystickEventState(SDL_ENABLE);
    EXPECT_EQ(TS_SleepTimeout(0), 0);
    {
        VirtualController stick({.name = "Stick", .gamepad = false});
        ASSERT_TRUE(stick.ok());
        EXPECT_EQ(TS_SleepTimeout(0), 20);
    }
    EXPECT_EQ(TS_SleepTimeout(0), 0);
    TS_SetEventCallback(nullptr, nullptr);
}

// What the hook's wait sees, from an event watch that acts at the wait's first pump: the
// events' state then, and a joystick plugged out, another plugged in and a button pressed
// meanwhile.
struct DuringTheWait {
    VirtualController *pad;
    int plugged_out;  // device index
    int plugged_in = -1;
    int joystick_events = -1;
};

int ActDuringTheWait(void *data, SDL_Event *) {
    auto *wait = static_cast<DuringTheWait *>(data);
    if (wait->joystick_events < 0) {
        wait->joystick_events = SDL_JoystickEventState(SDL_QUERY);
        SDL_JoystickDetachVirtual(wait->plugged_out);
        wait->plugged_in = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 4, 0);
        wait->pad->SetButton(A, true);
    }
    return 1;
}

std::vector<std::string> hook_events;
int RecordJoystickEvents(SDL_Event *event, void *) {
    switch (event->type) {
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
            hook_events.push_back(std::string(event->type == SDL_JOYBUTTONDOWN ? "down " : "up ") +
                                  std::to_string(event->jbutton.button));
            return 1;
        case SDL_JOYDEVICEADDED:
            hook_events.push_back("added " + std::to_string(event->jdevice.which));
            return 1;
        case SDL_JOYDEVICEREMOVED:
            hook_events.push_back("removed " + std::to_string(event->jdevice.which));
            return 1;
        default:
            return 0;
    }
}

// Takes what the toolkit reads now, as the event loop does after a wait.
void ReadAfterTheWait() {
    for (int i = 0; i < 10 && TS_GetChar() != -1; ++i) {
    }
}

// While a hook's window reads the joysticks, the wait switches their events off (SDL's
// wait would poll every millisecond) and loses nothing: presses queued before it, those
// made during it, and joysticks plugged in or out during it reach the hook in order.
TEST_F(GamepadKeysTest, AHooksWaitPausesTheJoysticksAndLosesNothing) {
    hook_events.clear();
    TS_SetEventCallback(RecordJoystickEvents, nullptr);
    SDL_JoystickEventState(SDL_ENABLE);
    SDL_GameControllerEventState(SDL_ENABLE);

    pad_.SetButton(B, true);
    SDL_JoystickUpdate();
    pad_.SetButton(B, false);
    SDL_JoystickUpdate();
    TS_Sleep(0);
    ReadAfterTheWait();
    EXPECT_EQ(hook_events, (std::vector<std::string>{"down 1", "up 1"})) << "queued before the wait";

    const int stick = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 4, 0);
    ASSERT_GE(stick, 0);
    const SDL_JoystickID stick_instance = SDL_JoystickGetDeviceInstanceID(stick);
    ReadAfterTheWait();
    hook_events.clear();
    DuringTheWait wait{.pad = &pad_, .plugged_out = stick};
    SDL_AddEventWatch(ActDuringTheWait, &wait);
    TS_Sleep(0);
    SDL_DelEventWatch(ActDuringTheWait, &wait);
    ReadAfterTheWait();
    EXPECT_EQ(wait.joystick_events, SDL_IGNORE);
    ASSERT_GE(wait.plugged_in, 0);
    EXPECT_EQ(hook_events, (std::vector<std::string>{"removed " + std::to_string(stick_instance),
                                                     "added " + std::to_string(wait.plugged_in), "down 0"}));
    EXPECT_EQ(SDL_JoystickEventState(SDL_QUERY), SDL_ENABLE);
    EXPECT_EQ(SDL_GameControllerEventState(SDL_QUERY), SDL_ENABLE);
    SDL_JoystickDetachVirtual(wait.plugged_in);
}

// The loop may wait before it has read any key (a mouse motion ends its reading early).
TEST(GamepadKeys, TheFirstWaitIsAlreadyShortWithAControllerAttached) {
    tamber_test::HeadlessScreen screen;
    ASSERT_TRUE(screen.ok());
    tamber_test::ControllerSubsystems subsystems;
    ASSERT_TRUE(subsystems.ok());
    VirtualController pad({.name = "Pad", .gamepad = true, .axes = 6, .buttons = 15, .hats = 0});
    ASSERT_TRUE(pad.ok());
    EXPECT_EQ(TS_SleepTimeout(0), 20);
}

TEST(GamepadKeys, WithoutAControllerNothingChanges) {
    tamber_test::HeadlessScreen screen;
    ASSERT_TRUE(screen.ok());
    tamber_test::ControllerSubsystems subsystems;
    ASSERT_TRUE(subsystems.ok());
    VirtualController stick({.name = "Stick", .gamepad = false});
    ASSERT_TRUE(stick.ok());
    const unsigned int inputs = TS_InputCount();
    EXPECT_EQ(Read(), Keys{});
    EXPECT_EQ(TS_InputCount(), inputs);
    EXPECT_EQ(TS_SleepTimeout(0), 0);
    EXPECT_EQ(TS_SleepTimeout(300), 300);
}

// The loop draws after a controller's key as after any other input. The wait stands in
// for TS_Sleep and looks at the screen as the loop left it.
TEST_F(GamepadKeysTest, TheLoopShowsWhatTheKeysChange) {
    static VirtualController *pad;
    static TS_Button *second;
    static std::vector<int> waits;
    static std::vector<int> second_attrs;
    pad = &pad_;
    waits.clear();
    second_attrs.clear();
    TS_Window *window = TS_NewWindow("W");
    second = TS_NewButton("Second");
    TS_AddWidgets(window, TS_NewButton("First"), second);
    TS_SetSleepFunction([](int timeout) {
        waits.push_back(TS_SleepTimeout(timeout));
        second_attrs.push_back(tamber_test::CellAttr(second->x, second->y));
        const bool first_wait = waits.size() == 1;
        pad->SetButton(DPAD_DOWN, first_wait);
        pad->SetButton(B, !first_wait);
        SDL_JoystickUpdate();
    });
    TS_RunEventLoop();
    EXPECT_EQ(waits, (std::vector<int>{20, 20}));
    ASSERT_EQ(second_attrs.size(), 2u);
    EXPECT_NE(second_attrs[0], second_attrs[1]) << "the focus moved to the second button unseen";
}

}  // namespace
