// The setup program driven by a game controller alone: the main menu, a settings window's
// check box and dropdown, and the hand-over to the windows that read the controller
// themselves (picking the controller, the button prompt) and back.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dialog_steps.h"
#include "display.h"
#include "headless_screen.h"
#include "isolation.h"
#include "joystick.h"
#include "joystick_support.h"
#include "keyboard.h"
#include "launch_support.h"
#include "m_controls.h"
#include "mainmenu.h"
#include "mouse.h"
#include "multiplayer.h"
#include "onscreen_typing.h"
#include "screen_text.h"
#include "sound.h"
#include "ts_button.h"
#include "ts_checkbox.h"
#include "ts_desktop.h"
#include "ts_dropdown.h"
#include "ts_inputbox.h"
#include "ts_joybinput.h"
#include "ts_spinctrl.h"
#include "ts_window.h"
#include "warp.h"

using tamber_test::FindWidget;
using tamber_test::FocusedLeaf;
using tamber_test::Screen;
using tamber_test::Shown;
using tamber_test::Step;
using tamber_test::VirtualController;

namespace {

constexpr int ZARN = 0;

// Button numbers of the virtual game controller's mapping.
constexpr int A = 0, B = 1, X = 2, Y = 3, START = 6, DPAD_UP = 11, DPAD_DOWN = 12, DPAD_LEFT = 13,
              DPAD_RIGHT = 14;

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

    // Y, then the action of that label in the menu Y opens, with A.
    bool ChooseAction(const std::string &label) {
        pad_.Click(Y);
        TS_Window *menu = TS_GetActiveWindow();
        if (Top() != "Actions") {
            return false;
        }
        auto *button = FindWidget<TS_Button>(menu, [&](TS_Button *b) { return b->label == label; });
        if (button == nullptr || !FocusWithDPad(menu, button)) {
            return false;
        }
        pad_.Click(A);
        return true;
    }

    tamber_test::HeadlessScreen screen_;
    tamber_test::ControllerSubsystems subsystems_;
    VirtualController pad_{{.name = "Pad", .gamepad = true, .axes = 6, .buttons = 15, .hats = 0}};
};

template <typename Kind>
Kind *Labelled(TS_Widget *window, const std::string &label) {
    return FindWidget<Kind>(window, [&](Kind *widget) { return widget->label == label; });
}

// The bottom row of the active window's frame: its action bar.
std::string ActionBar() {
    TS_Window *window = TS_GetActiveWindow();
    TS_DrawDesktop();
    const int row = window->window_y + static_cast<int>(window->window_h) - 2;
    return tamber_test::ScreenText(row);
}

// Y opens the active window's actions as a menu; each action bound to a letter, which
// no button gives, acts from there as its key does.
TEST_F(GamepadNavigationTest, EveryLetterActionThroughTheActionMenu) {
    struct Case {
        void (*open)(TS_Widget *, void *);
        const char *action;
        const char *opens;
    };
    const Case cases[] = {
        {OpenDisplayDialog, "Advanced", "Advanced display options"},
        {OpenSoundDialog, "Music Packs", "Error"},  // the test has no music pack folder
        {OpenLevelWarpDialog, "Add WADs", "Add WADs"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        TS_Window *window = tamber_test::OpenDialog(c.open);
        ASSERT_TRUE(ChooseAction(c.action)) << Screen();
        EXPECT_EQ(Top(), c.opens);
        EXPECT_EQ(TS_NumWindows(), 2) << "the menu is gone";
        pad_.Click(B);
        EXPECT_EQ(TS_GetActiveWindow(), window);
        // B in the menu leaves it, choosing nothing.
        pad_.Click(Y);
        EXPECT_EQ(Top(), "Actions");
        pad_.Click(B);
        EXPECT_EQ(TS_GetActiveWindow(), window);
        tamber_test::CloseWindows();
    }
}

// The keyboard window's Test starts the (stand-in) game from the action menu.
TEST_F(GamepadNavigationTest, TestFromTheActionMenuStartsTheGame) {
    std::filesystem::copy_file(TAMBER_STANDIN_GAME, tamber_test::TestDir() / "tamber-zarn");
    setenv("TAMBER_STANDIN_LOG", (tamber_test::TestDir() / "game.log").c_str(), 1);
    tamber_test::StartProgramAs("tamber-zarn-setup");
    TS_Window *window = tamber_test::OpenDialog(OpenKeyboardDialog);
    ASSERT_TRUE(ChooseAction("Test")) << Screen();
    EXPECT_EQ(launch_test::LogValues("line").front(), "-testcontrols");
    EXPECT_EQ(TS_GetActiveWindow(), window);
}

// While the pad is in use the bar names its buttons; a key or a click names keys again.
TEST_F(GamepadNavigationTest, TheActionBarNamesThePadsButtonsWhileThePadIsUsed) {
    TS_Window *window = tamber_test::OpenDialog(OpenDisplayDialog);
    ASSERT_NE(window, nullptr);
    const std::string keyboard_bar = ActionBar();
    EXPECT_NE(keyboard_bar.find("ESC=Close"), std::string::npos) << keyboard_bar;
    EXPECT_NE(keyboard_bar.find("A=Advanced"), std::string::npos) << keyboard_bar;
    EXPECT_NE(keyboard_bar.find("ENTER=Select"), std::string::npos) << keyboard_bar;

    pad_.Click(DPAD_DOWN);
    const std::string pad_bar = ActionBar();
    EXPECT_NE(pad_bar.find(" B=Close "), std::string::npos) << pad_bar;
    // No button gives the Advanced key: the action menu's button (Y) reaches it.
    EXPECT_NE(pad_bar.find(" Y=Advanced "), std::string::npos) << pad_bar;
    EXPECT_NE(pad_bar.find(" A=Select "), std::string::npos) << pad_bar;
    EXPECT_EQ(pad_bar.find("ESC"), std::string::npos) << pad_bar;

    tamber_test::PressKey(SDL_SCANCODE_UP);
    EXPECT_EQ(ActionBar(), keyboard_bar);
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

namespace {

// The player name typed with the pad on the on-screen keyboard and saved; B there keeps
// the name.
TEST_F(GamepadNavigationTest, APlayerNameTypedOnTheScreenKeyboardAndSaved) {
    std::string &name = tamber_test::StringVariable("player_name");
    name = "Bo";
    TS_Window *window = tamber_test::OpenDialog(OpenMultiplayerConfigDialog);
    auto *box = FindWidget<TS_InputBox>(window, [&](TS_InputBox *b) { return b->string_variable == &name; });
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(FocusWithDPad(window, box));

    pad_.Click(A);
    tamber_test::TypeOnScreen(pad_, 'x');
    pad_.Click(B);
    EXPECT_EQ(name, "Bo");
    EXPECT_EQ(TS_GetActiveWindow(), window);

    pad_.Click(A);
    pad_.Click(X);
    pad_.Click(X);
    pad_.Click(Y);
    tamber_test::TypeOnScreen(pad_, 'A');
    pad_.Click(Y);
    tamber_test::TypeOnScreen(pad_, 'd');
    tamber_test::TypeOnScreen(pad_, 'a');
    pad_.Click(START);
    EXPECT_EQ(TS_GetActiveWindow(), window);
    M_SaveConfigFilesAs("saved-main.cfg", "saved-extra.cfg");
    const std::string saved =
        tamber_test::ReadFile("saved-main.cfg") + tamber_test::ReadFile("saved-extra.cfg");
    EXPECT_NE(saved.find("\nplayer_name                   \"Ada\"\n"), std::string::npos) << saved;
}

// A speed stepped with the D-pad; an edit begun with A and left with B keeps the value.
TEST_F(GamepadNavigationTest, ASpeedSteppedWithTheDPad) {
    TS_Window *window = tamber_test::OpenDialog(OpenMouseDialog);
    auto *speed =
        FindWidget<TS_SpinControl>(window, [](TS_SpinControl *s) { return s->int_variable != nullptr; });
    ASSERT_NE(speed, nullptr);
    *speed->int_variable = 5;
    ASSERT_TRUE(FocusWithDPad(window, speed));
    pad_.Click(DPAD_RIGHT);
    pad_.Click(DPAD_RIGHT);
    EXPECT_EQ(*speed->int_variable, 7);
    pad_.Click(DPAD_LEFT);
    EXPECT_EQ(*speed->int_variable, 6);

    pad_.Click(A);
    pad_.Click(DPAD_UP);
    pad_.Click(B);
    EXPECT_EQ(*speed->int_variable, 6);
    EXPECT_EQ(TS_GetActiveWindow(), window);
    pad_.Click(A);
    pad_.Click(DPAD_UP);
    pad_.Click(A);
    EXPECT_EQ(*speed->int_variable, 7);
}

}  // namespace

namespace {

// Pads plugged in and out while the gamepad windows wait for a press.
class HotPlugTest : public testing::Test {
  protected:
    using Pad = std::unique_ptr<VirtualController>;

    void SetUp() override {
        ASSERT_TRUE(screen_.ok());
        ASSERT_TRUE(subsystems_.ok());
        tamber_test::BindForGame(ZARN);
    }
    void TearDown() override { tamber_test::CloseWindows(); }

    static Pad Plug(const char *name) {
        auto pad = std::make_unique<VirtualController>(
            VirtualController::Desc{.name = name, .gamepad = true, .axes = 6, .buttons = 15, .hats = 0});
        Step();
        return pad;
    }
    static void Unplug(Pad &pad) {
        pad.reset();
        Step();
    }

    tamber_test::HeadlessScreen screen_;
    tamber_test::ControllerSubsystems subsystems_;
};

// The selection takes a press from a pad plugged in after it opened, at the device index
// it has then.
TEST_F(HotPlugTest, APadPluggedInWhileTheSelectionWaitsIsPicked) {
    Pad first = Plug("Pad");
    ASSERT_TRUE(first->ok());
    tamber_test::OpenDialog(OpenJoystickDialog);
    first->Click(A);
    ASSERT_EQ(Top(), "Gamepad/Joystick calibration");

    Unplug(first);
    Pad later = Plug("Later pad");
    ASSERT_TRUE(later->ok());
    later->Click(A);
    EXPECT_EQ(Top(), "Gamepad/Joystick configuration");
    EXPECT_EQ(joystick_guid, later->Guid());
    EXPECT_EQ(joystick_index, later->index());
    EXPECT_EQ(joystick_index, 0);
}

// The button prompt takes presses of the configured pad alone, follows it when it is
// plugged back in, and closes on another pad's B.
TEST_F(HotPlugTest, TheButtonPromptFollowsTheConfiguredPad) {
    Pad pad = Plug("Pad");
    Pad other = Plug("Other pad");
    ASSERT_TRUE(pad->ok() && other->ok());
    use_joystick = 1;
    use_gamepad = 1;
    gamepad_type = 1;
    joystick_index = pad->index();
    joystick_guid = pad->Guid();
    const std::string guid = joystick_guid;
    TS_Window *window = tamber_test::OpenDialog(OpenJoystickDialog);
    auto *fire = FindWidget<TS_JoystickButtonInput>(
        window, [](TS_JoystickButtonInput *input) { return input->variable == &joyb_fire; });
    ASSERT_NE(fire, nullptr);
    ASSERT_TRUE(tamber_test::MoveFocusTo(window, fire, SDL_SCANCODE_RIGHT));

    tamber_test::PressKey(SDL_SCANCODE_RETURN);
    ASSERT_NE(fire->prompt, nullptr);
    other->Click(X);
    EXPECT_NE(fire->prompt, nullptr) << "another pad's press is not taken";

    Unplug(pad);
    pad = Plug("Pad");
    ASSERT_EQ(pad->Guid(), guid);
    pad->Click(X);
    EXPECT_EQ(fire->prompt, nullptr);
    EXPECT_EQ(PhysicalButton(joyb_fire), X);
    EXPECT_EQ(joystick_index, pad->index());

    tamber_test::PressKey(SDL_SCANCODE_RETURN);
    ASSERT_NE(fire->prompt, nullptr);
    other->Click(B);
    EXPECT_EQ(fire->prompt, nullptr);
    EXPECT_EQ(TS_GetActiveWindow(), window);
    EXPECT_EQ(PhysicalButton(joyb_fire), X);
}

}  // namespace
