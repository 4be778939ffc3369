// The button input widget: what it shows for each kind of controller, the
// normalisation of the virtual buttons, and assigning a button from a real press.
#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "dialog_steps.h"
#include "headless_screen.h"
#include "isolation.h"
#include "joystick.h"
#include "joystick_support.h"
#include "m_controls.h"
#include "screen_text.h"
#include "ts_desktop.h"
#include "ts_draw.h"
#include "ts_joybinput.h"
#include "ts_screen.h"
#include "ts_table.h"
#include "ts_window.h"

using tamber_test::Shown;
using tamber_test::Step;
using tamber_test::VirtualController;

namespace {

using Values = std::array<int, NUM_VIRTUAL_BUTTONS>;

// Reading goes through the virtual_buttons pointers, so the result is a snapshot of the real joyb_
// variables in virtual order, and two of these arrays can be compared whole.
Values VirtualValues() {
    Values values;
    for (int i = 0; i < NUM_VIRTUAL_BUTTONS; ++i) {
        values[i] = *virtual_buttons[i];
    }
    return values;
}

// Writes all the slots, including the -1 ones, so nothing of a previous case survives in the
// variables. The map is separate and has to be set with SetMap.
void SetVirtualValues(const Values &values) {
    for (int i = 0; i < NUM_VIRTUAL_BUTTONS; ++i) {
        *virtual_buttons[i] = values[i];
    }
}

// The copy is bounded by the size of joystick_physical_buttons and not by that of the result, so
// the two must have the same number of entries.
Values Map() {
    Values map;
    std::copy(std::begin(joystick_physical_buttons), std::end(joystick_physical_buttons), map.begin());
    return map;
}

void SetMap(const Values &map) {
    std::copy(map.begin(), map.end(), joystick_physical_buttons);
}

// Slot i holds physical button i, which is also what normalisation puts back into the slots no
// variable uses.
constexpr Values IDENTITY = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
// Every -1 has to be spelled out: an entry missing from the list would be filled with 0, and 0 is
// an assigned button.
constexpr Values NO_BUTTONS = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

// Addresses are compared here, not values. The order matters because a variable's position is its
// slot: joyb_use, second in the list, belongs to slot 1 of the map.
TEST(VirtualButtons, TheSeventeenVariablesInVirtualOrder) {
    const int *expected[] = {&joyb_fire,       &joyb_use,           &joyb_strafe,         &joyb_speed,
                             &joyb_strafeleft, &joyb_straferight,   &joyb_prevweapon,     &joyb_nextweapon,
                             &joyb_jump,       &joyb_menu_activate, &joyb_toggle_automap, &joyb_useartifact,
                             &joyb_invleft,    &joyb_invright,      &joyb_flyup,          &joyb_flydown,
                             &joyb_flycenter};
    for (int i = 0; i < NUM_VIRTUAL_BUTTONS; ++i) {
        EXPECT_EQ(virtual_buttons[i], expected[i]) << i;
        EXPECT_EQ(VirtualButtonSlot(expected[i]), i);
    }
    // An int that is not in the table has no slot, whatever its value, and gives -1.
    int other = 0;
    EXPECT_EQ(VirtualButtonSlot(&other), -1);
}

// A value below 17 is looked up in the old map, a larger one is the physical button itself, and
// the result goes into the variable's own slot. In the first case joyb_use is 3, which the
// identity map resolves to physical 3, so joyb_use becomes 1 and map[1] becomes 3.
TEST(VirtualButtons, NormalizationPointsEachAssignedButtonAtItsOwnSlot) {
    struct Case {
        const char *what;
        Values values, map;
        Values expected_values, expected_map;
    };
    // In the second case fire is 5 and the old map[5] is 7, so fire becomes 0 with map[0] at 7,
    // while slot 5, now unused, goes back to 5. Jump at 20 and flycenter at 17 lie past the map's
    // 17 slots and are moved into slots 8 and 16 as they are. The 29 of joyb_speed is the one
    // value that must not be treated this way.
    const Case cases[] = {
        {"the catalogue's defaults: fire 0, use 3, strafe 1, run 2",
         {0, 3, 1, 2, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
         IDENTITY,
         {0, 1, 2, 3, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
         {0, 3, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {"values through the old map and direct physical buttons",
         {5, -1, -1, -1, -1, -1, -1, -1, 20, -1, -1, -1, -1, -1, -1, -1, 17},
         {9, 1, 2, 3, 4, 7, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
         {0, -1, -1, -1, -1, -1, -1, -1, 8, -1, -1, -1, -1, -1, -1, -1, 16},
         {7, 1, 2, 3, 4, 5, 6, 7, 20, 9, 10, 11, 12, 13, 14, 15, 17}},
        {"always run (joyb_speed 29) is left alone",
         {-1, -1, -1, 29, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0},
         {4, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
         {-1, -1, -1, 29, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 16},
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 4}},
        {"joyb_speed 19 is an ordinary direct button",
         {-1, -1, -1, 19, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
         IDENTITY,
         {-1, -1, -1, 3, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
         {0, 1, 2, 19, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {"nothing assigned",
         NO_BUTTONS,
         {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3},
         NO_BUTTONS,
         IDENTITY},
    };
    // Each case sets both the variables and the map before the call, so the cases do not depend on
    // their order.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetVirtualValues(c.values);
        SetMap(c.map);
        NormalizeVirtualButtons();
        EXPECT_EQ(VirtualValues(), c.expected_values);
        EXPECT_EQ(Map(), c.expected_map);
        // A second pass changes nothing.
        NormalizeVirtualButtons();
        // After one pass an assigned variable holds its own slot number, so looking it up gives
        // the same physical button again. Code that normalises before each change relies on this.
        EXPECT_EQ(VirtualValues(), c.expected_values);
        EXPECT_EQ(Map(), c.expected_map);
    }
}

// Tests that need focus, keys or a prompt put the field in a window with OpenWindow. Those that
// only need its text can draw a bare widget with Drawn.
class ButtonInputTest : public tamber_test::ScreenTest {
  protected:
    // A window holding one widget on joyb_use (or the given variable) at its top.
    TS_JoystickButtonInput *OpenWindow(int *variable = &joyb_use) {
        // The desktop is drawn before the field is returned, so that tests which click at input->x
        // and input->y do so after a draw.
        TS_Window *window = TS_NewWindow("Buttons");
        auto *input = TS_NewJoystickButtonInput(variable);
        TS_AddWidget(window, input);
        TS_DrawDesktop();
        return input;
    }

    // The widget's 12 cells as drawn at the screen's corner, with a marker behind.
    static std::string Drawn(TS_JoystickButtonInput *input) {
        // The marker makes the width visible: the widget covers ten of the twelve cells read, so a
        // correct result ends in "||". It also tells blanks drawn by the widget from cells it
        // never touched.
        tamber_test::FillScreen('|', 0x07);
        TS_CalcWidgetSize(input);
        // This overwrites the position the field had in its window, so mouse tests should not use
        // input->x and input->y after calling Drawn.
        input->x = 0;
        input->y = 0;
        TS_GotoXY(0, 0);
        TS_DrawWidget(input);
        return tamber_test::ScreenText(0, 0, 12);
    }
};

TEST_F(ButtonInputTest, WhatEachKindOfControllerShows) {
    struct Case {
        int gamepad, type, value, map0;
        const char *expected;
    };
    // A joyb_fire of 0 is looked up in the map: with map0 at 4 the text is "BUTTON #5". Values 17,
    // 23 and 25 are past the map and used directly. An unassigned -1 gives "(none)", while a
    // button outside the type's names, such as 23 for type 1 or a mapped -2, gives "(unknown)". An
    // empty name is still a known button and draws ten blanks.
    const Case cases[] = {
        {0, 0, -1, 0, "(none)    ||"}, {0, 0, 0, 4, "BUTTON #5 ||"},  // through the map, counted from 1
        {0, 0, 25, 0, "BUTTON #26||"},                                // a direct physical button
        {0, 3, 0, 22, "BUTTON #23||"},  // the joystick class ignores the gamepad type
        {1, 1, 0, 22, "RT        ||"},  // Xbox 360
        {1, 4, 0, 22, "R2        ||"},  // PS4
        {1, 6, 0, 22, "BUTTON #23||"},  // a type without names
        {1, 0, 0, 3, "BUTTON #4 ||"},  {1, 8, 0, 3, "BUTTON #4 ||"},
        {1, 1, 0, 15, "          ||"},  // an empty name
        {1, 2, 17, 0, "P2        ||"}, {1, 3, 0, 1, "CIRCLE    ||"},
        {1, 5, 0, 0, "B         ||"},  {1, 5, 0, 15, "CAPTURE   ||"},
        {1, 7, 0, 20, "TOUCH     ||"}, {1, 7, 0, 15, "MUTE      ||"},
        {1, 2, 0, 5, "XBOX      ||"},  {1, 1, 23, 0, "(unknown) ||"},
        {1, 6, 0, -2, "(unknown) ||"}, {1, 1, -1, 0, "(none)    ||"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "gamepad " << c.gamepad << " type " << c.type << " value "
                                        << c.value << " map0 " << c.map0);
        // These settings come before the widget is created because its class, checked below,
        // depends on use_gamepad.
        use_gamepad = c.gamepad;
        gamepad_type = c.type;
        joyb_fire = c.value;
        // Slot 0 is enough: the values in the table are 0, -1 or past the end of the map, so no
        // other slot is read.
        joystick_physical_buttons[0] = c.map0;
        TS_JoystickButtonInput *input = TS_NewJoystickButtonInput(&joyb_fire);
        EXPECT_EQ(input->widget_class,
                  c.gamepad ? &ts_gamepad_button_input_class : &ts_joystick_button_input_class);
        EXPECT_EQ(Drawn(input), c.expected);
        // This widget was never added to a window, so the test has to destroy it itself.
        TS_DestroyWidget(input);
    }
}

TEST_F(ButtonInputTest, KeysOnTheField) {
    joyb_use = 1;
    // The field refers to physical 7 through slot 1, which lets the test tell clearing the
    // variable from clearing the map.
    joystick_physical_buttons[1] = 7;
    TS_JoystickButtonInput *input = TS_NewJoystickButtonInput(&joyb_use);
    EXPECT_EQ(TS_WidgetKeyPress(input, 'x'), 0);
    EXPECT_EQ(joyb_use, 1);
    for (KeyCode key : {KC_BACKSPACE, KC_DEL}) {
        // Set again for each key, since the key before it has already cleared the variable.
        joyb_use = 1;
        // Cleared at once, but left to the table (not reported handled); the map stays.
        EXPECT_EQ(TS_WidgetKeyPress(input, key), 0);
        EXPECT_EQ(joyb_use, -1);
        EXPECT_EQ(joystick_physical_buttons[1], 7);
    }
    EXPECT_EQ(Drawn(input), "(none)    ||");
    TS_DestroyWidget(input);
}

TEST_F(ButtonInputTest, WithoutAControllerAskForOne) {
    tamber_test::ControllerSubsystems subsystems;
    // Both modes are tried because each has its own widget class.
    for (int gamepad : {0, 1}) {
        SCOPED_TRACE(gamepad);
        use_gamepad = gamepad;
        // With no index there is no device to listen to, so Enter has to open the message in place
        // of the prompt and leave joyb_use at 3.
        joystick_index = -1;
        joyb_use = 3;
        OpenWindow();
        tamber_test::PressKey(SDL_SCANCODE_RETURN);
        EXPECT_TRUE(Shown("Please configure a controller first!")) << tamber_test::Screen();
        // The field's own window and the message. Closing both at the end of the pass keeps this
        // count right for the next one.
        EXPECT_EQ(TS_NumWindows(), 2);
        EXPECT_EQ(joyb_use, 3);
        tamber_test::CloseWindows();
    }
}

// Makes a virtual stick without a gamepad mapping the configured device, so that presses arrive as
// plain joystick buttons.
class JoystickPromptTest : public ButtonInputTest {
  protected:
    void SetUp() override {
        // The base goes first, and the checks come before the settings: a failed ASSERT here
        // returns at once and the test body is not run.
        ButtonInputTest::SetUp();
        ASSERT_TRUE(subsystems_.ok());
        ASSERT_TRUE(device_.ok());
        use_joystick = 1;
        use_gamepad = 0;
        joystick_index = device_.index();
    }

    // The order of these two members matters: the subsystems are constructed before the device and
    // destroyed after it.
    tamber_test::ControllerSubsystems subsystems_;
    VirtualController device_{{.name = "Stick", .gamepad = false}};
};

// With Shift held when the prompt opens, the pressed button is not taken from others.
TEST_F(JoystickPromptTest, APressAssignsTheButtonAndTakesItFromOthers) {
    struct Case {
        const char *what;
        Uint16 mod;
        int pressed;
        int expected_fire;
    };
    // Fire starts at physical 2. Pressing 2 without Shift clears it to -1; with Shift it keeps
    // physical 2, now written as value 0 with map[0] at 2. Pressing 5 does not concern it.
    const Case cases[] = {
        {"fire loses the button that use takes", KMOD_NONE, 2, -1},
        {"Shift keeps it on both", KMOD_LSHIFT, 2, 0},
        {"another button leaves fire alone", KMOD_NONE, 5, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetVirtualValues(NO_BUTTONS);
        SetMap(IDENTITY);
        joyb_fire = 2;  // physical 2 through slot 2 of the map
        joyb_speed = 29;
        joyb_jump = 19;  // a direct button, normalised into its slot first
        TS_JoystickButtonInput *input = OpenWindow();

        // Shift is set only around the Enter that opens the prompt and is released before the
        // button press, so the second case passes only if the prompt remembers the state from when
        // it opened.
        SDL_SetModState(static_cast<SDL_Keymod>(c.mod));
        tamber_test::PressKey(SDL_SCANCODE_RETURN);
        SDL_SetModState(KMOD_NONE);
        ASSERT_NE(input->prompt, nullptr);
        EXPECT_TRUE(Shown("Press the new button on the controller...")) << tamber_test::Screen();

        device_.Click(c.pressed);
        EXPECT_EQ(input->prompt, nullptr);
        EXPECT_EQ(TS_NumWindows(), 1);
        // The variable gets its slot number, 1, whichever button was pressed; the physical number
        // is found only in the map.
        EXPECT_EQ(joyb_use, 1);
        EXPECT_EQ(joystick_physical_buttons[1], c.pressed);
        EXPECT_EQ(joyb_fire, c.expected_fire);
        // When fire has lost its button its slot no longer means anything, so the map is checked
        // only where fire is still assigned.
        if (c.expected_fire >= 0) {
            EXPECT_EQ(joystick_physical_buttons[0], 2);
        }
        EXPECT_EQ(joyb_speed, 29);
        EXPECT_EQ(joyb_jump, 8);
        EXPECT_EQ(joystick_physical_buttons[8], 19);
        EXPECT_EQ(joystick_physical_buttons[3], 3);  // always run keeps its own slot
        // The text counts from 1, so physical 2 reads "BUTTON #3". The single blank before the
        // marker is right only while the number has one digit.
        EXPECT_EQ(Drawn(input), "BUTTON #" + std::to_string(c.pressed + 1) + " ||");

        // The prompt is gone with its hook: a further press changes nothing.
        device_.Click(7);
        EXPECT_EQ(joystick_physical_buttons[1], c.pressed);
        tamber_test::CloseWindows();
    }
}

TEST_F(JoystickPromptTest, EscapeCancelsAndKeysDoNotAssign) {
    joyb_use = 3;
    TS_JoystickButtonInput *input = OpenWindow();
    tamber_test::PressKey(SDL_SCANCODE_RETURN);
    ASSERT_NE(input->prompt, nullptr);
    // A letter key must neither close the prompt nor count as a button.
    tamber_test::PressKey(SDL_SCANCODE_A);
    EXPECT_NE(input->prompt, nullptr);
    tamber_test::PressKey(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(input->prompt, nullptr);
    EXPECT_EQ(TS_NumWindows(), 1);
    EXPECT_EQ(joyb_use, 3);
    // A press after the cancel shows that the prompt stopped listening: an assignment would have
    // turned 3 into 1.
    device_.Click(4);
    EXPECT_EQ(joyb_use, 3);
}

// Should the field's window close first, a press no longer reaches the freed field and
// the prompt still closes cleanly.
TEST_F(JoystickPromptTest, TheFieldGoneBeforeItsPrompt) {
    OpenWindow();
    // Taken before Enter, because afterwards the active window is the prompt. The pointer
    // OpenWindow returns is left unused, since the field is about to be freed.
    TS_Window *fields = TS_GetActiveWindow();
    tamber_test::PressKey(SDL_SCANCODE_RETURN);
    ASSERT_EQ(TS_NumWindows(), 2);
    TS_CloseWindow(fields);
    ASSERT_EQ(TS_NumWindows(), 1);
    // A late assignment would show as 1, the slot of joyb_use, so 3 tells the two outcomes apart.
    joyb_use = 3;
    device_.Click(6);
    EXPECT_EQ(joyb_use, 3);
    EXPECT_TRUE(Shown("Press the new button on the controller...")) << tamber_test::Screen();
    tamber_test::PressKey(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(TS_NumWindows(), 0);
}

TEST_F(JoystickPromptTest, AClickOpensThePrompt) {
    TS_JoystickButtonInput *input = OpenWindow();
    // The return value says whether the widget took the click: 0 leaves a right click to others, 1
    // means the left click was used.
    EXPECT_EQ(TS_WidgetMousePress(input, input->x, input->y, KC_MOUSE_RIGHT), 0);
    EXPECT_EQ(input->prompt, nullptr);
    EXPECT_EQ(TS_WidgetMousePress(input, input->x, input->y, KC_MOUSE_LEFT), 1);
    EXPECT_NE(input->prompt, nullptr);
}

TEST_F(JoystickPromptTest, AWidgetOnAnotherVariableIsFatalAtThePress) {
    // Opening the prompt works for any int. The slot is needed only once a button arrives, so that
    // is where a variable outside virtual_buttons ends the program.
    int not_a_button = 0;
    OpenWindow(&not_a_button);
    tamber_test::PressKey(SDL_SCANCODE_RETURN);
    // The click runs in a child process, so the exit does not end the test run. The text is
    // matched against what the child writes to stderr.
    EXPECT_EXIT(device_.Click(1), testing::ExitedWithCode(255), "Couldn't find virtual button");
}

class GamepadPromptTest : public ButtonInputTest {
  protected:
    void SetUp() override {
        ButtonInputTest::SetUp();
        ASSERT_TRUE(subsystems_.ok());
        ASSERT_TRUE(device_.ok());
        // The device must have a game controller mapping, otherwise its presses would not arrive
        // as the controller events these tests need.
        ASSERT_TRUE(SDL_IsGameController(device_.index()));
        use_joystick = 1;
        use_gamepad = 1;
        gamepad_type = 1;
        joystick_index = device_.index();
    }

    // Pushes the event itself instead of moving the virtual device, so the prompt sees exactly the
    // value in the table. The value must fit in 16 signed bits.
    static void PushAxis(int axis, int value) {
        SDL_Event event;
        SDL_zero(event);
        event.type = SDL_CONTROLLERAXISMOTION;
        event.caxis.axis = static_cast<Uint8>(axis);
        event.caxis.value = static_cast<Sint16>(value);
        tamber_test::PushEvent(event);
        Step();
    }

    tamber_test::ControllerSubsystems subsystems_;
    VirtualController device_{{.name = "Pad", .gamepad = true, .axes = 6, .buttons = 15, .hats = 0}};
};

// Only a firm pull of a trigger counts, as buttons 21 and 22; stick motion never does.
TEST_F(GamepadPromptTest, TriggersCountAsButtonsWhenPulledFirmly) {
    struct Case {
        int axis, value;
        int expected;  // physical button, -1: ignored
    };
    // The pair 3854 and 3855 pins the threshold for the right trigger: the first is ignored, the
    // second counts. The sticks are pushed far past it and still must not assign anything.
    const Case cases[] = {
        {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 3854, -1}, {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 3855, 22},
        {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 3854, -1},  {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, 21},
        {SDL_CONTROLLER_AXIS_LEFTX, 32767, -1},       {SDL_CONTROLLER_AXIS_RIGHTY, 20000, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "axis " << c.axis << " value " << c.value);
        SetVirtualValues(NO_BUTTONS);
        SetMap(IDENTITY);
        TS_JoystickButtonInput *input = OpenWindow(&joyb_fire);
        tamber_test::PressKey(SDL_SCANCODE_RETURN);
        ASSERT_NE(input->prompt, nullptr);
        PushAxis(c.axis, c.value);
        // An ignored movement leaves the prompt open and waiting, so CloseWindows at the end of
        // the case has to close it as well.
        if (c.expected < 0) {
            EXPECT_NE(input->prompt, nullptr);
            EXPECT_EQ(joyb_fire, -1);
        } else {
            EXPECT_EQ(input->prompt, nullptr);
            EXPECT_EQ(joyb_fire, 0);
            EXPECT_EQ(joystick_physical_buttons[0], c.expected);
            EXPECT_EQ(Drawn(input), c.expected == 21 ? "LT        ||" : "RT        ||");
        }
        tamber_test::CloseWindows();
    }
}

TEST_F(GamepadPromptTest, AButtonPressAssignsItsGameControllerNumber) {
    SetVirtualValues(NO_BUTTONS);
    SetMap(IDENTITY);
    // Normalisation first turns this into value 1 with map[1] at 0. Jump then takes physical 0
    // into slot 8, and joyb_use, found to hold the same button, drops to -1.
    joyb_use = 0;  // shares physical 0 with the new assignment
    TS_JoystickButtonInput *input = OpenWindow(&joyb_jump);
    tamber_test::PressKey(SDL_SCANCODE_RETURN);
    ASSERT_NE(input->prompt, nullptr);
    device_.Click(0);  // the mapping's "a"
    EXPECT_EQ(input->prompt, nullptr);
    EXPECT_EQ(joyb_jump, 8);
    EXPECT_EQ(joystick_physical_buttons[8], 0);
    EXPECT_EQ(joyb_use, -1);
    EXPECT_EQ(Drawn(input), "A         ||");
}

}  // namespace
