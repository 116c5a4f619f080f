/*
 * Compares, checks and converts file names between the host's UTF-8 and the PC's code page 437,
 * and derives their 8.3 forms. Names and patterns are both laid out as eleven blank-padded
 * characters, so that matching goes position by position without looking for dots. Aliases take
 * two steps: a host name is reduced to a stem, then a number is fitted into it. No state is kept
 * between calls.
 */
#include "platform/dos_names.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/character_rom.h"
#include "platform/utf8.h"

namespace orvante {

bool DosNamesEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (DosUpper(a[i]) != DosUpper(b[i])) return false;
    }
    return true;
}

bool IsDosNameCharacter(char c) {
    const auto u = static_cast<unsigned char>(c);
    // Tested on the unsigned value, since a plain char may be signed and hold these codes as
    // negative numbers.
    if (u >= 128) return true;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    // strchr also finds the string's terminating null, so a null character has to be ruled out
    // separately.
    return std::strchr("!#$%&'()-@^_`{}~", c) != nullptr && c != '\0';
}

bool IsValidShortName(std::string_view name) {
    const size_t dot = name.find('.');
    const std::string_view base = name.substr(0, dot);
    const std::string_view ext =
        dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
    if (base.empty() || base.size() > 8) return false;
    // A dot must be followed by an extension, so "NAME." is refused. A second dot lands in ext and
    // fails the character test: "A.B.C" has the extension "B.C".
    if (dot != std::string_view::npos && (ext.empty() || ext.size() > 3)) return false;
    return std::all_of(base.begin(), base.end(), IsDosNameCharacter) &&
           std::all_of(ext.begin(), ext.end(), IsDosNameCharacter);
}

// "readme.txt" becomes "README  TXT". Nothing is validated here: characters beyond eight and three
// are silently dropped.
ElevenCharacterName ElevenCharacterForm(std::string_view name) {
    ElevenCharacterName out;
    out.fill(' ');
    const size_t dot = name.find('.');
    const std::string_view base = name.substr(0, dot);
    const std::string_view ext =
        dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
    for (size_t i = 0; i < base.size() && i < 8; ++i)
        out[i] = DosUpper(base[i]);
    for (size_t i = 0; i < ext.size() && i < 3; ++i)
        out[8 + i] = DosUpper(ext[i]);
    return out;
}

namespace {

// Fills one field of a pattern: characters up to the field's width, "*"
// turning the rest of the field into "?".
void FillField(std::string_view source, char* field, size_t width) {
    for (size_t i = 0; i < width && i < source.size(); ++i) {
        if (source[i] == '*') {
            std::fill(field + i, field + width, '?');
            return;
        }
        field[i] = DosUpper(source[i]);
    }
}

}  // namespace

ElevenCharacterName WildcardForm(std::string_view pattern) {
    ElevenCharacterName out;
    out.fill(' ');
    const size_t dot = pattern.find('.');
    FillField(pattern.substr(0, dot), out.data(), 8);
    // Without a dot the extension stays blank, so "*" matches only names that have no extension,
    // while "*.*" matches every name.
    if (dot != std::string_view::npos) FillField(pattern.substr(dot + 1), out.data() + 8, 3);
    return out;
}

bool WildcardMatches(const ElevenCharacterName& pattern, const ElevenCharacterName& name) {
    for (size_t i = 0; i < pattern.size(); ++i) {
        // A question mark also matches padding: "A?" matches "A" as well as "AB".
        if (pattern[i] != '?' && pattern[i] != name[i]) return false;
    }
    return true;
}

bool HasWildcards(std::string_view name) {
    return name.find_first_of("?*") != std::string_view::npos;
}

std::string_view WithoutTrailingBlanks(std::string_view name) {
    while (!name.empty() && name.back() == ' ')
        name.remove_suffix(1);
    return name;
}

std::optional<std::string> PcFormOfHostName(std::string_view hostName) {
    auto pc = Utf8ToCp437(hostName);
    // Some characters share a code with a control character (U+263A and 1):
    // only a name that comes back as it was can be handed back to the host.
    if (!pc || Cp437TextToUtf8(*pc) != hostName) return std::nullopt;
    return pc;
}

std::string HostFormOfPcName(std::string_view pcName) {
    return Cp437TextToUtf8(pcName);
}

namespace {

// The characters an alias keeps of one part of a host name.
std::string AliasCharacters(std::string_view part) {
    std::string out;
    const auto* bytes = reinterpret_cast<const uint8_t*>(part.data());
    size_t at = 0;
    while (at < part.size()) {
        const Utf8Character c = DecodeUtf8(bytes + at, part.size() - at);
        at += c.length;
        std::optional<uint8_t> code;
        if (c.kind == Utf8Character::Kind::Valid) code = Cp437FromUnicode(c.codePoint);
        // Spaces vanish from the alias instead of turning into underscores.
        if (code == uint8_t{' '}) continue;
        const char pc = code ? static_cast<char>(*code) : '_';
        out += IsDosNameCharacter(pc) ? DosUpper(pc) : '_';
    }
    return out;
}

}  // namespace

AliasStem AliasStemOf(std::string_view name) {
    // Otherwise ".profile" would split into an empty base and an extension; this way it gives the
    // base "PROFILE".
    while (!name.empty() && name.front() == '.')
        name.remove_prefix(1);
    // Split at the last dot; earlier ones become underscores, so "archive.tar.gz" gives
    // "ARCHIVE_TAR" and "GZ".
    const size_t dot = name.rfind('.');
    AliasStem stem;
    stem.base = AliasCharacters(name.substr(0, dot));
    if (dot != std::string_view::npos) stem.extension = AliasCharacters(name.substr(dot + 1));
    if (stem.base.empty()) stem.base.assign(1, '_');
    if (stem.extension.size() > 3) stem.extension.resize(3);
    return stem;
}

std::string AliasName(const AliasStem& stem, unsigned number) {
    // Built by appending: g++ 12 at -O3 warns (-Wrestrict) on a literal
    // joined to a string.
    std::string tail = std::to_string(number);
    tail.insert(tail.begin(), '~');
    // The base gives way to the number: 12 makes the tail "~12" and leaves five characters, so
    // "ARCHIVE_TAR" becomes "ARCHI~12". The inner min keeps the unsigned subtraction from
    // wrapping.
    std::string name = stem.base.substr(0, 8 - std::min<size_t>(tail.size(), 8));
    name += tail;
    if (!stem.extension.empty()) {
        name += '.';
        name += stem.extension;
    }
    return name;
}

}  // namespace orvante
