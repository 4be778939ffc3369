/*
 * Tests text-mode windows from the outside: each test builds a window from widgets, lays it out or
 * draws it, or feeds it keys and clicks, then reads back its fields, the screen's cells or the
 * active window. Positions and sizes exist only after TS_LayoutWindow or a drawing, so tests that
 * compare them or aim the mouse do that first. Callbacks report through their user_data pointer
 * into counters, string lists or a Listener held by the test, which shows who handled an input. A
 * closed window is freed, so checks after a close look at the windows that remain.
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
using tamber_test::CellGlyph;
using tamber_test::HeadlessScreen;
using tamber_test::MoveMouseToCell;
using tamber_test::ScreenText;

class WindowTest : public tamber_test::ScreenTest {
  protected:
    // A window whose content is w x h: the built-in separator row and a strut below it.
    static TS_Window *WindowWithContent(const char *title, int w, int h) {
        TS_Window *window = TS_NewWindow(title);
        // The built-in separator is one of the h rows, so the strut gets the rest: content of 30 x
        // 5 needs a strut of 30 x 4.
        TS_AddWidget(window, TS_NewStrut(w, h - 1));
        return window;
    }

    // Resets the clip area first, so that clipping left by an earlier drawing cannot cut this one.
    // Drawing also lays the window out, which is why callers may read its size and position
    // straight after.
    static void Draw(TS_Window *window) {
        TS_InitClipArea();
        TS_DrawWindow(window);
    }
};

TEST_F(WindowTest, Layout) {
    // DEFAULT keeps the left and right actions a new window starts with, NONE empties both slots,
    // and MESSAGE_BOX leaves a single action in the centre.
    enum Actions { DEFAULT, NONE, MESSAGE_BOX };
    // x and y are the anchor point, and horiz and vert say which part of the frame lies on it. A
    // frame 34 wide centred on 40 starts at 40 - 34 / 2 = 23; aligned right on 79, its last column
    // is 79, so it starts at 79 - 34 + 1 = 46.
    struct Case {
        const char *name;
        const char *title;
        int content_w, content_h;
        Actions actions;
        int horiz, vert, x, y;
        int frame_x, frame_y, frame_w, frame_h;
        int content_x, content_y, content_wide;
    };
    // The frame adds two columns on each side: 30 + 4 = 34. A title adds two rows above the
    // content and the action bar three below: 5 + 2 + 3 = 10. Untitled, the separator row doubles
    // as the top border, so the height is 5 + 3 = 8 and frame and content share their y. Without
    // actions only the bottom border follows: 5 + 2 + 1 = 8. Actions need just the two borders, so
    // 11 + 14 + 2 = 27 beats 10 + 4, and the content widens to 27 - 4 = 23.
    const Case cases[] = {
        {"titled, default actions", "T", 30, 5, DEFAULT, TS_HORIZ_CENTER, TS_VERT_CENTER, 40, 12, 23, 7, 34,
         10, 25, 9, 30},
        {"untitled", nullptr, 30, 5, DEFAULT, TS_HORIZ_CENTER, TS_VERT_CENTER, 40, 12, 23, 8, 34, 8, 25, 8,
         30},
        {"no actions", "T", 30, 5, NONE, TS_HORIZ_CENTER, TS_VERT_CENTER, 40, 12, 23, 8, 34, 8, 25, 10, 30},
        {"left and top", "T", 30, 5, DEFAULT, TS_HORIZ_LEFT, TS_VERT_TOP, 0, 1, 0, 1, 34, 10, 2, 3, 30},
        {"right and bottom", "T", 30, 5, DEFAULT, TS_HORIZ_RIGHT, TS_VERT_BOTTOM, 79, 23, 46, 14, 34, 10, 48,
         16, 30},
        {"actions wider than content", "T", 10, 3, DEFAULT, TS_HORIZ_CENTER, TS_VERT_CENTER, 40, 12, 27, 8,
         27, 8, 29, 10, 23},
        {"one centred action", "T", 30, 5, MESSAGE_BOX, TS_HORIZ_CENTER, TS_VERT_CENTER, 40, 12, 23, 7, 34,
         10, 25, 9, 30},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        TS_Window *window = WindowWithContent(test.title, test.content_w, test.content_h);
        // A null action empties its slot. MESSAGE_BOX needs this too, so that its centre action
        // stands alone.
        if (test.actions != DEFAULT) {
            TS_SetWindowAction(window, TS_WINDOW_LEFT, nullptr);
            TS_SetWindowAction(window, TS_WINDOW_RIGHT, nullptr);
        }
        if (test.actions == MESSAGE_BOX) {
            TS_SetWindowAction(window, TS_WINDOW_CENTER, TS_NewWindowEscapeAction(window));
        }
        TS_SetWindowPosition(window, test.horiz, test.vert, test.x, test.y);
        TS_LayoutWindow(window);
        EXPECT_EQ(window->window_x, test.frame_x);
        EXPECT_EQ(window->window_y, test.frame_y);
        EXPECT_EQ(window->window_w, static_cast<unsigned>(test.frame_w));
        EXPECT_EQ(window->window_h, static_cast<unsigned>(test.frame_h));
        EXPECT_EQ(window->x, test.content_x);
        EXPECT_EQ(window->y, test.content_y);
        EXPECT_EQ(window->w, static_cast<unsigned>(test.content_wide));
        // Leaves no window open for the next case.
        TS_CloseWindow(window);
    }
}

// The window has the default centred position, so its frame is 34 x 10 at (23, 7), as in the first
// case of Layout. The actions lie just above the bottom border, on row 7 + 10 - 2 = 15.
TEST_F(WindowTest, ActionsSitOnTheBottomRow) {
    TS_Window *window = WindowWithContent("T", 30, 5);
    TS_LayoutWindow(window);
    TS_Widget *left = window->actions[TS_WINDOW_LEFT], *right = window->actions[TS_WINDOW_RIGHT];
    // A width counts the key name, the equals sign, the label and a blank at each end: 1 + 3 + 1 +
    // 5 + 1 = 11.
    EXPECT_EQ(left->w, 11u);   // " ESC=Close "
    EXPECT_EQ(right->w, 14u);  // " ENTER=Select "
    EXPECT_EQ(left->x, 24);
    EXPECT_EQ(left->y, 15);
    // The right action ends against the right border, which takes the last column: 23 + 34 - 1 -
    // 14 = 42.
    EXPECT_EQ(right->x, 23 + 34 - 1 - 14);
    EXPECT_EQ(right->y, 15);
    TS_Widget *centre = TS_NewWindowAction('x', "Mid");
    TS_SetWindowAction(window, TS_WINDOW_CENTER, centre);
    // The new action has no place of its own until the window is laid out again.
    TS_LayoutWindow(window);
    EXPECT_EQ(centre->w, 7u);
    // The centre action is centred in the space the other two leave, not in the frame: 34 - 11 - 7
    // - 14 = 2, half of which is 1, so x is 23 + 11 + 1 = 35. It ends at column 41, right before
    // the right action at 42.
    EXPECT_EQ(centre->x, 23 + 11 + (34 - 11 - 7 - 14) / 2);
    EXPECT_EQ(centre->parent, window);
}

TEST_F(WindowTest, DrawsFrameTitleContentAndActionBar) {
    TS_Window *window = TS_NewWindow("Sound");
    TS_AddWidget(window, TS_NewLabel("Volume"));
    TS_SetWindowPosition(window, TS_HORIZ_LEFT, TS_VERT_TOP, 1, 1);
    Draw(window);
    // Content 6 x 2, actions 25 wide: frame 27 x 7 at (1, 1).
    EXPECT_EQ(ScreenText(1, 1, 27, 7),
              "┌─────────────────────────┐\n"
              "│          Sound          │\n"
              "├─────────────────────────┤\n"
              "│ Volume                  │\n"
              "├─────────────────────────┤\n"
              "│ ESC=Close  ENTER=Select │\n"
              "└─────────────────────────┘");
    // An attribute holds the background in its high four bits and the foreground in its low four.
    EXPECT_EQ(CellAttr(3, 4), 0x1f);  // content: white on blue
    EXPECT_EQ(CellAttr(1, 1), 0x1b);  // frame: bright cyan
    EXPECT_EQ(CellAttr(5, 2), 0x71);  // title bar: blue on grey
    // The eleven cells of the left action: a blank, the three letters of ESC in 1a, the equals
    // sign in 1b, then the label and its closing blank in 1f.
    EXPECT_EQ(tamber_test::ScreenAttrs(2, 6, 11), "1f 1a 1a 1a 1b 1f 1f 1f 1f 1f 1f");
    // The frame covers columns 1 to 27, so 28 is the first one beside it. The mask drops the
    // foreground, which the shadow is not checked for.
    EXPECT_EQ(CellAttr(28, 2) & 0xf0, 0x00);  // the shadow
}

TEST_F(WindowTest, HoveredActionIsHighlighted) {
    TS_Window *window = TS_NewWindow(nullptr);
    TS_SetWindowPosition(window, TS_HORIZ_LEFT, TS_VERT_TOP, 1, 1);
    // The action's cell must be known before the mouse can be aimed at it, so the layout comes
    // ahead of the drawing.
    TS_LayoutWindow(window);
    TS_Widget *left = window->actions[TS_WINDOW_LEFT];
    MoveMouseToCell(left->x + 2, left->y);
    // SDL takes in pending input when events are pumped, so this has to come between the move and
    // the drawing that looks at the mouse.
    SDL_PumpEvents();
    Draw(window);
    // Key name in white, the whole action on cyan.
    EXPECT_EQ(tamber_test::ScreenAttrs(left->x, left->y, 5), "3f 3f 3f 3f 3b");
}

TEST_F(WindowTest, WithoutActionsThereIsNoActionBar) {
    TS_Window *window = tamber_test::NewBareWindow("T");
    TS_AddWidget(window, TS_NewLabel("only"));
    Draw(window);
    // Top border, title, separator, label and bottom border make five rows; an action bar would
    // add a separator and a row of its own.
    EXPECT_EQ(window->window_h, 5u);
    EXPECT_EQ(ScreenText(0, 4, 8, 2), "│ only │\n└──────┘");
}

// A new window takes the focus from the one below it, and closing it gives the focus back. The
// test follows both the flags and the drawn background.
TEST_F(WindowTest, OnlyTheActiveWindowIsBlue) {
    TS_Window *back = TS_NewWindow("Back");
    TS_SetWindowPosition(back, TS_HORIZ_LEFT, TS_VERT_TOP, 0, 1);
    TS_Window *front = TS_NewWindow("Front");
    TS_SetWindowPosition(front, TS_HORIZ_LEFT, TS_VERT_TOP, 40, 1);
    EXPECT_EQ(back->focused, 0);
    EXPECT_EQ(front->focused, 1);
    Draw(back);
    Draw(front);
    // Reads the same inner cell of both windows, as the second frame starts 40 columns further
    // right. The shift leaves only the background colour.
    EXPECT_EQ(CellAttr(1, 4) >> 4, TS_COLOR_BLACK);
    EXPECT_EQ(CellAttr(41, 4) >> 4, TS_COLOR_BLUE);
    TS_CloseWindow(front);
    EXPECT_EQ(back->focused, 1);
    // The screen keeps the old colour until the window is drawn again.
    Draw(back);
    EXPECT_EQ(CellAttr(1, 4) >> 4, TS_COLOR_BLUE);
}

// A widget's focused flag depends on its window as well as on the selection: the button loses it
// when another window opens on top and regains it when that one closes, without being selected
// again.
TEST_F(WindowTest, FocusPassesToTheSelectedWidget) {
    TS_Window *first = TS_NewWindow("First");
    TS_Button *a = TS_NewButton("a");
    TS_AddWidget(first, a);
    Draw(first);  // the selection settles on the button
    EXPECT_EQ(a->focused, 1);
    TS_Window *second = TS_NewWindow("Second");
    EXPECT_EQ(a->focused, 0);
    TS_CloseWindow(second);
    EXPECT_EQ(a->focused, 1);
}

TEST_F(WindowTest, TitledSeparatorReplacesTheBuiltInOne) {
    TS_Window *window = TS_NewWindow("T");
    TS_Separator *separator = TS_NewSeparator("Options");
    TS_AddWidget(window, separator);
    // A failure has to stop the test here, because the next line indexes the second element.
    ASSERT_EQ(window->widgets.size(), 2u);
    EXPECT_EQ(window->widgets[1], separator);
}

TEST_F(WindowTest, CloseEmitsClosedAndFreesEverything) {
    int closed = 0;
    TS_Window *window = TS_NewWindow("T");
    TS_AddWidgets(window, TS_NewButton("a"), TS_NewLabel("b"));
    TS_SignalConnect(window, "closed", tamber_test::Count, &closed);
    TS_CloseWindow(window);
    // The signal must come once, neither skipped nor repeated. The counter belongs to the test, so
    // it can still be read when the window is gone.
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(TS_GetActiveWindow(), nullptr);
}

// Takes the window from user_data, since the sender can be the window itself or one of its
// actions.
void CloseWindowAgain(TS_Widget *, void *user_data) {
    TS_CloseWindow(static_cast<TS_Window *>(user_data));
}

TEST_F(WindowTest, ClosingAgainFromAHandlerIsHarmless) {
    // A "closed" handler that closes its own window, and a second close handler on the
    // press that already closed it: each window is freed once, the one below takes over.
    enum Where { CLOSED_SIGNAL, ESCAPE_PRESS };
    const Where cases[] = {CLOSED_SIGNAL, ESCAPE_PRESS};
    for (Where where : cases) {
        SCOPED_TRACE(where == CLOSED_SIGNAL ? "closed signal" : "second handler of the press");
        TS_Window *below = TS_NewWindow("below");
        TS_Window *window = TS_NewWindow("T");
        if (where == CLOSED_SIGNAL) {
            // The handler runs inside TS_CloseWindow and calls it again for the same window, so
            // the nested call must return without freeing anything or sending the signal anew.
            TS_SignalConnect(window, "closed", CloseWindowAgain, window);
            TS_CloseWindow(window);
        } else {
            // TS_NewWindow has already connected this action's own closing handler, so the one
            // added here comes second.
            TS_SignalConnect(window->actions[TS_WINDOW_LEFT], "pressed", CloseWindowAgain, window);
            EXPECT_EQ(TS_WindowKeyPress(window, KC_ESCAPE), 1);
        }
        EXPECT_EQ(TS_GetActiveWindow(), below);
        // The count would expose a second removal that took the wrong window off the list.
        EXPECT_EQ(TS_NumWindows(), 1);
        EXPECT_EQ(below->focused, 1);
        TS_CloseWindow(below);
    }
}

// Records the keys and clicks a window's listeners see; consume decides the result.
struct Listener {
    std::vector<std::string> log;
    // Both listeners return this to the window: 1 ends the dispatch there, 0 lets the input go on
    // to the content and the actions.
    int consume = 0;
};

// Logs the key before answering, so the log shows what the listener was offered, whether or not it
// took it.
int KeyListener(TS_Window *, KeyCode key, void *user_data) {
    auto *listener = static_cast<Listener *>(user_data);
    listener->log.push_back("key " + std::to_string(key));
    return listener->consume;
}

// x and y are screen cells, in the same coordinates as a widget's x and y, not offsets within the
// window.
int MouseListener(TS_Window *, int x, int y, KeyCode button, void *user_data) {
    auto *listener = static_cast<Listener *>(user_data);
    listener->log.push_back("mouse " + std::to_string(x) + "," + std::to_string(y) + " " +
                            std::to_string(button));
    return listener->consume;
}

// Adds one entry per press, so the length of the list counts the presses of whatever it is
// connected to.
void LogPress(TS_Widget *, void *user_data) {
    static_cast<std::vector<std::string> *>(user_data)->push_back("pressed");
}

// A key goes to the listener, then to the content, then to the actions, and stops at the first
// that handles it. Each step below makes the earlier stages pass the key on, to reach the next
// one.
TEST_F(WindowTest, KeyDispatchOrder) {
    Listener listener;
    std::vector<std::string> presses;
    TS_Window *window = TS_NewWindow("T");
    TS_Button *button = TS_NewButton2("b", LogPress, &presses);
    TS_AddWidget(window, button);
    // Enter acts on the selected widget, so the button has to be selected first.
    TS_SelectWidget(window, button);
    TS_SetKeyListener(window, KeyListener, &listener);
    TS_WindowAction *custom = TS_NewWindowAction('q', "Quit");
    TS_SignalConnect(custom, "pressed", LogPress, &presses);
    TS_SetWindowAction(window, TS_WINDOW_CENTER, custom);

    listener.consume = 1;  // the listener takes everything
    EXPECT_EQ(TS_WindowKeyPress(window, KC_ENTER), 1);
    EXPECT_TRUE(presses.empty());
    listener.consume = 0;
    EXPECT_EQ(TS_WindowKeyPress(window, KC_ENTER), 1);  // the content's button
    EXPECT_EQ(presses, std::vector<std::string>{"pressed"});
    EXPECT_EQ(TS_WindowKeyPress(window, 'Q'), 1);  // an action, either case
    EXPECT_EQ(presses.size(), 2u);
    // Nobody handles this key, so the result is 0, though the listener still saw it.
    EXPECT_EQ(TS_WindowKeyPress(window, 'z'), 0);
    // Both presses of Enter are logged, the one taken and the one passed on. The comparison comes
    // before the Escape below, which would add another entry.
    EXPECT_EQ(listener.log, (std::vector<std::string>{"key 13", "key 13", "key 81", "key 122"}));
    // Escape reaches the left action, which closes the window.
    EXPECT_EQ(TS_WindowKeyPress(window, KC_ESCAPE), 1);
    EXPECT_EQ(TS_GetActiveWindow(), nullptr);
}

TEST_F(WindowTest, SelectActionSendsEnterToTheContent) {
    Listener listener;
    // A listener that takes everything would stop an Enter sent along the usual path, so the
    // button can be pressed only if the key goes round it.
    listener.consume = 1;
    std::vector<std::string> presses;
    TS_Window *window = TS_NewWindow("T");
    TS_Button *button = TS_NewButton2("b", LogPress, &presses);
    TS_AddWidget(window, button);
    TS_SelectWidget(window, button);
    TS_SetKeyListener(window, KeyListener, &listener);
    TS_WidgetMousePress(window->actions[TS_WINDOW_RIGHT], 0, 0, KC_MOUSE_LEFT);
    EXPECT_EQ(presses, std::vector<std::string>{"pressed"});
    EXPECT_TRUE(listener.log.empty());  // bypasses the key listener
}

// A fast typist, or a busy machine, delivers keys before a new window is first drawn:
// they act on the selection that drawing would show (the first button), not on the
// window's untitled first row.
TEST_F(WindowTest, KeysTypedBeforeTheFirstDrawingReachTheSelectionItWouldShow) {
    struct Case {
        const char *name;
        std::vector<KeyCode> keys;
        std::vector<std::string> yes, no;
    };
    // The label cannot be selected, so the selection starts on Yes and Enter presses it; Down
    // moves it to No first.
    const Case cases[] = {
        {"enter", {KC_ENTER}, {"pressed"}, {}},
        {"down, enter", {KC_DOWN, KC_ENTER}, {}, {"pressed"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> yes, no;
        TS_Window *window = TS_NewWindow("Save settings?");
        TS_AddWidgets(window, TS_NewLabel("Exiting."), TS_NewButton2("Yes", LogPress, &yes),
                      TS_NewButton2("No", LogPress, &no));
        for (KeyCode key : c.keys) {
            // Nothing may draw the window before this loop, since a drawing would settle the
            // selection and hide what the test is for.
            EXPECT_EQ(TS_WindowKeyPress(window, key), 1);
        }
        EXPECT_EQ(yes, c.yes);
        EXPECT_EQ(no, c.no);
        TS_CloseWindow(window);
    }
}

TEST_F(WindowTest, AbortAction) {
    TS_Window *window = TS_NewWindow("T");
    TS_WindowAction *abort = TS_NewWindowAbortAction(window);
    EXPECT_EQ(abort->label, "Abort");
    EXPECT_EQ(abort->key, KC_ESCAPE);
    TS_SetWindowAction(window, TS_WINDOW_LEFT, abort);
    // Sends the key to the action itself, not through the window. The window is closed by it, so
    // neither pointer may be used afterwards.
    EXPECT_EQ(TS_WidgetKeyPress(abort, KC_ESCAPE), 1);
    EXPECT_EQ(TS_GetActiveWindow(), nullptr);
}

TEST_F(WindowTest, SettingAnActionTheWindowHoldsKeepsIt) {
    // Set again in its own slot, or moved to another one, the action stays alive, is
    // owned once and still closes the window.
    struct Case {
        const char *name;
        int from, to;
    };
    const Case cases[] = {
        {"same slot", TS_WINDOW_LEFT, TS_WINDOW_LEFT},
        {"moved to another slot", TS_WINDOW_LEFT, TS_WINDOW_CENTER},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TS_Window *window = TS_NewWindow("T");
        // This action already belongs to the window, so setting it must not free it as the slot's
        // old occupant.
        TS_Widget *action = window->actions[c.from];
        TS_SetWindowAction(window, c.to, action);
        EXPECT_EQ(window->actions[c.to], action);
        // After a move the old slot has to be null, or the window would hold the same action
        // twice.
        if (c.from != c.to) {
            EXPECT_EQ(window->actions[c.from], nullptr);
        }
        EXPECT_EQ(action->parent, window);
        // Drawing visits the actions, so it would touch one that had been freed by mistake.
        Draw(window);
        EXPECT_EQ(TS_WindowKeyPress(window, KC_ESCAPE), 1);
        EXPECT_EQ(TS_GetActiveWindow(), nullptr);
    }
}

TEST_F(WindowTest, MouseDispatchOrder) {
    Listener listener;
    std::vector<std::string> presses;
    TS_Window *window = TS_NewWindow("T");
    TS_Button *button = TS_NewButton2("button", LogPress, &presses);
    TS_AddWidget(window, button);
    TS_SetWindowPosition(window, TS_HORIZ_LEFT, TS_VERT_TOP, 0, 1);
    TS_SetMouseListener(window, MouseListener, &listener);
    // Gives the button and the actions the cells at which the mouse is aimed below.
    TS_LayoutWindow(window);

    listener.consume = 1;
    MoveMouseToCell(button->x, button->y);
    SDL_PumpEvents();
    EXPECT_EQ(TS_WindowMousePress(window, KC_MOUSE_LEFT), 1);
    EXPECT_TRUE(presses.empty());
    listener.consume = 0;
    EXPECT_EQ(TS_WindowMousePress(window, KC_MOUSE_LEFT), 1);
    EXPECT_EQ(presses.size(), 1u);
    std::string at = std::to_string(button->x) + "," + std::to_string(button->y);
    // The listener saw both clicks, the one it took and the one it let through to the button; 256
    // is the code of KC_MOUSE_LEFT.
    EXPECT_EQ(listener.log, (std::vector<std::string>{"mouse " + at + " 256", "mouse " + at + " 256"}));

    // On the frame, outside content and actions: not handled.
    MoveMouseToCell(window->window_x, window->window_y + 1);
    SDL_PumpEvents();
    EXPECT_EQ(TS_WindowMousePress(window, KC_MOUSE_LEFT), 0);

    // On the left action: the window closes.
    TS_Widget *left = window->actions[TS_WINDOW_LEFT];
    MoveMouseToCell(left->x + 1, left->y);
    SDL_PumpEvents();
    EXPECT_EQ(TS_WindowMousePress(window, KC_MOUSE_LEFT), 1);
    EXPECT_EQ(TS_GetActiveWindow(), nullptr);
}

TEST_F(WindowTest, MessageBoxHasOneCentredAction) {
    TS_Window *box = TS_MessageBox("Note", "%s", "text");
    EXPECT_EQ(box->actions[TS_WINDOW_LEFT], nullptr);
    EXPECT_EQ(box->actions[TS_WINDOW_RIGHT], nullptr);
    ASSERT_NE(box->actions[TS_WINDOW_CENTER], nullptr);
    TS_Window *formatted = TS_MessageBox("Error", "Cannot open %s (%d)", "file.cfg", 2);
    // The label is the box's last widget, which is what the cast relies on.
    EXPECT_EQ(static_cast<TS_Label *>(formatted->widgets.back())->label, "Cannot open file.cfg (2)");
    // Escape works from the centre slot too, and closes only the upper box.
    EXPECT_EQ(TS_WindowKeyPress(formatted, KC_ESCAPE), 1);
    EXPECT_EQ(TS_GetActiveWindow(), box);
}

// A path of about n characters: directories of ten letters below /tmp, then default.cfg.
std::string LongPath(std::size_t n) {
    std::string path = "/tmp";
    // Adds a directory only while it and the file name still fit, so the result does not exceed n
    // once n is at least 16. For 300 it stops after 25 directories: 4 + 25 * 11 + 12 = 291
    // characters.
    while (path.size() + 11 + 12 <= n) {
        path += "/abcdefghij";
    }
    return path + "/default.cfg";
}

// Lines wider than the screen are wrapped, after a "/" or a blank where one fits, so
// that the message's start, the whole path (its file name included) and the reason
// show inside the box, which stays on the screen; when wrapping would make the box too
// tall, each long line loses its middle instead.
TEST_F(WindowTest, MessageBoxKeepsLongLinesReadable) {
    const std::string path = LongPath(300);
    const std::string words =
        "Every word of this sentence stays whole when the line is broken, as the "
        "breaks fall between words.";
    // Each character takes two bytes in UTF-8, so these 100 characters are 200 bytes and a limit
    // counted in bytes would break the line too early.
    std::string e_acute;
    for (int i = 0; i < 100; ++i) {
        e_acute += "\xc3\xa9";
    }
    // A path of 291 characters needs at least four rows of 76, so six of them would need 24 or
    // more before the frame is added.
    std::string tall;
    for (int i = 0; i < 6; ++i) {
        tall += (i > 0 ? "\n" : "") + path;
    }
    // 37 + 3 + 36 = 76 characters, which is the 80 columns less the four of the frame. The end is
    // kept, so the file name stays readable.
    const std::string shortened = path.substr(0, 37) + "..." + path.substr(path.size() - 36);
    std::string tall_shortened;
    for (int i = 0; i < 6; ++i) {
        tall_shortened += (i > 0 ? "\n" : "") + shortened;
    }
    struct Case {
        const char *name;
        const char *title;
        std::string message;
        std::string shown;  // the label's text
    };
    // In the second case "the" ends at column 71 and "breaks" would end at 78, past 76, so the
    // blank at index 71 gives way to the line break. The run of x has no such place and is cut at
    // 76: 3 * 76 + 72 = 300. The accented line breaks after 76 characters, which are 152 bytes.
    const Case cases[] = {
        {"short", nullptr, "Cannot open file.cfg", "Cannot open file.cfg"},
        {"words", "Note", words, words.substr(0, 71) + "\n" + words.substr(72)},
        {"no place to break", "Note", std::string(300, 'x'),
         std::string(76, 'x') + "\n" + std::string(76, 'x') + "\n" + std::string(76, 'x') + "\n" +
             std::string(72, 'x')},
        {"characters, not bytes", nullptr, e_acute, e_acute.substr(0, 152) + "\n" + e_acute.substr(152)},
        {"too tall to wrap", nullptr, tall, tall_shortened},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TS_Window *box = TS_MessageBox(c.title, "%s", c.message.c_str());
        auto *label = static_cast<TS_Label *>(box->widgets.back());
        EXPECT_EQ(label->label, c.shown);
        TS_InitClipArea();
        // The box gets its final place and size when drawn, so the bounds below are checked only
        // after this.
        TS_DrawDesktop();
        EXPECT_GE(box->window_x, 0);
        EXPECT_LE(box->window_x + static_cast<int>(box->window_w), TS_SCREEN_W);
        // The first and the last row of the screen must stay free of the box.
        EXPECT_GE(box->window_y, 1);
        EXPECT_LE(box->window_y + static_cast<int>(box->window_h), TS_SCREEN_H - 1);
        TS_CloseWindow(box);
    }

    // A save failure's box: its first words, the whole path broken after separators
    // (so its file name stays whole) and the reason, each on rows of their own.
    TS_Window *box = TS_MessageBox(nullptr, "Failed to save configuration file\n%s\n%s", path.c_str(),
                                   "Permission denied");
    const std::vector<std::string> &rows = static_cast<TS_Label *>(box->widgets.back())->lines;
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows.front(), "Failed to save configuration file");
    EXPECT_EQ(rows.back(), "Permission denied");
    std::string joined;
    // Skips the first and the last row, which hold the message's start and the reason; the rows
    // between them are the path.
    for (std::size_t i = 1; i + 1 < rows.size(); ++i) {
        EXPECT_LE(rows[i].size(), 76u) << rows[i];
        // The path's last row is exempt, as it ends with the file name and not with a separator.
        EXPECT_TRUE(i + 2 == rows.size() || rows[i].ends_with('/')) << rows[i];
        joined += rows[i];
    }
    // Joining the rows gives the path back exactly: a break after a separator drops nothing,
    // unlike one at a blank.
    EXPECT_EQ(joined, path);
    TS_InitClipArea();
    TS_DrawDesktop();
    EXPECT_TRUE(tamber_test::Shown("Failed to save configuration file"));
    EXPECT_TRUE(tamber_test::Shown("/default.cfg"));
    EXPECT_TRUE(tamber_test::Shown("Permission denied"));
}

}  // namespace
