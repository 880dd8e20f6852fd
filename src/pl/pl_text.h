// Texts from the font made safe for a PL file, whose parentheses delimit its lists.
#pragma once

namespace orvale {

// pltotf keeps at most this many characters of a FAMILY name.
constexpr int kFamilyTextMax = 19;
constexpr int kFamilyTextSize = kFamilyTextMax + 1;

// Replaces every parenthesis without a partner in the text by the matching square bracket,
// pairing left to right; balanced pairs stay.
void balanceParentheses(char* text);

// Fills family (kFamilyTextSize bytes) with the text cut to 19 bytes, every parenthesis
// replaced by its bracket, since a FAMILY name cannot hold parentheses at all.
void familyText(const char* text, char* family);

}  // namespace orvale
