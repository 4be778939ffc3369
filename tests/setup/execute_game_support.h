#pragma once

// Shared by the tests of the start, join, warp and server-list windows: a game chosen
// with chosen data files installed in the test directory, keys through the event
// loop's dispatch, and looks at the screen and the widget tree.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "config_values.h"
#include "d_iwad.h"
#include "d_mode.h"
#include "dialog_steps.h"
#include "execute_game.h"
#include "headless_screen.h"
#include "isolation.h"
#include "launch_support.h"
#include "m_argv.h"
#include "screen_text.h"
#include "ts_button.h"
#include "ts_desktop.h"
#include "ts_label.h"
#include "ts_screen.h"
#include "ts_scrollpane.h"
#include "ts_table.h"
#include "ts_window.h"

namespace execute_game_test {

using launch_test::LogValues;
using tamber_test::CloseWindows;
using tamber_test::Press;
using tamber_test::Screen;
using tamber_test::Shown;
using tamber_test::Type;

enum Game { ZARN = 0, GRAVANE = 1, VARKA = 2, KESTEL = 3 };

// The game as the setup sequence chooses it, with exactly these main data files in the
// current directory (where the data-file search looks first) and the settings at their
// start.
inline void ChooseGame(Game game, const std::vector<std::string> &wads) {
    for (const IwadEntry &entry : iwads) {
        std::filesystem::remove(tamber_test::TestDir() / entry.wad_name);
    }
    for (const std::string &wad : wads) {
        tamber_test::WriteFile(wad, "IWAD");
    }
    const MissionConfig &config = mission_configs[game];
    tamber_test::StartProgramAs(std::string("tamber-") + config.name + "-setup");
    ApplyMissionConfig(config);
    multiplayer_settings = MultiplayerSettings{};
}

// Every widget below root (root included), depth first in cell order, through
// tables, windows and scroll panes.
inline void ForEachWidget(TS_Widget *root, const std::function<void(TS_Widget *)> &visit) {
    visit(root);
    if (root->widget_class == &ts_scrollpane_class) {
        ForEachWidget(static_cast<TS_ScrollPane *>(root)->child, visit);
        return;
    }
    if (auto *table = dynamic_cast<TS_Table *>(root)) {
        for (TS_Widget *cell : table->widgets) {
            if (TS_TableCellIsWidget(cell)) {
                ForEachWidget(cell, visit);
            }
        }
    }
}

// The widgets of one kind below root, in order.
template <typename Kind>
std::vector<Kind *> WidgetsOf(TS_Widget *root, const TS_WidgetClass *widget_class) {
    std::vector<Kind *> found;
    ForEachWidget(root, [&](TS_Widget *widget) {
        if (widget->widget_class == widget_class) {
            found.push_back(static_cast<Kind *>(widget));
        }
    });
    return found;
}

// The button labelled text below root, or null.
inline TS_Button *FindButton(TS_Widget *root, const std::string &label) {
    for (TS_Button *button : WidgetsOf<TS_Button>(root, &ts_button_class)) {
        if (button->label == label) {
            return button;
        }
    }
    return nullptr;
}

// The cells of a table below its column-width row, row by row: a label's or a button's
// text, "" for an empty cell or one that another widget spans.
inline std::vector<std::vector<std::string>> TableCells(const TS_Table *table) {
    std::vector<std::vector<std::string>> rows;
    const std::size_t columns = static_cast<std::size_t>(table->columns);
    for (std::size_t i = columns; i < table->widgets.size(); ++i) {
        if ((i - columns) % columns == 0) {
            rows.emplace_back();
        }
        TS_Widget *cell = table->widgets[i];
        std::string text;
        if (TS_TableCellIsWidget(cell) && cell->widget_class == &ts_button_class) {
            text = static_cast<TS_Button *>(cell)->label;
        } else if (TS_TableCellIsWidget(cell) && cell->widget_class == &ts_label_class) {
            text = static_cast<TS_Label *>(cell)->label;
        }
        rows.back().push_back(text);
    }
    return rows;
}

// Installs the stand-in game beside the program under the current game's name, with
// its log in the test directory.
inline void InstallStandInGame() {
    std::filesystem::copy_file(std::string(TAMBER_BUILD_DIR) + "/tools/standin-game/tamber-standin-game",
                               tamber_test::TestDir() / GetGameExecutable());
    setenv("TAMBER_STANDIN_LOG", (tamber_test::TestDir() / "game.log").c_str(), 1);
}

// The screen open for the test; every window closed at its end.
using DialogTest = tamber_test::ScreenTest;

}  // namespace execute_game_test
