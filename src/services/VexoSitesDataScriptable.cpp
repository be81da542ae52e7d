/*
 * Finds the entry for a package with a lowercase substring search through the list in order.
 */
#include "services/VexoSitesDataScriptable.h"

#include <algorithm>
#include <cctype>

namespace lip {

LIP_REGISTER_COMPONENT(VexoSitesDataScriptable)

namespace {
std::string Lower(std::string s) {
    // Taking unsigned char matters: std::tolower is undefined for negative values other than EOF,
    // which a plain char can hold.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}
}  // namespace

const VexoSitesData* VexoSitesDataScriptable::GetSiteData(const std::string& packageName) const {
    const std::string package = Lower(packageName);
    for (const auto& site : listOfSitesData)
        if (package.find(Lower(site.siteName)) != std::string::npos) return &site;
    return nullptr;
}

}  // namespace lip
