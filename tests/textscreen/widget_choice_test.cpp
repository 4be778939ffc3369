/*
 * Tests the widgets that follow an int of the program: check boxes, radio buttons and
 * conditionals, along with TS_If, which decides once from a plain value. A widget is given the
 * variable's address and looks at it again when sized, drawn or given input, so the variable must
 * outlive the widget. The tests change it through keys and clicks or directly, then check the
 * variable, the signals emitted, the cells and the focus. A change shows on the screen only after
 * the next draw.
 */
#include <gtest/gtest.h>

#include <string>

#include "dialog_steps.h"
#include "headless_screen.h"
#include "screen_text.h"
#include "textscreen.h"

namespace {

using tamber_test::CellAttr;
using tamber_test::Count;
using tamber_test::DrawWidgetAt;
using tamber_test::FillScreen;
using tamber_test::HeadlessScreen;
using tamber_test::ScreenText;

// Starts each test on a screen full of dots with bright white on blue as the container's colours,
// attribute 0x1f. Cells a widget leaves alone keep their dot.
class ChoiceTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(screen.ok());
        FillScreen('.', 0x07);
        TS_FGColor(TS_COLOR_BRIGHT_WHITE);
        TS_BGColor(TS_COLOR_BLUE, 0);
    }

    HeadlessScreen screen;
};

// Any value but 0 counts as on, as the row with 5 shows, and an inverted box shows the opposite.
// The mark follows the value alone; the variable is not changed by drawing.
TEST_F(ChoiceTest, CheckBoxShowsItsVariable) {
    struct Case {
        bool inverted;
        int value;
        const char *text;
    };
    const Case cases[] = {
        {false, 1, "(•) Fullscreen    ."}, {false, 0, "( ) Fullscreen    ."},
        {false, 5, "(•) Fullscreen    ."}, {true, 1, "( ) Fullscreen    ."},
        {true, 0, "(•) Fullscreen    ."},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.text);
        int variable = test.value;
        TS_CheckBox *checkbox = test.inverted ? TS_NewInvertedCheckBox("Fullscreen", &variable)
                                              : TS_NewCheckBox("Fullscreen", &variable);
        TS_CalcWidgetSize(checkbox);
        // Four cells for the brackets and the space after them, ten for the label and one trailing
        // space.
        EXPECT_EQ(checkbox->w, 15u);
        DrawWidgetAt(checkbox, 0, 0, 18);
        EXPECT_EQ(ScreenText(0, 0, 19), test.text);
        TS_DestroyWidget(checkbox);
    }
}

TEST_F(ChoiceTest, CheckBoxColoursOnlyItsLabelWhenFocused) {
    int variable = 1;
    TS_CheckBox *checkbox = TS_NewCheckBox("On", &variable);
    // Set directly, as drawing needs only the flag. The box then takes its natural 7 cells, which
    // are the 7 attributes read below.
    checkbox->focused = 1;
    DrawWidgetAt(checkbox, 0, 0);
    // Brackets bright cyan and the mark white, all on the container's blue; the label
    // and its trailing space on grey.
    EXPECT_EQ(tamber_test::ScreenAttrs(0, 0, 7), "1b 1f 1b 1b 7f 7f 7f");
    TS_DestroyWidget(checkbox);
}

// Space, Enter and the left button toggle between 0 and 1. A value of 5 is on, so it goes to 0 and
// not to some other number. Input that is not handled returns 0, leaves the variable alone and
// emits nothing.
TEST_F(ChoiceTest, CheckBoxToggles) {
    struct Case {
        bool mouse;
        KeyCode code;
        int before, after, result, changes;
    };
    const Case cases[] = {
        {false, KC_SPACE, 0, 1, 1, 1}, {false, KC_SPACE, 1, 0, 1, 1},     {false, KC_ENTER, 5, 0, 1, 1},
        {false, 'x', 1, 1, 0, 0},      {true, KC_MOUSE_LEFT, 0, 1, 1, 1}, {true, KC_MOUSE_RIGHT, 0, 0, 0, 0},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(std::to_string(test.code) + " on " + std::to_string(test.before));
        int variable = test.before, changes = 0;
        TS_CheckBox *checkbox = TS_NewCheckBox("c", &variable);
        // Connected to count the signal, since a changed variable alone would not prove that
        // listeners were told.
        TS_SignalConnect(checkbox, "changed", Count, &changes);
        int result = test.mouse ? TS_WidgetMousePress(checkbox, 0, 0, test.code)
                                : TS_WidgetKeyPress(checkbox, test.code);
        EXPECT_EQ(result, test.result);
        EXPECT_EQ(variable, test.after);
        EXPECT_EQ(changes, test.changes);
        TS_DestroyWidget(checkbox);
    }
}

// Each button holds its own value and is marked while the shared variable equals it, so choosing
// one unmarks the other without the buttons knowing of each other. Both signals feed one counter.
TEST_F(ChoiceTest, RadioButtonsShareAVariable) {
    int variable = 2, selections = 0;
    TS_RadioButton *one = TS_NewRadioButton("One", &variable, 1);
    TS_RadioButton *two = TS_NewRadioButton("Two", &variable, 2);
    TS_SignalConnect(one, "selected", Count, &selections);
    TS_SignalConnect(two, "selected", Count, &selections);
    TS_CalcWidgetSize(one);
    EXPECT_EQ(one->w, 8u);
    DrawWidgetAt(one, 0, 0, 10);
    DrawWidgetAt(two, 0, 1, 10);
    // The label part is one cell narrower than a check box's.
    EXPECT_EQ(ScreenText(0, 0, 11, 2), "( ) One  ..\n(•) Two  ..");

    EXPECT_EQ(TS_WidgetKeyPress(two, KC_ENTER), 1);  // already chosen: nothing emitted
    EXPECT_EQ(selections, 0);
    // Choosing writes the button's value to the variable and emits "selected" once.
    EXPECT_EQ(TS_WidgetKeyPress(one, KC_SPACE), 1);
    EXPECT_EQ(variable, 1);
    EXPECT_EQ(selections, 1);
    EXPECT_EQ(TS_WidgetMousePress(two, 0, 0, KC_MOUSE_LEFT), 1);
    EXPECT_EQ(variable, 2);
    EXPECT_EQ(selections, 2);
    EXPECT_EQ(TS_WidgetKeyPress(two, 'a'), 0);
    // Both have to be drawn again, since the choice of one changes the mark of the other too.
    DrawWidgetAt(one, 0, 0, 10);
    DrawWidgetAt(two, 0, 1, 10);
    EXPECT_EQ(ScreenText(0, 0, 3, 2), "( )\n(•)");
    TS_DestroyWidget(one);
    TS_DestroyWidget(two);
}

// With a true condition the same widget comes back. With a false one TS_If destroys it and returns
// an empty strut in its place, so the caller must use the returned pointer and not the one passed
// in.
TEST_F(ChoiceTest, IfKeepsOrReplaces) {
    TS_Button *kept = TS_NewButton("kept");
    EXPECT_EQ(TS_If(1, kept), kept);
    TS_Widget *strut = TS_If(0, TS_NewButton("gone"));  // the button is destroyed
    EXPECT_EQ(strut->widget_class, &ts_strut_class);
    TS_CalcWidgetSize(strut);
    EXPECT_EQ(strut->w, 0u);
    EXPECT_EQ(strut->h, 0u);
    TS_DestroyWidget(strut);
    TS_DestroyWidget(kept);
}

// While the variable differs from the wanted value the conditional takes no room, cannot be
// selected and passes no input on; once it matches, it acts for its child. The same widgets go
// through both states, with the sizes calculated again after the change.
TEST_F(ChoiceTest, ConditionalFollowsItsVariable) {
    int mode = 0, presses = 0;
    TS_Button *button = TS_NewButton2("Hidden button", Count, &presses);
    TS_Conditional *conditional = TS_NewConditional(&mode, 1, button);
    EXPECT_EQ(button->parent, conditional);
    TS_Table *table = TS_MakeTable(1, TS_NewLabel("top"), conditional, nullptr);

    TS_CalcWidgetSize(table);
    EXPECT_EQ(conditional->w, 0u);
    EXPECT_EQ(conditional->h, 0u);
    // Only the label's row counts, as the hidden conditional adds a row of height 0.
    EXPECT_EQ(table->h, 1u);
    EXPECT_EQ(TS_SelectableWidget(conditional), 0);
    EXPECT_EQ(TS_WidgetKeyPress(conditional, KC_ENTER), 0);
    EXPECT_EQ(TS_WidgetMousePress(conditional, 0, 0, KC_MOUSE_LEFT), 0);
    EXPECT_EQ(presses, 0);

    mode = 1;
    TS_CalcWidgetSize(table);
    EXPECT_EQ(conditional->w, 13u);
    EXPECT_EQ(table->h, 2u);
    table->x = 3;
    table->y = 4;
    // Wider than the 13 cells needed, to tell the conditional's stretched width from its child's
    // natural one.
    table->w = 20;
    TS_LayoutWidget(table);
    EXPECT_EQ(conditional->w, 20u);
    EXPECT_EQ(button->x, 3);
    // The table starts at row 4 and the label takes that row, so the button comes on row 5.
    EXPECT_EQ(button->y, 5);
    EXPECT_EQ(button->w, 13u);  // its natural size, though the table stretched the conditional
    TS_DrawWidget(table);
    EXPECT_EQ(ScreenText(3, 5, 13), "Hidden button");
    EXPECT_EQ(TS_SelectableWidget(conditional), 1);
    // The key is given to the conditional, and the button's handler counts it.
    EXPECT_EQ(TS_WidgetKeyPress(conditional, KC_ENTER), 1);
    EXPECT_EQ(presses, 1);
    TS_DestroyWidget(table);  // destroys the child too
}

// Goes through a whole window: the key reaches the selected radio button, the button writes the
// variable and the next draw of the desktop makes room for the label.
TEST_F(ChoiceTest, RadioButtonRevealsAConditional) {
    int mode = 0;
    TS_Window *window = TS_NewWindow("Options");
    TS_RadioButton *off = TS_NewRadioButton("Off", &mode, 0);
    TS_RadioButton *on = TS_NewRadioButton("On", &mode, 1);
    TS_Conditional *extra = TS_NewConditional(&mode, 1, TS_NewLabel("Extra settings"));
    TS_AddWidgets(window, off, on, extra);
    TS_SetWindowPosition(window, TS_HORIZ_LEFT, TS_VERT_TOP, 0, 1);
    TS_DrawDesktop();
    EXPECT_EQ(ScreenText(2, 7, 14), "ESC=Close  ENT");  // no room taken by the hidden label
    // Needed before the key press, because the window hands keys to its selected widget.
    TS_SelectWidget(window, on);
    EXPECT_EQ(TS_WindowKeyPress(window, KC_SPACE), 1);
    TS_DrawDesktop();
    EXPECT_EQ(ScreenText(2, 6, 14), "Extra settings");
    TS_CloseWindow(window);
}

TEST_F(ChoiceTest, HiddenChildDoesNotKeepTheFocus) {
    int mode = 1;
    TS_Button *child = TS_NewButton("child");
    TS_Table *table = TS_MakeTable(1, TS_NewConditional(&mode, 1, child), TS_NewButton("next"), nullptr);
    // Row 1 is the conditional's here and row 2 that of "next". Focusing the table then reaches
    // the child through the conditional.
    table->selected_y = 1;
    TS_SetWidgetFocus(table, 1);
    EXPECT_EQ(child->focused, 1);
    mode = 0;
    // Nothing tells the table that the variable changed; it finds out when drawn. It must then
    // also clear the focus of the child, which would otherwise keep it while hidden.
    TS_DrawWidget(table);  // the selection moves on to "next"
    EXPECT_EQ(table->selected_y, 2);
    EXPECT_EQ(child->focused, 0);
    TS_DestroyWidget(table);
}

}  // namespace
