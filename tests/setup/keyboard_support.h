#pragma once

// Shared by the keyboard-window tests: finding the rows of a window, selecting a field
// inside nested tables and scroll panes, and pressing keys through the event loop.

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "d_mode.h"
#include "dialog_steps.h"
#include "keyboard.h"
#include "screen_text.h"
#include "ts_button.h"
#include "ts_checkbox.h"
#include "ts_desktop.h"
#include "ts_input.h"
#include "ts_keyinput.h"
#include "ts_label.h"
#include "ts_scrollpane.h"
#include "ts_strut.h"
#include "ts_table.h"
#include "ts_window.h"

namespace keyboard_test {

using tamber_test::CloseWindows;
using tamber_test::Press;

// Every widget below root (root included), depth first in cell order; scroll panes
// lead to their child.
inline void Walk(TS_Widget *widget, std::vector<TS_Widget *> &out) {
    out.push_back(widget);
    if (auto *table = dynamic_cast<TS_Table *>(widget)) {
        for (TS_Widget *cell : table->widgets) {
            if (TS_TableCellIsWidget(cell)) {
                Walk(cell, out);
            }
        }
    } else if (auto *pane = dynamic_cast<TS_ScrollPane *>(widget)) {
        Walk(pane->child, out);
    }
}

inline std::vector<TS_Widget *> Widgets(TS_Widget *root) {
    std::vector<TS_Widget *> widgets;
    Walk(root, widgets);
    return widgets;
}

// A key row: a label followed by a key input.
struct KeyRow {
    std::string label;
    TS_KeyInput *input;
};

inline std::vector<KeyRow> KeyRows(TS_Widget *root) {
    std::vector<KeyRow> rows;
    const std::vector<TS_Widget *> widgets = Widgets(root);
    for (size_t i = 1; i < widgets.size(); ++i) {
        auto *input = dynamic_cast<TS_KeyInput *>(widgets[i]);
        auto *label = dynamic_cast<TS_Label *>(widgets[i - 1]);
        if (input != nullptr && label != nullptr) {
            rows.push_back({label->label, input});
        }
    }
    return rows;
}

// The key input of the row with that label; null when there is none.
inline TS_KeyInput *FindKey(TS_Widget *root, const std::string &label) {
    for (const KeyRow &row : KeyRows(root)) {
        if (row.label == label) {
            return row.input;
        }
    }
    return nullptr;
}

inline TS_CheckBox *FindCheckBox(TS_Widget *root, const std::string &label) {
    for (TS_Widget *widget : Widgets(root)) {
        auto *checkbox = dynamic_cast<TS_CheckBox *>(widget);
        if (checkbox != nullptr && checkbox->label == label) {
            return checkbox;
        }
    }
    return nullptr;
}

inline TS_Button *FindButton(TS_Widget *root, const std::string &label) {
    for (TS_Widget *widget : Widgets(root)) {
        auto *button = dynamic_cast<TS_Button *>(widget);
        if (button != nullptr && button->label == label) {
            return button;
        }
    }
    return nullptr;
}

// The sections of a window of headed key rows, each as its name and the number of key
// rows under it, with a '+' in front when a blank row comes before the heading:
// "+Flying 3".
inline std::vector<std::string> Outline(TS_Widget *root) {
    std::vector<std::string> sections;
    std::string current;
    int rows = 0;
    bool blank_before = false;
    auto finish = [&] {
        if (!current.empty()) {
            sections.push_back(current + " " + std::to_string(rows));
        }
    };
    for (TS_Widget *widget : Widgets(root)) {
        if (auto *strut = dynamic_cast<TS_Strut *>(widget); strut != nullptr && strut->height == 1) {
            blank_before = true;
        } else if (auto *label = dynamic_cast<TS_Label *>(widget);
                   label != nullptr && label->label.starts_with(" - ") && label->label.ends_with(" - ")) {
            finish();
            current = (blank_before ? "+" : "") + label->label.substr(3, label->label.size() - 6);
            rows = 0;
            blank_before = false;
        } else if (dynamic_cast<TS_KeyInput *>(widget) != nullptr) {
            ++rows;
        }
    }
    finish();
    return sections;
}

// Makes the widget the selected one of every table around it, so that keys reach it.
inline void Select(TS_Widget *widget) {
    for (TS_Widget *child = widget, *parent = widget->parent; parent != nullptr;
         child = parent, parent = parent->parent) {
        if (auto *table = dynamic_cast<TS_Table *>(parent)) {
            TS_SelectWidget(table, child);
        }
    }
}

// Opens the field's prompt with Enter (Shift held when asked) and presses the key.
inline void Assign(TS_KeyInput *input, SDL_Scancode scancode, bool shift = false) {
    Select(input);
    TS_DrawDesktop();
    if (shift) {
        SDL_SetModState(KMOD_LSHIFT);
    }
    Press(SDL_SCANCODE_RETURN);
    SDL_SetModState(KMOD_NONE);
    Press(scancode);
}

// Makes the game with that name (as in the game table) the current one.
inline void UseGame(const std::string &name) {
    for (const MissionConfig &config : mission_configs) {
        if (name == config.name) {
            ApplyMissionConfig(config);
        }
    }
}

// The three keyboard windows: the main one and the two that its buttons open.
enum Window { MAIN, EXTRA, OTHER };

// Opens the keyboard window and, for EXTRA and OTHER, that window above it; returns the
// window on top.
inline TS_Window *Open(Window which) {
    OpenKeyboardDialog(nullptr, nullptr);
    if (which == EXTRA) {
        OpenExtraKeysDialog(nullptr, nullptr);
    } else if (which == OTHER) {
        OpenOtherKeysDialog(nullptr, nullptr);
    }
    return TS_GetActiveWindow();
}

// Closes the windows a test leaves open and ends a key prompt's input mode.
class KeyboardWindowsTest : public testing::Test {
  protected:
    void TearDown() override {
        CloseWindows();
        TS_SetInputMode(TS_INPUT_NORMAL);
    }
};

}  // namespace keyboard_test
