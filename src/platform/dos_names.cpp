#include "platform/dos_names.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <unordered_set>

namespace orvante {

char DosUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

bool DosNamesEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (DosUpper(a[i]) != DosUpper(b[i])) return false;
    }
    return true;
}

bool IsDosNameCharacter(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 128) return true;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    return std::strchr("!#$%&'()-@^_`{}~", c) != nullptr && c != '\0';
}

bool IsValidShortName(std::string_view name) {
    const size_t dot = name.find('.');
    const std::string_view base = name.substr(0, dot);
    const std::string_view ext =
        dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
    if (base.empty() || base.size() > 8) return false;
    if (dot != std::string_view::npos && (ext.empty() || ext.size() > 3)) return false;
    return std::all_of(base.begin(), base.end(), IsDosNameCharacter) &&
           std::all_of(ext.begin(), ext.end(), IsDosNameCharacter);
}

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
    if (dot != std::string_view::npos) FillField(pattern.substr(dot + 1), out.data() + 8, 3);
    return out;
}

bool WildcardMatches(const ElevenCharacterName& pattern, const ElevenCharacterName& name) {
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '?' && pattern[i] != name[i]) return false;
    }
    return true;
}

bool HasWildcards(std::string_view name) {
    return name.find_first_of("?*") != std::string_view::npos;
}

namespace {

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = DosUpper(c);
    return out;
}

// The characters an alias keeps of one part of a host name.
std::string AliasCharacters(std::string_view part) {
    std::string out;
    for (char c : part) {
        if (c == ' ') continue;
        out += IsDosNameCharacter(c) ? DosUpper(c) : '_';
    }
    return out;
}

}  // namespace

std::vector<std::string> ShortNamesOf(const std::vector<std::string>& hostNames) {
    std::vector<std::string> shortNames(hostNames.size());
    std::unordered_set<std::string> taken;  // upper-case short names in use
    std::vector<size_t> needAlias;

    // Real names first, in byte order, so that of two names differing only in
    // case the first keeps its name whatever order the host listed them in.
    std::vector<size_t> order(hostNames.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return hostNames[a] < hostNames[b]; });
    for (size_t i : order) {
        const std::string& name = hostNames[i];
        if (IsValidShortName(name) && taken.insert(Upper(name)).second) {
            shortNames[i] = name;
        } else {
            needAlias.push_back(i);
        }
    }

    for (size_t i : needAlias) {
        std::string_view name = hostNames[i];
        while (!name.empty() && name.front() == '.')
            name.remove_prefix(1);
        const size_t dot = name.rfind('.');
        std::string base = AliasCharacters(name.substr(0, dot));
        std::string ext =
            dot == std::string_view::npos ? std::string{} : AliasCharacters(name.substr(dot + 1));
        if (base.empty()) base.assign(1, '_');
        if (ext.size() > 3) ext.resize(3);
        for (unsigned n = 1;; ++n) {
            std::string tail = std::to_string(n);
            tail.insert(tail.begin(), '~');
            std::string candidate = base.substr(0, 8 - std::min<size_t>(tail.size(), 8)) + tail;
            if (!ext.empty()) candidate += "." + ext;
            if (taken.insert(candidate).second) {
                shortNames[i] = candidate;
                break;
            }
        }
    }
    return shortNames;
}

}  // namespace orvante
