#pragma once

#include <optional>
#include <string>

#include "ts_window.h"

// A window that shows a page of text, wrapped to the window and scrolled with the
// arrows, Page Up/Down, Home/End and the wheel; Tab (Shift+Tab, Left/Right) moves
// between its links, Enter or a click follows one, Backspace goes back, Escape closes.
//
// The page's text form, UTF-8:
//   - the first line is the title, shown in the window's title bar;
//   - "## Heading" is a heading line; a trailing " {#id}" names it, for links to "page#id";
//   - a line starting with "|" is a table row, its cells separated by "|"; consecutive
//     rows form a table laid out in aligned columns, the first row its header;
//   - any other line is text, wrapped at spaces; its continuation lines keep its
//     indentation, plus the width of a leading "* " or "1. " mark;
//   - [label](address) is a link; the address is relative to the page's own;
//   - a backslash takes the next character literally.

// The text form of the page at an address; nothing when there is none.
typedef std::optional<std::string> (*TS_PageReader)(const std::string &url);

// Opens the window on the page at url, whose text form is given; links are read with
// reader. The desktop owns the window, as any other.
TS_Window *TS_OpenPager(const std::string &url, const std::string &text, TS_PageReader reader);
