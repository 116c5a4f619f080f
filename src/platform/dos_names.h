#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos_upper_case.h"

namespace orvante {

// DOS's rules for file names: the 8.3 form, the 11-character blank-padded
// form that wildcards are matched in, the short aliases of host names that
// DOS could not hold, and how host names (UTF-8) and the PC's names (code
// page 437) turn into each other.

using ElevenCharacterName = std::array<char, 11>;

bool DosNamesEqual(std::string_view a, std::string_view b);  // without regard to case
// A character DOS allows in a file name (letters, digits, the punctuation DOS
// lists, and bytes 128 and above).
bool IsDosNameCharacter(char c);
// One to eight name characters, then optionally a dot and one to three.
bool IsValidShortName(std::string_view name);
// "README.TXT" -> "README  TXT", upper case; a longer base or extension is
// cut to its field, as DOS cuts a name it is given.
ElevenCharacterName ElevenCharacterForm(std::string_view name);
// The pattern's 11-character form: each field up to its length, "*" filling
// the rest of its field with "?", upper case.
ElevenCharacterName WildcardForm(std::string_view pattern);
// "?" matches any character, a blank too; all else without regard to case.
bool WildcardMatches(const ElevenCharacterName& pattern, const ElevenCharacterName& name);
bool HasWildcards(std::string_view name);
// DOS does not count blanks at the end of a name.
std::string_view WithoutTrailingBlanks(std::string_view name);

// The name the PC sees for a host name: the host name in code page 437 when
// it is UTF-8 whose every character the code page has and that comes back
// byte for byte; nothing otherwise (the PC reaches it only by its alias).
std::optional<std::string> PcFormOfHostName(std::string_view hostName);
// The host name a name typed on the PC stands for: code page 437 as UTF-8.
std::string HostFormOfPcName(std::string_view pcName);

// What an alias keeps of a host name: the base and the last extension (at
// most three characters), leading dots and blanks removed, every character
// DOS allows upper-cased, every other one (a character the code page lacks,
// a byte that is not UTF-8) as "_".
struct AliasStem {
    std::string base;
    std::string extension;
};
AliasStem AliasStemOf(std::string_view hostName);
// BASE~N.EXT: as much of the base as leaves room for "~N" in eight.
std::string AliasName(const AliasStem& stem, unsigned number);

}  // namespace orvante
