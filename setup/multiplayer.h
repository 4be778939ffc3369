#pragma once

#include <array>
#include <ctime>
#include <string>

struct TS_Widget;

// The player name and the chat macros, with the "Multiplayer Configuration" window,
// and the message-to-player keys of each game.

inline constexpr int CHAT_MACRO_COUNT = 10;

// The words of a random player name: an adjective and a noun.
extern const std::array<const char *, 41> player_name_adjectives;
extern const std::array<const char *, 25> player_name_nouns;

// The chat macros' defaults, chatmacro0 first.
extern const std::array<const char *, CHAT_MACRO_COUNT> chat_macro_defaults;

// Binds "player_name", "chatmacro0" to "chatmacro9" and the current game's
// message-to-player keys (with their defaults).
void BindMultiplayerVariables();

// Gives every empty chat macro its default.
void SetChatMacroDefaults();

// Gives an empty player name a random one; returns the name.
const std::string &SetPlayerNameDefault();

// An adjective and a noun, joined by a blank, chosen from the clock.
std::string RandomPlayerName();

// Points the random name's clock at another function (null: the real time). For tests.
void SetPlayerNameClock(std::time_t (*clock)());

// Opens the "Multiplayer Configuration" window.
void OpenMultiplayerConfigDialog(TS_Widget *widget, void *user_data);
