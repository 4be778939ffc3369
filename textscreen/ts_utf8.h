#pragma once

#include <cstdarg>
#include <cstddef>

// UTF-8 text and the screen's code page (glyph index 0-255, code page 437 with the
// IBM PC graphic characters at 0x01-0x1F and 0x7F).

// Decodes the code point at *ptr and advances *ptr past it (past the terminating zero
// too). An undecodable sequence (stray continuation byte, lead byte 0xF8-0xFF, short
// sequence) returns 0 and leaves *ptr where it was. Overlong forms are accepted.
unsigned int TS_DecodeUTF8(const char **ptr);

// Writes c as UTF-8 (1-4 bytes; nothing above 0x1FFFFF) and returns the pointer just
// past the bytes written. No terminating zero is written.
char *TS_EncodeUTF8(char *p, unsigned int c);

// Number of code points up to the end of s or its first undecodable sequence.
unsigned int TS_UTF8_Strlen(const char *s);

// Bytes of the character at s: a whole UTF-8 sequence, else the one byte (an undecodable
// byte, as the screen shows one cell for it, or the terminating zero).
std::size_t TS_UTF8_CharBytes(const char *s);

// Pointer past the first n code points of s, stopping early at an undecodable sequence.
const char *TS_UTF8_SkipChars(const char *s, unsigned int n);
char *TS_UTF8_SkipChars(char *s, unsigned int n);

// Glyph index (0-255) showing code point c, or -1 when no glyph shows it.
int TS_UnicodeToCodePage(unsigned int c);

// TS_UnicodeToCodePage, else the glyph of the closest form the code page has (a straight
// quote for a curly one, '-' for a dash, a base letter for an accented one); -1 when
// there is none.
int TS_ClosestGlyph(unsigned int c);

// Code point shown by glyph index g (0-255).
unsigned int TS_CodePageToUnicode(int g);

// Copies at most size - 1 bytes of src and terminates; size 0 writes nothing.
void TS_StringCopy(char *dest, const char *src, size_t size);

// Formatted print into buf. Returns the length written; on truncation or an encoding
// error buf is terminated at size - 1 and size - 1 is returned; size 0 writes nothing
// and returns 0.
int TS_snprintf(char *buf, size_t size, const char *format, ...) __attribute__((format(printf, 3, 4)));
int TS_vsnprintf(char *buf, size_t size, const char *format, va_list args)
    __attribute__((format(printf, 3, 0)));
