#pragma once
// Short amounts for counters that outgrow their box: 1500 reads 1.5K, 3000000 reads 3M, and past the four
// named steps (K, M, B, T) the steps of 1000 go on as letter pairs AA, AB, ... BZ, CA, ... ZZ.
//
// The number pattern is "0" followed by `extraDecimal`: "" for whole numbers, ".#" for one decimal that is
// dropped when it is 0, ".00" for two fixed ones (any run of 0s then #s after the point). Rounding is to the
// pattern's last place, halves away from zero, on the amount's exact value.
//
// Amounts below 1000 (and negative ones) come back in the pattern without a step. A pattern that is not of
// that shape is logged and whole numbers are used; an amount that is not a number or is infinite is logged
// and reads "0", so a counter never shows garbage.
#include <string>
#include <vector>

namespace lip {

class VexoHelper {
public:
    static std::string ConvertToShortCurrency(double getVal, const std::string& extraDecimal = "");

    // The step names: K, M, B, T, then AA ... AZ, BA ... BZ, and CA last (57 in all).
    static const std::vector<std::string>& priceMoney();
    // "A" to "Z".
    static const std::vector<std::string>& alpha();

    // getVal in the pattern "0" + extraDecimal, without a step name.
    static std::string FormatInPattern(double getVal, const std::string& extraDecimal);
};

}  // namespace lip
