#!/usr/bin/env python3
"""Writes the text form of every help page (data/help/**/NAME.html -> NAME.txt).

The in-program help window shows these when no browser can open the pages. They are
generated, never edited: run this after changing a page, and commit both. The test
suite runs it with --check, which fails when a text form differs from its page.

    tools/helptext/helptext.py [--check] [HELP_DIR]

The text form, which textscreen/ts_pager.h reads:
  - the first line is the page's title (its h1), then an empty line;
  - "## Heading" is a heading line; " {#id}" at its end names it for links;
  - a table row starts with "|" and separates its cells with "|"; the first row of a
    table is its header;
  - every other line is a paragraph, a list item ("  * ", "  1. ") or a definition
    (the term, then its text indented by four spaces), wrapped by the reader;
  - [label](address) is a link, the address relative to the page as in the HTML;
  - a backslash takes the next character literally.
"""

import html.parser
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_HELP_DIR = os.path.join(os.path.dirname(os.path.dirname(HERE)), "data", "help")

BLOCKS = {"p", "nav", "h1", "h2", "h3", "dt", "dd", "li", "tr"}
SKIPPED = {"head", "script", "style"}


def escape(text):
    return re.sub(r"([\\\[\]|#])", r"\\\1", text)


class PageText(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.title = None
        self.lines = []
        self.block = None  # (tag, id) of the block being read
        self.words = ""
        self.link = None  # address of the open link, its label in link_words
        self.link_words = ""
        self.lists = []  # open ul/ol: [tag, items so far]
        self.cells = None  # cells of the table row being read
        self.in_table = False
        self.skipping = 0

    def text(self, data):
        if self.link is not None:
            self.link_words += data
        else:
            self.words += data

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag in SKIPPED:
            self.skipping += 1
        elif tag in BLOCKS:
            self.block = (tag, attrs.get("id"))
            self.words = ""
            if tag == "tr":
                self.cells = []
        elif tag in ("td", "th"):
            self.words = ""
        elif tag in ("ul", "ol"):
            self.lists.append([tag, 0])
        elif tag == "table":
            self.in_table = True
        elif tag == "a" and self.block is not None:
            self.link = attrs.get("href", "")
            self.link_words = ""
        elif tag == "br":
            self.text(" ")

    def handle_endtag(self, tag):
        if tag in SKIPPED:
            self.skipping -= 1
        elif tag == "a" and self.link is not None:
            label = escape(collapse(self.link_words))
            self.words += f"[{label}]({self.link})" if self.link else label
            self.link = None
        elif tag in ("td", "th") and self.cells is not None:
            self.cells.append(collapse(self.words))
            self.words = ""
        elif tag in BLOCKS and self.block is not None and self.block[0] == tag:
            self.end_block(tag, self.block[1])
            self.block = None
        elif tag in ("ul", "ol"):
            self.lists.pop()
            self.lines.append("")
        elif tag in ("dl", "table"):
            self.in_table = False
            self.lines.append("")

    def handle_data(self, data):
        if not self.skipping and self.block is not None:
            self.text(data)

    def handle_charref(self, name):
        raise ValueError(f"unconverted reference {name}")

    def end_block(self, tag, anchor):
        words = collapse(self.words)
        if tag == "h1" and self.title is None:
            self.title = words
        elif tag in ("h2", "h3"):
            self.lines.append("## " + words + (f" {{#{anchor}}}" if anchor else ""))
            self.lines.append("")
        elif tag in ("p", "nav"):
            self.lines.append(words)
            self.lines.append("")
        elif tag == "dt":
            self.lines.append(words)
        elif tag == "dd":
            self.lines.append("    " + words)
        elif tag == "li":
            kind = self.lists[-1]
            kind[1] += 1
            mark = f"{kind[1]}." if kind[0] == "ol" else "*"
            self.lines.append(f"  {mark} {words}")
        elif tag == "tr":
            self.lines.append("|" + "|".join(self.cells))
            self.cells = None


def collapse(words):
    """Runs of white space as one space; literal text escaped, links already written."""
    words = re.sub(r"\s+", " ", words).strip()
    parts = re.split(r"(\[(?:\\.|[^\]\\])*\]\([^)]*\))", words)
    return "".join(part if i % 2 else escape(part) for i, part in enumerate(parts))


def page_text(html_text):
    parser = PageText()
    parser.feed(html_text)
    parser.close()
    if parser.title is None:
        raise ValueError("no h1 title")
    lines = [escape(parser.title), ""] + parser.lines
    text = "\n".join(lines)
    return re.sub(r"\n{3,}", "\n\n", text).strip("\n") + "\n"


def pages(help_dir):
    for root, _, files in sorted(os.walk(help_dir)):
        for name in sorted(files):
            if name.endswith(".html"):
                yield os.path.join(root, name)


def main(argv):
    check = "--check" in argv
    args = [a for a in argv if a != "--check"]
    help_dir = args[0] if args else DEFAULT_HELP_DIR
    stale = []
    for page in pages(help_dir):
        with open(page, encoding="utf-8") as f:
            text = page_text(f.read())
        target = page[: -len(".html")] + ".txt"
        if check:
            try:
                with open(target, encoding="utf-8") as f:
                    current = f.read()
            except FileNotFoundError:
                current = None
            if current != text:
                stale.append(target)
        else:
            with open(target, "w", encoding="utf-8") as f:
                f.write(text)
    if stale:
        print("Out of step with their pages (run tools/helptext/helptext.py):", file=sys.stderr)
        for target in stale:
            print("  " + target, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
