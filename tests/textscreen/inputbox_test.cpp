/*
 * Drives text and number input boxes with SDL events and checks the drawn cells, the bound
 * variable and the number of "changed" signals. The fixture opens a window with the box selected
 * above a button, then pushes and dispatches one step at a time. Enter starts an edit in the box's
 * own buffer; the variable keeps its old value until the edit is confirmed by a second Enter, a
 * loss of focus or the window closing. Escape drops the edit. SDL text input is on during an edit
 * and has to be off after it.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "dialog_steps.h"
#include "headless_screen.h"
#include "screen_text.h"
#include "textscreen.h"

namespace {

using tamber_test::CellAttr;
using tamber_test::Click;
using tamber_test::HeadlessScreen;
using tamber_test::PushClick;
using tamber_test::PushKey;
using tamber_test::PushText;
using tamber_test::ScreenText;

// One input step: a key by its scancode, or typed text.
struct Step {
    // Unused when text is set, since Run() looks at text first.
    SDL_Scancode key;
    const char *text;
};

Step Key(SDL_Scancode key) {
    return {key, nullptr};
}
Step Text(const char *text) {
    return {SDL_SCANCODE_UNKNOWN, text};
}

const Step ENTER = Key(SDL_SCANCODE_RETURN);
const Step ESCAPE = Key(SDL_SCANCODE_ESCAPE);
const Step BACKSPACE = Key(SDL_SCANCODE_BACKSPACE);

// A window at the top left holding an input box above a button; the box is selected.
// The window has no actions, whose bar would widen the box.
class InputBoxTest : public tamber_test::ScreenTest {
  protected:
    void Open(TS_InputBox *input_box) {
        box = input_box;
        window = tamber_test::NewBareWindow("Edit");
        TS_AddWidgets(window, box, button = TS_NewButton("Other"));
        // Open() does not reset the counter, so a test that opens several boxes and checks the
        // count has to clear it between them.
        TS_SignalConnect(box, "changed", tamber_test::Count, &changed);
        TS_SelectWidget(window, box);
        // Gives the box its position and width right away, which tests read before they draw
        // anything.
        TS_LayoutWindow(window);
    }

    void Run(const std::vector<Step> &steps) {
        for (const Step &step : steps) {
            // The test is for null, so an empty string still goes the text way, as in the number
            // case with nothing typed.
            if (step.text != nullptr) {
                PushText(step.text);
            } else {
                PushKey(step.key);
            }
            // Each step is handled before the next is pushed, because text counts only once Enter
            // has started the edit.
            TS_DispatchEvents();
        }
    }

    // The box's cells as drawn now.
    std::string Field() { return tamber_test::DrawnText(box); }

    TS_Window *window = nullptr;
    TS_InputBox *box = nullptr;
    TS_Button *button = nullptr;
    int changed = 0;
};

// Size is counted in characters and the box is one column wider, which leaves room for the cursor.
// A longer text shows its end behind a marker that takes one of the size columns: eleven letters
// in a box of 10 lose "ab" and show « with the last nine.
TEST_F(InputBoxTest, ShowsTheVariableWithOverflowMarker) {
    struct Case {
        const char *value;
        int size;
        const char *field;
    };
    const Case cases[] = {
        {"", 10, "           "},
        {"abc", 10, "abc        "},
        {"abcdefghij", 10, "abcdefghij "},
        {"abcdefghijk", 10, "«cdefghijk "},
        {"abcdefghijkl", 10, "«defghijkl "},
        {"straße über", 6, "« über "},
        // Bytes that are not UTF-8 show as the glyph for missing characters, one each.
        {"bad \xff\xfe end", 12, "bad ¿¿ end   "},
        {"\x80tail\xc3", 6, "¿tail¿ "},
        {"abcdefgh\xff", 6, "«efgh¿ "},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.value);
        // The box keeps the address of this local, so the window is closed before the loop body
        // ends.
        std::string value = test.value;
        Open(TS_NewInputBox(&value, test.size));
        EXPECT_EQ(box->w, static_cast<unsigned>(test.size + 1));
        EXPECT_EQ(Field(), test.field);
        TS_CloseWindow(window);
    }
}

TEST_F(InputBoxTest, EditingShowsABlinkingCursorOnBlack) {
    std::string value = "abc";
    Open(TS_NewInputBox(&value, 6));
    // Focused but not editing: the body is grey.
    Field();
    // The high four bits are the background and the low four the foreground, with the top bit used
    // for blinking: 0x7f is white on grey, 0x0f white on black, 0x8f the same but blinking.
    EXPECT_EQ(CellAttr(box->x, box->y), 0x7f);

    Run({ENTER});
    EXPECT_EQ(Field(), "abc_   ");
    EXPECT_EQ(CellAttr(box->x, box->y), 0x0f);
    EXPECT_EQ(CellAttr(box->x + 3, box->y), 0x8f);  // the cursor blinks
    // The padding after the cursor carries the cursor's attribute too, which does not show on a
    // blank.
    EXPECT_EQ(CellAttr(box->x + 6, box->y), 0x8f);

    Run({Text("defgh")});  // the seventh character does not fit
    EXPECT_EQ(Field(), "abcdef_");
    // Closing confirms the running edit into value, so it has to come before value is set anew.
    TS_CloseWindow(window);

    // A text longer than the box keeps the cursor in the last column while editing.
    value = "abcdefgh";
    Open(TS_NewInputBox(&value, 6));
    Run({ENTER});
    // Marker, five characters and cursor fill the seven columns.
    EXPECT_EQ(Field(), "«defgh_");
    TS_CloseWindow(window);
}

TEST_F(InputBoxTest, EditingSequences) {
    struct Case {
        const char *name;
        const char *initial;
        // The limit is the larger of this and the initial length in characters. Twelve letters in
        // a box of 10, less two by backspace, take "xy" of "xyz" and stop at twelve again.
        int size;
        std::vector<Step> steps;
        const char *expected;
        // A confirmation counts even if the text is the same as before; a cancelled edit does not.
        int changed;
    };
    const Case cases[] = {
        {"escape cancels", "abc", 10, {ENTER, Text("xyz"), ESCAPE}, "abc", 0},
        {"enter appends", "abc", 10, {ENTER, Text("xyz"), ENTER}, "abcxyz", 1},
        {"eleventh character ignored",
         "",
         10,
         {ENTER, Text("0123456789"), Text("X"), ENTER},
         "0123456789",
         1},
        {"backspace removes a code point", "café", 10, {ENTER, BACKSPACE, BACKSPACE, ENTER}, "ca", 1},
        {"backspace on empty text", "", 10, {ENTER, BACKSPACE, Text("a"), ENTER}, "a", 1},
        {"printable ASCII ends", "", 10, {ENTER, Text(" "), Text("~/wads"), ENTER}, " ~/wads", 1},
        {"control character 31 ignored", "a", 10, {ENTER, Text("\x1f"), Text("b"), ENTER}, "ab", 1},
        {"code point 127 is backspace, not text", "ab", 10, {ENTER, Text("\x7f"), ENTER}, "a", 1},
        {"non-ASCII text", "", 10, {ENTER, Text("é"), Text("ü"), ENTER}, "éü", 1},
        {"characters without a glyph ignored", "", 10, {ENTER, Text("a€日b"), ENTER}, "ab", 1},
        {"each character counts once", "", 3, {ENTER, Text("ééé"), Text("é"), ENTER}, "ééé", 1},
        {"enter and enter again", "abc", 10, {ENTER, ENTER}, "abc", 1},
        // A value longer than the box is edited whole, up to its own length.
        {"long value kept whole", "more than twenty bytes", 5, {ENTER, ENTER}, "more than twenty bytes", 1},
        {"long value of wide characters kept whole", "ééééééééééé", 2, {ENTER, ENTER}, "ééééééééééé", 1},
        {"long value typed back to its length",
         "abcdefghijkl",
         10,
         {ENTER, BACKSPACE, BACKSPACE, Text("xyz"), ENTER},
         "abcdefghijxy",
         1},
        {"a second edit", "a", 10, {ENTER, Text("b"), ENTER, ENTER, Text("c"), ENTER}, "abc", 2},
        // Bytes that are not UTF-8 are kept as they are unless deleted, one at a time.
        {"bytes that are not UTF-8 kept",
         "bad \xff\xfe\x80 end \xc3(",
         10,
         {ENTER, ENTER},
         "bad \xff\xfe\x80 end \xc3(",
         1},
        {"typing after bytes that are not UTF-8",
         "\xe9t\xe9",
         10,
         {ENTER, Text("é"), ENTER},
         "\xe9t\xe9é",
         1},
        {"backspace removes one byte that is not UTF-8",
         "a\x80\x80",
         10,
         {ENTER, BACKSPACE, ENTER},
         "a\x80",
         1},
        {"backspace after a byte that is not UTF-8 removes a whole character",
         "\xffé",
         10,
         {ENTER, BACKSPACE, ENTER},
         "\xff",
         1},
        {"each byte that is not UTF-8 counts as one character",
         "\xff\xfe",
         3,
         {ENTER, Text("ab"), ENTER},
         "\xff\xfe"
         "a",
         1},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        std::string value = test.initial;
        changed = 0;
        Open(TS_NewInputBox(&value, test.size));
        Run(test.steps);
        EXPECT_EQ(value, test.expected);
        EXPECT_EQ(changed, test.changed);
        // Each sequence ends by confirming or cancelling, so no edit is open here.
        EXPECT_FALSE(SDL_IsTextInputActive());
        TS_CloseWindow(window);
    }
}

TEST_F(InputBoxTest, KeysAreIgnoredUntilEditingStarts) {
    std::string value = "abc";
    Open(TS_NewInputBox(&value, 10));
    Run({Text("xyz")});
    EXPECT_EQ(box->editing, 0);
    EXPECT_EQ(Field(), "abc        ");
    // Typed keys while editing are all consumed, Tab included.
    Run({ENTER});
    // A result of 1 keeps the key from the table around the box, so Tab and Up cannot move the
    // focus in the middle of an edit.
    EXPECT_EQ(TS_WidgetKeyPress(box, KC_TAB), 1);
    EXPECT_EQ(TS_WidgetKeyPress(box, KC_UP), 1);
    EXPECT_EQ(TS_WidgetKeyPress(box, KC_UNICODE_BASE + 0x20AC), 1);  // €: no glyph
    EXPECT_EQ(TS_WidgetKeyPress(box, KC_F1), 1);
    EXPECT_EQ(box->buffer, "abc");
    TS_CloseWindow(window);  // confirms into value
}

TEST_F(InputBoxTest, BackspaceOrDeleteEmptiesAStringWhenNotEditing) {
    for (KeyCode key : {KC_BACKSPACE, KC_DEL}) {
        SCOPED_TRACE(key);
        std::string value = "abc";
        Open(TS_NewInputBox(&value, 10));
        // The variable itself is emptied at once, with no edit and no Enter.
        EXPECT_EQ(TS_WidgetKeyPress(box, key), 0);  // the key goes on to the table
        EXPECT_EQ(value, "");
        EXPECT_EQ(Field(), "           ");
        TS_CloseWindow(window);

        // A number has no empty state to fall back to, so the same keys leave it alone.
        int number = 12;
        Open(TS_NewIntInputBox(&number, 5));
        EXPECT_EQ(TS_WidgetKeyPress(box, key), 0);
        EXPECT_EQ(number, 12);
        TS_CloseWindow(window);
    }
}

// Unlike a text box, a number box starts its edit with an empty buffer when Enter opens it, so
// "42" replaces the 7 instead of following it.
TEST_F(InputBoxTest, IntBoxStartsEmptyAndConfirmsOnFocusLoss) {
    int number = 7;
    Open(TS_NewIntInputBox(&number, 5));
    EXPECT_EQ(Field(), "7     ");
    Run({ENTER});
    EXPECT_EQ(Field(), "_     ");
    Run({Text("42")});
    EXPECT_EQ(number, 7);
    // A click on the button below moves the focus away and confirms.
    Click(button->x, button->y);
    EXPECT_EQ(number, 42);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(box->editing, 0);
    EXPECT_FALSE(SDL_IsTextInputActive());
    EXPECT_EQ(Field(), "42    ");
}

// The leading integer is used and the rest ignored, no digits give 0, and values out of range stop
// at the limits of int.
TEST_F(InputBoxTest, IntBoxConversion) {
    struct Case {
        const char *typed;
        int expected;
    };
    const Case cases[] = {
        {"42", 42},
        {"-12x", -12},
        {"abc", 0},
        {"", 0},
        {"7.9", 7},
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.typed);
        // Neither 0 nor any other expected result, so a conversion that stored nothing would show.
        int number = 5;
        // The longest input, a minus sign and eleven nines, needs all 12 characters.
        Open(TS_NewIntInputBox(&number, 12));
        Run({ENTER, Text(test.typed), ENTER});
        EXPECT_EQ(number, test.expected);
        EXPECT_EQ(changed, 1);
        changed = 0;
        TS_CloseWindow(window);
    }
}

TEST_F(InputBoxTest, MouseStartsEditing) {
    std::string value = "abc";
    Open(TS_NewInputBox(&value, 10));
    Click(box->x + 2, box->y, SDL_BUTTON_RIGHT);
    EXPECT_EQ(box->editing, 0);
    Click(box->x + 2, box->y);
    EXPECT_EQ(box->editing, 1);
    EXPECT_TRUE(SDL_IsTextInputActive());
    // Another click while editing changes nothing.
    Click(box->x + 2, box->y);
    // The column clicked does not matter: typing goes on at the end of the text.
    Run({Text("d"), ENTER});
    EXPECT_EQ(value, "abcd");
}

// Every way out of editing turns text input off again.
TEST_F(InputBoxTest, LeavingEditingRestoresNormalInput) {
    // Only cancelling and destroying the box lose the typed "x"; the other exits store it.
    enum Exit { CONFIRM, CANCEL, CLICK_ELSEWHERE, NEW_WINDOW, CLOSE_WINDOW, CLEAR_TABLE };
    struct Case {
        const char *name;
        Exit exit;
        const char *expected;
    };
    const Case cases[] = {
        {"confirm", CONFIRM, "abx"},
        {"cancel", CANCEL, "ab"},
        {"click elsewhere", CLICK_ELSEWHERE, "abx"},
        {"a window opens on top", NEW_WINDOW, "abx"},
        {"the window closes", CLOSE_WINDOW, "abx"},
        {"the box is destroyed", CLEAR_TABLE, "ab"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        std::string value = "ab";
        Open(TS_NewInputBox(&value, 10));
        Run({ENTER, Text("x")});
        // Without this the check after the exit would also pass if editing had never begun.
        ASSERT_TRUE(SDL_IsTextInputActive());
        switch (test.exit) {
            case CONFIRM:
                Run({ENTER});
                break;
            case CANCEL:
                Run({ESCAPE});
                break;
            case CLICK_ELSEWHERE:
                Click(button->x, button->y);
                break;
            case NEW_WINDOW:
                // The new window takes the focus from the box, which confirms the edit as a click
                // elsewhere does.
                TS_NewWindow("On top");
                break;
            case CLOSE_WINDOW:
                TS_CloseWindow(window);
                break;
            case CLEAR_TABLE:
                // Destroys the box in the middle of its edit without confirming, whereas closing
                // the window confirms first.
                TS_ClearTable(window);
                break;
        }
        EXPECT_FALSE(SDL_IsTextInputActive());
        EXPECT_EQ(value, test.expected);
        // Keys reach the normal translation again.
        PushKey(SDL_SCANCODE_A);
        EXPECT_EQ(TS_GetChar(), 'a');
        // Called by hand to start the next case afresh; gtest calls it once more after the last
        // one, so it has to bear a second call.
        TearDown();
    }
}

// A "changed" handler may close the window that holds the box.
TEST_F(InputBoxTest, ChangedHandlerMayCloseTheWindow) {
    // The value has to be stored before the signal goes out, and the box must not be used after
    // it, as the handler destroys the box along with its window. The checks therefore avoid box
    // and window, which are stale by then.
    std::string value;
    Open(TS_NewInputBox(&value, 10));
    TS_SignalConnect(
        box, "changed", [](TS_Widget *, void *w) { TS_CloseWindow(static_cast<TS_Window *>(w)); }, window);
    Run({ENTER, Text("gone"), ENTER});
    EXPECT_EQ(value, "gone");
    EXPECT_EQ(TS_NumWindows(), 0);
    EXPECT_FALSE(SDL_IsTextInputActive());
}

}  // namespace
