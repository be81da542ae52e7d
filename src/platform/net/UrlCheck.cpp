/*
 * Decides whether a web address may be opened: CheckWebUrl returns an empty string for an accepted
 * URL and otherwise the reason for refusing it. Whole-string checks come first, then the scheme,
 * then the presence of a host.
 */
#include "platform/net/UrlCheck.h"

#include <cctype>

namespace lip {

namespace {
// The prefix must be lower case, as only s is folded.
bool StartsWithIgnoreCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}
}  // namespace

std::string CheckWebUrl(std::string_view url) {
    constexpr size_t kMaxLength = 8192;
    if (url.empty()) return "empty URL";
    if (url.size() > kMaxLength) return "URL longer than " + std::to_string(kMaxLength) + " characters";
    for (char ch : url) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7f) return "control character in URL";
        if (c == ' ') return "space in URL";
    }
    size_t schemeEnd;
    if (StartsWithIgnoreCase(url, "https://")) schemeEnd = 8;
    else if (StartsWithIgnoreCase(url, "http://")) schemeEnd = 7;
    else return "only http and https URLs open";
    std::string_view rest = url.substr(schemeEnd);
    size_t hostEnd = rest.find_first_of("/?#");
    // With no path, query or fragment, hostEnd is npos and the whole rest is taken.
    std::string_view authority = rest.substr(0, hostEnd);
    // The host is what follows any user info and precedes any port.
    if (size_t at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
    // For example, user@:80 has been cut to :80 and is refused.
    if (authority.empty() || authority.front() == ':') return "URL without a host";
    return {};
}

}  // namespace lip
