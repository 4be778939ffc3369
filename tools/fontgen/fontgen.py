#!/usr/bin/env python3
"""Generates the text screen's glyph tables (textscreen/ts_font_*.cpp).

Run once after changing a source or a rule here; the generated files are committed,
so the build needs neither this script nor the font packages.

    tools/fontgen/fontgen.py fetch WORKDIR      # one-off download of the source fonts
    tools/fontgen/fontgen.py generate WORKDIR   # writes textscreen/ts_font_*.cpp
    tools/fontgen/fontgen.py sheets WORKDIR OUT # writes glyph sheet PNGs into OUT

Bit layout of every table: glyph c of a w x h font starts at byte c*w*h/8; its pixel
(x, y) is bit k = y*w + x of that run, taken least significant bit first and continuing
into the next byte without regard to rows.
"""

import glob
import gzip
import os
import struct
import subprocess
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
OUT_DIR = os.path.join(ROOT, "textscreen")

# Unicode code points of the 256 code page 437 positions, 0x00-0x1F and 0x7F being the
# graphic characters of the PC character set rather than controls.
CP437_LOW = [
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
]


def cp437_unicode(c):
    if c < 0x20:
        return CP437_LOW[c]
    if c == 0x7F:
        return 0x2302
    return ord(bytes([c]).decode("cp437"))


# ---------------------------------------------------------------------------
# Fetching the sources (Debian packages, downloaded, never installed)

def fetch(work):
    os.makedirs(work, exist_ok=True)
    subprocess.run(["apt-get", "download", "console-data", "xfonts-base", "pcf2bdf"],
                   cwd=work, check=True)

    def deb(name):
        found = glob.glob(os.path.join(work, name + "_*.deb"))
        if not found:
            sys.exit("missing download: " + name)
        return found[0]

    def extract(package, member):
        tar = subprocess.run(["dpkg-deb", "--fsys-tarfile", deb(package)],
                             check=True, capture_output=True).stdout
        return subprocess.run(["tar", "-xO", member], input=tar, check=True,
                              capture_output=True).stdout

    psf = gzip.decompress(extract("console-data", "./usr/share/consolefonts/default8x16.psf.gz"))
    with open(os.path.join(work, "default8x16.psf"), "wb") as f:
        f.write(psf)
    pcf = gzip.decompress(extract("xfonts-base", "./usr/share/fonts/X11/misc/4x6.pcf.gz"))
    pcf_path = os.path.join(work, "4x6.pcf")
    with open(pcf_path, "wb") as f:
        f.write(pcf)
    tool_dir = os.path.join(work, "pcf2bdf")
    subprocess.run(["dpkg-deb", "-x", deb("pcf2bdf"), tool_dir], check=True)
    subprocess.run([os.path.join(tool_dir, "usr/bin/pcf2bdf"), "-o",
                    os.path.join(work, "4x6.bdf"), pcf_path], check=True)
    print("sources ready in", work)


# ---------------------------------------------------------------------------
# Reading the sources

def read_psf(path):
    """PSF1 or PSF2 -> (glyphs as lists of row bit strings, width, height, {codepoint: glyph})."""
    data = open(path, "rb").read()
    unicode_map = {}
    if data[:2] == b"\x36\x04":
        mode, height = data[2], data[3]
        count = 512 if mode & 1 else 256
        width, row_bytes, offset = 8, 1, 4
        size = height
        table = offset + count * size
        if mode & 2:
            pos, glyph = table, 0
            while glyph < count and pos + 1 < len(data):
                (u,) = struct.unpack_from("<H", data, pos)
                pos += 2
                if u == 0xFFFF:
                    glyph += 1
                elif u != 0xFFFE:
                    unicode_map.setdefault(u, glyph)
    elif data[:4] == b"\x72\xb5\x4a\x86":
        _, offset, flags, count, size, height, width = struct.unpack_from("<7I", data, 4)
        row_bytes = (width + 7) // 8
        if flags & 1:
            pos, glyph = offset + count * size, 0
            while glyph < count and pos < len(data):
                b = data[pos]
                if b == 0xFF:
                    glyph += 1
                    pos += 1
                    continue
                n = 1 if b < 0x80 else 2 if b < 0xE0 else 3 if b < 0xF0 else 4
                unicode_map.setdefault(ord(data[pos:pos + n].decode("utf-8")), glyph)
                pos += n
    else:
        sys.exit(path + ": not a PSF font")
    glyphs = []
    for g in range(count):
        base = offset + g * size
        rows = []
        for y in range(height):
            bits = int.from_bytes(data[base + y * row_bytes:base + (y + 1) * row_bytes], "big")
            rows.append([(bits >> (row_bytes * 8 - 1 - x)) & 1 for x in range(width)])
        glyphs.append(rows)
    return glyphs, width, height, unicode_map


def read_bdf(path):
    """BDF -> ({codepoint: rows of pixels}, cell width, cell height, descent)."""
    chars = {}
    lines = open(path, encoding="latin-1").read().splitlines()
    box = None
    i = 0
    while i < len(lines):
        words = lines[i].split()
        if words and words[0] == "FONTBOUNDINGBOX":
            box = [int(v) for v in words[1:5]]
        if words and words[0] == "STARTCHAR":
            enc, bbx, rows = None, None, []
            i += 1
            while not lines[i].startswith("ENDCHAR"):
                w = lines[i].split()
                if w[0] == "ENCODING":
                    enc = int(w[1])
                elif w[0] == "BBX":
                    bbx = [int(v) for v in w[1:5]]
                elif w[0] == "BITMAP":
                    i += 1
                    while not lines[i].startswith("ENDCHAR"):
                        rows.append(int(lines[i], 16))
                        i += 1
                    break
                i += 1
            cw, ch, bx, by = box
            gw, gh, gx, gy = bbx
            nbytes = (gw + 7) // 8
            cell = [[0] * cw for _ in range(ch)]
            top = (ch + by) - (gh + gy)  # rows from the cell top to the glyph top
            for r, bits in enumerate(rows):
                for x in range(gw):
                    if (bits >> (nbytes * 8 - 1 - x)) & 1:
                        cy, cx = top + r, gx - bx + x
                        if 0 <= cy < ch and 0 <= cx < cw:
                            cell[cy][cx] = 1
            if enc is not None and enc >= 0:
                chars[enc] = cell
        i += 1
    return chars, box[0], box[1]


# ---------------------------------------------------------------------------
# The fonts

def normal_glyphs(work):
    glyphs, w, h, umap = read_psf(os.path.join(work, "default8x16.psf"))
    assert (w, h) == (8, 16), (w, h)
    out = []
    for c in range(256):
        g = c
        if umap:
            u = cp437_unicode(c)
            # The source is laid out in code page 437 order; check it against its own table.
            if c != 0 and umap.get(u, c) != c:
                sys.exit("default8x16: position %02X holds U+%04X elsewhere" % (c, u))
        out.append(glyphs[g])
    return out


def doubled(glyphs):
    return [[[p for p in row for _ in (0, 1)] for row in g for _ in (0, 1)] for g in glyphs]


# The 4 x 8 font: the public-domain 4x6 font with a blank row above and below, the
# box-drawing, shade and block glyphs (B0-DF) built here so that they fill the cell and
# join, and hand-drawn glyphs for the positions 4x6 lacks and for the marks it draws
# alike (04, 07 and F9 are one plus there; 18 and 19 read as crosses).

SMALL_W, SMALL_H = 4, 8

# Hand-drawn glyphs, 8 rows of 4 pixels each ('#' set).
SMALL_DRAWN = {
    0x01: ["....", "....", "#.#.", "....", "#.#.", ".#..", "....", "...."],  # white smiling face
    0x02: ["####", "####", ".#.#", "####", ".#.#", "#.##", "####", "####"],  # black face: 01 inverted
    0x04: ["....", ".#..", "###.", "###.", "###.", ".#..", "....", "...."],  # black diamond suit
    0x07: ["....", "....", ".##.", "####", "####", ".##.", "....", "...."],  # bullet: the check mark
    0x08: ["####", "####", "####", "#..#", "#..#", "####", "####", "####"],  # inverse bullet
    0x09: ["....", "....", ".##.", "#..#", "#..#", ".##.", "....", "...."],  # white circle
    0x0A: ["####", "####", "#..#", ".##.", ".##.", "#..#", "####", "####"],  # inverse white circle
    0x0B: ["....", "..##", "...#", ".##.", "#..#", "#..#", ".##.", "...."],  # male sign
    0x0C: ["....", ".#..", "#.#.", ".#..", ".#..", "###.", ".#..", "...."],  # female sign
    0x0F: ["....", "#.#.", ".#..", "###.", ".#..", "#.#.", "....", "...."],  # sun with rays
    0x10: ["#...", "##..", "###.", "####", "###.", "##..", "#...", "...."],  # right-pointing pointer
    0x11: ["...#", "..##", ".###", "####", ".###", "..##", "...#", "...."],  # left-pointing pointer
    0x13: ["....", "#.#.", "#.#.", "#.#.", "#.#.", "....", "#.#.", "...."],  # double exclamation
    0x16: ["....", "....", "....", "....", "....", "####", "####", "...."],  # black rectangle
    0x18: ["....", ".#..", "###.", ".#..", ".#..", ".#..", ".#..", "...."],  # up arrow
    0x19: ["....", ".#..", ".#..", ".#..", ".#..", "###.", ".#..", "...."],  # down arrow
    0x1E: ["....", "....", ".##.", ".##.", "####", "####", "....", "...."],  # up-pointing triangle
    0x1F: ["....", "....", "####", "####", ".##.", ".##.", "....", "...."],  # down-pointing triangle
    0x7F: ["....", "....", ".#..", "#.#.", "#.#.", "###.", "....", "...."],  # house
    0xF9: ["....", "....", "....", ".##.", ".##.", "....", "....", "...."],  # bullet operator
}

# Line positions: a single line runs along the centre, a double line one pixel either side.
SINGLE_X, SINGLE_Y = 1, 3


def line_arms(glyph):
    """Which lines of an 8x16 box-drawing glyph leave each edge: (up, down, left, right), each
    0 (none), 1 (single) or 2 (double), counted as runs of set pixels along that edge."""
    def runs(pixels):
        return sum(1 for i, p in enumerate(pixels) if p and (i == 0 or not pixels[i - 1]))

    return (runs(glyph[0]), runs(glyph[-1]), runs([row[0] for row in glyph]),
            runs([row[-1] for row in glyph]))


def box_glyph(arms):
    up, down, left, right = arms
    g = [[0] * SMALL_W for _ in range(SMALL_H)]
    last_x, last_y = SMALL_W - 1, SMALL_H - 1

    def vline(x, y0, y1):
        for y in range(y0, y1 + 1):
            g[y][x] = 1

    def hline(y, x0, x1):
        for x in range(x0, x1 + 1):
            g[y][x] = 1

    vertical = max(up, down)
    horizontal = max(left, right)
    sx, sy = SINGLE_X, SINGLE_Y
    if vertical == 2 and horizontal == 2:
        # Each of the four lines is broken where an arm leaves between them and turns a
        # corner where none does.
        lx, rx, ty, by = sx - 1, sx + 1, sy - 1, sy + 1
        if up:
            vline(lx, 0, ty if left else (last_y if down else by))
            vline(rx, 0, ty if right else (last_y if down else by))
        if down:
            vline(lx, by if left else (0 if up else ty), last_y)
            vline(rx, by if right else (0 if up else ty), last_y)
        if left:
            hline(ty, 0, lx if up else (last_x if right else rx))
            hline(by, 0, lx if down else (last_x if right else rx))
        if right:
            hline(ty, rx if up else (0 if left else lx), last_x)
            hline(by, rx if down else (0 if left else lx), last_x)
    elif vertical == 2:
        # Double vertical, single (or no) horizontal at the centre row.
        for x in (sx - 1, sx + 1):
            vline(x, 0 if up else sy, last_y if down else sy)
        if horizontal:
            through = up and down
            x0 = 0 if left else (sx + 1 if through else sx - 1)
            x1 = last_x if right else (sx - 1 if through else sx + 1)
            hline(sy, x0, x1)
    elif horizontal == 2:
        # Double horizontal, single (or no) vertical at the centre column.
        for y in (sy - 1, sy + 1):
            hline(y, 0 if left else sx, last_x if right else sx)
        if vertical:
            through = left and right
            y0 = 0 if up else (sy + 1 if through else sy - 1)
            y1 = last_y if down else (sy - 1 if through else sy + 1)
            vline(sx, y0, y1)
    else:
        if vertical:
            vline(sx, 0 if up else sy, last_y if down else sy)
        if horizontal:
            hline(sy, 0 if left else sx, last_x if right else sx)
    return g


def box_join_problem(g, arms):
    up, down, left, right = arms
    sx, sy = SINGLE_X, SINGLE_Y
    at_x = {0: [], 1: [sx], 2: [sx - 1, sx + 1]}
    at_y = {0: [], 1: [sy], 2: [sy - 1, sy + 1]}
    if [x for x in range(SMALL_W) if g[0][x]] != at_x[up]:
        return "top edge"
    if [x for x in range(SMALL_W) if g[-1][x]] != at_x[down]:
        return "bottom edge"
    if [y for y in range(SMALL_H) if g[y][-1]] != at_y[right]:
        return "right edge"
    # The left double vertical line runs along the left edge itself, so there the arm
    # shows as the pixels at the arm's rows (and a break between a double arm's rows).
    left_rows = [y for y in range(sy - 1, sy + 2) if g[y][0]]
    if left == 1 and sy not in left_rows:
        return "left edge"
    if left == 2 and left_rows != [sy - 1, sy + 1]:
        return "left edge"
    if left == 0 and max(up, down) < 2 and any(g[y][0] for y in range(SMALL_H)):
        return "left edge"
    return None


def shade(density):
    # 25 % and 75 % are staggered dots and their inverse, 50 % a checkerboard; all three
    # repeat seamlessly across cells.
    g = [[0] * SMALL_W for _ in range(SMALL_H)]
    for y in range(SMALL_H):
        for x in range(SMALL_W):
            quarter = y % 2 == 0 and x % 2 == (y // 2) % 2
            if density == 1:
                g[y][x] = int(quarter)
            elif density == 2:
                g[y][x] = int((x + y) % 2 == 0)
            else:
                g[y][x] = int(not quarter)
    return g


def block(c):
    def cell(pred):
        return [[int(pred(x, y)) for x in range(SMALL_W)] for y in range(SMALL_H)]

    return {
        0xDB: cell(lambda x, y: True),
        0xDC: cell(lambda x, y: y >= SMALL_H // 2),
        0xDD: cell(lambda x, y: x < SMALL_W // 2),
        0xDE: cell(lambda x, y: x >= SMALL_W // 2),
        0xDF: cell(lambda x, y: y < SMALL_H // 2),
    }[c]


def small_glyphs(work, normal):
    chars, w, h = read_bdf(os.path.join(work, "4x6.bdf"))
    assert (w, h) == (4, 6), (w, h)
    out = []
    for c in range(256):
        if c in SMALL_DRAWN:
            g = [[int(p == "#") for p in row] for row in SMALL_DRAWN[c]]
        elif 0xB0 <= c <= 0xB2:
            g = shade(c - 0xAF)
        elif 0xDB <= c <= 0xDF:
            g = block(c)
        elif 0xB3 <= c <= 0xDA:
            g = box_glyph(line_arms(normal[c]))
        elif c == 0x17:
            # Up-down arrow with base: the up-down arrow with a line beneath it.
            g = [[0] * SMALL_W] + [list(r) for r in chars[0x2195]] + [[0] * SMALL_W]
            g[6] = [1, 1, 1, 0]
        elif c in (0x00, 0xFF):
            g = [[0] * SMALL_W for _ in range(SMALL_H)]
        else:
            u = cp437_unicode(c)
            if u not in chars:
                sys.exit("4x6 lacks U+%04X (position %02X) and no glyph is drawn for it" % (u, c))
            g = [[0] * SMALL_W] + [list(r) for r in chars[u]] + [[0] * SMALL_W]
        assert len(g) == SMALL_H and all(len(r) == SMALL_W for r in g), c
        out.append(g)
    # The lines built here must leave the cell where the 8x16 glyphs' lines do, at the
    # rows and columns where their neighbours' lines arrive.
    for c in range(0xB3, 0xDB):
        problem = box_join_problem(out[c], line_arms(normal[c]))
        if problem:
            sys.exit("box glyph %02X: %s" % (c, problem))
    return out


# ---------------------------------------------------------------------------
# Packing, checking and writing

def pack(glyphs, w, h):
    out = bytearray(256 * w * h // 8)
    for c, g in enumerate(glyphs):
        assert len(g) == h and all(len(r) == w for r in g), c
        base = c * w * h // 8
        for y in range(h):
            for x in range(w):
                if g[y][x]:
                    k = y * w + x
                    out[base + k // 8] |= 1 << (k % 8)
    return bytes(out)


def unpack(data, w, h):
    glyphs = []
    for c in range(256):
        base = c * w * h // 8
        glyphs.append([[(data[base + (y * w + x) // 8] >> ((y * w + x) % 8)) & 1 for x in range(w)]
                       for y in range(h)])
    return glyphs


def write_table(file_name, symbol, font_name, w, h, data, origin):
    lines = [
        "// Generated by tools/fontgen/fontgen.py; do not edit by hand.",
        "// " + origin,
        "// Glyph c starts at byte c * %d; pixel (x, y) is bit y * %d + x, least significant first." % (
            w * h // 8, w),
        "#include \"ts_font.h\"",
        "",
        "namespace {",
        "",
        "constexpr unsigned char GLYPH_BITS[%d] = {" % len(data),
    ]
    per_line = 16
    for i in range(0, len(data), per_line):
        lines.append("    " + " ".join("0x%02x," % b for b in data[i:i + per_line]))
    lines += [
        "};",
        "",
        "}  // namespace",
        "",
        "extern const TS_Font %s = {\"%s\", GLYPH_BITS, %d, %d};" % (symbol, font_name, w, h),
        "",
    ]
    with open(os.path.join(OUT_DIR, file_name), "w") as f:
        f.write("\n".join(lines))


def fonts(work):
    normal = normal_glyphs(work)
    large = doubled(normal)
    small = small_glyphs(work, normal)
    return [
        ("ts_font_small.cpp", "ts_font_small", "small", 4, 8, small,
         "From the public-domain 4x6 font of xfonts-base, with glyphs built and drawn by the script."),
        ("ts_font_normal.cpp", "ts_font_normal", "normal", 8, 16, normal,
         "Source: default8x16 of Debian's console-data (GPL-2); see tools/fontgen/LICENSE-fonts."),
        ("ts_font_large.cpp", "ts_font_large", "large", 16, 32, large,
         "The 8x16 glyphs (console-data's default8x16, GPL-2) with every pixel doubled."),
    ]


def generate(work):
    for file_name, symbol, name, w, h, glyphs, origin in fonts(work):
        data = pack(glyphs, w, h)
        if unpack(data, w, h) != glyphs:
            sys.exit(name + ": packing does not round-trip")
        write_table(file_name, symbol, name, w, h, data, origin)
        print("wrote", os.path.join(OUT_DIR, file_name))


# ---------------------------------------------------------------------------
# Glyph sheets (PNG written with zlib and struct)

def write_png(path, width, height, rgb_rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    raw = b"".join(b"\x00" + bytes(row) for row in rgb_rows)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def sheet(path, glyphs, w, h, zoom):
    # 16 x 16 glyphs, a one-pixel grey grid between cells, white on blue.
    cw, ch = w * zoom + 1, h * zoom + 1
    width, height = 16 * cw + 1, 16 * ch + 1
    rows = []
    for py in range(height):
        row = bytearray()
        for px in range(width):
            if px % cw == 0 or py % ch == 0:
                row += b"\x60\x60\x60"
                continue
            c = (py // ch) * 16 + px // cw
            x, y = (px % cw - 1) // zoom, (py % ch - 1) // zoom
            row += b"\xfe\xfe\xfe" if glyphs[c][y][x] else b"\x00\x00\xa8"
        rows.append(row)
    write_png(path, width, height, rows)


def sheets(work, out):
    os.makedirs(out, exist_ok=True)
    zooms = {"small": 4, "normal": 2, "large": 1}
    for _, _, name, w, h, glyphs, _ in fonts(work):
        path = os.path.join(out, "sheet-%s.png" % name)
        sheet(path, glyphs, w, h, zooms[name])
        print("wrote", path)


def main():
    if len(sys.argv) >= 3 and sys.argv[1] == "fetch":
        fetch(sys.argv[2])
    elif len(sys.argv) >= 3 and sys.argv[1] == "generate":
        generate(sys.argv[2])
    elif len(sys.argv) >= 4 and sys.argv[1] == "sheets":
        sheets(sys.argv[2], sys.argv[3])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
