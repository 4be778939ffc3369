#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "dialog_steps.h"
#include "headless_screen.h"
#include "screen_text.h"
#include "textscreen.h"

// Windows that a signal handler or a listener closes while the toolkit is still inside
// them: a key, a click, a focus change. Under the sanitizer build any use of a freed
// table or window ends the test program.

namespace {

using tamber_test::HeadlessScreen;
using tamber_test::PushClick;
using tamber_test::PushKey;
using tamber_test::PushText;

// A selectable cell that reports "changed" when it loses the focus, as an input box
// confirms its text then, and counts its destruction.
struct Field : TS_Widget {
    int *destroyed = nullptr;
};

void FieldSizeCalc(TS_Widget *widget) {
    widget->w = 4;
    widget->h = 1;
}

void FieldDraw(TS_Widget *) {}

void FieldDestroy(TS_Widget *widget) {
    auto *field = static_cast<Field *>(widget);
    if (field->destroyed != nullptr) {
        ++*field->destroyed;
    }
}

void FieldFocusChange(TS_Widget *widget, int focused) {
    if (!focused) {
        TS_EmitSignal(widget, "changed");
    }
}

const TS_WidgetClass field_class = {
    .selectable = TS_AlwaysSelectable,
    .size_calc = FieldSizeCalc,
    .draw = FieldDraw,
    .key_press = nullptr,
    .destroy = FieldDestroy,
    .mouse_press = nullptr,
    .layout = nullptr,
    .focus_change = FieldFocusChange,
};

Field *NewField(int *destroyed) {
    auto *field = new Field;
    TS_InitWidget(field, &field_class);
    field->destroyed = destroyed;
    return field;
}

// The windows a handler closes, in order.
struct Closing {
    std::vector<TS_Window *> windows;
};

void CloseWindows(TS_Widget *, void *user_data) {
    for (TS_Window *window : static_cast<Closing *>(user_data)->windows) {
        TS_CloseWindow(window);
    }
}

int CloseOnKeyAndLeaveIt(TS_Window *window, KeyCode, void *) {
    TS_CloseWindow(window);
    return 0;
}

int CloseOnClickAndLeaveIt(TS_Window *window, int, int, KeyCode, void *) {
    TS_CloseWindow(window);
    return 0;
}

void LogPress(TS_Widget *, void *user_data) {
    static_cast<std::vector<std::string> *>(user_data)->push_back("pressed");
}

// The loop's wait: runs on_sleep once, then returns at once.
void (*on_sleep)() = nullptr;

void SleepOnce(int) {
    if (on_sleep != nullptr) {
        auto run = on_sleep;
        on_sleep = nullptr;
        run();
    }
}

class WindowCloseTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(screen.ok());
        tamber_test::DrainEvents();
        on_sleep = nullptr;
        TS_SetSleepFunction(SleepOnce);
    }
    void TearDown() override {
        TS_SetSleepFunction(nullptr);
        tamber_test::CloseWindows();
    }

    // TS_DispatchEvents stops at each mouse movement; a few rounds take all queued input.
    static void Dispatch() {
        for (int round = 0; round < 4; ++round) {
            TS_DispatchEvents();
        }
    }

    // A window at the top left, below the given ones.
    static TS_Window *NewTopLeftWindow(const char *title) {
        TS_Window *window = TS_NewWindow(title);
        TS_SetWindowPosition(window, TS_HORIZ_LEFT, TS_VERT_TOP, 0, 1);
        return window;
    }

    HeadlessScreen screen;
};

TEST_F(WindowCloseTest, HandlerClosingTheWindowDuringInput) {
    enum Scenario {
        CLICK_OTHER_WIDGET,     // the click takes the focus from the box being edited
        CLICK_ACTION,           // a click on an action re-applies the focus first
        CLICK_IN_NESTED_TABLE,  // the box and the button share a nested table
        CLOSE_WITH_PARENT,      // the handler closes the window below too
        TAB_IN_NESTED_TABLE,    // Tab moves the selection away from a field that reports
        KEY_LISTENER_LEAVES_KEY,
        MOUSE_LISTENER_LEAVES_CLICK,
    };
    struct Case {
        const char *name;
        Scenario scenario;
        bool edits_box;
        int windows_left;
    };
    const Case cases[] = {
        {"click on another widget", CLICK_OTHER_WIDGET, true, 1},
        {"click on an action", CLICK_ACTION, true, 1},
        {"click in a nested table", CLICK_IN_NESTED_TABLE, true, 1},
        {"handler closes the parent window too", CLOSE_WITH_PARENT, true, 0},
        {"Tab in a nested table", TAB_IN_NESTED_TABLE, false, 1},
        {"key listener closes and leaves the key", KEY_LISTENER_LEAVES_KEY, false, 1},
        {"mouse listener closes and leaves the click", MOUSE_LISTENER_LEAVES_CLICK, false, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TS_Window *base = TS_NewWindow(c.scenario == CLOSE_WITH_PARENT ? "parent" : "base");
        TS_SetWindowPosition(base, TS_HORIZ_RIGHT, TS_VERT_BOTTOM, 79, 23);
        TS_Window *top = NewTopLeftWindow("top");
        Closing closing;
        if (c.scenario == CLOSE_WITH_PARENT) {
            closing.windows.push_back(base);
        }
        closing.windows.push_back(top);

        std::string text = "old";
        std::vector<std::string> presses;
        TS_Button *other = TS_NewButton2("Other", LogPress, &presses);
        TS_InputBox *box = nullptr;
        if (c.edits_box) {
            box = TS_NewInputBox(&text, 10);
            TS_SignalConnect(box, "changed", CloseWindows, &closing);
        }
        switch (c.scenario) {
            case CLICK_IN_NESTED_TABLE:
                TS_AddWidget(top, TS_NewHorizBox(box, other));
                break;
            case TAB_IN_NESTED_TABLE: {
                Field *field = NewField(nullptr);
                TS_SignalConnect(field, "changed", CloseWindows, &closing);
                TS_AddWidget(top, TS_NewHorizBox(field, other));
                TS_SelectWidget(top, field);
                break;
            }
            case KEY_LISTENER_LEAVES_KEY:
            case MOUSE_LISTENER_LEAVES_CLICK:
                TS_AddWidget(top, other);
                TS_SetKeyListener(top, CloseOnKeyAndLeaveIt, nullptr);
                TS_SetMouseListener(top, CloseOnClickAndLeaveIt, nullptr);
                break;
            default:
                TS_AddWidgets(top, box, other);
                break;
        }
        if (c.edits_box) {
            TS_SelectWidget(top, box);
            PushKey(SDL_SCANCODE_RETURN);
            Dispatch();  // typed text is queued only once text input is on
            PushText("new");
            Dispatch();
            ASSERT_EQ(box->editing, 1);
        }
        TS_LayoutWindow(top);

        switch (c.scenario) {
            case CLICK_ACTION: {
                TS_Widget *select = top->actions[TS_WINDOW_RIGHT];
                TS_SignalConnect(select, "pressed", LogPress, &presses);
                PushClick(select->x + 1, select->y);
                break;
            }
            case TAB_IN_NESTED_TABLE:
                PushKey(SDL_SCANCODE_TAB);
                break;
            case KEY_LISTENER_LEAVES_KEY:
                TS_SelectWidget(top, other);
                PushKey(SDL_SCANCODE_RETURN);
                break;
            default:
                PushClick(other->x + 1, other->y);
                break;
        }
        Dispatch();

        EXPECT_FALSE(TS_IsDesktopWindow(top));
        EXPECT_EQ(TS_NumWindows(), c.windows_left);
        // Nothing of a window that has closed reacts to the rest of the input.
        EXPECT_TRUE(presses.empty());
        if (c.edits_box) {
            EXPECT_EQ(text, "oldnew");
            EXPECT_FALSE(SDL_IsTextInputActive());
        }
        if (c.windows_left == 1) {
            EXPECT_EQ(TS_GetActiveWindow(), base);
            EXPECT_EQ(base->focused, 1);
        }
        tamber_test::CloseWindows();
    }
}

TEST_F(WindowCloseTest, WindowLeavesTheStackAtOnceAndIsFreedAfterTheInput) {
    // Closed from a handler while an event is dispatched, the window is off the stack
    // at once but its widgets live on until the event is done; closed from outside any
    // input, it goes at once.
    struct Case {
        const char *name;
        bool from_handler;
        int destroyed_at_close;
    };
    const Case cases[] = {
        {"from a key listener", true, 0},
        {"outside the input", false, 1},
    };
    struct Probe {
        int destroyed = 0;
        int destroyed_at_close = -1;
        int on_stack_at_close = -1;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        static Probe probe;
        probe = Probe{};
        TS_Window *window = NewTopLeftWindow("W");
        TS_AddWidget(window, NewField(&probe.destroyed));
        if (c.from_handler) {
            TS_SetKeyListener(
                window,
                [](TS_Window *w, KeyCode, void *) {
                    TS_CloseWindow(w);
                    probe.destroyed_at_close = probe.destroyed;
                    probe.on_stack_at_close = TS_IsDesktopWindow(w);
                    return 1;
                },
                nullptr);
            PushKey(SDL_SCANCODE_A);
            Dispatch();
        } else {
            TS_CloseWindow(window);
            probe.destroyed_at_close = probe.destroyed;
            probe.on_stack_at_close = TS_IsDesktopWindow(window);
        }
        EXPECT_EQ(probe.on_stack_at_close, 0);
        EXPECT_EQ(probe.destroyed_at_close, c.destroyed_at_close);
        EXPECT_EQ(probe.destroyed, 1);
        EXPECT_EQ(TS_NumWindows(), 0);
    }
}

TEST_F(WindowCloseTest, LoopEndsWhenAHandlerClosesTheLastWindow) {
    TS_Window *window = NewTopLeftWindow("W");
    std::string text = "old";
    TS_InputBox *box = TS_NewInputBox(&text, 10);
    TS_Button *other = TS_NewButton("Other");
    TS_AddWidgets(window, box, other);
    TS_SelectWidget(window, box);
    Closing closing{{window}};
    TS_SignalConnect(box, "changed", CloseWindows, &closing);
    TS_LayoutWindow(window);
    static int x, y;
    x = other->x + 1;
    y = other->y;
    PushKey(SDL_SCANCODE_RETURN);
    TS_DispatchEvents();
    PushText("new");
    on_sleep = [] { PushClick(x, y); };
    TS_RunEventLoop();
    EXPECT_EQ(TS_NumWindows(), 0);
    EXPECT_EQ(text, "oldnew");
}

using WindowCloseDeathTest = WindowCloseTest;

// A handler that ends the program (as quitting does) with every window closed: the
// windows still held for the end of the input, among them the one below that nothing
// but the desktop knows, are freed on the way out, which the leak checker of the
// sanitizer build verifies.
TEST_F(WindowCloseDeathTest, ProgramEndingInAHandlerLeavesNothingBehind) {
    EXPECT_EXIT(
        {
            TS_NewWindow("below");
            TS_Window *window = NewTopLeftWindow("W");
            TS_Button *quit = TS_NewButton2(
                "Quit",
                [](TS_Widget *, void *) {
                    while (TS_Window *active = TS_GetActiveWindow()) {
                        TS_CloseWindow(active);
                    }
                    TS_Shutdown();
                    std::exit(0);
                },
                nullptr);
            TS_AddWidget(window, quit);
            TS_SelectWidget(window, quit);
            PushKey(SDL_SCANCODE_RETURN);
            Dispatch();
            std::exit(1);  // not reached when the handler ends the program
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
