/*
 * Passes the address on for the call, turning a missing one into null.
 */
#include "help_page.h"

#include <optional>
#include <string>

#include "m_dirs.h"

void SetWindowHelpPage(TS_Window *window, const char *page) {
    const std::optional<std::string> url = M_HelpPageURL(page);
    TS_SetWindowHelpURL(window, url ? url->c_str() : nullptr);
}
