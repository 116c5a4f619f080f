#pragma once
#include <filesystem>

namespace orvante {

// Makes a new folder under the host's temporary directory for a test's files.
// Its name is an upper-case 8.3 name ("OV" and six hex digits), so DOS reaches
// it by that name: an alias would change whenever someone else adds or removes
// a name that needs one beside it.
std::filesystem::path MakeHostTempFolder();

}  // namespace orvante
