#pragma once
#include <string>

namespace orvante {

// What a pager does when its standard output is not a terminal: the input
// copied to standard output unchanged (a compressed file decoded, when
// decode is set), no terminal touched. inputName names the input in the
// error. 0 when all of it was copied; else 1, with one line on standard
// error.
int CopyThrough(int inputFd, const std::string& inputName, bool decode);

}  // namespace orvante
