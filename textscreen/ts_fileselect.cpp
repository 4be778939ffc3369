/*
 * Wraps a string input box as one widget with a two-column marker on its left. The selector takes
 * its width from the caller and its height from the box, then places the box in the columns that
 * remain. Key presses, mouse presses and focus changes pass straight to the box, and its "changed"
 * signal is emitted again on the selector.
 */
#include "ts_fileselect.h"

#include "ts_draw.h"
#include "ts_screen.h"

namespace {

// Code points a path may have.
constexpr int MAX_PATH_LENGTH = 1024;

// The input box sits right of the marker and a space.
void PlaceInputBox(TS_FileSelector *selector) {
    TS_InputBox *box = selector->inputbox;
    box->x = selector->x + 2;
    box->y = selector->y;
    // The width is unsigned, so one below 2 gives 0 instead of wrapping round; a selector 30 wide
    // leaves the box 28.
    box->w = selector->w >= 2 ? selector->w - 2 : 0;
    box->h = selector->h;
}

void InputBoxChanged(TS_Widget *, void *user_data) {
    TS_EmitSignal(static_cast<TS_FileSelector *>(user_data), "changed");
}

void FileSelectorSizeCalc(TS_Widget *widget) {
    auto *selector = static_cast<TS_FileSelector *>(widget);
    // The box is measured first because its height becomes the selector's; its width is replaced
    // later by PlaceInputBox.
    TS_CalcWidgetSize(selector->inputbox);
    selector->w = static_cast<unsigned int>(selector->size);
    selector->h = selector->inputbox->h;
}

void FileSelectorLayout(TS_Widget *widget) {
    PlaceInputBox(static_cast<TS_FileSelector *>(widget));
}

void FileSelectorDraw(TS_Widget *widget) {
    auto *selector = static_cast<TS_FileSelector *>(widget);
    PlaceInputBox(selector);
    // 0xF0 is a glyph index here, not UTF-8 text; it and the space fill the two columns that
    // PlaceInputBox skips.
    TS_DrawCodePageString("\xf0 ");
    TS_BGColor(TS_COLOR_BLACK, 0);
    TS_DrawWidget(selector->inputbox);
}

int FileSelectorKeyPress(TS_Widget *widget, KeyCode key) {
    return TS_WidgetKeyPress(static_cast<TS_FileSelector *>(widget)->inputbox, key);
}

int FileSelectorMousePress(TS_Widget *widget, int x, int y, KeyCode button) {
    return TS_WidgetMousePress(static_cast<TS_FileSelector *>(widget)->inputbox, x, y, button);
}

void FileSelectorFocusChange(TS_Widget *widget, int focused) {
    TS_SetWidgetFocus(static_cast<TS_FileSelector *>(widget)->inputbox, focused);
}

void FileSelectorDestroy(TS_Widget *widget) {
    auto *selector = static_cast<TS_FileSelector *>(widget);
    TS_DestroyWidget(selector->inputbox);
    selector->inputbox = nullptr;
}

}  // namespace

const TS_WidgetClass ts_fileselect_class = {
    .selectable = TS_AlwaysSelectable,
    .size_calc = FileSelectorSizeCalc,
    .draw = FileSelectorDraw,
    .key_press = FileSelectorKeyPress,
    .destroy = FileSelectorDestroy,
    .mouse_press = FileSelectorMousePress,
    .layout = FileSelectorLayout,
    .focus_change = FileSelectorFocusChange,
};

TS_FileSelector *TS_NewFileSelector(std::string *variable, int size, const char *prompt,
                                    const char **extensions) {
    auto *selector = new TS_FileSelector;
    TS_InitWidget(selector, &ts_fileselect_class);
    selector->inputbox = TS_NewInputBox(variable, MAX_PATH_LENGTH);
    selector->inputbox->parent = selector;
    selector->size = size;
    selector->prompt = prompt;
    selector->extensions = extensions;
    // InputBoxChanged casts this user data back to TS_FileSelector, so it has to be the selector,
    // not the box.
    TS_SignalConnect(selector->inputbox, "changed", InputBoxChanged, selector);
    return selector;
}
