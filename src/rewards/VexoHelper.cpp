#include "rewards/VexoHelper.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/Log.h"

namespace lip {

namespace {

// A double's fraction has at most 1074 decimal digits, so this many prints it exactly: no rounding happens
// before ours.
constexpr int kExactFractionDigits = 1075;

struct Pattern {
    int places = 0;  // decimals after the point
    int fixed = 0;   // of which always shown
};

Pattern ParsePattern(const std::string& extraDecimal) {
    Pattern p;
    if (extraDecimal.empty()) return p;
    bool ok = extraDecimal[0] == '.' && extraDecimal.size() <= 16;
    for (size_t i = 1; ok && i < extraDecimal.size(); ++i) {
        if (extraDecimal[i] == '0') p.fixed = static_cast<int>(i);
        else if (extraDecimal[i] != '#') ok = false;
    }
    if (!ok) {
        Log::Warning("VexoHelper: decimal pattern \"" + extraDecimal +
                     "\" is not a point followed by up to 15 0s and #s; whole numbers are shown");
        return {};
    }
    p.places = static_cast<int>(extraDecimal.size()) - 1;
    return p;
}

// Adds one to a string of decimal digits.
void Increment(std::string& digits) {
    for (size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
}

}  // namespace

const std::vector<std::string>& VexoHelper::alpha() {
    static const std::vector<std::string> letters = [] {
        std::vector<std::string> v;
        for (char c = 'A'; c <= 'Z'; ++c) v.emplace_back(1, c);
        return v;
    }();
    return letters;
}

const std::vector<std::string>& VexoHelper::priceMoney() {
    static const std::vector<std::string> steps = [] {
        std::vector<std::string> v{"K", "M", "B", "T"};
        for (char first : {'A', 'B'})
            for (char second = 'A'; second <= 'Z'; ++second) v.push_back(std::string{first, second});
        v.push_back("CA");
        return v;
    }();
    return steps;
}

std::string VexoHelper::FormatInPattern(double getVal, const std::string& extraDecimal) {
    const Pattern p = ParsePattern(extraDecimal);
    if (!std::isfinite(getVal)) {
        Log::Warning("VexoHelper: amount is not a finite number; shown as 0");
        return "0";
    }
    // A finite double has at most 309 integer digits.
    std::string exact(309 + 2 + kExactFractionDigits + 1, '\0');
    const int size = std::snprintf(exact.data(), exact.size(), "%.*f", kExactFractionDigits, std::fabs(getVal));
    exact.resize(static_cast<size_t>(std::max(size, 0)));

    const size_t point = exact.find('.');
    std::string digits = exact.substr(0, point) + exact.substr(point + 1, static_cast<size_t>(p.places));
    // The first dropped digit decides: 5 or more means at least half of the last kept place, so away from zero.
    if (exact[point + 1 + static_cast<size_t>(p.places)] >= '5') Increment(digits);

    std::string whole = digits.substr(0, digits.size() - static_cast<size_t>(p.places));
    std::string fraction = digits.substr(whole.size());
    size_t lead = whole.find_first_not_of('0');
    whole = lead == std::string::npos ? "0" : whole.substr(lead);
    while (static_cast<int>(fraction.size()) > p.fixed && fraction.back() == '0') fraction.pop_back();

    std::string out = whole;
    if (!fraction.empty()) out += "." + fraction;
    // A negative amount that rounds to nothing reads 0, not -0.
    const bool zero = whole == "0" && fraction.find_first_not_of('0') == std::string::npos;
    if (getVal < 0 && !zero) out.insert(out.begin(), '-');
    return out;
}

std::string VexoHelper::ConvertToShortCurrency(double getVal, const std::string& extraDecimal) {
    if (!std::isfinite(getVal)) {
        Log::Warning("VexoHelper: amount is not a finite number; shown as 0");
        return "0";
    }
    const std::vector<std::string>& steps = priceMoney();
    const int named = static_cast<int>(steps.size());
    for (int i = 1; i < named; ++i) {
        const double step = std::pow(1000.0, i);
        if (step <= getVal && getVal < std::pow(1000.0, i + 1))
            return FormatInPattern(getVal / step, extraDecimal) + steps[static_cast<size_t>(i - 1)];
    }
    if (getVal > 1000) {
        // Past the table the pairs go on from CA; a double tops out near 1000^102 (DT), long before ZZ.
        const std::vector<std::string>& letters = alpha();
        size_t first = 2, second = 0;
        for (int i = named; i < 1000; ++i) {
            const double step = std::pow(1000.0, i);
            if (step <= getVal && getVal < std::pow(1000.0, i + 1))
                return FormatInPattern(getVal / step, extraDecimal) + letters[first] + letters[second];
            if (++second == letters.size()) {
                second = 0;
                if (++first == letters.size()) break;
            }
        }
    }
    return FormatInPattern(getVal, extraDecimal);
}

}  // namespace lip
