// Call flow: OpenServerListDialog starts the search (broadcast or master server) and
// installs PollServerList as the event loop's periodic step -> each step runs one
// query step, whose callback AddServerRow appends a row per answering server, and sets
// its next run for the engine's next scheduled send (an arriving answer wakes the loop
// sooner) -> when the search is over the step removes itself; closing the window stops
// the search. A row's button runs SelectServer.
#include "server_list.h"

#include <cctype>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "d_iwad.h"
#include "d_mode.h"
#include "execute_game.h"
#include "net_io.h"
#include "net_query.h"
#include "net_structrw.h"
#include "ts_button.h"
#include "ts_desktop.h"
#include "ts_label.h"
#include "ts_scrollpane.h"
#include "ts_table.h"
#include "ts_window.h"

namespace {

// What picking a server needs of its answer.
struct ServerRow {
    int server_state;
    int players;
    int mode;
    int mission;
};

// The longest player count and description shown in a row.
constexpr std::size_t MAX_DESCRIPTION = 46;
// The longest wait between steps when the engine has nothing scheduled: the transport
// wakes the loop when an answer arrives or a lookup ends, so this only bounds a lost wake.
constexpr int MAX_STEP_WAIT_MS = 1000;

TS_Window *list_window = nullptr;
int rows_added = 0;
bool search_over = false;
// The rows' data, which their buttons point at; kept until the next search.
std::vector<std::unique_ptr<ServerRow>> rows;

// Nothing of the search goes on without its window: no step, no lookup, no socket.
void ListWindowClosed(TS_Widget *, void *) {
    TS_SetPeriodicCallback(nullptr, nullptr, 0);
    NET_StopQueries();
    list_window = nullptr;
}

}  // namespace

void OpenServerListDialog(ServerListKind kind) {
    const char *title;
    if (kind == SERVER_LIST_INTERNET) {
        // When the master server does not resolve, the search is already over and the
        // first step says that nothing was found.
        NET_MasterQuery();
        title = "Find Internet server";
    } else {
        NET_QueryLocalNetwork();
        title = "Find LAN server";
    }

    rows_added = 0;
    search_over = false;
    rows.clear();
    TS_Window *window = TS_NewWindow(title);
    list_window = window;
    TS_Table *table = TS_NewTable(3);
    TS_SetColumnWidths(table, 7, 22, 40);
    TS_AddWidget(window, TS_NewScrollPane(70, 10, table));

    TS_SetPeriodicCallback(PollServerList, table, 1);
    TS_SignalConnect(window, "closed", ListWindowClosed, nullptr);
}

void PollServerList(void *table) {
    if (search_over) {
        return;
    }
    if (NET_QueryStep(AddServerRow, table)) {
        const int delay = NET_QueryNextStepDelay();
        TS_SetPeriodicCallback(PollServerList, table, delay < 0 ? MAX_STEP_WAIT_MS : delay);
        return;
    }
    search_over = true;
    TS_SetPeriodicCallback(nullptr, nullptr, 0);
    if (rows_added == 0) {
        TS_AddWidgets(static_cast<TS_Table *>(table), TS_TABLE_EMPTY,
                      TS_NewLabel("No compatible servers found."));
    }
}

void AddServerRow(NetAddress *addr, const ServerQueryData *data, int ping, void *table) {
    if (data->protocol == NET_PROTOCOL_UNKNOWN) {
        return;
    }

    char ping_text[16];
    std::snprintf(ping_text, sizeof(ping_text), "%ims", ping);

    TS_Button *button = TS_NewButton(NET_AddressText(addr));
    rows.push_back(std::make_unique<ServerRow>(ServerRow{
        .server_state = data->server_state,
        .players = data->players,
        .mode = data->mode,
        .mission = data->mission,
    }));
    TS_SignalConnect(button, "pressed", SelectServer, rows.back().get());

    std::string description;
    if (data->players > 0) {
        char count[32];
        std::snprintf(count, sizeof(count), "(%d/%d) ", data->players, data->max_players);
        description = count;
    }
    // A line feed (which the packet rules let through) or any other control character
    // would break the row over several lines.
    for (const char c : data->description) {
        description += std::iscntrl(static_cast<unsigned char>(c)) ? ' ' : c;
    }
    if (description.size() > MAX_DESCRIPTION) {
        description.resize(MAX_DESCRIPTION);
    }

    TS_AddWidgets(static_cast<TS_Table *>(table), TS_NewLabel(ping_text), button,
                  TS_NewLabel(description.c_str()));
    ++rows_added;
}

void SelectServer(TS_Widget *widget, void *row_data) {
    const ServerRow row = *static_cast<const ServerRow *>(row_data);
    if (row.server_state != 0) {
        TS_MessageBox("Cannot connect to server", "Gameplay is already in progress\non this server.");
        return;
    }

    MultiplayerSettings &s = multiplayer_settings;
    s.connect_address = static_cast<TS_Button *>(widget)->label;

    if (row.players > 0) {
        const GameMission mission = static_cast<GameMission>(row.mission);
        const GameMode mode = static_cast<GameMode>(row.mode);
        const std::vector<const IwadEntry *> &installed = GetInstalledIwads();
        bool found = false;
        for (std::size_t i = 0; i < installed.size(); ++i) {
            if (installed[i]->mode == mode && installed[i]->mission == mission) {
                s.iwad_index = static_cast<int>(i);
                s.iwad_file = installed[i]->wad_name;
                found = true;
                break;
            }
        }
        if (!found) {
            TS_MessageBox(
                nullptr,
                "The game on this server seems to be:\n\n   %s\n\nbut the IWAD file %s is not "
                "found!\nWithout the required IWAD file, it may not be\npossible to join this game.",
                IwadDescriptionFor(mission, mode), IwadFileNameFor(mission, mode));
        }
    }

    TS_CloseWindow(list_window);
}
