/*
 * Checks the file selector, a marker followed by an input box, as it edits a std::string owned by
 * the test. The fixture puts it in a window below a button, which gives the focus somewhere else
 * to go. Typed text stays in the input box until Return or a loss of focus confirms it; only then
 * does the string change and the "changed" signal arrive. Escape drops the edit.
 */
#include <gtest/gtest.h>

#include <string>

#include "dialog_steps.h"
#include "headless_screen.h"
#include "screen_text.h"
#include "textscreen.h"

namespace {

using tamber_test::CellAttr;
using tamber_test::Click;
using tamber_test::DispatchKey;
using tamber_test::HeadlessScreen;
using tamber_test::PushClick;
using tamber_test::PushKey;
using tamber_test::PushText;
using tamber_test::ScreenText;

// The list of extensions ends with a null pointer, which must stay last.
const char *wad_extensions[] = {"wad", "lmp", nullptr};

// A window at the top left, without actions, with a button above the selector.
class FileSelectorTest : public tamber_test::ScreenTest {
  protected:
    void Open(int size) {
        window = tamber_test::NewBareWindow("Files");
        selector = TS_NewFileSelector(&path, size, "Select a file", wad_extensions);
        TS_SignalConnect(selector, "changed", tamber_test::Count, &changed);
        // The button is created inside the call, so it is added first and lies above the selector.
        TS_AddWidgets(window, button = TS_NewButton("B"), selector);
        TS_SelectWidget(window, selector);
        TS_DrawDesktop();
    }

    // PushText just queues the text; it reaches the widget with the focus when the events are
    // dispatched, so both steps are needed before anything is checked.
    void Type(const char *text) {
        PushText(text);
        TS_DispatchEvents();
    }

    std::string Field() { return tamber_test::DrawnText(selector); }

    TS_Window *window = nullptr;
    TS_FileSelector *selector = nullptr;
    TS_Button *button = nullptr;
    std::string path;
    int changed = 0;
};

// The marker and a blank take 2 of the 34 columns, leaving 32 for the input box. A long path is
// cut at the front, which keeps the file name in sight. Drawing alone must not raise "changed", so
// the count is still 0 after all cases.
TEST_F(FileSelectorTest, MarkerAndField) {
    struct Case {
        const char *path;
        const char *field;
    };
    const Case cases[] = {
        {"", "≡                                 "},
        {"/games/zarn.wad", "≡ /games/zarn.wad                 "},
        // 40 characters: « and the last 30 in the 32-column field.
        {"/home/someone/games/zarn/maps/extra1.wad", "≡ «one/games/zarn/maps/extra1.wad "},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.path);
        path = test.path;
        Open(34);
        EXPECT_EQ(selector->w, 34u);
        EXPECT_EQ(selector->h, 1u);
        EXPECT_EQ(selector->inputbox->x, selector->x + 2);
        EXPECT_EQ(selector->inputbox->w, 32u);
        EXPECT_EQ(selector->inputbox->parent, selector);
        EXPECT_EQ(Field(), test.field);
        TS_CloseWindow(window);
    }
    EXPECT_EQ(changed, 0);
}

TEST_F(FileSelectorTest, FieldIsBlackUnlessFocused) {
    Open(20);
    TS_SelectWidget(window, button);
    // Called for its redraw; the text is not needed, just the new attributes in the cells.
    Field();
    EXPECT_EQ(CellAttr(selector->x, selector->y), 0x1f);  // the marker in the window's colours
    EXPECT_EQ(CellAttr(selector->x + 2, selector->y), 0x0f);
    TS_SelectWidget(window, selector);
    Field();
    EXPECT_EQ(CellAttr(selector->x, selector->y), 0x1f);
    EXPECT_EQ(CellAttr(selector->x + 2, selector->y), 0x7f);
}

TEST_F(FileSelectorTest, TypingAPath) {
    path = "/old.wad";
    Open(34);
    DispatchKey(SDL_SCANCODE_RETURN);
    EXPECT_TRUE(SDL_IsTextInputActive());
    // "/old.wad" has eight characters, so eight backspaces empty the field without ending the
    // edit.
    for (int i = 0; i < 8; ++i) {
        DispatchKey(SDL_SCANCODE_BACKSPACE);
    }
    Type("/games/");
    Type("zärn.wad");
    // The new text is on display, but the path keeps its old value until Return confirms it.
    EXPECT_EQ(path, "/old.wad");
    EXPECT_EQ(Field(), "≡ /games/zärn.wad_                ");
    DispatchKey(SDL_SCANCODE_RETURN);
    EXPECT_EQ(path, "/games/zärn.wad");
    EXPECT_EQ(changed, 1);
    EXPECT_FALSE(SDL_IsTextInputActive());

    // Escape leaves the path alone.
    DispatchKey(SDL_SCANCODE_RETURN);
    Type("x");
    DispatchKey(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(path, "/games/zärn.wad");
    EXPECT_EQ(changed, 1);
    EXPECT_FALSE(SDL_IsTextInputActive());
}

// Moving the focus to the button ends the edit just as Return does: the path is stored, one signal
// is sent and text input is switched off.
TEST_F(FileSelectorTest, FocusLossConfirms) {
    Open(34);
    DispatchKey(SDL_SCANCODE_RETURN);
    Type("/tmp/a.wad");
    TS_SelectWidget(window, button);
    EXPECT_EQ(path, "/tmp/a.wad");
    EXPECT_EQ(changed, 1);
    EXPECT_FALSE(SDL_IsTextInputActive());
}

TEST_F(FileSelectorTest, ClickStartsEditing) {
    Open(34);
    // Column 5 is past the marker, inside the input box that starts at column 2, so the click has
    // to be passed on to it.
    Click(selector->x + 5, selector->y);
    EXPECT_EQ(selector->inputbox->editing, 1);
    Type("p");
    DispatchKey(SDL_SCANCODE_RETURN);
    EXPECT_EQ(path, "p");
}

// Backspace while not editing clears the whole path at once, with no Return to confirm it.
TEST_F(FileSelectorTest, BackspaceEmptiesThePath) {
    path = "/games/zarn.wad";
    Open(34);
    DispatchKey(SDL_SCANCODE_BACKSPACE);
    EXPECT_EQ(path, "");
}

TEST_F(FileSelectorTest, PathsUpTo1024Characters) {
    Open(34);
    // Keys go straight to the widget here, without passing through the event queue.
    TS_WidgetKeyPress(selector, KC_ENTER);
    for (int i = 0; i < 1030; ++i) {
        TS_WidgetKeyPress(selector, 'a' + i % 26);
    }
    TS_WidgetKeyPress(selector, KC_ENTER);
    ASSERT_EQ(path.size(), 1024u);
    // The last 6 of 1030 characters are dropped. Character 1020 is 'a' + 1020 % 26 = 'a' + 6 =
    // 'g', so the kept text must end in "ghij"; losing characters at the front would shift these
    // letters.
    EXPECT_EQ(path.substr(1020), "ghij");
    EXPECT_EQ(changed, 1);
}

TEST_F(FileSelectorTest, KeepsPromptAndExtensions) {
    const char *directory[] = {TS_DIRECTORY, nullptr};
    TS_FileSelector *dir = TS_NewFileSelector(&path, 20, "Choose a folder", directory);
    EXPECT_STREQ(dir->prompt, "Choose a folder");
    EXPECT_STREQ(dir->extensions[0], "__directory__");
    // This selector was not added to a window, so the test has to destroy it itself.
    TS_DestroyWidget(dir);
}

}  // namespace
