#pragma once
// Decimal text to and from floating-point numbers, the same on every standard library the game
// is built with (some lack the floating-point forms of std::from_chars and std::to_chars).
//
// The readers take the whole text or nothing: no leading space or '+', no hexadecimal, nothing
// after the number, and a value too large or too small for the type is refused; the target is
// left unchanged on failure. They read in the "C" locale's form (a '.' decimal point).

#include <string_view>

namespace NumberText {

bool ToFloat(std::string_view text, float& out);
bool ToDouble(std::string_view text, double& out);

// The double with the same shortest decimal form as `value` (the fewest significant digits that
// read back as the same float, the nearest such when there are several), so 0.4f becomes 0.4
// and not 0.4000000059604645. Not-finite values come back as they are.
double ShortestDouble(float value);

} // namespace NumberText
