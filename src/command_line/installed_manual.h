#pragma once
#include <string>
#include <vector>

namespace orvante {

// The program's manual, ORVA4.DOC, where it was installed with the program:
// the host paths of the copies that exist, best first. An installed program
// finds it in share/orvante beside its bin folder; a program run from its
// build folder finds the source tree's copy, which the build links there.
std::vector<std::string> InstalledManuals();

}  // namespace orvante
