// The page window. Call flow:
//   LayOutPage  - the text form parsed line by line (ParseInline for links and escapes)
//                 and wrapped to the text width: headings, text lines (Wrap) and tables
//                 (LayOutTable), then each link's first line noted
//   PagerDraw   - the visible lines, the focused link highlighted, the scroll bar
// Input: PagerKeyPress / PagerMousePress scroll, step between links (StepLink) and
// follow them (FollowLink, which keeps the page left for Back).
#include "ts_pager.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "ts_draw.h"
#include "ts_input.h"
#include "ts_screen.h"
#include "ts_utf8.h"
#include "ts_window_action.h"

namespace {

// The pager fills the screen between the desktop's title line and its bottom bar.
constexpr int PAGER_W = 74;
constexpr int PAGER_H = 17;
constexpr int TEXT_W = PAGER_W - 2;  // a blank column, then the scroll bar
constexpr int WHEEL_STEP = 3;
constexpr int TABLE_INDENT = 2;
constexpr int TABLE_GAP = 2;
// A table's last column, squeezed to fit, keeps at least this width.
constexpr int MIN_LAST_COLUMN_W = 12;

// Applies to a whole line. SetCellColors gives headings and table headers the same colour, and a
// link's own colour goes before either.
enum class LineStyle { TEXT, HEADING, TABLE_HEADER };

// A character of laid-out text and the link it belongs to (-1: none).
struct Cell {
    // A code point. Layout, drawing and mouse hits all count one cell as one screen column.
    unsigned int c;
    // An index into the links of the same page, so cells and links have to stay together and links
    // must not be reordered.
    int link;
};
using Run = std::vector<Cell>;

struct ViewLine {
    // Not padded to the text width; PagerDraw blanks the rest of the row.
    Run cells;
    LineStyle style = LineStyle::TEXT;
};

struct Link {
    // As written in the page, possibly relative and with a "#anchor"; FollowLink resolves it only
    // when the link is followed.
    std::string target;
    // Stays 0 until the last step of LayOutPage, since wrapping decides where the link ends up.
    int line = 0;  // the view line where it starts
};

// Refers to its own parts by index, not by pointer, so that FollowLink can copy it and move it
// into the history.
struct Page {
    // Also the base that relative link targets are resolved against.
    std::string url;
    std::string title;
    std::vector<ViewLine> lines;
    std::vector<Link> links;  // in reading order
    // Anchor name to the view line of its heading. Where a name occurs twice, emplace keeps the
    // first.
    std::map<std::string, int, std::less<>> anchors;
};

// A page as it was left, for Back.
struct Place {
    // The laid-out page itself, so going back does not call the reader again.
    Page page;
    int top;
    int link;
};

struct Pager : TS_Widget {
    TS_Window *window = nullptr;
    TS_PageReader reader = nullptr;
    Page page;
    // Written through ScrollTo, which keeps it between 0 and MaxTop.
    int top = 0;    // first view line shown
    // May point to a link that has been scrolled out of view; LinkVisible is asked before it is
    // used.
    int link = -1;  // focused link, -1: none
    std::vector<Place> history;
};

// Characters of text with its links (added to links) and escapes resolved.
Run ParseInline(std::string_view text, std::vector<Link> *links) {
    // The copy ends in a null byte, which a view into the middle of the page's text does not, and
    // the decoder gets only a pointer.
    const std::string owned(text);
    const char *p = owned.c_str();
    const char *end = p + owned.size();
    Run run;
    // Appends one character and moves p past it, by one byte even when decoding fails, so the
    // loops below make progress.
    auto take = [&](int link) {
        const char *before = p;
        unsigned int c = TS_DecodeUTF8(&p);
        if (p == before) {  // undecodable: shown as it is, one byte
            c = static_cast<unsigned char>(*p++);
        }
        run.push_back({c, link});
    };
    while (p < end) {
        // The character after a backslash is taken literally, so "\[" does not open a link. A
        // backslash at the very end is shown as it is.
        if (*p == '\\' && p + 1 < end) {
            ++p;
            take(-1);
        } else if (*p == '[') {
            // "[label](target)", the label's brackets escaped; anything else is literal.
            const char *q = p + 1;
            // Looks for the closing bracket, stepping over escaped pairs: in "[a\]b](x.html)" it
            // stops at the second "]".
            while (q < end && *q != ']') {
                q += *q == '\\' && q + 1 < end ? 2 : 1;
            }
            // Becomes end both when no "(" follows the bracket and when no ")" is found. The
            // target stops at the first ")", so it cannot contain one.
            const char *close = q < end && q + 1 < end && q[1] == '(' ? std::find(q + 2, end, ')') : end;
            // Only the "[" is taken as text; what follows it is parsed again as usual and may
            // still hold a link.
            if (close == end) {
                take(-1);
                continue;
            }
            // Read before the push, so it is the new link's index. As links may already hold those
            // of earlier lines, indexes run through the whole page.
            const int link = static_cast<int>(links->size());
            links->push_back({std::string(q + 2, close), 0});
            p += 1;
            while (p < q) {
                if (*p == '\\') {
                    ++p;
                }
                take(link);
            }
            p = close + 1;
        } else {
            take(-1);
        }
    }
    return run;
}

// Columns of a wrapped line's continuation: its indentation and list mark.
int HangingIndent(const Run &run) {
    // "12. text" gives 4 and "  * item" also gives 4, so continuation lines stand under the text
    // and not under the mark. Without a mark followed by a space, only the leading spaces count.
    size_t i = 0;
    while (i < run.size() && run[i].c == ' ') {
        ++i;
    }
    size_t mark = i;
    while (mark < run.size() && run[mark].c >= '0' && run[mark].c <= '9') {
        ++mark;
    }
    const bool numbered = mark > i && mark < run.size() && run[mark].c == '.';
    const bool bullet = mark == i && mark < run.size() && run[mark].c == '*';
    if ((numbered || bullet) && mark + 1 < run.size() && run[mark + 1].c == ' ') {
        return static_cast<int>(mark + 2);
    }
    return static_cast<int>(i);
}

// The run broken at spaces into lines of at most width cells (a word longer than a
// line is cut); continuation lines start with hang spaces.
std::vector<Run> Wrap(const Run &run, int width, int hang) {
    std::vector<Run> lines;
    size_t pos = 0;
    bool first = true;
    // A hanging indent of half the width or more is dropped, to leave continuation lines room for
    // text.
    hang = hang < width / 2 ? hang : 0;
    // Runs at least once, so an empty run gives one empty line; that is how blank lines between
    // paragraphs survive. A run that is not empty needs a width above 0, or pos would not advance.
    do {
        const size_t avail = static_cast<size_t>(first ? width : width - hang);
        size_t stop = run.size();
        size_t next = stop;
        if (run.size() - pos > avail) {
            stop = pos + avail;
            // Starts at the first cell that no longer fits, so a line that ends exactly before a
            // space is kept whole. With width 10, "hello world foo" is searched back from index 10
            // to the space at 5, giving "hello" and then "world foo".
            size_t space = stop;
            while (space > pos && run[space].c != ' ') {
                --space;
            }
            // A break inside the indentation would leave an empty line.
            const size_t indent_end = first ? static_cast<size_t>(HangingIndent(run)) : pos;
            // Without a usable space the line is cut at the full width: a word of 100 cells in 72
            // columns becomes 72 and 28.
            if (space > indent_end) {
                stop = space;
            }
            // The spaces at the break are dropped, or the next line would begin with them and
            // stand out of alignment.
            next = stop;
            while (next < run.size() && run[next].c == ' ') {
                ++next;
            }
        }
        // The indentation belongs to no link, so a wrapped link is neither coloured nor clickable
        // there.
        Run line(first ? 0 : static_cast<size_t>(hang), Cell{' ', -1});
        line.insert(line.end(), run.begin() + static_cast<std::ptrdiff_t>(pos),
                    run.begin() + static_cast<std::ptrdiff_t>(stop));
        lines.push_back(std::move(line));
        pos = next;
        first = false;
    } while (pos < run.size());
    return lines;
}

// A row's cells, split at each unescaped "|" after the leading one.
std::vector<std::string_view> TableCells(std::string_view row) {
    std::vector<std::string_view> cells;
    // Takes for granted that the row begins with "|", which LayOutPage checks. "|a|b" gives two
    // cells; a closing "|" would add a third, empty one.
    size_t start = 1;
    for (size_t i = 1; i <= row.size(); ++i) {
        if (i == row.size() || row[i] == '|') {
            cells.push_back(row.substr(start, i - start));
            start = i + 1;
        } else if (row[i] == '\\') {
            // Steps over the escaped character, so "\|" does not split. The backslash stays in the
            // cell for ParseInline to resolve.
            ++i;
        }
    }
    return cells;
}

// Works in passes: all cells are parsed and the columns measured, then the last column is narrowed
// if the table is too wide, then each row is wrapped and written out. The widths must be final
// before any row is wrapped.
void LayOutTable(const std::vector<std::string_view> &rows, Page *page) {
    std::vector<std::vector<Run>> table;
    std::vector<int> widths;
    for (std::string_view row : rows) {
        std::vector<Run> &cells = table.emplace_back();
        for (std::string_view cell : TableCells(row)) {
            // Going row by row and cell by cell keeps the page's links in reading order, which
            // StepLink depends on.
            cells.push_back(ParseInline(cell, &page->links));
            // Rows may differ in their number of cells; the list of widths grows to fit the
            // longest.
            if (widths.size() < cells.size()) {
                widths.push_back(0);
            }
            widths[cells.size() - 1] =
                std::max(widths[cells.size() - 1], static_cast<int>(cells.back().size()));
        }
    }
    int total = TABLE_INDENT;
    for (int w : widths) {
        total += w + TABLE_GAP;
    }
    total -= TABLE_GAP;
    // Only the last column gives way. Widths of 20 and 60 make 2 + 22 + 62 - 2 = 84 columns, 12
    // more than the 72 there are, so the last one shrinks to 48.
    if (total > TEXT_W && !widths.empty()) {
        widths.back() = std::max(widths.back() - (total - TEXT_W), MIN_LAST_COLUMN_W);
    }
    // For widths of 20 and 48 the columns start at cells 2 and 24.
    std::vector<size_t> column_start{TABLE_INDENT};
    for (int w : widths) {
        column_start.push_back(column_start.back() + static_cast<size_t>(w + TABLE_GAP));
    }
    for (size_t r = 0; r < table.size(); ++r) {
        std::vector<std::vector<Run>> wrapped;
        size_t height = 1;
        for (size_t c = 0; c < table[r].size(); ++c) {
            wrapped.push_back(Wrap(table[r][c], widths[c], 0));
            height = std::max(height, wrapped.back().size());
        }
        // A row is as tall as its tallest cell. Shorter cells have nothing to add on the later
        // lines, and the padding below keeps their column blank.
        for (size_t l = 0; l < height; ++l) {
            ViewLine &line = page->lines.emplace_back();
            line.style = r == 0 ? LineStyle::TABLE_HEADER : LineStyle::TEXT;
            line.cells.assign(TABLE_INDENT, Cell{' ', -1});
            for (size_t c = 0; c < wrapped.size(); ++c) {
                if (l < wrapped[c].size()) {
                    line.cells.insert(line.cells.end(), wrapped[c][l].begin(), wrapped[c][l].end());
                }
                if (c + 1 < wrapped.size()) {
                    // Only ever pads: Wrap keeps each piece within its column's width, so the line
                    // has not yet reached the next column's start.
                    line.cells.resize(column_start[c + 1], Cell{' ', -1});
                }
            }
        }
    }
}

// Used for the title, which has no cells to carry links: labels and escapes are resolved as in the
// body and the collected links are thrown away.
std::string PlainText(std::string_view text) {
    std::string plain;
    char buffer[4];
    std::vector<Link> links;  // a link's label is text here
    for (const Cell &cell : ParseInline(text, &links)) {
        plain.append(buffer, TS_EncodeUTF8(buffer, cell.c));
    }
    return plain;
}

Page LayOutPage(const std::string &url, std::string_view text) {
    Page page;
    page.url = url;
    std::vector<std::string_view> lines;
    // A newline at the very end of the text adds no empty line, since the loop stops once start
    // reaches the size.
    for (size_t start = 0; start < text.size();) {
        size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    // The first line becomes the window's title and is not shown in the page itself.
    if (!lines.empty()) {
        page.title = PlainText(lines.front());
        lines.erase(lines.begin());
    }
    // The empty line under the title.
    if (!lines.empty() && lines.front().empty()) {
        lines.erase(lines.begin());
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        if (line.starts_with('|')) {
            size_t rows_end = i;
            // Neighbouring rows have to be laid out together, because they share their column
            // widths.
            while (rows_end < lines.size() && lines[rows_end].starts_with('|')) {
                ++rows_end;
            }
            LayOutTable({lines.begin() + static_cast<std::ptrdiff_t>(i),
                         lines.begin() + static_cast<std::ptrdiff_t>(rows_end)},
                        &page);
            // Left on the table's last row; the loop's own increment moves past it.
            i = rows_end - 1;
            continue;
        }
        LineStyle style = LineStyle::TEXT;
        if (line.starts_with("## ")) {
            line.remove_prefix(3);
            style = LineStyle::HEADING;
            // For "Setup {#setup}", 14 characters with the marker at 5, the name is the 5
            // characters from position 8, and "Setup" is what remains to be shown.
            const size_t anchor = line.rfind(" {#");
            if (anchor != std::string_view::npos && line.ends_with('}')) {
                // The heading has not been added yet, so the current number of lines is the index
                // its first line will get.
                page.anchors.emplace(line.substr(anchor + 3, line.size() - anchor - 4),
                                     static_cast<int>(page.lines.size()));
                line = line.substr(0, anchor);
            }
        }
        const Run run = ParseInline(line, &page.links);
        for (Run &wrapped : Wrap(run, TEXT_W, HangingIndent(run))) {
            page.lines.push_back({std::move(wrapped), style});
        }
    }
    // Goes from the bottom up, so the last value written for a link that spans several lines is
    // its topmost one.
    for (int l = static_cast<int>(page.lines.size()) - 1; l >= 0; --l) {
        for (const Cell &cell : page.lines[static_cast<size_t>(l)].cells) {
            if (cell.link >= 0) {
                page.links[static_cast<size_t>(cell.link)].line = l;
            }
        }
    }
    return page;
}

int MaxTop(const Pager *pager) {
    // 100 lines give 83, so the last screen is full; a page of 17 lines or fewer gives 0 and
    // cannot scroll.
    return std::max(static_cast<int>(pager->page.lines.size()) - PAGER_H, 0);
}

void ScrollTo(Pager *pager, int top) {
    pager->top = std::clamp(top, 0, MaxTop(pager));
}

// Goes by the line where the link starts: a wrapped link whose first line is above the view does
// not count as visible.
bool LinkVisible(const Pager *pager, int link) {
    if (link < 0) {
        return false;
    }
    const int line = pager->page.links[static_cast<size_t>(link)].line;
    return line >= pager->top && line < pager->top + PAGER_H;
}

// The next link in reading order (dir 1) or the previous (-1): from the focused one
// when it is in view, else from the edge of the view; scrolled into view.
void StepLink(Pager *pager, int dir) {
    const std::vector<Link> &links = pager->page.links;
    const int count = static_cast<int>(links.size());
    int next = -1;
    if (LinkVisible(pager, pager->link)) {
        next = pager->link + dir;
    } else if (dir > 0) {
        // When no link starts at or below the top, this gives count, which the range check below
        // turns away.
        next = static_cast<int>(
            std::find_if(links.begin(), links.end(), [&](const Link &l) { return l.line >= pager->top; }) -
            links.begin());
    } else {
        // The last link that starts above the view's lower edge, or -1 when there is none.
        for (next = count - 1; next >= 0 && links[static_cast<size_t>(next)].line >= pager->top + PAGER_H;) {
            --next;
        }
    }
    // At either end of the page the focus stays where it is; it does not wrap round.
    if (next < 0 || next >= count) {
        return;
    }
    pager->link = next;
    const int line = links[static_cast<size_t>(next)].line;
    if (line < pager->top) {
        ScrollTo(pager, line);
    } else if (line >= pager->top + PAGER_H) {
        ScrollTo(pager, line - PAGER_H + 1);
    }
}

void ShowPage(Pager *pager, Page page, int top, int link) {
    // The page is replaced before ScrollTo runs, because the limit for top comes from the new
    // page's length.
    pager->page = std::move(page);
    pager->window->title = pager->page.title;
    ScrollTo(pager, top);
    pager->link = link;
}

// "dir/page.html" from the directory of base and a relative address, "." and ".."
// steps resolved; an address with a scheme stands as it is.
std::string ResolveAddress(const std::string &base, const std::string &address) {
    if (address.find("://") != std::string::npos) {
        return address;
    }
    // Everything up to the last slash. Without a slash rfind gives npos, and adding 1 wraps to 0,
    // so the directory is empty.
    std::string resolved = base.substr(0, base.rfind('/') + 1);
    std::string_view rest = address;
    for (;;) {
        if (rest.starts_with("./")) {
            rest.remove_prefix(2);
        } else if (rest.starts_with("../") && resolved.size() > 1) {
            rest.remove_prefix(3);
            resolved.erase(resolved.rfind('/', resolved.size() - 2) + 1);
        } else {
            break;
        }
    }
    return resolved + std::string(rest);
}

void FollowLink(Pager *pager, int link) {
    // A reference into the current page, so it must not be used once that page has been moved into
    // the history; address and anchor are copies.
    const std::string &target = pager->page.links[static_cast<size_t>(link)].target;
    const size_t hash = target.find('#');
    const std::string address = target.substr(0, hash);
    const std::string anchor = hash == std::string::npos ? "" : target.substr(hash + 1);
    Page page;
    if (address.empty()) {
        // A bare "#anchor" stays on the same page. It is copied, as the original goes into the
        // history and both are needed.
        page = pager->page;
    } else {
        const std::string url = ResolveAddress(pager->page.url, address);
        const std::optional<std::string> text = pager->reader(url);
        if (!text) {
            return;  // not a page we can show: the link stays where it is
        }
        page = LayOutPage(url, *text);
    }
    // An anchor the page does not have shows it from the top.
    const auto found = page.anchors.find(anchor);
    const int top = found != page.anchors.end() ? found->second : 0;
    // The history entry takes the old page by move, so this has to come before ShowPage assigns
    // the new one. It records the followed link, which is focused again after Back.
    pager->history.push_back({std::move(pager->page), pager->top, link});
    ShowPage(pager, std::move(page), top, -1);
}

void GoBack(Pager *pager) {
    if (pager->history.empty()) {
        return;
    }
    // Moved out before pop_back destroys the entry.
    Place place = std::move(pager->history.back());
    pager->history.pop_back();
    ShowPage(pager, std::move(place.page), place.top, place.link);
}

void PagerSizeCalc(TS_Widget *widget) {
    widget->w = PAGER_W;
    widget->h = PAGER_H;
}

void SetCellColors(const Pager *pager, const ViewLine &line, const Cell &cell) {
    // The first test is needed because plain text and an empty focus are both -1; without it all
    // plain text would be highlighted when no link is focused.
    if (cell.link >= 0 && cell.link == pager->link) {
        TS_BGColor(TS_COLOR_GREY, 0);
        TS_FGColor(TS_COLOR_BLACK);
        return;
    }
    TS_BGColor(TS_COLOR_BLUE, 0);
    if (cell.link >= 0) {
        TS_FGColor(TS_COLOR_BRIGHT_CYAN);
    } else if (line.style != LineStyle::TEXT) {
        TS_FGColor(TS_COLOR_BRIGHT_WHITE);
    } else {
        TS_FGColor(TS_COLOR_GREY);
    }
}

void PagerDraw(TS_Widget *widget) {
    auto *pager = static_cast<Pager *>(widget);
    bool link_marked = false;
    for (int row = 0; row < PAGER_H; ++row) {
        TS_GotoXY(pager->x, pager->y + row);
        const size_t index = static_cast<size_t>(pager->top + row);
        int drawn = 0;
        // Rows past the end of a short page draw no cells and are blanked in full below.
        if (index < pager->page.lines.size()) {
            const ViewLine &line = pager->page.lines[index];
            for (const Cell &cell : line.cells) {
                // Room for the four bytes of the longest UTF-8 sequence and the terminator, which
                // is written at the end the encoder returns.
                char buffer[5];
                *TS_EncodeUTF8(buffer, cell.c) = '\0';
                SetCellColors(pager, line, cell);
                if (cell.link >= 0 && cell.link == pager->link && !link_marked) {
                    TS_MarkEditPosition();  // the focus cell: the focused link's first cell shown
                    link_marked = true;
                }
                TS_DrawString(buffer);
                ++drawn;
            }
        }
        // The last cell may have been the focused link, whose grey would otherwise run on to the
        // edge.
        TS_BGColor(TS_COLOR_BLUE, 0);
        TS_DrawPaddedString("", static_cast<unsigned int>(std::max(TEXT_W - drawn, 0)));
    }
    if (MaxTop(pager) > 0) {
        TS_DrawVertScrollbar(pager->x + PAGER_W - 1, pager->y, PAGER_H, pager->top, MaxTop(pager));
    }
}

int PagerKeyPress(TS_Widget *widget, KeyCode key) {
    auto *pager = static_cast<Pager *>(widget);
    switch (key) {
        case KC_UP:
            ScrollTo(pager, pager->top - 1);
            return 1;
        case KC_DOWN:
            ScrollTo(pager, pager->top + 1);
            return 1;
        case KC_PGUP:
            // One line less than the view, so the line that was at the edge is still shown after
            // the jump.
            ScrollTo(pager, pager->top - (PAGER_H - 1));
            return 1;
        case KC_PGDN:
            ScrollTo(pager, pager->top + (PAGER_H - 1));
            return 1;
        case KC_HOME:
            ScrollTo(pager, 0);
            return 1;
        case KC_END:
            ScrollTo(pager, MaxTop(pager));
            return 1;
        case KC_TAB:
            StepLink(pager, TS_GetModifierState(TS_MOD_SHIFT) ? -1 : 1);
            return 1;
        case KC_LEFT:
        case KC_RIGHT:
            StepLink(pager, key == KC_LEFT ? -1 : 1);
            return 1;
        case KC_ENTER:
            // A focused link that has been scrolled away is not followed, as the reader could not
            // see which one it is; the key still counts as handled.
            if (LinkVisible(pager, pager->link)) {
                FollowLink(pager, pager->link);
            }
            return 1;
        case KC_BACKSPACE:
            GoBack(pager);
            return 1;
        default:
            return 0;
    }
}

int PagerMousePress(TS_Widget *widget, int x, int y, KeyCode button) {
    auto *pager = static_cast<Pager *>(widget);
    if (button == KC_MOUSE_WHEELUP || button == KC_MOUSE_WHEELDOWN) {
        ScrollTo(pager, pager->top + (button == KC_MOUSE_WHEELUP ? -WHEEL_STEP : WHEEL_STEP));
        return 1;
    }
    if (button != KC_MOUSE_LEFT) {
        return 0;
    }
    // A position above or left of the pager becomes a huge unsigned number and fails the range
    // checks below, so negative values need no test of their own.
    const size_t index = static_cast<size_t>(pager->top + y - pager->y);
    const size_t column = static_cast<size_t>(x - pager->x);
    if (index < pager->page.lines.size() && column < pager->page.lines[index].cells.size()) {
        // The column serves directly as the cell's index, since PagerDraw starts each line at x
        // and draws one column per cell.
        const int link = pager->page.lines[index].cells[column].link;
        if (link >= 0) {
            // Set first, so the clicked link stays highlighted when the reader has no page for it.
            pager->link = link;
            FollowLink(pager, link);
            return 1;
        }
    }
    return 0;
}

const TS_WidgetClass pager_class = {
    .selectable = TS_AlwaysSelectable,
    .size_calc = PagerSizeCalc,
    .draw = PagerDraw,
    .key_press = PagerKeyPress,
    .destroy = nullptr,  // the members' destructors are enough
    .mouse_press = PagerMousePress,
    .layout = nullptr,
    .focus_change = nullptr,
};

// The handlers capture nothing and get the pager as user data, so they can call the same functions
// as PagerKeyPress.
TS_WindowAction *PagerAction(Pager *pager, KeyCode key, const char *label, TS_WidgetSignalFunc pressed) {
    TS_WindowAction *action = TS_NewWindowAction(key, label);
    TS_SignalConnect(action, "pressed", pressed, pager);
    return action;
}

}  // namespace

TS_Window *TS_OpenPager(const std::string &url, const std::string &text, TS_PageReader reader) {
    // Laid out before the window is made, because the window's title comes from the page; it is
    // then moved into the pager.
    Page page = LayOutPage(url, text);
    TS_Window *window = TS_NewWindow(page.title.c_str());
    TS_SetWindowPosition(window, TS_HORIZ_CENTER, TS_VERT_TOP, TS_SCREEN_W / 2, 1);
    auto *pager = new Pager;
    TS_InitWidget(pager, &pager_class);
    pager->window = window;
    // Kept for the links: the first page's text is passed in, and the reader is called only when a
    // link leads to another address.
    pager->reader = reader;
    pager->page = std::move(page);
    TS_AddWidget(window, pager);
    TS_SetWindowAction(window, TS_WINDOW_CENTER,
                       PagerAction(pager, KC_BACKSPACE, "Back",
                                   [](TS_Widget *, void *data) { GoBack(static_cast<Pager *>(data)); }));
    TS_SetWindowAction(window, TS_WINDOW_RIGHT,
                       PagerAction(pager, KC_TAB, "Next link",
                                   [](TS_Widget *, void *data) { StepLink(static_cast<Pager *>(data), 1); }));
    return window;
}
