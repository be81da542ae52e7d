#pragma once
// The one rule for addresses that leave the game, whether fetched (web requests) or opened in the browser.
#include <string>
#include <string_view>

namespace lip {

// Why a URL would be refused (not http or https, no host, control characters or spaces, over 8 KiB); empty when it
// is acceptable.
std::string CheckWebUrl(std::string_view url);

}  // namespace lip
