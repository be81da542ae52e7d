#pragma once
// Small text helpers shared by the name lookups (ease names, key names) and the log.
#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>

namespace lip {

// ASCII comparison that ignores letter case.
inline bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Outside text (a server's answer, say) made fit for one log line: control characters, the C1 controls and bytes
// that are not UTF-8 become escapes (\n, \t, \x1B ...), a backslash doubles, and only the first maxBytes bytes are
// kept, with the full size noted. Newlines could otherwise forge log lines, and ESC sequences drive the terminal.
std::string PrintableForLog(std::string_view text, size_t maxBytes = 1024);

}  // namespace lip
