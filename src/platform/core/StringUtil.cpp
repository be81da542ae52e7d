/*
 * Rewrites bytes as log text in one pass, copying printable ASCII and whole UTF-8 sequences and
 * escaping the rest. A sequence is checked in full before any of it is copied. A broken one has
 * only its first byte escaped, so decoding tries again at the very next byte.
 */
#include "platform/core/StringUtil.h"

#include <cstdint>

namespace lip {

namespace {

// Length of the well-formed UTF-8 sequence at text[i] (no overlong forms, surrogates or code points past
// U+10FFFF), or 0.
size_t Utf8Length(std::string_view text, size_t i, uint32_t& codePoint) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    size_t n;
    uint32_t min;
    // C0 and C1 could only start overlong forms, and F5 and up would pass U+10FFFF, so no branch
    // takes them; a stray continuation byte also returns 0 here.
    if (b0 >= 0xC2 && b0 <= 0xDF) n = 2, min = 0x80, codePoint = b0 & 0x1Fu;
    else if (b0 >= 0xE0 && b0 <= 0xEF) n = 3, min = 0x800, codePoint = b0 & 0x0Fu;
    else if (b0 >= 0xF0 && b0 <= 0xF4) n = 4, min = 0x10000, codePoint = b0 & 0x07u;
    else return 0;
    if (i + n > text.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        codePoint = (codePoint << 6) | (b & 0x3Fu);
    }
    // The lead byte alone does not rule out overlong forms: E0 80 80 decodes to 0, below the min
    // of 0x800.
    if (codePoint < min || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
    return n;
}

void AppendHex(std::string& out, unsigned char byte) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out += "\\x";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0x0F];
}

}  // namespace

std::string PrintableForLog(std::string_view text, size_t maxBytes) {
    const std::string_view shown = text.substr(0, maxBytes);
    std::string out;
    out.reserve(shown.size() + 16);
    for (size_t i = 0; i < shown.size();) {
        const auto c = static_cast<unsigned char>(shown[i]);
        if (c >= 0x20 && c < 0x7F) {
            // Doubling keeps a backslash followed by an n in the input distinct from an escaped
            // newline.
            if (c == '\\') out += '\\';
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (c >= 0x80) {
            uint32_t codePoint = 0;
            // A sequence cut by maxBytes is escaped like any other broken one.
            if (size_t n = Utf8Length(shown, i, codePoint); n > 0 && !(codePoint >= 0x80 && codePoint <= 0x9F)) {
                out.append(shown.substr(i, n));
                i += n;
                continue;
            }
            // U+0085, bytes C2 85, ends up here: C2 is escaped, then 85 fails as a lead byte,
            // giving \xC2\x85.
            AppendHex(out, c);
        } else {
            AppendHex(out, c);
        }
        ++i;
    }
    if (shown.size() < text.size()) out += "... (" + std::to_string(text.size()) + " bytes in all)";
    return out;
}

}  // namespace lip
