#pragma once
#include <string>
#include <string_view>

namespace orvante {

// Capitals as DOS's country information gives them for code page 437: a to
// z, and the accented letters whose capital the code page holds (ä Ä, å Å,
// æ Æ, ç Ç, é É, ñ Ñ, ö Ö, ü Ü). A letter with no capital in the code page
// (ß, â, è ...) stays as it is. Every place that compares or shows names
// without regard to case goes through these.
char DosUpper(char c);
std::string DosUpper(std::string_view text);

}  // namespace orvante
