// The page window: layout of the text form, scrolling, links followed and Back.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dialog_steps.h"
#include "screen_text.h"
#include "textscreen.h"
#include "ts_pager.h"

namespace {

using tamber_test::CellAttr;
using tamber_test::Press;
using tamber_test::RowOf;
using tamber_test::ScreenText;
using tamber_test::Shown;

// Where the pager's text starts, and how many rows it shows.
constexpr int TEXT_X = 3;
constexpr int FIRST_ROW = 4;
constexpr int ROWS = 17;
// Focused link: black on grey.
constexpr int FOCUSED_ATTR = 0x70;

// Stands in for the files behind the links: URL to page text. ReadPage looks here when it is
// called, so a test may add a link's target after the page is already open.
std::map<std::string, std::string> pages;
// URLs passed to ReadPage, oldest first, including those with no page.
std::vector<std::string> reads;

std::optional<std::string> ReadPage(const std::string &url) {
    // Noted before the lookup, so a failed read still leaves its trace. Tests can then tell a link
    // that was not followed from one whose target is missing.
    reads.push_back(url);
    const auto found = pages.find(url);
    return found != pages.end() ? std::optional<std::string>(found->second) : std::nullopt;
}

// A page of numbered lines "Line 1" .. "Line n" under its title.
std::string NumberedPage(const std::string &title, int n, const std::string &extra = "") {
    std::string text = title + "\n\n" + extra;
    for (int i = 1; i <= n; ++i) {
        text += "Line " + std::to_string(i) + "\n";
    }
    return text;
}

std::string Row(int row) {
    return ScreenText(TEXT_X, FIRST_ROW + row, 72);
}

std::string Trimmed(std::string text) {
    // For a row of spaces find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
    // string goes and blank rows compare equal to "".
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

class PagerTest : public tamber_test::ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // Both are globals that outlive a test, so they are emptied before the next one opens a
        // page.
        pages.clear();
        reads.clear();
    }

    TS_Window *Open(const std::string &url, const std::string &text) {
        // The text is handed to the pager directly, so opening adds nothing to reads; only later
        // requests through ReadPage do.
        pages[url] = text;
        TS_Window *window = TS_OpenPager(url, text, ReadPage);
        TS_DrawDesktop();
        return window;
    }
};

TEST_F(PagerTest, LaysOutHeadingsWrappedTextListsAndTables) {
    // Up to "thirteen" the words take 71 columns, and "fourteen" would make it 80. Under an indent
    // of 4, "twelve" ends at column 66 and "thirteen" would reach 75, so those paragraphs break
    // one word earlier.
    const std::string long_words =
        "one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen";
    Open("file:///help/a.html",
         "The \\[Title\\]\n\n"
         "## Heading {#part}\n"
         "\n" +
             long_words + "\n" + "  * " + long_words + "\n" + "    " + long_words + "\n" +
             "|Key|Does\n"
             "|A|Enter \\| more\n"
             "|Long name|Esc\n");
    // The title is not among these rows. The table's second column starts at 13: an indent of 2,
    // the 9 letters of "Long name" and a gap of 2. The escaped bar stays inside its cell instead
    // of starting a third one.
    const std::vector<std::string> expected = {
        "Heading",
        "",
        "one two three four five six seven eight nine ten eleven twelve thirteen",
        "fourteen fifteen",
        "  * one two three four five six seven eight nine ten eleven twelve",
        "    thirteen fourteen fifteen",
        "    one two three four five six seven eight nine ten eleven twelve",
        "    thirteen fourteen fifteen",
        "  Key        Does",
        "  A          Enter | more",
        "  Long name  Esc",
        "",
    };
    EXPECT_TRUE(Shown("The [Title]"));
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Trimmed(Row(static_cast<int>(i))), expected[i]);
    }
    // Headings and a table's header row stand out in bright white.
    EXPECT_EQ(CellAttr(TEXT_X, FIRST_ROW) & 0x0f, TS_COLOR_BRIGHT_WHITE);
    // Row 8 is the table's header and row 9 its first body row. Adding 2 steps over the indent to
    // a letter, and the mask keeps the foreground colour only.
    EXPECT_EQ(CellAttr(TEXT_X + 2, FIRST_ROW + 8) & 0x0f, TS_COLOR_BRIGHT_WHITE);
    EXPECT_EQ(CellAttr(TEXT_X + 2, FIRST_ROW + 9) & 0x0f, TS_COLOR_GREY);
}

TEST_F(PagerTest, AWideTableWrapsItsLastColumn) {
    // The two runs need 81 columns, more than a row holds, so the cell breaks at its space. The
    // second run lines up under the first at column 5: indent 2, "A", gap 2.
    Open("file:///help/a.html", "T\n\n|A|" + std::string(40, 'y') + " " + std::string(40, 'z') + "\n");
    EXPECT_EQ(Trimmed(Row(0)), "  A  " + std::string(40, 'y'));
    EXPECT_EQ(Trimmed(Row(1)), "     " + std::string(40, 'z'));
}

TEST_F(PagerTest, ScrollsWithKeysAndWheelWithinThePage) {
    Open("file:///help/a.html", NumberedPage("Numbers", 40));
    struct Step {
        SDL_Scancode key;
        const char *first_row;
    };
    // Each step starts where the last one stopped, so the order matters. A page key moves 16 rows,
    // one less than ROWS: 2 to 18, and 24 back to 8. The last top row is 40 - 17 + 1 = 24, where
    // further moves down stay.
    const Step steps[] = {
        {SDL_SCANCODE_UP, "Line 1"},     {SDL_SCANCODE_DOWN, "Line 2"},  {SDL_SCANCODE_PAGEDOWN, "Line 18"},
        {SDL_SCANCODE_END, "Line 24"},   {SDL_SCANCODE_DOWN, "Line 24"}, {SDL_SCANCODE_PAGEDOWN, "Line 24"},
        {SDL_SCANCODE_PAGEUP, "Line 8"}, {SDL_SCANCODE_HOME, "Line 1"},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(SDL_GetScancodeName(step.key));
        Press(step.key);
        EXPECT_EQ(Trimmed(Row(0)), step.first_row);
    }
    EXPECT_EQ(Trimmed(Row(ROWS - 1)), "Line 17");
    Press(SDL_SCANCODE_END);
    EXPECT_EQ(Trimmed(Row(ROWS - 1)), "Line 40");

    tamber_test::MoveMouseToCell(20, 10);
    tamber_test::PushWheel(1);
    TS_DispatchEvents();
    TS_DispatchEvents();
    TS_DrawDesktop();
    // One wheel notch up moves three rows, from 24 at the end of the page to 21.
    EXPECT_EQ(Trimmed(Row(0)), "Line 21");
}

TEST_F(PagerTest, FollowsLinksAndGoesBack) {
    pages["file:///help/other.html"] = "Other page\n\nThe other text.\n";
    pages["file:///help/wiki/deep.html"] = "Deep page\n\n[Up two](../../top.html#end)\n";
    // substr(2) drops the two newlines left by the empty title. The five lines above the heading
    // keep it off the first row until the pager scrolls, and the thirty below leave room to scroll
    // it there.
    pages["file:///top.html"] =
        NumberedPage("Top page", 5) + "## The end {#end}\n" + NumberedPage("", 30).substr(2);
    TS_Window *window = Open("file:///help/a.html",
                             NumberedPage("First", 30, "[Other](other.html) and [Deep](wiki/deep.html)\n"));
    ASSERT_EQ(window->title, "First");

    // Tab focuses the first link, Tab again the second; Enter follows the focused one.
    Press(SDL_SCANCODE_TAB);
    EXPECT_EQ(CellAttr(TEXT_X, FIRST_ROW), FOCUSED_ATTR);
    Press(SDL_SCANCODE_TAB);
    EXPECT_NE(CellAttr(TEXT_X, FIRST_ROW), FOCUSED_ATTR);
    // The links show as "Other and Deep", so the second begins 10 cells in.
    EXPECT_EQ(CellAttr(TEXT_X + 10, FIRST_ROW), FOCUSED_ATTR);
    Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(reads.back(), "file:///help/wiki/deep.html");
    EXPECT_EQ(window->title, "Deep page");

    // A link to a part of a page opens it at that heading.
    Press(SDL_SCANCODE_TAB);
    Press(SDL_SCANCODE_RETURN);
    // The link is resolved against the deep page's own folder, two levels up, and the "#end" part
    // is not passed to the reader.
    EXPECT_EQ(reads.back(), "file:///top.html");
    EXPECT_EQ(window->title, "Top page");
    EXPECT_EQ(Trimmed(Row(0)), "The end");

    // Back returns through each page, to where it was left, with its link focused.
    Press(SDL_SCANCODE_BACKSPACE);
    EXPECT_EQ(window->title, "Deep page");
    Press(SDL_SCANCODE_BACKSPACE);
    EXPECT_EQ(window->title, "First");
    EXPECT_EQ(CellAttr(TEXT_X + 10, FIRST_ROW), FOCUSED_ATTR);
    // No earlier page is left, so Back changes nothing.
    Press(SDL_SCANCODE_BACKSPACE);
    EXPECT_EQ(window->title, "First");

    // Shift+Tab steps back; a click follows a link too.
    SDL_SetModState(KMOD_LSHIFT);
    Press(SDL_SCANCODE_TAB);
    // The modifier state stays set until cleared and would otherwise affect the keys that follow.
    SDL_SetModState(KMOD_NONE);
    EXPECT_EQ(CellAttr(TEXT_X, FIRST_ROW), FOCUSED_ATTR);
    tamber_test::Click(TEXT_X + 1, FIRST_ROW);
    TS_DrawDesktop();
    EXPECT_EQ(window->title, "Other page");
    EXPECT_TRUE(Shown("The other text."));
    Press(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(TS_GetActiveWindow(), nullptr);
}

// The focus cell (where the terminal's cursor and screen readers go, and what a small
// terminal's view follows) is the focused link's first cell while it shows.
TEST_F(PagerTest, TheFocusCellIsOnTheFocusedLink) {
    Open("file:///help/a.html",
         NumberedPage("First", 30, "[Other](other.html) and [Deep](wiki/deep.html)\n"));
    // Taken before a link has focus, as the cell to expect again once the focused link is out of
    // sight.
    const std::optional<TS_ScreenCell> start = TS_FocusCell();
    ASSERT_TRUE(start.has_value());
    struct Step {
        SDL_Scancode key;
        int x, y;  // -1: where the page's window put it before any link was focused
    };
    const Step steps[] = {
        {SDL_SCANCODE_TAB, TEXT_X, FIRST_ROW},
        {SDL_SCANCODE_TAB, TEXT_X + 10, FIRST_ROW},
        {SDL_SCANCODE_END, -1, -1},  // the link scrolled out of sight
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.x);
        Press(step.key);
        TS_DrawDesktop();
        const std::optional<TS_ScreenCell> cell = TS_FocusCell();
        ASSERT_TRUE(cell.has_value());
        EXPECT_EQ(cell->x, step.x < 0 ? start->x : step.x);
        EXPECT_EQ(cell->y, step.y < 0 ? start->y : step.y);
    }
}

TEST_F(PagerTest, ALinkScrolledOutOfViewIsNotFollowedAndTabFindsOneInView) {
    // The page has 32 rows, so End shows rows 15 to 31: the top link is gone and the bottom one is
    // on the last row.
    Open("file:///help/a.html",
         "T\n\n[Top](top.html)\n" + NumberedPage("", 30).substr(2) + "[Bottom](bottom.html)\n");
    pages["file:///help/bottom.html"] = "Bottom page\n\nText\n";
    Press(SDL_SCANCODE_TAB);
    EXPECT_EQ(CellAttr(TEXT_X, FIRST_ROW), FOCUSED_ATTR);
    Press(SDL_SCANCODE_END);
    Press(SDL_SCANCODE_RETURN);
    // ReadPage would have noted even the missing top.html, so an empty list means that Enter asked
    // for nothing.
    EXPECT_TRUE(reads.empty());
    // The next link from the view: the one at the bottom.
    Press(SDL_SCANCODE_TAB);
    Press(SDL_SCANCODE_RETURN);
    ASSERT_FALSE(reads.empty());
    EXPECT_EQ(reads.back(), "file:///help/bottom.html");
}

TEST_F(PagerTest, ALinkToAPageWithoutTextLeavesThePage) {
    TS_Window *window =
        Open("file:///help/a.html", "First\n\n[Gone](gone.html) [Web](https://example.invalid/x)\n");
    Press(SDL_SCANCODE_TAB);
    Press(SDL_SCANCODE_RETURN);
    Press(SDL_SCANCODE_RIGHT);
    Press(SDL_SCANCODE_RETURN);
    // Right moves on to the second link. The relative address is resolved against the page, while
    // the absolute one reaches the reader unchanged; neither has an entry in pages, so both reads
    // give nullopt.
    EXPECT_EQ(reads, (std::vector<std::string>{"file:///help/gone.html", "https://example.invalid/x"}));
    EXPECT_EQ(window->title, "First");
    EXPECT_EQ(Trimmed(Row(0)), "Gone Web");
}

}  // namespace
