/*
 * Exercises labels, buttons, separators and struts on a headless screen: their sizes, the
 * characters and attributes they leave in the cells, and their answers to keys and clicks. The
 * fixture fills the screen with dots first, so a cell the widget did not touch still reads as a
 * dot and its exact extent shows. A typical test creates a widget, sizes or draws it, reads the
 * cells back and destroys it. Attributes carry the background in the high hex digit and the
 * foreground in the low one.
 */
#include <gtest/gtest.h>

#include <string>

#include "dialog_steps.h"
#include "headless_screen.h"
#include "screen_text.h"
#include "textscreen.h"

namespace {

using tamber_test::CellAttr;
using tamber_test::CellGlyph;
using tamber_test::DrawWidgetAt;
using tamber_test::FillScreen;
using tamber_test::HeadlessScreen;
using tamber_test::ScreenText;

class BasicWidgetTest : public testing::Test {
  protected:
    // A fatal failure here keeps the test body from running, so no test draws without a screen.
    // The colours set last are the container's, which widgets without a colour of their own
    // inherit.
    void SetUp() override {
        ASSERT_TRUE(screen.ok());
        FillScreen('.', 0x07);
        TS_FGColor(TS_COLOR_GREY);
        TS_BGColor(TS_COLOR_BLACK, 0);
    }

    HeadlessScreen screen;
};

// The width is that of the longest line and the height is one more than the number of newlines.
// The third text has three newlines, so it takes 4 rows, counting the blank one and the empty one
// at the end; an empty text still takes 1.
TEST_F(BasicWidgetTest, LabelSizes) {
    struct Case {
        const char *text;
        unsigned int w, h;
    };
    const Case cases[] = {
        {"", 0, 1},
        {"Line one\nsecond", 8, 2},
        {"a\n\nlonger line\n", 11, 4},
        {"h\xc3\xa9llo", 5, 1},  // code points, not bytes
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.text);
        TS_Label *label = TS_NewLabel(test.text);
        TS_CalcWidgetSize(label);
        EXPECT_EQ(label->w, test.w);
        EXPECT_EQ(label->h, test.h);
        TS_DestroyWidget(label);
    }
}

// A width of 0 leaves the label at its natural 8 cells, so the two dots after it survive. Within
// those 8 cells "second" has 2 to spare: both go right, one goes to each side, or both go left. A
// width of 10 overwrites the dots with padding.
TEST_F(BasicWidgetTest, LabelAlignsLinesAndPadsToItsWidth) {
    struct Case {
        int align;
        unsigned int width;
        const char *row0, *row1;
    };
    const Case cases[] = {
        {TS_ALIGN_LEFT, 0, "Line one..", "second  .."},
        {TS_ALIGN_CENTER, 0, "Line one..", " second .."},
        {TS_ALIGN_RIGHT, 0, "Line one..", "  second.."},
        {TS_ALIGN_LEFT, 10, "Line one  ", "second    "},
    };
    for (const Case &test : cases) {
        // Packs both inputs into one number, the alignment in the hundreds and the width below.
        SCOPED_TRACE(test.align * 100 + static_cast<int>(test.width));
        FillScreen('.', 0x07);
        TS_Label *label = TS_NewLabel("Line one\nsecond");
        TS_SetWidgetAlign(label, test.align);
        DrawWidgetAt(label, 4, 2, test.width);
        EXPECT_EQ(ScreenText(4, 2, 10), std::string(test.row0).substr(0, 10));
        EXPECT_EQ(ScreenText(4, 3, 10), std::string(test.row1).substr(0, 10));
        TS_DestroyWidget(label);
    }
}

TEST_F(BasicWidgetTest, LabelTextAndColourChange) {
    TS_Label *label = TS_NewLabel("old");
    TS_SetLabel(label, "new\ntext!");
    // The new text is measured by this call: "text!" gives 5 columns, the newline a second row.
    TS_CalcWidgetSize(label);
    EXPECT_EQ(label->w, 5u);
    EXPECT_EQ(label->h, 2u);
    TS_FGColor(TS_COLOR_GREEN);
    DrawWidgetAt(label, 0, 0);
    EXPECT_EQ(CellAttr(0, 0), 0x02);  // inherits the container's colour
    TS_SetFGColor(label, TS_COLOR_BRIGHT_RED);
    DrawWidgetAt(label, 0, 0);
    // The shorter line is padded to the label's width, so "new" is followed by two spaces.
    EXPECT_EQ(ScreenText(0, 0, 5, 2), "new  \ntext!");
    EXPECT_EQ(CellAttr(0, 1), 0x0c);
    TS_DestroyWidget(label);
}

TEST_F(BasicWidgetTest, ButtonDrawsItsLabelToItsWidth) {
    TS_Button *button = TS_NewButton("Start");
    DrawWidgetAt(button, 1, 1);
    EXPECT_EQ(button->w, 5u);
    EXPECT_EQ(button->h, 1u);
    // Five letters and four spaces fill columns 1 to 9, leaving the dots in columns 0 and 10.
    DrawWidgetAt(button, 1, 1, 9);
    EXPECT_EQ(ScreenText(0, 1, 11), ".Start    .");
    TS_SetButtonLabel(button, "Go");
    TS_CalcWidgetSize(button);
    EXPECT_EQ(button->w, 2u);
    button->focused = 1;
    DrawWidgetAt(button, 1, 1);
    // Both digits are 7 because the focus background is the same grey as the foreground set in
    // SetUp.
    EXPECT_EQ(CellAttr(1, 1), 0x77);  // focused: grey background
    TS_DestroyWidget(button);
}

// Enter and the left button press it. Other input must return 0, which says it was not handled,
// and must not call the handler; that includes Space, which does work on a check box.
TEST_F(BasicWidgetTest, ButtonInput) {
    struct Case {
        bool mouse;
        KeyCode code;
        int result;
        int presses;
    };
    const Case cases[] = {
        {false, KC_ENTER, 1, 1},     {false, KC_SPACE, 0, 0},      {false, 'a', 0, 0},
        {true, KC_MOUSE_LEFT, 1, 1}, {true, KC_MOUSE_RIGHT, 0, 0}, {true, KC_MOUSE_WHEELUP, 0, 0},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.code);
        int presses = 0;
        // A new button and counter for each row, so one row's presses cannot leak into the next.
        TS_Button *button = TS_NewButton2("b", tamber_test::Count, &presses);
        int result =
            test.mouse ? TS_WidgetMousePress(button, 0, 0, test.code) : TS_WidgetKeyPress(button, test.code);
        EXPECT_EQ(result, test.result);
        EXPECT_EQ(presses, test.presses);
        EXPECT_EQ(TS_SelectableWidget(button), 1);
        TS_DestroyWidget(button);
    }
}

// The caption adds a space on each side, so "Sound" needs 5 + 2 = 7 cells. Without a caption the
// natural width is 0, also after a title is taken away with a null label.
TEST_F(BasicWidgetTest, SeparatorSizes) {
    TS_Separator *plain = TS_NewSeparator(nullptr);
    TS_Separator *titled = TS_NewSeparator("Sound");
    TS_CalcWidgetSize(plain);
    TS_CalcWidgetSize(titled);
    EXPECT_EQ(plain->w, 0u);
    EXPECT_EQ(plain->h, 1u);
    EXPECT_EQ(titled->w, 7u);
    EXPECT_EQ(TS_SelectableWidget(titled), 0);
    TS_SetSeparatorLabel(titled, nullptr);
    TS_CalcWidgetSize(titled);
    EXPECT_EQ(titled->w, 0u);
    TS_DestroyWidget(plain);
    TS_DestroyWidget(titled);
}

TEST_F(BasicWidgetTest, SeparatorMeetsTheFrameTwoCellsOut) {
    // A frame whose body starts two cells left of the separator's x.
    TS_BGColor(TS_COLOR_BLUE, 0);
    // Covers columns 2 to 17 and rows 2 to 5, so both separators below lie on inner rows.
    TS_DrawWindowFrame(nullptr, 2, 2, 16, 4);
    TS_Separator *separator = TS_NewSeparator("Hi");
    TS_CalcWidgetSize(separator);
    separator->x = 4;
    separator->y = 3;
    separator->w = 12;  // the row's width, given by the table
    TS_DrawWidget(separator);
    // The separator owns columns 4 to 15 but draws two cells further on each side, replacing the
    // frame's borders in columns 2 and 17 with junctions. The caption's H is thus in column 5 and
    // the rule resumes in column 8.
    EXPECT_EQ(ScreenText(2, 3, 16), "├─ Hi ─────────┤");
    EXPECT_EQ(CellAttr(5, 3), 0x1a);  // the caption in bright green
    EXPECT_EQ(CellAttr(8, 3), 0x1b);  // the rule in bright cyan

    // An untitled separator of width 0 given the row's width still fills it.
    TS_Separator *plain = TS_NewSeparator(nullptr);
    plain->x = 4;
    plain->y = 4;
    plain->w = 12;
    TS_DrawWidget(plain);
    EXPECT_EQ(ScreenText(2, 4, 16), "├──────────────┤");
    TS_DestroyWidget(separator);
    TS_DestroyWidget(plain);
}

TEST_F(BasicWidgetTest, StrutTakesSpaceAndDrawsNothing) {
    TS_Strut *strut = TS_NewStrut(6, 3);
    DrawWidgetAt(strut, 0, 0);
    EXPECT_EQ(strut->w, 6u);
    EXPECT_EQ(strut->h, 3u);
    // The dots are still there: a strut claims its cells without clearing them.
    EXPECT_EQ(ScreenText(0, 0, 6, 3), "......\n......\n......");
    EXPECT_EQ(TS_SelectableWidget(strut), 0);
    EXPECT_EQ(TS_WidgetKeyPress(strut, KC_ENTER), 0);
    TS_DestroyWidget(strut);
}

// Each column is as wide as its widest cell and each row as high as its highest: 1 + 4 columns and
// 1 + 2 rows. That puts "b" at column 1, row 1.
TEST_F(BasicWidgetTest, StrutsPadATable) {
    TS_Table *table =
        TS_MakeTable(2, TS_NewLabel("a"), TS_NewStrut(4, 0), TS_NewStrut(0, 2), TS_NewLabel("b"), nullptr);
    TS_CalcWidgetSize(table);
    EXPECT_EQ(table->w, 5u);
    EXPECT_EQ(table->h, 3u);
    // The table's own position has to be set before the layout, which places the children from it.
    table->x = 0;
    table->y = 0;
    TS_LayoutWidget(table);
    TS_DrawWidget(table);
    EXPECT_EQ(CellGlyph(0, 0), 'a');
    EXPECT_EQ(CellGlyph(1, 1), 'b');
    TS_DestroyWidget(table);
}

}  // namespace
