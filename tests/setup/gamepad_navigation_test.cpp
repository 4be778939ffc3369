// The setup program driven by a game controller alone: the main menu, a settings window's
// check box and dropdown, and the hand-over to the windows that read the controller
// themselves (picking the controller, the button prompt) and back.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "dialog_steps.h"
#include "headless_screen.h"
#include "joystick.h"
#include "joystick_support.h"
#include "m_controls.h"
#include "mainmenu.h"
#include "screen_text.h"
#include "sound.h"
#include "ts_button.h"
#include "ts_checkbox.h"
#include "ts_desktop.h"
#include "ts_dropdown.h"
#include "ts_joybinput.h"
#include "ts_window.h"

using tamber_test::FindWidget;
using tamber_test::FocusedLeaf;
using tamber_test::Screen;
using tamber_test::Shown;
using tamber_test::Step;
using tamber_test::VirtualController;

namespace {

constexpr int ZARN = 0;

// Button numbers of the virtual game controller's mapping.
constexpr int A = 0, B = 1, Y = 3, DPAD_UP = 11, DPAD_DOWN = 12, DPAD_RIGHT = 14;

std::string Top() {
    TS_Window *top = TS_GetActiveWindow();
    return top != nullptr && top->title ? *top->title : "";
}

class GamepadNavigationTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(screen_.ok());
        ASSERT_TRUE(subsystems_.ok());
        ASSERT_TRUE(pad_.ok());
        tamber_test::BindForGame(ZARN);
        Step();  // the toolkit opens the controller at its first read
    }
    void TearDown() override { tamber_test::CloseWindows(); }

    // Moves the focus to target with the D-pad: down while the focus is above it, else
    // right along its row.
    bool FocusWithDPad(TS_Widget *window, TS_Widget *target) {
        for (int step = 0; step < 40 && !target->focused; ++step) {
            pad_.Click(FocusedLeaf(window)->y < target->y ? DPAD_DOWN : DPAD_RIGHT);
        }
        return target->focused != 0;
    }

    tamber_test::HeadlessScreen screen_;
    tamber_test::ControllerSubsystems subsystems_;
    VirtualController pad_{{.name = "Pad", .gamepad = true, .axes = 6, .buttons = 15, .hats = 0}};
};

template <typename Kind>
Kind *Labelled(TS_Widget *window, const std::string &label) {
    return FindWidget<Kind>(window, [&](Kind *widget) { return widget->label == label; });
}

TEST_F(GamepadNavigationTest, TheMainMenuWithDPadAAndB) {
    OpenMainMenu();
    TS_DrawDesktop();
    TS_Window *menu = TS_GetActiveWindow();
    TS_Button *sound = Labelled<TS_Button>(menu, "Configure Sound");
    ASSERT_NE(sound, nullptr);
    ASSERT_TRUE(FocusWithDPad(menu, sound));
    pad_.Click(A);
    EXPECT_EQ(Top(), "Sound configuration");
    pad_.Click(B);
    EXPECT_EQ(Top(), "Main Menu");

    // Y is the menu's Warp key.
    pad_.Click(Y);
    EXPECT_EQ(Top(), "Level Warp");
    pad_.Click(B);
    EXPECT_EQ(Top(), "Main Menu");

    // B in the menu asks before quitting; B again stays.
    pad_.Click(B);
    EXPECT_TRUE(Shown("Exiting setup.")) << Screen();
    pad_.Click(B);
    EXPECT_EQ(Top(), "Main Menu");
    EXPECT_EQ(TS_NumWindows(), 1);
}

TEST_F(GamepadNavigationTest, ACheckBoxTickedAndADropdownChanged) {
    TS_Window *window = tamber_test::OpenDialog(OpenSoundDialog);
    TS_CheckBox *pitch = Labelled<TS_CheckBox>(window, "Pitch-shifted sounds");
    TS_DropdownList *chip = FindWidget<TS_DropdownList>(window, [](TS_DropdownList *) { return true; });
    ASSERT_NE(pitch, nullptr);
    ASSERT_NE(chip, nullptr);
    ASSERT_EQ(*pitch->variable, 0);
    ASSERT_EQ(chip->num_values, 2);
    const int chip_type = *chip->variable;

    ASSERT_TRUE(FocusWithDPad(window, pitch));
    pad_.Click(A);
    EXPECT_EQ(*pitch->variable, 1);

    ASSERT_TRUE(FocusWithDPad(window, chip));
    pad_.Click(A);
    ASSERT_EQ(TS_NumWindows(), 2);
    pad_.Click(chip_type == 0 ? DPAD_DOWN : DPAD_UP);
    pad_.Click(A);
    EXPECT_EQ(TS_GetActiveWindow(), window);
    EXPECT_EQ(*chip->variable, 1 - chip_type);

    pad_.Click(B);
    EXPECT_EQ(TS_NumWindows(), 0);
}

// Picking the controller with A: the press is the selection's, not an Enter on the
// status button of the window that takes the selection's place.
TEST_F(GamepadNavigationTest, PickingTheControllerWithA) {
    TS_Window *window = tamber_test::OpenDialog(OpenJoystickDialog);
    ASSERT_NE(window, nullptr);
    pad_.Click(A);  // the status button has the focus
    ASSERT_EQ(Top(), "Gamepad/Joystick calibration");
    pad_.Click(A);
    EXPECT_EQ(Top(), "Gamepad/Joystick configuration");
    EXPECT_EQ(TS_NumWindows(), 1);
    EXPECT_EQ(use_gamepad, 1);
    EXPECT_EQ(joystick_index, pad_.index());
    pad_.Click(B);
    EXPECT_EQ(TS_NumWindows(), 0);
}

// The prompt stores whatever is pressed, B and A included; afterwards (the prompt has
// switched controller events off and let go of its subsystem) the pad navigates again.
TEST_F(GamepadNavigationTest, TheButtonPromptHasThePadUntilItCloses) {
    for (int pressed : {B, A}) {
        SCOPED_TRACE(pressed);
        use_joystick = 1;
        use_gamepad = 1;
        gamepad_type = 1;
        joystick_index = pad_.index();
        joystick_guid = pad_.Guid();
        TS_Window *window = tamber_test::OpenDialog(OpenJoystickDialog);
        auto *fire = FindWidget<TS_JoystickButtonInput>(
            window, [](TS_JoystickButtonInput *input) { return input->variable == &joyb_fire; });
        ASSERT_NE(fire, nullptr);
        ASSERT_TRUE(FocusWithDPad(window, fire));

        pad_.Click(A);
        ASSERT_NE(fire->prompt, nullptr);
        EXPECT_TRUE(Shown(JOYSTICK_BUTTON_PROMPT_TEXT)) << Screen();
        pad_.Click(pressed);
        EXPECT_EQ(fire->prompt, nullptr);
        EXPECT_EQ(TS_GetActiveWindow(), window);
        EXPECT_EQ(TS_NumWindows(), 1);
        EXPECT_EQ(PhysicalButton(joyb_fire), pressed);

        pad_.Click(DPAD_DOWN);
        EXPECT_FALSE(fire->focused);
        pad_.Click(B);
        EXPECT_EQ(TS_NumWindows(), 0);
    }
}

}  // namespace
