/*
 * Keeps the player name and chat macros, binds them and the message keys to the configuration, and
 * builds the window that edits them. BeginSetup sets the order: binding first, then the two
 * default setters, then loading, so that values from the files replace the defaults. The setters
 * fill only empty strings. The window's input boxes work directly on the strings held here.
 */
#include "multiplayer.h"

#include <cstdio>
#include <cstdlib>

#include "d_mode.h"
#include "help_page.h"
#include "m_config.h"
#include "m_controls.h"
#include "m_misc.h"
#include "ts_inputbox.h"
#include "ts_label.h"
#include "ts_separator.h"
#include "ts_strut.h"
#include "ts_table.h"
#include "ts_window.h"

// The declared size must match the list: a larger one would leave null pointers at the end, which
// RandomPlayerName could pick. The longest name the two lists can form, "Philosophical
// Murkstalker", has 13 + 1 + 11 = 25 characters, the same figure the name's input box is given.
const std::array<const char *, 41> player_name_adjectives = {
    "Grumpy",    "Ecstatic",   "Surly",      "Prepared",      "Crafty",    "Alert",      "Sluggish",
    "Testy",     "Reluctant",  "Languid",    "Passive",       "Pacifist",  "Aggressive", "Hostile",
    "Bubbly",    "Giggly",     "Laughing",   "Crying",        "Frowning",  "Torpid",     "Lethargic",
    "Manic",     "Patient",    "Protective", "Philosophical", "Enquiring", "Debating",   "Furious",
    "Laid-Back", "Easy-Going", "Cromulent",  "Excitable",     "Tired",     "Exhausted",  "Ruminating",
    "Redundant", "Sporty",     "Ginger",     "Scary",         "Posh",      "Baby",
};

// Creatures and characters of the four games.
const std::array<const char *, 25> player_name_nouns = {
    "Gloomhound", "Cinderwisp", "Marrowjack", "Ashcrawler", "Vexling",     "Thornback",  "Grubwraith",
    "Skullmoth",  "Duskreaver", "Bilegeist",  "Slagbrute",  "Murkstalker", "Ironwarden", "Hexdrake",
    "Rustgolem",  "Emberfiend", "Fenwight",   "Gravecrab",  "Sootsprite",  "Voidmaw",    "Stormhusk",
    "Brinewyrm",  "Flintjaw",   "Mirehag",    "Zarnling",
};

// Indexed by macro number, so the first text belongs to chatmacro0 and appears in the window's
// last row, #10.
const std::array<const char *, CHAT_MACRO_COUNT> chat_macro_defaults = {
    "Regrouping at the start.",
    "Ready when you are.",
    "All clear over here.",
    "Low on health, cover me!",
    "Anyone got spare ammo?",
    "Nice shot!",
    "Follow me.",
    "Holding this spot.",
    "Agreed.",
    "No way.",
};

namespace {

std::string player_name;
std::array<std::string, CHAT_MACRO_COUNT> chat_macros;

// Null means the system time; a substitute clock makes the chosen name repeatable on a given C
// library.
std::time_t (*player_name_clock)() = nullptr;

// The message-to-player keys' defaults, player 1 first.
constexpr int ZARN_PLAYER_KEYS[] = {'g', 'i', 'b', 'r'};
constexpr int GRAVANE_PLAYER_KEYS[] = {'g', 'y', 'r', 'b'};
constexpr int VARKA_PLAYER_KEYS[] = {'b', 'r', 'y', 'g', 'j', 'w', 'h', 'p'};

// The array's length decides how many keys are bound, so the count and the defaults cannot
// disagree. With ZARN_PLAYER_KEYS, N is 4: entries 0 to 3 are set and the later ones are left
// alone.
template <std::size_t N>
void BindChatKeysWithDefaults(const int (&defaults)[N]) {
    M_BindChatKeys(static_cast<int>(N));
    for (std::size_t i = 0; i < N; ++i) {
        key_multi_msgplayer[i] = defaults[i];
    }
}

// For i from 0 to 9 the name takes 10 characters and a terminator, which fits the 16-byte buffer.
std::string ChatMacroName(int i) {
    char name[16];
    std::snprintf(name, sizeof(name), "chatmacro%i", i);
    return name;
}

}  // namespace

void BindMultiplayerVariables() {
    M_BindString("player_name", &player_name);
    for (int i = 0; i < CHAT_MACRO_COUNT; ++i) {
        M_BindString(ChatMacroName(i).c_str(), &chat_macros[i]);
    }

    switch (GetCurrentMission()) {
        case GameMission::zarn:
            BindChatKeysWithDefaults(ZARN_PLAYER_KEYS);
            break;
        case GameMission::gravane:
            BindChatKeysWithDefaults(GRAVANE_PLAYER_KEYS);
            break;
        case GameMission::varka:
            BindChatKeysWithDefaults(VARKA_PLAYER_KEYS);
            break;
        default:
            // The fourth game keeps no message keys in its files.
            break;
    }
}

// A macro that already has text is kept. Since BeginSetup calls this before loading, it does not
// refill a macro that the files leave blank.
void SetChatMacroDefaults() {
    for (int i = 0; i < CHAT_MACRO_COUNT; ++i) {
        if (chat_macros[i].empty()) {
            chat_macros[i] = chat_macro_defaults[i];
        }
    }
}

// The result refers to the module's own string, so a caller holding it also sees later changes
// from loading or from the input box.
const std::string &SetPlayerNameDefault() {
    if (player_name.empty()) {
        player_name = RandomPlayerName();
    }
    return player_name;
}

// The seed is the time in whole seconds, so two calls within the same second give the same name.
// Seeding also restarts the std::rand sequence for the whole program.
std::string RandomPlayerName() {
    const std::time_t now = player_name_clock != nullptr ? player_name_clock() : std::time(nullptr);
    std::srand(static_cast<unsigned int>(now));
    // The remainder keeps the index inside the list: a draw of 43 gives 43 % 41 = 2, "Surly", and
    // a following draw of 30 gives 30 % 25 = 5, "Thornback". The adjective must be drawn first for
    // a given seed to keep yielding the same name.
    const char *adjective = player_name_adjectives[std::rand() % player_name_adjectives.size()];
    const char *noun = player_name_nouns[std::rand() % player_name_nouns.size()];
    return M_StringJoin(adjective, " ", noun);
}

// Passing null returns to the system time.
void SetPlayerNameClock(std::time_t (*clock)()) {
    player_name_clock = clock;
}

void OpenMultiplayerConfigDialog(TS_Widget *, void *) {
    TS_Window *window = TS_NewWindow("Multiplayer Configuration");
    SetWindowHelpPage(window, "setup-multi-config");

    TS_Table *macros = TS_NewTable(2);
    // The macros table is placed in the window while still empty; the loop below fills it through
    // the pointer, one label and input box per row.
    TS_AddWidgets(window, TS_NewStrut(0, 1),
                  TS_NewHorizBox(TS_NewLabel("Player name:  "), TS_NewInputBox(&player_name, 25)),
                  TS_NewStrut(0, 1), TS_NewSeparator("Chat macros"), macros);

    // Rows #1 to #9 edit chatmacro1 to chatmacro9; the tenth, #10, edits chatmacro0.
    for (int i = 1; i <= CHAT_MACRO_COUNT; ++i) {
        char label_text[16];
        std::snprintf(label_text, sizeof(label_text), "#%i ", i);
        TS_Label *label = TS_NewLabel(label_text);
        TS_SetFGColor(label, 11);
        TS_AddWidgets(macros, label, TS_NewInputBox(&chat_macros[i % CHAT_MACRO_COUNT], 40));
    }
}
