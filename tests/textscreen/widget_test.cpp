/*
 * Tests what all widgets share: signals, the common header, the calls that dispatch to a widget's
 * class, focus, colours while drawing, and hovering. Signal tests connect handlers that write to a
 * log or a counter, emit, and compare the order or the count. The rest mostly use a small widget
 * class defined here, whose callbacks give a fixed size, draw a fixed text and count focus
 * changes. Hovering depends on the active window, the widget's position and size and the mouse
 * state, so its fixture sets these up before a test asks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_steps.h"
#include "headless_screen.h"
#include "screen_text.h"
#include "textscreen.h"

namespace {

using tamber_test::CellAttr;
using tamber_test::HeadlessScreen;
using tamber_test::MoveMouseToCell;

// Handler user data: a log of calls tagged with the handler's name.
struct Call {
    // Shared by several calls, which shows their order; the test owns it.
    std::vector<std::string> *log;
    const char *name;
};

// Expects user_data to point to a Call, which must live as long as the handler may run.
void LogHandler(TS_Widget *, void *user_data) {
    auto *call = static_cast<Call *>(user_data);
    call->log->push_back(call->name);
}

// Handlers for one name run in the order they were connected, even with a handler for another name
// connected in between.
TEST(SignalTest, HandlersRunByNameInConnectionOrder) {
    std::vector<std::string> log;
    Call first{&log, "first"}, second{&log, "second"}, changed{&log, "changed"};
    TS_Button *button = TS_NewButton("b");
    TS_SignalConnect(button, "pressed", LogHandler, &first);
    TS_SignalConnect(button, "changed", LogHandler, &changed);
    TS_SignalConnect(button, "pressed", LogHandler, &second);

    TS_EmitSignal(button, "pressed");
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
    log.clear();
    TS_EmitSignal(button, "changed");
    EXPECT_EQ(log, (std::vector<std::string>{"changed"}));
    log.clear();
    TS_EmitSignal(button, "press");  // names compare exactly
    TS_EmitSignal(button, "pressed2");
    EXPECT_TRUE(log.empty());
    TS_DestroyWidget(button);
}

TEST(SignalTest, HandlerConnectedDuringEmissionRuns) {
    // Passed to all the handlers as their user data. The flag makes the first handler connect the
    // others only once, so the count stays predictable.
    struct Data {
        int late_calls = 0;
        bool connected = false;
    } data;
    TS_Button *button = TS_NewButton("b");
    TS_SignalConnect(
        button, "pressed",
        [](TS_Widget *widget, void *user_data) {
            auto *d = static_cast<Data *>(user_data);
            if (!d->connected) {
                d->connected = true;
                // Enough handlers to move the array while it is being walked.
                for (int i = 0; i < 20; ++i) {
                    TS_SignalConnect(
                        widget, "pressed", [](TS_Widget *, void *p) { ++static_cast<Data *>(p)->late_calls; },
                        user_data);
                }
            }
        },
        &data);
    // A single emission must reach the 20 handlers that were added while it was running.
    TS_EmitSignal(button, "pressed");
    EXPECT_EQ(data.late_calls, 20);
    TS_DestroyWidget(button);
}

TEST(SignalTest, HandlerMayDestroyTheEmitter) {
    // Under AddressSanitizer any use of the freed widget or table fails the test.
    std::vector<std::string> log;
    Call after{&log, "after"};
    TS_Button *button = TS_NewButton2(
        "Quit", [](TS_Widget *widget, void *) { TS_DestroyWidget(widget); }, nullptr);
    TS_SignalConnect(button, "pressed", LogHandler, &after);
    // The first handler frees the button, yet the emission goes on to the second and the key press
    // still returns 1. The handler after it may therefore be given a widget that is gone;
    // LogHandler does not touch it. No destroy call follows, as it would free the button twice.
    EXPECT_EQ(TS_WidgetKeyPress(button, KC_ENTER), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"after"}));
}

// Here the handler closes the window, and the button with it, while the window is still handling
// the key. The window was the only one, so none is active afterwards.
TEST(SignalTest, PressedHandlerClosingItsWindow) {
    TS_Window *window = TS_NewWindow("Closing");
    TS_Button *button = TS_NewButton2(
        "Close me", [](TS_Widget *, void *w) { TS_CloseWindow(static_cast<TS_Window *>(w)); }, window);
    TS_AddWidget(window, button);
    TS_SelectWidget(window, button);
    EXPECT_EQ(TS_WindowKeyPress(window, KC_ENTER), 1);
    EXPECT_EQ(TS_GetActiveWindow(), nullptr);
}

// A widget that counts its focus changes and can be selectable or not.
struct FocusProbe : TS_Widget {
    // Goes up on both gaining and losing the focus.
    int changes = 0;
};

// The four cells of "body" on one row. The hover cases rely on it: a probe at column 30 ends at
// column 33.
void ProbeSize(TS_Widget *widget) {
    widget->w = 4;
    widget->h = 1;
}

// The background is chosen first, from the focus and hover state, so the attribute of the first
// cell tells which state was seen.
void ProbeDraw(TS_Widget *widget) {
    TS_SetWidgetBG(widget);
    TS_DrawString("body");
}

// The cast holds because this callback belongs to focus_probe_class, which is given to FocusProbe
// objects only.
void ProbeFocus(TS_Widget *widget, int) {
    ++static_cast<FocusProbe *>(widget)->changes;
}

// Widgets keep a pointer to this table, so it has to outlive them. A null entry is an operation
// the widget does not have.
const TS_WidgetClass focus_probe_class = {
    .selectable = TS_AlwaysSelectable,
    .size_calc = ProbeSize,
    .draw = ProbeDraw,
    .key_press = nullptr,
    .destroy = nullptr,
    .mouse_press = nullptr,
    .layout = nullptr,
    .focus_change = ProbeFocus,
};

// Returns a probe ready for use: TS_InitWidget sets the class and the header, which the other
// calls depend on. The caller destroys it or adds it to a window.
FocusProbe *NewFocusProbe() {
    auto *probe = new FocusProbe;
    TS_InitWidget(probe, &focus_probe_class);
    return probe;
}

TEST(WidgetTest, InitResetsTheHeader) {
    FocusProbe *probe = NewFocusProbe();
    EXPECT_EQ(probe->widget_class, &focus_probe_class);
    ASSERT_NE(probe->signals, nullptr);
    // A new widget starts with one reference to its signal table and no handlers in it.
    EXPECT_EQ(probe->signals->refcount, 1);
    EXPECT_TRUE(probe->signals->handlers.empty());
    EXPECT_EQ(probe->parent, nullptr);
    EXPECT_EQ(probe->focused, 0);
    EXPECT_EQ(probe->align, TS_ALIGN_LEFT);
    TS_DestroyWidget(probe);
}

// Uses a strut, which handles no input. Calls for keys and clicks answer 0, and the focus flag is
// still recorded although nothing reacts to it.
TEST(WidgetTest, AbsentOperationsAnswerZero) {
    TS_Strut *strut = TS_NewStrut(3, 2);
    EXPECT_EQ(TS_WidgetKeyPress(strut, KC_ENTER), 0);
    EXPECT_EQ(TS_WidgetMousePress(strut, 0, 0, KC_MOUSE_LEFT), 0);
    EXPECT_EQ(TS_SelectableWidget(strut), 0);
    TS_LayoutWidget(strut);
    TS_SetWidgetFocus(strut, 1);
    EXPECT_EQ(strut->focused, 1);
    TS_CalcWidgetSize(strut);
    EXPECT_EQ(strut->w, 3u);
    EXPECT_EQ(strut->h, 2u);
    TS_DestroyWidget(strut);
}

TEST(WidgetTest, FocusChangeOnlyWhenTheFlagChanges) {
    FocusProbe *probe = NewFocusProbe();
    struct Step {
        int focused;
        int changes_after;
    };
    // Each pair is the flag to set and the total count afterwards. Setting the value it already
    // has, as in the first, third and fifth steps, must not call the class again.
    const Step steps[] = {{0, 0}, {1, 1}, {1, 1}, {0, 2}, {0, 2}, {1, 3}};
    for (const Step &step : steps) {
        SCOPED_TRACE(step.focused);
        TS_SetWidgetFocus(probe, step.focused);
        EXPECT_EQ(probe->focused, step.focused);
        EXPECT_EQ(probe->changes, step.changes_after);
    }
    TS_SetWidgetFocus(nullptr, 1);  // ignored
    TS_DestroyWidget(probe);
}

TEST(WidgetTest, DrawStartsAtTheWidgetAndRestoresColours) {
    HeadlessScreen screen;
    ASSERT_TRUE(screen.ok());
    TS_Label *label = TS_NewLabel("Hi");
    TS_SetFGColor(label, TS_COLOR_YELLOW);
    label->x = 5;
    label->y = 3;
    TS_CalcWidgetSize(label);
    TS_FGColor(TS_COLOR_GREY);
    TS_BGColor(TS_COLOR_BLUE, 0);
    TS_DrawWidget(label);
    EXPECT_EQ(tamber_test::ScreenText(5, 3, 2), "Hi");
    // Yellow is the label's own colour, blue the background of the caller.
    EXPECT_EQ(CellAttr(5, 3), 0x1e);
    TS_GotoXY(0, 0);
    TS_DrawString("x");
    EXPECT_EQ(CellAttr(0, 0), 0x17);  // the caller's colours are back
    TS_DestroyWidget(label);
}

// Two open windows with probes at fixed cells. The front window is opened last and so is the
// active one; the back window holds a probe that must not react.
class HoverTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(screen.ok());
        back = TS_NewWindow("Back");
        back_probe = NewFocusProbe();
        TS_AddWidget(back, back_probe);
        front = TS_NewWindow("Front");
        front_probe = NewFocusProbe();
        front_other = NewFocusProbe();
        TS_AddWidgets(front, front_probe, front_other);
        // Place the probes by hand at known cells.
        back_probe->x = 10, back_probe->y = 5;
        front_probe->x = 30, front_probe->y = 5;
        front_other->x = 30, front_other->y = 6;
        // Fills in width and height only, so the positions set by hand stay as they are.
        for (TS_Widget *w : {static_cast<TS_Widget *>(back_probe), static_cast<TS_Widget *>(front_probe),
                             static_cast<TS_Widget *>(front_other)}) {
            TS_CalcWidgetSize(w);
        }
    }
    // Runs before the members are destroyed, so the windows are closed while the screen still
    // exists.
    void TearDown() override { tamber_test::CloseWindows(); }

    // The attribute of the probe's first cell after drawing it on a black background.
    int DrawnAttr(TS_Widget *probe) {
        // Sets known colours each time, since they are shared by all drawing. A probe with neither
        // focus nor hover then gives 0x0f.
        TS_BGColor(TS_COLOR_BLACK, 0);
        TS_FGColor(TS_COLOR_BRIGHT_WHITE);
        TS_DrawWidget(probe);
        return CellAttr(probe->x, probe->y);
    }

    HeadlessScreen screen;
    TS_Window *back = nullptr, *front = nullptr;
    FocusProbe *back_probe = nullptr, *front_probe = nullptr, *front_other = nullptr;
};

TEST_F(HoverTest, OnlyWidgetsOfTheActiveWindowHover) {
    struct Case {
        const char *name;
        TS_Widget *widget;
        int mouse_x, mouse_y;
        int hovering;
    };
    // The probe covers columns 30 to 33 of row 5, so column 34 and row 6 are just outside. The
    // last row puts the mouse right on the back window's probe, which leaves the window as the
    // only reason for 0.
    const Case cases[] = {
        {"front, first cell", front_probe, 30, 5, 1},
        {"front, last cell", front_probe, 33, 5, 1},
        {"front, right of it", front_probe, 34, 5, 0},
        {"front, below it", front_probe, 30, 6, 0},
        {"back window's widget under the mouse", back_probe, 10, 5, 0},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        MoveMouseToCell(test.mouse_x, test.mouse_y);
        // Lets SDL take in the mouse movement before the position is asked for.
        SDL_PumpEvents();
        EXPECT_EQ(TS_HoveringOverWidget(test.widget), test.hovering);
    }
    // The active window itself counts as inside the active window.
    front->x = 2, front->y = 2, front->w = 5, front->h = 2;
    // Inside the rectangle just set, which spans columns 2 to 6 and rows 2 to 3.
    MoveMouseToCell(3, 3);
    SDL_PumpEvents();
    EXPECT_EQ(TS_HoveringOverWidget(front), 1);
}

TEST_F(HoverTest, BackgroundShowsFocusOverHover) {
    MoveMouseToCell(30, 5);
    SDL_PumpEvents();
    TS_SetWidgetFocus(front_probe, 0);
    EXPECT_EQ(DrawnAttr(front_probe), 0x3f);  // hovered: cyan
    TS_SetWidgetFocus(front_probe, 1);
    EXPECT_EQ(DrawnAttr(front_probe), 0x7f);  // focused and hovered: grey
    // The other probe is one row below the mouse and has no focus, so the state of its neighbour
    // must not show on it.
    EXPECT_EQ(DrawnAttr(front_other), 0x0f);  // neither: the container's background
    TS_SetWidgetFocus(front_probe, 0);
    // Away from both probes, so with the focus cleared the container's background returns.
    MoveMouseToCell(60, 20);
    SDL_PumpEvents();
    EXPECT_EQ(DrawnAttr(front_probe), 0x0f);
}

// Without an active window there is nothing a widget could be inside of, so the answer is 0
// wherever the mouse is.
TEST(WidgetTest, NoWindowNoHover) {
    HeadlessScreen screen;
    ASSERT_TRUE(screen.ok());
    TS_Button *button = TS_NewButton("b");
    TS_CalcWidgetSize(button);
    MoveMouseToCell(0, 0);
    SDL_PumpEvents();
    EXPECT_EQ(TS_HoveringOverWidget(button), 0);
    TS_DestroyWidget(button);
}

}  // namespace
