#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "headless_screen.h"
#include "isolation.h"
#include "screen_text.h"
#include "ts_screen.h"

namespace {

using tamber_test::Argb;
using tamber_test::FakeTicks;
using tamber_test::HeadlessScreen;
using tamber_test::Pixels;
using tamber_test::ReadRenderedPixels;

// The palette as the screen must show it, written out independently of the code.
constexpr SDL_Color EXPECTED_PALETTE[16] = {
    {0, 0, 0, 255},     {0, 0, 168, 255},    {0, 168, 0, 255},    {0, 168, 168, 255},
    {168, 0, 0, 255},   {168, 0, 168, 255},  {168, 84, 0, 255},   {168, 168, 168, 255},
    {84, 84, 84, 255},  {84, 84, 254, 255},  {84, 254, 84, 255},  {84, 254, 254, 255},
    {254, 84, 84, 255}, {254, 84, 254, 255}, {254, 254, 84, 255}, {254, 254, 254, 255},
};

constexpr unsigned char FULL_BLOCK = 0xdb;

void PutCell(int x, int y, unsigned char glyph, unsigned char attr) {
    unsigned char *cells = TS_GetScreenData();
    cells[(y * TS_SCREEN_W + x) * 2] = glyph;
    cells[(y * TS_SCREEN_W + x) * 2 + 1] = attr;
}

void FillScreen(unsigned char glyph, unsigned char attr) {
    for (int y = 0; y < TS_SCREEN_H; ++y) {
        for (int x = 0; x < TS_SCREEN_W; ++x) {
            PutCell(x, y, glyph, attr);
        }
    }
}

// The colour shown at the centre of cell (x, y) when the image fills the output.
uint32_t CellColour(const Pixels &pixels, int x, int y) {
    const TS_Font *font = TS_CurrentFont();
    return pixels.At(x * font->width + font->width / 2, y * font->height + font->height / 2);
}

// Whether pixel (x, y) of glyph c is set, decoded from the documented bit layout.
bool GlyphBit(const TS_Font &font, int c, int x, int y) {
    const size_t k = static_cast<size_t>(c) * font.width * font.height + y * font.width + x;
    return (font.bits[k / 8] >> (k % 8)) & 1;
}

TEST(ScreenFontChoiceTest, EveryBranch) {
    SDL_DisplayMode big{};
    big.w = 800;
    big.h = 600;
    SDL_DisplayMode edge{};
    edge.w = 640;
    edge.h = 480;
    SDL_DisplayMode short_mode{};
    short_mode.w = 640;
    short_mode.h = 479;
    SDL_DisplayMode narrow{};
    narrow.w = 639;
    narrow.h = 480;

    struct Case {
        const char *env;
        const SDL_DisplayMode *mode;
        std::optional<float> dpi;
        const char *font;
        int w, h;
    };
    const Case cases[] = {
        // A named font wins over any display.
        {"small", &big, 200.0f, "small", 320, 200},
        {"normal", &big, 200.0f, "normal", 640, 400},
        {"large", &short_mode, std::nullopt, "large", 1280, 800},
        {"normal-highdpi", nullptr, std::nullopt, "normal-highdpi", 640, 400},
        // Names are exact and case-sensitive; anything else falls through.
        {"Small", &short_mode, std::nullopt, "small", 320, 200},
        {"LARGE", &big, 96.0f, "normal-highdpi", 640, 400},
        {"", &big, 200.0f, "large", 1280, 800},
        {"normal ", nullptr, std::nullopt, "normal-highdpi", 640, 400},
        // Automatic choice.
        {nullptr, nullptr, 200.0f, "normal-highdpi", 640, 400},
        {nullptr, &big, 96.0f, "normal-highdpi", 640, 400},
        {nullptr, &big, 143.9f, "normal-highdpi", 640, 400},
        {nullptr, &big, 144.0f, "large", 1280, 800},
        {nullptr, &big, std::nullopt, "normal-highdpi", 640, 400},
        {nullptr, &edge, 144.0f, "large", 1280, 800},
        {nullptr, &edge, 96.0f, "normal-highdpi", 640, 400},
        {nullptr, &short_mode, 300.0f, "small", 320, 200},
        {nullptr, &narrow, std::nullopt, "small", 320, 200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("env=") + (c.env ? c.env : "(unset)") + " mode=" +
                     (c.mode ? std::to_string(c.mode->w) + "x" + std::to_string(c.mode->h) : "none") +
                     " dpi=" + (c.dpi ? std::to_string(*c.dpi) : "none"));
        const TS_FontChoice choice = TS_ChooseFont(c.env, c.mode, c.dpi);
        ASSERT_NE(choice.font, nullptr);
        EXPECT_STREQ(choice.font->name, c.font);
        EXPECT_EQ(choice.window_w, c.w);
        EXPECT_EQ(choice.window_h, c.h);
    }
}

// After the renderer exists: a high-DPI window with an output of at least 1280 x 800
// pixels draws with the large font; "normal-highdpi" otherwise becomes "normal".
TEST(ScreenFontChoiceTest, HighDpiOutput) {
    struct Case {
        const TS_Font *chosen;
        bool highdpi;
        bool have_output;
        int ow, oh;
        const TS_Font *expected;
    };
    const Case cases[] = {
        {&ts_font_normal_highdpi, true, true, 1280, 800, &ts_font_large},
        {&ts_font_normal_highdpi, true, true, 2560, 1600, &ts_font_large},
        {&ts_font_normal_highdpi, true, true, 1279, 800, &ts_font_normal},
        {&ts_font_normal_highdpi, true, true, 1280, 799, &ts_font_normal},
        {&ts_font_normal_highdpi, true, true, 640, 400, &ts_font_normal},
        {&ts_font_normal_highdpi, true, false, 1280, 800, &ts_font_normal},
        {&ts_font_normal, false, true, 1280, 800, &ts_font_normal},
        {&ts_font_small, false, true, 2560, 1600, &ts_font_small},
        {&ts_font_large, false, true, 1280, 800, &ts_font_large},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.chosen->name << " highdpi=" << c.highdpi
                                        << " output=" << c.have_output << " " << c.ow << "x" << c.oh);
        EXPECT_EQ(TS_FontForOutput(c.chosen, c.highdpi, c.have_output, c.ow, c.oh), c.expected);
    }
}

TEST(ScreenInitTest, WindowAndImagePerFont) {
    // The dummy display is 1024 x 768 with no density, so the automatic choice is
    // "normal-highdpi", which becomes "normal" on an output smaller than 1280 x 800.
    struct Case {
        const char *env;
        const char *font;
        unsigned int glyph_w, glyph_h;
        int w, h;
        bool highdpi_flag;
    };
    const Case cases[] = {
        {nullptr, "normal", 8, 16, 640, 400, true},          {"small", "small", 4, 8, 320, 200, false},
        {"normal", "normal", 8, 16, 640, 400, false},        {"large", "large", 16, 32, 1280, 800, false},
        {"normal-highdpi", "normal", 8, 16, 640, 400, true}, {"huge", "normal", 8, 16, 640, 400, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.env ? c.env : "(unset)");
        unsetenv("TEXTSCREEN_FONT");
        HeadlessScreen screen(c.env);
        ASSERT_TRUE(screen.ok());
        ASSERT_NE(TS_SDLWindow, nullptr);
        const TS_Font *font = TS_CurrentFont();
        ASSERT_NE(font, nullptr);
        EXPECT_STREQ(font->name, c.font);
        EXPECT_EQ(font->width, c.glyph_w);
        EXPECT_EQ(font->height, c.glyph_h);
        EXPECT_NE(font->bits, nullptr);
        int w = 0;
        int h = 0;
        SDL_GetWindowSize(TS_SDLWindow, &w, &h);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
        const Uint32 flags = SDL_GetWindowFlags(TS_SDLWindow);
        EXPECT_EQ((flags & SDL_WINDOW_ALLOW_HIGHDPI) != 0, c.highdpi_flag);
        EXPECT_EQ(flags & SDL_WINDOW_RESIZABLE, 0u);
        EXPECT_STREQ(SDL_GetWindowTitle(TS_SDLWindow), "");
        TS_UpdateScreen();
        const Pixels pixels = ReadRenderedPixels();
        EXPECT_EQ(pixels.w, c.w);
        EXPECT_EQ(pixels.h, c.h);
    }
}

TEST(ScreenInitTest, BufferIsZeroFilledAndGoneAfterShutdown) {
    EXPECT_EQ(TS_GetScreenData(), nullptr);
    {
        HeadlessScreen screen;
        ASSERT_TRUE(screen.ok());
        const unsigned char *cells = TS_GetScreenData();
        ASSERT_NE(cells, nullptr);
        for (int i = 0; i < 4000; ++i) {
            ASSERT_EQ(cells[i], 0) << "byte " << i;
        }
        EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), static_cast<Uint32>(SDL_INIT_VIDEO));
    }
    EXPECT_EQ(TS_GetScreenData(), nullptr);
    EXPECT_EQ(TS_SDLWindow, nullptr);
    EXPECT_EQ(TS_CurrentFont(), nullptr);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);

    // Opening again works and gives a fresh, blank buffer.
    HeadlessScreen again("small");
    ASSERT_TRUE(again.ok());
    EXPECT_STREQ(TS_CurrentFont()->name, "small");
    EXPECT_EQ(TS_GetScreenData()[0], 0);
}

// With no display and SDL_VIDEODRIVER unset, SDL would pick a driver whose window
// nobody sees; the screen refuses to open then, but opens when the user asked for it.
TEST(ScreenInitTest, InvisibleDriverOnlyWhenAskedFor) {
    struct Case {
        const char *driver;  // SDL_VIDEODRIVER, null for unset
        int expected;
    };
    const Case cases[] = {
        {nullptr, 0},
        {"dummy", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.driver ? c.driver : "(unset)");
        if (c.driver != nullptr) {
            setenv("SDL_VIDEODRIVER", c.driver, 1);
        } else {
            unsetenv("SDL_VIDEODRIVER");
        }
        const int result = TS_Init();
        EXPECT_EQ(result, c.expected);
        if (result == 1) {
            EXPECT_NE(TS_SDLWindow, nullptr);
            TS_Shutdown();
        } else {
            EXPECT_EQ(TS_SDLWindow, nullptr);
            EXPECT_EQ(TS_GetScreenData(), nullptr);
            EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
        }
    }
}

// TEXTSCREEN_BACKEND names the backend to use; a value that names none is ignored. Under
// the test runner standard input is no terminal, so the terminal never opens here.
TEST(ScreenInitTest, BackendChosenByTheEnvironment) {
    if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
        GTEST_SKIP() << "run from a terminal";
    }
    struct Case {
        const char *backend;  // TEXTSCREEN_BACKEND, null for unset
        const char *driver;   // SDL_VIDEODRIVER, null for unset
        int expected;
    };
    const Case cases[] = {
        {"sdl", "dummy", 1},   {"other", "dummy", 1},
        {nullptr, "dummy", 1}, {"terminal", "dummy", 0},  // the window is not even tried
        {"sdl", nullptr, 0},   {nullptr, nullptr, 0},     // no display and no terminal
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.backend ? c.backend : "(unset)") + " " +
                     (c.driver ? c.driver : "(unset)"));
        if (c.backend != nullptr) {
            setenv("TEXTSCREEN_BACKEND", c.backend, 1);
        } else {
            unsetenv("TEXTSCREEN_BACKEND");
        }
        if (c.driver != nullptr) {
            setenv("SDL_VIDEODRIVER", c.driver, 1);
        } else {
            unsetenv("SDL_VIDEODRIVER");
        }
        ASSERT_EQ(TS_Init(), c.expected);
        EXPECT_EQ(TS_ScreenInTerminal(), 0);
        EXPECT_EQ(TS_SDLWindow != nullptr, c.expected == 1);
        TS_Shutdown();
        EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    }
}

TEST(ScreenTitleTest, SetOnlyWhileOpen) {
    TS_SetWindowTitle("before");  // no window yet: nothing happens
    HeadlessScreen screen;
    ASSERT_TRUE(screen.ok());
    EXPECT_STREQ(SDL_GetWindowTitle(TS_SDLWindow), "");
    TS_SetWindowTitle(std::string("Tamber Zarn Setup"));
    EXPECT_STREQ(SDL_GetWindowTitle(TS_SDLWindow), "Tamber Zarn Setup");
    TS_SetWindowTitle(static_cast<const char *>(nullptr));
    EXPECT_STREQ(SDL_GetWindowTitle(TS_SDLWindow), "");
}

TEST(ScreenPaletteTest, EveryEntryAsForegroundAndBackground) {
    HeadlessScreen screen;
    ASSERT_TRUE(screen.ok());
    for (int i = 0; i < 16; ++i) {
        PutCell(i, 0, FULL_BLOCK, static_cast<unsigned char>(i));  // foreground i
        if (i < 8) {
            PutCell(i, 1, ' ', static_cast<unsigned char>(i << 4));  // background i
        }
    }
    TS_UpdateScreen();
    const Pixels pixels = ReadRenderedPixels();
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(CellColour(pixels, i, 0), Argb(EXPECTED_PALETTE[i]));
        if (i < 8) {
            EXPECT_EQ(CellColour(pixels, i, 1), Argb(EXPECTED_PALETTE[i]));
        }
    }
}

TEST(ScreenPaletteTest, RedefinedEntryShowsAtNextUpdateWithoutRedrawing) {
    HeadlessScreen screen;
    ASSERT_TRUE(screen.ok());
    PutCell(3, 2, FULL_BLOCK, TS_COLOR_BRIGHT_CYAN);
    PutCell(70, 20, ' ', TS_COLOR_BRIGHT_CYAN << 4 | TS_COLOR_BLUE);  // background 3, not 11
    PutCell(71, 20, FULL_BLOCK, TS_COLOR_CYAN);
    TS_UpdateScreen();
    EXPECT_EQ(CellColour(ReadRenderedPixels(), 3, 2), Argb(EXPECTED_PALETTE[11]));

    TS_SetColor(TS_COLOR_BRIGHT_CYAN, 76, 160, 223);
    TS_SetColor(16, 1, 2, 3);  // out of range: ignored
    TS_SetColor(-1, 1, 2, 3);
    TS_UpdateScreen();
    const Pixels pixels = ReadRenderedPixels();
    EXPECT_EQ(CellColour(pixels, 3, 2), Argb({76, 160, 223, 255}));
    EXPECT_EQ(CellColour(pixels, 70, 20), Argb(EXPECTED_PALETTE[3]));
    EXPECT_EQ(CellColour(pixels, 71, 20), Argb(EXPECTED_PALETTE[3]));
    EXPECT_EQ(CellColour(pixels, 0, 0), Argb(EXPECTED_PALETTE[0]));
}

// Every glyph of every font, drawn yellow on blue, matches its table bit for bit.
TEST(ScreenGlyphTest, RenderedPixelsFollowTheBitLayout) {
    for (const char *name : {"small", "normal", "large"}) {
        SCOPED_TRACE(name);
        unsetenv("TEXTSCREEN_FONT");
        HeadlessScreen screen(name);
        ASSERT_TRUE(screen.ok());
        const TS_Font &font = *TS_CurrentFont();
        for (int c = 0; c < 256; ++c) {
            PutCell(c % 32, c / 32, static_cast<unsigned char>(c), TS_COLOR_BLUE << 4 | TS_COLOR_YELLOW);
        }
        TS_UpdateScreen();
        const Pixels pixels = ReadRenderedPixels();
        int wrong = 0;
        for (int c = 0; c < 256 && wrong < 5; ++c) {
            for (int y = 0; y < static_cast<int>(font.height); ++y) {
                for (int x = 0; x < static_cast<int>(font.width); ++x) {
                    const uint32_t expected =
                        GlyphBit(font, c, x, y) ? Argb(EXPECTED_PALETTE[14]) : Argb(EXPECTED_PALETTE[1]);
                    const uint32_t got = pixels.At((c % 32) * font.width + x, (c / 32) * font.height + y);
                    if (got != expected) {
                        ADD_FAILURE() << "glyph " << c << " pixel (" << x << ", " << y << ")";
                        ++wrong;
                    }
                }
            }
        }
    }
}

// Shapes the toolkit relies on (frames, shadows, scroll bars), checked in every font.
TEST(ScreenGlyphTest, BlocksLinesAndSpace) {
    for (const TS_Font *font : {&ts_font_small, &ts_font_normal, &ts_font_large}) {
        SCOPED_TRACE(font->name);
        const int w = static_cast<int>(font->width);
        const int h = static_cast<int>(font->height);
        int full = 0;
        int space = 0;
        for (int y = 0; y < h; ++y) {
            int lower = 0;
            int upper = 0;
            for (int x = 0; x < w; ++x) {
                full += GlyphBit(*font, 0xdb, x, y);
                space += GlyphBit(*font, ' ', x, y) + GlyphBit(*font, 0, x, y) + GlyphBit(*font, 0xff, x, y);
                lower += GlyphBit(*font, 0xdc, x, y);
                upper += GlyphBit(*font, 0xdf, x, y);
            }
            // The half blocks fill whole rows and together make the full block.
            SCOPED_TRACE(testing::Message() << "row " << y);
            EXPECT_TRUE(lower == 0 || lower == w);
            EXPECT_EQ(lower + upper, w);
        }
        EXPECT_EQ(full, w * h);
        EXPECT_EQ(space, 0);
        EXPECT_TRUE(GlyphBit(*font, 0xdc, 0, h - 1) && !GlyphBit(*font, 0xdc, 0, 0));
        EXPECT_TRUE(GlyphBit(*font, 0xdf, 0, 0) && !GlyphBit(*font, 0xdf, 0, h - 1));
        // A vertical line (0xb3) runs from the top row to the bottom row, a horizontal one
        // (0xc4) from the left column to the right one, so that frames join.
        bool top = false, bottom = false, left = false, right = false;
        for (int x = 0; x < w; ++x) {
            top |= GlyphBit(*font, 0xb3, x, 0);
            bottom |= GlyphBit(*font, 0xb3, x, h - 1);
        }
        for (int y = 0; y < h; ++y) {
            left |= GlyphBit(*font, 0xc4, 0, y);
            right |= GlyphBit(*font, 0xc4, w - 1, y);
        }
        EXPECT_TRUE(top && bottom && left && right);
    }
}

TEST(ScreenGlyphTest, LargeIsNormalDoubled) {
    for (int c = 0; c < 256; ++c) {
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 16; ++x) {
                ASSERT_EQ(GlyphBit(ts_font_large, c, x, y), GlyphBit(ts_font_normal, c, x / 2, y / 2))
                    << "glyph " << c << " pixel (" << x << ", " << y << ")";
            }
        }
    }
}

TEST(ScreenBlinkTest, HiddenInEvenPeriodsShownInOdd) {
    HeadlessScreen screen;
    ASSERT_TRUE(screen.ok());
    FakeTicks ticks;
    PutCell(10, 10, FULL_BLOCK, 0x9e);  // blink, background 1, foreground 14
    PutCell(11, 10, FULL_BLOCK, 0x1e);  // the same without blink
    PutCell(12, 10, FULL_BLOCK, 0xfe);  // blink, background 7
    struct Case {
        Uint32 ms;
        bool shown;
    };
    const Case cases[] = {
        {0, false}, {249, false}, {250, true}, {499, true}, {500, false}, {750, true}, {1000249, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ms);
        ticks.Set(c.ms);
        TS_UpdateScreen();
        const Pixels pixels = ReadRenderedPixels();
        EXPECT_EQ(CellColour(pixels, 10, 10), Argb(EXPECTED_PALETTE[c.shown ? 14 : 1]));
        EXPECT_EQ(CellColour(pixels, 11, 10), Argb(EXPECTED_PALETTE[14]));
        EXPECT_EQ(CellColour(pixels, 12, 10), Argb(EXPECTED_PALETTE[c.shown ? 14 : 7]));
    }
}

TEST(ScreenUpdateTest, OnlyTheClampedRectangleIsRendered) {
    struct Case {
        int x, y, w, h;
        int x1, y1, x2, y2;  // the cells expected to be rendered
    };
    const Case cases[] = {
        {2, 1, 3, 2, 2, 1, 5, 3},     {-5, -5, 10, 7, 0, 0, 5, 2},    {78, 23, 100, 100, 78, 23, 80, 25},
        {0, 0, 80, 25, 0, 0, 80, 25}, {10, 10, 0, 5, 0, 0, 0, 0},     {10, 10, -3, 5, 0, 0, 0, 0},
        {90, 30, 5, 5, 0, 0, 0, 0},   {-100, 3, 120, 1, 0, 3, 20, 4}, {2147483640, 0, 100, 1, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h);
        HeadlessScreen screen;
        ASSERT_TRUE(screen.ok());
        TS_UpdateScreen();  // every cell black
        FillScreen(FULL_BLOCK, TS_COLOR_GREEN);
        TS_UpdateScreenArea(c.x, c.y, c.w, c.h);
        const Pixels pixels = ReadRenderedPixels();
        for (int y = 0; y < TS_SCREEN_H; ++y) {
            for (int x = 0; x < TS_SCREEN_W; ++x) {
                const bool inside = x >= c.x1 && x < c.x2 && y >= c.y1 && y < c.y2;
                ASSERT_EQ(CellColour(pixels, x, y), Argb(EXPECTED_PALETTE[inside ? 2 : 0]))
                    << "cell " << x << "," << y;
            }
        }
    }
}

// However long the screen stood unchanged, one cell changed afterwards is shown, wherever
// it lies, and no other cell changes with it.
TEST(ScreenUpdateTest, OneCellChangedAfterAnIdleStretchIsShown) {
    const struct { int x, y; } cells[] = {{0, 0}, {79, 24}, {40, 12}, {79, 0}, {0, 24}, {41, 12}};
    for (const char *name : {"small", "normal", "large"}) {
        SCOPED_TRACE(name);
        unsetenv("TEXTSCREEN_FONT");
        HeadlessScreen screen(name);
        ASSERT_TRUE(screen.ok());
        FakeTicks ticks;
        FillScreen(' ', TS_COLOR_BLUE << 4);
        TS_UpdateScreen();
        std::vector<bool> changed(TS_SCREEN_W * TS_SCREEN_H);
        for (const auto &cell : cells) {
            SCOPED_TRACE(testing::Message() << "cell " << cell.x << "," << cell.y);
            for (int i = 0; i < 10; ++i) {  // idle updates across several blink phases
                ticks.Advance(100);
                TS_UpdateScreen();
            }
            PutCell(cell.x, cell.y, FULL_BLOCK, TS_COLOR_BLUE << 4 | TS_COLOR_YELLOW);
            changed[cell.y * TS_SCREEN_W + cell.x] = true;
            TS_UpdateScreen();
            const Pixels pixels = ReadRenderedPixels();
            for (int y = 0; y < TS_SCREEN_H; ++y) {
                for (int x = 0; x < TS_SCREEN_W; ++x) {
                    ASSERT_EQ(CellColour(pixels, x, y),
                              Argb(EXPECTED_PALETTE[changed[y * TS_SCREEN_W + x] ? 14 : 1]))
                        << "at " << x << "," << y;
                }
            }
        }
    }
}

// A screen opened again shows its cells in full, even where they are the same as the
// last ones the screen showed before it was closed.
TEST(ScreenUpdateTest, AReopenedScreenShowsItsCells) {
    for (int open = 0; open < 2; ++open) {
        SCOPED_TRACE(open);
        HeadlessScreen screen;
        ASSERT_TRUE(screen.ok());
        FillScreen(FULL_BLOCK, TS_COLOR_GREEN);
        TS_UpdateScreen();
        const Pixels pixels = ReadRenderedPixels();
        EXPECT_EQ(CellColour(pixels, 0, 0), Argb(EXPECTED_PALETTE[2]));
        EXPECT_EQ(CellColour(pixels, 79, 24), Argb(EXPECTED_PALETTE[2]));
    }
}

// Paints over the window's surface (which the software renderer presents into), as a
// window dragged across it would, to see whether the next update presents.
constexpr uint32_t PAINTED = 0xffff00ffu;  // a colour outside the palette

void PaintOverWindow() {
    SDL_Surface *surface = SDL_GetWindowSurface(TS_SDLWindow);
    ASSERT_NE(surface, nullptr);
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 255, 0, 255));
}

void PushWindowEvent(Uint8 what) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = what;
    event.window.windowID = SDL_GetWindowID(TS_SDLWindow);
    SDL_PushEvent(&event);
}

// An update presents when the picture changed or a window event asks for the image
// again; otherwise it leaves the window alone.
TEST(ScreenPresentTest, OnlyAChangeOrAWindowEventPresents) {
    HeadlessScreen screen;
    ASSERT_TRUE(screen.ok());
    FillScreen(FULL_BLOCK, TS_COLOR_GREEN);
    TS_UpdateScreen();
    struct Case {
        const char *name;
        void (*before)();
        bool presents;
    };
    const Case cases[] = {
        {"nothing changed", [] {}, false},
        {"exposed", [] { PushWindowEvent(SDL_WINDOWEVENT_EXPOSED); }, true},
        {"restored", [] { PushWindowEvent(SDL_WINDOWEVENT_RESTORED); }, true},
        {"shown", [] { PushWindowEvent(SDL_WINDOWEVENT_SHOWN); }, true},
        {"size changed", [] { PushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED); }, true},
        {"focus gained", [] { PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED); }, false},
        {"one cell changed", [] { PutCell(70, 20, FULL_BLOCK, TS_COLOR_GREEN << 4); }, true},
        {"a cell written again unchanged", [] { PutCell(70, 20, FULL_BLOCK, TS_COLOR_GREEN << 4); }, false},
        {"palette entry set", [] { TS_SetColor(TS_COLOR_RED, 1, 2, 3); }, true},
        {"textures lost",
         [] {
             SDL_Event event{};
             event.type = SDL_RENDER_DEVICE_RESET;
             SDL_PushEvent(&event);
         },
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PaintOverWindow();
        c.before();
        TS_UpdateScreen();
        const Pixels pixels = ReadRenderedPixels();
        EXPECT_EQ(CellColour(pixels, 5, 5), c.presents ? Argb(EXPECTED_PALETTE[2]) : PAINTED);
        tamber_test::DrainEvents();
    }
}

// The shared screenshot helper writes a PNG of the whole output.
TEST(ScreenScreenshotTest, SavesPng) {
    HeadlessScreen screen("small");
    ASSERT_TRUE(screen.ok());
    FillScreen(FULL_BLOCK, TS_COLOR_RED);
    TS_UpdateScreen();
    const std::filesystem::path png = tamber_test::TestDir() / "shot.png";
    ASSERT_TRUE(tamber_test::SaveScreenshot(png));
    const std::string data = tamber_test::ReadFile(png);
    ASSERT_GE(data.size(), 24u);
    EXPECT_EQ(data.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    auto be32 = [&](size_t at) {
        return (static_cast<uint32_t>(static_cast<unsigned char>(data[at])) << 24) |
               (static_cast<uint32_t>(static_cast<unsigned char>(data[at + 1])) << 16) |
               (static_cast<uint32_t>(static_cast<unsigned char>(data[at + 2])) << 8) |
               static_cast<unsigned char>(data[at + 3]);
    };
    EXPECT_EQ(be32(16), 320u);  // IHDR width and height
    EXPECT_EQ(be32(20), 200u);
    EXPECT_FALSE(std::filesystem::exists(tamber_test::TestDir() / "shot.bmp"));
}

// A screen that is not open draws nothing and maps the mouse to the corner.
TEST(ScreenUpdateTest, NothingHappensWhileClosed) {
    TS_UpdateScreen();
    TS_SetColor(1, 2, 3, 4);
    int x = -1;
    int y = -1;
    TS_GetMousePosition(&x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

// In a window larger than the image (as a high-density output or a resized window gives),
// the image sits centred at its own size and the mouse is mapped through that offset.
class ScreenCentringTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(screen.ok());
        SDL_SetWindowSize(TS_SDLWindow, 801, 501);  // image 640 x 400 at offset (80, 50)
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    HeadlessScreen screen{"normal"};
};

TEST_F(ScreenCentringTest, ImageIsCentredUnscaled) {
    FillScreen(' ', TS_COLOR_BLUE << 4);
    PutCell(0, 0, FULL_BLOCK, TS_COLOR_YELLOW);
    PutCell(79, 24, FULL_BLOCK, TS_COLOR_BRIGHT_RED);
    TS_UpdateScreen();
    const Pixels pixels = ReadRenderedPixels();
    ASSERT_EQ(pixels.w, 801);
    ASSERT_EQ(pixels.h, 501);
    const uint32_t clear = Argb(EXPECTED_PALETTE[0]);
    struct Case {
        int x, y;
        uint32_t expected;
    };
    const Case cases[] = {
        {79, 50, clear},
        {80, 49, clear},
        {80, 50, Argb(EXPECTED_PALETTE[14])},
        {87, 65, Argb(EXPECTED_PALETTE[14])},
        {88, 66, Argb(EXPECTED_PALETTE[1])},
        {719, 449, Argb(EXPECTED_PALETTE[12])},
        {712, 434, Argb(EXPECTED_PALETTE[12])},
        {711, 433, Argb(EXPECTED_PALETTE[1])},
        {720, 449, clear},
        {719, 450, clear},
        {800, 500, clear},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(pixels.At(c.x, c.y), c.expected);
    }
}

// A window pixel and the cell the screen reports for it.
struct MouseCase {
    int mx, my;
    int x, y;
};

// Moves the mouse to each case's pixel and expects its cell.
void ExpectMouseCells(std::span<const MouseCase> cases) {
    for (const MouseCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.mx << "," << c.my);
        SDL_WarpMouseInWindow(TS_SDLWindow, c.mx, c.my);
        SDL_PumpEvents();
        int x = -1;
        int y = -1;
        TS_GetMousePosition(&x, &y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

TEST_F(ScreenCentringTest, MouseMapsThroughTheOffsetAndClamps) {
    const MouseCase cases[] = {
        {80, 50, 0, 0},     {87, 65, 0, 0},
        {88, 66, 1, 1},     {0, 250, 0, 12},
        {10, 10, 0, 0},     {719, 449, 79, 24},
        {720, 450, 79, 24}, {800, 500, 79, 24},
        {400, 500, 40, 24}, {80 + 8 * 41 + 7, 50 + 16 * 13, 41, 13},
    };
    ExpectMouseCells(cases);
}

TEST(ScreenMouseTest, SmallFontMapsWholeWindow) {
    HeadlessScreen screen("small");
    ASSERT_TRUE(screen.ok());
    const MouseCase cases[] = {
        {0, 0, 0, 0}, {3, 7, 0, 0}, {4, 8, 1, 1}, {319, 199, 79, 24}, {161, 100, 40, 12}};
    ExpectMouseCells(cases);
}

}  // namespace
