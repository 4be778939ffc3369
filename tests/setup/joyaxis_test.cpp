// The axis input widget: what it shows, the calibration that finds an axis, a hat or a
// pair of buttons on a plain joystick, and the axis options of a game controller.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dialog_steps.h"
#include "headless_screen.h"
#include "isolation.h"
#include "joystick.h"
#include "joystick_support.h"
#include "screen_text.h"
#include "ts_desktop.h"
#include "ts_draw.h"
#include "ts_joyaxis.h"
#include "ts_screen.h"
#include "ts_table.h"
#include "ts_window.h"

using tamber_test::PressKey;
using tamber_test::Shown;
using tamber_test::Step;
using tamber_test::VirtualController;

namespace {

// The fields hold pointers to these three, so a test sets a case by writing them and reads the
// outcome from them. They outlive each test, so a test sets the ones it depends on. In axis, -1 is
// no axis and a small number a plain axis; 0x10000 marks a pair of buttons, the first in the low
// byte and the second in the next; 0x20000 marks a hat, its number in the low byte and 1
// (horizontal) or 2 (vertical) in the next.
int axis = -1;
int invert = 0;
int dead_zone = 33;

class AxisInputTest : public tamber_test::ScreenTest {
  protected:
    // A window holding one widget on the test's variables.
    TS_JoystickAxisInput *OpenWindow(int direction = TS_JOYSTICK_AXIS_VERTICAL) {
        TS_Window *window = TS_NewWindow("Axes");
        auto *input = TS_NewJoystickAxisInput(&axis, &invert, &dead_zone, direction);
        TS_AddWidget(window, input);
        TS_DrawDesktop();
        return input;
    }

    // The widget drawn 22 columns wide at the screen's corner, with a marker behind.
    static std::string Drawn(TS_JoystickAxisInput *input) {
        // The field should cover columns 0 to 21 and the text is read to column 23, so a correct
        // row ends in exactly two markers. A field that pads too little leaves markers among its
        // blanks; one that draws too far wipes out the last two.
        tamber_test::FillScreen('|', 0x07);
        // No window lays this widget out, so its place and size are set by hand, replacing
        // whatever width was calculated before.
        input->x = 0;
        input->y = 0;
        input->w = 22;
        input->h = 1;
        TS_GotoXY(0, 0);
        TS_DrawWidget(input);
        return tamber_test::ScreenText(0, 0, 24);
    }
};

TEST_F(AxisInputTest, WhatEachKindOfControllerShows) {
    struct Case {
        int gamepad, value;
        const char *expected;
    };
    // For a plain joystick, 0x10507 reads as button 7 (low byte) and button 5 (next byte), and
    // 0x20201 as hat 1, vertical. The same numbers mean something else on a game controller: 0 to
    // 3 have names, -1 is still none, and the rest, a hat value included, are unknown.
    const Case cases[] = {
        {0, -1, "(none)                ||"},      {0, 0, "AXIS #0               ||"},
        {0, 3, "AXIS #3               ||"},       {0, 0x10000 + 13 * 256 + 12, "BUTTONS #12+#13       ||"},
        {0, 0x10507, "BUTTONS #7+#5         ||"}, {0, 0x20100, "HAT #0 (horizontal)   ||"},
        {0, 0x20201, "HAT #1 (vertical)     ||"}, {1, 0, "Left X                ||"},
        {1, 1, "Left Y                ||"},       {1, 2, "Right X               ||"},
        {1, 3, "Right Y               ||"},       {1, -1, "(none)                ||"},
        {1, 7, "(unknown)             ||"},       {1, -2, "(unknown)             ||"},
        {1, 0x20100, "(unknown)             ||"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "gamepad " << c.gamepad << " value " << c.value);
        use_gamepad = c.gamepad;
        axis = c.value;
        // The widget class follows use_gamepad at creation, so each case needs a new widget, made
        // after the flag is set.
        TS_JoystickAxisInput *input = TS_NewJoystickAxisInput(&axis, &invert, &dead_zone, 0);
        EXPECT_EQ(input->widget_class,
                  c.gamepad ? &ts_gamepad_axis_input_class : &ts_joystick_axis_input_class);
        TS_CalcWidgetSize(input);
        EXPECT_EQ(input->w, 20u);
        EXPECT_EQ(input->h, 1u);
        EXPECT_EQ(Drawn(input), c.expected);
        TS_DestroyWidget(input);
    }
}

TEST_F(AxisInputTest, BackspaceAndDeleteClearTheAxis) {
    for (int gamepad : {0, 1}) {
        use_gamepad = gamepad;
        TS_JoystickAxisInput *input = TS_NewJoystickAxisInput(&axis, &invert, &dead_zone, 0);
        for (KeyCode key : {KC_BACKSPACE, KC_DEL}) {
            SCOPED_TRACE(testing::Message() << "gamepad " << gamepad << " key " << key);
            // Both variables are set again for each key, so that Delete has something to clear
            // after Backspace. Clearing touches the axis alone: the inversion stays at 1.
            axis = 2;
            invert = 1;
            // The result is 0 here and for the 'x' below as well, so it does not tell that the key
            // cleared the axis; the variable has to be checked.
            EXPECT_EQ(TS_WidgetKeyPress(input, key), 0);
            EXPECT_EQ(axis, -1);
            EXPECT_EQ(invert, 1);
            EXPECT_EQ(Drawn(input), "(none)                ||");
        }
        EXPECT_EQ(TS_WidgetKeyPress(input, 'x'), 0);
        TS_DestroyWidget(input);
    }
}

TEST_F(AxisInputTest, AGameControllerAxisOpensItsOptions) {
    use_gamepad = 1;
    axis = 3;
    invert = 0;
    dead_zone = 33;
    OpenWindow();
    PressKey(SDL_SCANCODE_RETURN);
    TS_Window *options = TS_GetActiveWindow();
    ASSERT_EQ(options->title, "Configure axis");
    // The options have a single action, in the centre; the changes below reach the variables at
    // once, without a confirming step.
    EXPECT_EQ(options->actions[TS_WINDOW_LEFT], nullptr);
    EXPECT_NE(options->actions[TS_WINDOW_CENTER], nullptr);
    EXPECT_EQ(options->actions[TS_WINDOW_RIGHT], nullptr);
    EXPECT_TRUE(Shown("( ) Invert")) << tamber_test::Screen();
    EXPECT_TRUE(Shown("Dead zone")) << tamber_test::Screen();

    PressKey(SDL_SCANCODE_SPACE);
    EXPECT_EQ(invert, 1);
    // The spin control stops at 90.
    PressKey(SDL_SCANCODE_DOWN);
    // Written straight into the variable the control edits: the first Right takes 89 to 90, the
    // second finds the limit and changes nothing.
    dead_zone = 89;
    PressKey(SDL_SCANCODE_RIGHT);
    PressKey(SDL_SCANCODE_RIGHT);
    EXPECT_EQ(dead_zone, 90);
    PressKey(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(TS_NumWindows(), 1);
    EXPECT_EQ(axis, 3);
}

TEST_F(AxisInputTest, WithoutAControllerAskForOne) {
    tamber_test::ControllerSubsystems subsystems;
    use_gamepad = 0;
    // An index of -1 stands for no configured joystick. Enter then brings up the message in place
    // of the calibration, and the stored axis stays as it was.
    joystick_index = -1;
    axis = 1;
    OpenWindow();
    PressKey(SDL_SCANCODE_RETURN);
    EXPECT_TRUE(Shown("Please configure a controller first!")) << tamber_test::Screen();
    EXPECT_FALSE(Shown("Gamepad/Joystick calibration")) << tamber_test::Screen();
    EXPECT_EQ(axis, 1);
}

// Runs the calibration against a virtual stick. A test moves the stick, takes a Step so that the
// program sees the change, then clicks the centring button to confirm the position.
class CalibrationTest : public AxisInputTest {
  protected:
    void SetUp() override {
        AxisInputTest::SetUp();
        ASSERT_TRUE(subsystems_.ok());
        ASSERT_TRUE(device_.ok());
        use_joystick = 1;
        use_gamepad = 0;
        joystick_index = device_.index();
        axis = -1;
        invert = 0;
        // The calibration prints the axes it ignores. The capture lasts until TearDown, which ends
        // it, so a test that reads the output itself has to start a new one before it returns.
        testing::internal::CaptureStdout();
    }
    void TearDown() override {
        testing::internal::GetCapturedStdout();
        AxisInputTest::TearDown();
    }

    bool CalibrationOpen() const {
        // Looks at the top window alone: the calibration counts as closed if another window covers
        // it, or if there is no window left.
        TS_Window *top = TS_GetActiveWindow();
        return top != nullptr && top->title == "Gamepad/Joystick calibration";
    }

    // Opens the calibration and centres the controller with button 0.
    TS_JoystickAxisInput *StartCalibration(int direction = TS_JOYSTICK_AXIS_VERTICAL) {
        TS_JoystickAxisInput *input = OpenWindow(direction);
        PressKey(SDL_SCANCODE_RETURN);
        EXPECT_TRUE(CalibrationOpen());
        EXPECT_TRUE(Shown("Center the D-pad or joystick,")) << tamber_test::Screen();
        // This click does two things: it records which axes are off centre now, and it makes
        // button 0 the one that confirms the later pushes. Axes meant to rest off centre must be
        // moved before this call.
        device_.Click(0);
        return input;
    }

    void Centre() {
        // The counts match the device below: 4 axes, 1 hat, 16 buttons. The stick keeps its
        // position between the cases of a test, so what one case pushed would otherwise be at rest
        // in the next.
        for (int i = 0; i < 4; ++i) {
            device_.SetAxis(i, 0);
        }
        device_.SetHat(0, SDL_HAT_CENTERED);
        for (int i = 0; i < 16; ++i) {
            device_.SetButton(i, false);
        }
        Step();
    }

    // Declared before the device so that it is constructed first and destroyed last; the virtual
    // stick lives within the lifetime of the subsystems.
    tamber_test::ControllerSubsystems subsystems_;
    VirtualController device_{{.name = "Stick", .axes = 4, .buttons = 16, .hats = 1}};
};

// The first push, with button 0 as centring button: an axis moved far enough beats a
// held button, which beats a hat; off-centre axes at the centring step never count.
TEST_F(CalibrationTest, TheFirstPushDecidesAxisOrHatAndInversion) {
    struct Case {
        const char *what;
        std::vector<std::pair<int, Sint16>> rest;  // axes off centre at the centring step
        std::vector<std::pair<int, Sint16>> push;  // axis positions at the push
        Uint8 hat;
        int held;  // a button held at the push, -1 none
        int expected_axis, expected_invert;
    };
    // The sign gives the inversion: the negative end, hat up and hat left store 0, the positive
    // end, hat down and hat right store 1. With 0 at -9000, 3 at 20000 and 1 at 12000, axis 3 has
    // the largest magnitude and is positive, so 3 and 1 are expected. In the tie, axis 2 is pushed
    // first, which shows that the number decides and not the order. A movement of 8192 is too
    // short, 9000 is enough. Hat left and right are accepted even though the prompt asks for up.
    const Case cases[] = {
        {"stick up on the negative end of axis 1", {}, {{1, -32768}}, SDL_HAT_CENTERED, -1, 1, 0},
        {"a stick whose up is the positive end", {}, {{1, 32767}}, SDL_HAT_CENTERED, -1, 1, 1},
        {"the largest movement wins", {}, {{0, -9000}, {3, 20000}, {1, 12000}}, SDL_HAT_CENTERED, -1, 3, 1},
        {"a tie goes to the lower axis", {}, {{2, 10000}, {1, -10000}}, SDL_HAT_CENTERED, -1, 1, 0},
        {"an axis resting off centre is ignored",
         {{2, -20000}},
         {{2, -32768}, {1, -20000}},
         SDL_HAT_CENTERED,
         -1,
         1,
         0},
        {"an axis beats a held button", {}, {{0, 9000}}, SDL_HAT_CENTERED, 5, 0, 1},
        {"a short push falls through to the hat", {}, {{1, 8192}}, SDL_HAT_DOWN, -1, 0x20200, 1},
        {"hat up", {}, {}, SDL_HAT_UP, -1, 0x20200, 0},
        {"hat left", {}, {}, SDL_HAT_LEFT, -1, 0x20100, 0},
        {"hat right", {}, {}, SDL_HAT_RIGHT, -1, 0x20100, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Centre();
        // Set before the calibration starts, because its centring click is what marks these axes
        // as ignored. The key press that opens it takes the Step they need.
        for (auto [number, position] : c.rest) {
            device_.SetAxis(number, position);
        }
        axis = -1;
        invert = 0;
        TS_JoystickAxisInput *input = StartCalibration();
        EXPECT_EQ(input->stage, 1);
        EXPECT_TRUE(Shown("Push the D-pad or joystick up,")) << tamber_test::Screen();

        for (auto [number, position] : c.push) {
            device_.SetAxis(number, position);
        }
        device_.SetHat(0, c.hat);
        if (c.held >= 0) {
            device_.SetButton(c.held, true);
        }
        Step();
        // An axis or a hat is complete after one push, so this click stores the result and closes
        // the calibration.
        device_.Click(0);
        EXPECT_EQ(axis, c.expected_axis);
        EXPECT_EQ(invert, c.expected_invert);
        EXPECT_FALSE(CalibrationOpen()) << tamber_test::Screen();
        tamber_test::CloseWindows();
    }
}

TEST_F(CalibrationTest, AnAxisOffCentreIsReported) {
    // Axis 2 is far enough out to be reported; 6553 on axis 3 still passes as centred, so the
    // output has one line.
    device_.SetAxis(2, -20000);
    device_.SetAxis(3, 6553);
    // Ends the capture begun in SetUp and starts another, so that the text compared is what this
    // calibration printed. The last capture is for TearDown to end.
    testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    StartCalibration();
    const std::string printed = testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    EXPECT_EQ(printed, "Ignoring uncentered joystick axis #2: -20000\n");
}

TEST_F(CalibrationTest, APairOfButtonsNeedsASecondPush) {
    TS_JoystickAxisInput *input = StartCalibration(TS_JOYSTICK_AXIS_HORIZONTAL);
    EXPECT_TRUE(Shown("Push the D-pad or joystick to the")) << tamber_test::Screen();
    EXPECT_TRUE(Shown("left, and press the button.")) << tamber_test::Screen();
    // The button is held while button 0 is clicked. The first push stores 0x10000 + 12, leaving
    // the second button's byte at 0 until the next push fills it.
    device_.SetButton(12, true);
    Step();
    device_.Click(0);
    EXPECT_EQ(axis, 0x10000 + 12);
    EXPECT_EQ(invert, 0);
    EXPECT_EQ(input->stage, 2);
    EXPECT_TRUE(CalibrationOpen());
    EXPECT_TRUE(Shown("right, and press the button.")) << tamber_test::Screen();

    // Nothing held: the press is ignored.
    device_.SetButton(12, false);
    Step();
    // Button 0 is itself down during its click, yet it is not taken for the second button of the
    // pair.
    device_.Click(0);
    EXPECT_EQ(input->stage, 2);

    device_.SetButton(13, true);
    Step();
    device_.Click(0);
    EXPECT_EQ(axis, 0x10000 + 13 * 256 + 12);
    EXPECT_FALSE(CalibrationOpen());
    tamber_test::CloseWindows();
    // The first field went with its window, so a new one shows the finished value. It belongs to
    // no window and is destroyed by hand.
    EXPECT_EQ(Drawn(input = TS_NewJoystickAxisInput(&axis, &invert, &dead_zone, 0)),
              "BUTTONS #12+#13       ||");
    TS_DestroyWidget(input);
}

// In the pushes only the centring button counts; a diagonal hat or a push too short
// leaves the stage as it is, so the user can try again.
TEST_F(CalibrationTest, PressesThatDoNotAdvance) {
    TS_JoystickAxisInput *input = StartCalibration();
    ASSERT_EQ(input->stage, 1);

    // A full push that would be accepted, confirmed with button 3: the press is ignored because
    // button 0 did the centring.
    device_.SetAxis(1, -32768);
    Step();
    device_.Click(3);
    EXPECT_EQ(input->stage, 1);
    EXPECT_EQ(axis, -1);

    device_.SetAxis(1, -8192);
    device_.SetHat(0, SDL_HAT_UP | SDL_HAT_RIGHT);
    Step();
    device_.Click(0);
    EXPECT_EQ(input->stage, 1);
    EXPECT_EQ(axis, -1);
    EXPECT_TRUE(Shown("Push the D-pad or joystick up,")) << tamber_test::Screen();

    // The axis is still at -8192, too short to count, so the hat, now in one direction, decides.
    device_.SetHat(0, SDL_HAT_UP);
    Step();
    device_.Click(0);
    EXPECT_EQ(axis, 0x20200);
    EXPECT_FALSE(CalibrationOpen());
}

// Abort keeps what the finished step stored; the hook is gone afterwards.
TEST_F(CalibrationTest, AbortKeepsTheFirstButton) {
    TS_JoystickAxisInput *input = StartCalibration();
    device_.SetButton(7, true);
    Step();
    device_.Click(0);
    ASSERT_EQ(input->stage, 2);
    PressKey(SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(CalibrationOpen());
    EXPECT_EQ(axis, 0x10000 + 7);
    EXPECT_EQ(input->joystick, nullptr);
    // Were the calibration still listening, button 9 would become the second of the pair and the
    // value 0x10907.
    device_.SetButton(7, false);
    device_.SetButton(9, true);
    Step();
    device_.Click(0);
    EXPECT_EQ(axis, 0x10000 + 7);
}

// Should the field's window close first, the calibration no longer reaches the freed
// field and its window still closes cleanly.
TEST_F(CalibrationTest, TheFieldGoneBeforeItsCalibration) {
    TS_Window *window = TS_NewWindow("Axes");
    TS_JoystickAxisInput *input = TS_NewJoystickAxisInput(&axis, &invert, &dead_zone, 1);
    TS_AddWidget(window, input);
    StartAxisCalibration(input, 0, nullptr);
    ASSERT_TRUE(CalibrationOpen());
    // Closes the window beneath the calibration and frees the field with it; input must not be
    // used from here on.
    TS_CloseWindow(window);
    // A full push confirmed with button 0 has nowhere to go: the axis stays -1 and the calibration
    // stays open until Escape.
    device_.SetAxis(1, -32768);
    Step();
    device_.Click(0);
    EXPECT_EQ(axis, -1);
    EXPECT_TRUE(CalibrationOpen());
    PressKey(SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(CalibrationOpen());
    EXPECT_EQ(TS_NumWindows(), 0);
}

// The follow-up takes no arguments, so its count is kept out here and reset by the test.
int follow_ups = 0;
void CountFollowUp() {
    ++follow_ups;
}

// A centring button given up front skips the centring prompt; the follow-up runs after
// a completed calibration only.
TEST_F(CalibrationTest, StartedWithACentringButton) {
    follow_ups = 0;
    // Off centre before the start, so axis 0 gets the 1 in uncentred, which has one entry per
    // axis.
    device_.SetAxis(0, 30000);
    Step();
    TS_JoystickAxisInput *input = OpenWindow(TS_JOYSTICK_AXIS_HORIZONTAL);
    StartAxisCalibration(input, 4, CountFollowUp);
    // Started by a direct call and not by a key, so the desktop is drawn here before the prompt is
    // looked for.
    TS_DrawDesktop();
    EXPECT_EQ(input->stage, 1);
    EXPECT_EQ(input->centring_button, 4);
    EXPECT_EQ(input->uncentred, (std::vector<int>{1, 0, 0, 0}));
    EXPECT_TRUE(Shown("left, and press the button.")) << tamber_test::Screen();

    // As far out as axis 0, which has the lower number and would win the tie if it were not
    // ignored; the expected axis 2 shows that it is.
    device_.SetAxis(2, -30000);
    Step();
    device_.Click(0);  // not the centring button
    EXPECT_EQ(axis, -1);
    device_.Click(4);
    EXPECT_EQ(axis, 2);
    EXPECT_EQ(invert, 0);
    EXPECT_EQ(follow_ups, 1);

    // A second run, aborted: the count stays at the 1 from the completed run.
    StartAxisCalibration(input, 4, CountFollowUp);
    PressKey(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(follow_ups, 1);
}

}  // namespace

namespace {

// Only the configured joystick's presses count, and it is found again when it is plugged
// back in; B on a game controller aborts.
TEST_F(CalibrationTest, TheConfiguredJoystickAloneIsFollowedAcrossARePlug) {
    const VirtualController::Desc desc{.name = "Replugged", .axes = 4, .buttons = 16, .hats = 1};
    // Held by pointer so that the test can unplug it midway, by destroying it, and plug in a new
    // one made from the same description.
    auto stick = std::make_unique<VirtualController>(desc);
    VirtualController pad({.name = "Pad", .gamepad = true, .axes = 6, .buttons = 15, .hats = 0});
    ASSERT_TRUE(stick->ok() && pad.ok());
    Step();  // the toolkit opens the game controller
    // From here the configured joystick is this stick; the fixture's device_ becomes the other
    // joystick, whose button must do nothing.
    joystick_index = stick->index();
    joystick_guid = stick->Guid();
    TS_JoystickAxisInput *input = OpenWindow(TS_JOYSTICK_AXIS_VERTICAL);
    PressKey(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(CalibrationOpen());

    device_.Click(0);
    EXPECT_EQ(input->stage, 0) << "another joystick's button centres nothing";
    stick.reset();
    // Lets the removal be noticed before the replacement appears; the calibration stays open at
    // stage 0 meanwhile.
    Step();
    stick = std::make_unique<VirtualController>(desc);
    Step();
    stick->Click(0);
    EXPECT_EQ(input->stage, 1);
    stick->SetAxis(1, -32768);
    Step();
    stick->Click(0);
    EXPECT_EQ(axis, 1);
    EXPECT_FALSE(CalibrationOpen());
    // The stored index is brought up to date with the device found again, which may have a
    // different one than before.
    EXPECT_EQ(joystick_index, stick->index());

    PressKey(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(CalibrationOpen());
    // The pad is not the configured joystick, so its button confirms nothing here; it acts on the
    // window as the toolkit's abort.
    pad.Click(1);  // B
    EXPECT_FALSE(CalibrationOpen());
}

}  // namespace
