#pragma once
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orvante {

// The 8.3 names of one host folder's files for the life of the program.
//
// A host name whose PC form is a valid 8.3 name that no other name holds
// keeps it; of two that differ only in case the first in byte order does,
// and a name keeps its own name for as long as it stays in the folder.
// Every other name gets an alias, BASE~N.EXT, N a number not given before
// for that base and extension. An alias, once given, names the same host
// name until the program ends, whatever comes and goes beside it: it is
// never given again, nor taken as its own name by a file that appears
// later.
class DosFolderNames {
public:
    // The short names of the folder's host names as it reads now, in their
    // order. Costs time in proportion to the number of names.
    std::vector<std::string> Assign(const std::vector<std::string>& hostNames);
    // The host name an alias was given to, whether or not it is still
    // there; nullptr when the name was never given here as an alias.
    const std::string* OwnerOfAlias(std::string_view name) const;

private:
    std::unordered_map<std::string, std::string> aliasOwners_;  // upper-case alias -> host name
    std::unordered_map<std::string, std::string> aliases_;      // host name -> alias
    std::unordered_map<std::string, std::string> ownNames_;     // at the last reading
    // The next number to try for an alias, by the base's first six
    // characters and the extension: those are all an alias of N >= 1 uses.
    std::unordered_map<std::string, unsigned> nextNumbers_;
};

// The short names of a folder read for the first time.
std::vector<std::string> ShortNamesOf(const std::vector<std::string>& hostNames);

}  // namespace orvante
