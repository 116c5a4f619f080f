#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace orvante {

// DOS's rules for file names: the 8.3 form, the 11-character blank-padded
// form that wildcards are matched in, and short aliases for host names that
// DOS could not hold.

using ElevenCharacterName = std::array<char, 11>;

char DosUpper(char c);
bool DosNamesEqual(std::string_view a, std::string_view b);  // without regard to case
// A character DOS allows in a file name (letters, digits, the punctuation DOS
// lists, and bytes 128 and above).
bool IsDosNameCharacter(char c);
// One to eight name characters, then optionally a dot and one to three.
bool IsValidShortName(std::string_view name);
// "README.TXT" -> "README  TXT", upper case. Only for valid 8.3 names.
ElevenCharacterName ElevenCharacterForm(std::string_view name);
// The pattern's 11-character form: each field up to its length, "*" filling
// the rest of its field with "?", upper case.
ElevenCharacterName WildcardForm(std::string_view pattern);
// "?" matches any character, a blank too; all else without regard to case.
bool WildcardMatches(const ElevenCharacterName& pattern, const ElevenCharacterName& name);
bool HasWildcards(std::string_view name);

// The short names of a directory's host names, in the same order: a valid 8.3
// name that no earlier valid name equals without regard to case keeps itself;
// every other name gets BASE~N.EXT (blanks and leading dots removed, other
// characters DOS does not allow replaced by "_", upper case, N counted up
// from 1 in the byte order of the names that need an alias until it clashes
// with nothing).
std::vector<std::string> ShortNamesOf(const std::vector<std::string>& hostNames);

}  // namespace orvante
