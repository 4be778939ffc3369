#pragma once

#include <string>

#include "ts_inputbox.h"
#include "ts_widget.h"

// A path field: a marker (≡) and a string input box of 1024 characters. The path is
// typed (Enter starts editing, Enter confirms, Escape cancels); "changed" follows every
// confirmed edit.

// The extension list entry asking for a directory instead of a file.
inline constexpr const char *TS_DIRECTORY = "__directory__";

struct TS_FileSelector : TS_Widget {
    TS_InputBox *inputbox = nullptr;    // owned
    int size = 0;                       // display width
    const char *prompt = nullptr;       // not owned
    const char **extensions = nullptr;  // not owned: null-terminated, or {TS_DIRECTORY, null}
};

extern const TS_WidgetClass ts_fileselect_class;

// The prompt and the extensions are kept with the widget for a file-browsing dialog;
// there is none, so they change nothing.
TS_FileSelector *TS_NewFileSelector(std::string *variable, int size, const char *prompt,
                                    const char **extensions);
