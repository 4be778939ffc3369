#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "ts_utf8.h"

// Runs the UTF-8 functions over arbitrary bytes (up to the first zero, as the toolkit's
// texts end) and checks what must hold for any input: decoding stays inside the text
// and moves forward, the length and the skipping agree with decoding, every decoded
// code point encodes and decodes back to itself, and the code page maps agree. Returns
// the number of code points; calls fail(reason) on a broken rule.
namespace utf8_check {

template <typename Fail>
unsigned int Run(const std::uint8_t *data, std::size_t size, Fail fail) {
    // An exact-size copy, so that the address sanitizer sees any read past the zero.
    std::string bytes(reinterpret_cast<const char *>(data), size);
    bytes.resize(bytes.find('\0') == std::string::npos ? bytes.size() : bytes.find('\0'));
    const char *text = bytes.c_str();
    const char *end = text + bytes.size();

    unsigned int count = 0;
    for (const char *p = text;;) {
        const char *next = p;
        const unsigned int c = TS_DecodeUTF8(&next);
        if (c == 0) {
            // The end, an undecodable sequence (not moved) or an overlong zero.
            if (next > end + 1) {
                fail("decoding a zero moved past the terminator");
            }
            break;
        }
        if (next <= p || next > end) {
            fail("decoding did not move forward inside the text");
            return count;
        }
        ++count;
        if (c > 0x1FFFFF) {
            fail("decoded a code point beyond 21 bits");
        }
        char encoded[5] = {};
        const char *encoded_end = TS_EncodeUTF8(encoded, c);
        const char *read = encoded;
        if (encoded_end - encoded < 1 || encoded_end - encoded > 4 || TS_DecodeUTF8(&read) != c ||
            read != encoded_end) {
            fail("a code point does not encode and decode back to itself");
        }
        const int glyph = TS_UnicodeToCodePage(c);
        if (glyph >= 0 && TS_CodePageToUnicode(glyph) != c) {
            fail("the code page maps disagree");
        }
        p = next;
    }

    if (TS_UTF8_Strlen(text) != count) {
        fail("the length differs from the decoded count");
    }
    const char *skipped = TS_UTF8_SkipChars(text, count);
    if (TS_UTF8_SkipChars(text, count + 3) != skipped || skipped < text || skipped > end) {
        fail("skipping passes the last decodable code point or the end");
    }
    const char *after = skipped;
    if (skipped != end && TS_DecodeUTF8(&after) != 0) {
        fail("skipping stopped before a decodable code point");
    }
    return count;
}

}  // namespace utf8_check
