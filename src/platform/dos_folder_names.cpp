#include "platform/dos_folder_names.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <unordered_set>

#include "platform/dos_names.h"

namespace orvante {

std::vector<std::string> DosFolderNames::Assign(const std::vector<std::string>& hostNames) {
    const size_t count = hostNames.size();
    std::vector<std::string> shortNames(count);
    std::vector<bool> named(count, false);

    // Upper-case short names in use: every alias ever given here, then the
    // own names of this reading as they are handed out.
    std::unordered_set<std::string> taken;
    taken.reserve(aliasOwners_.size() + count);
    for (const auto& [alias, owner] : aliasOwners_)
        taken.insert(alias);

    // Byte order, so that of two names differing only in case the first
    // keeps its name whatever order the host listed them in.
    std::vector<size_t> order(count);
    std::iota(order.begin(), order.end(), size_t{0});
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return hostNames[a] < hostNames[b]; });

    std::unordered_map<std::string, std::string> ownNames;
    const auto giveOwn = [&](size_t i, const std::string& own) {
        if (!taken.insert(DosUpper(own)).second) return false;
        shortNames[i] = own;
        named[i] = true;
        ownNames.emplace(hostNames[i], own);
        return true;
    };
    // Names seen before keep what they had: aliases for ever, own names
    // while they stay.
    for (size_t i = 0; i < count; ++i) {
        if (const auto it = aliases_.find(hostNames[i]); it != aliases_.end()) {
            shortNames[i] = it->second;
            named[i] = true;
        }
    }
    for (size_t i : order) {
        if (named[i]) continue;
        if (const auto it = ownNames_.find(hostNames[i]); it != ownNames_.end())
            giveOwn(i, it->second);
    }
    // New names take their own name where they can.
    for (size_t i : order) {
        if (named[i]) continue;
        const std::optional<std::string> pc = PcFormOfHostName(hostNames[i]);
        if (pc && IsValidShortName(*pc)) giveOwn(i, *pc);
    }
    // The rest get an alias with a number not given before.
    for (size_t i : order) {
        if (named[i]) continue;
        const AliasStem stem = AliasStemOf(hostNames[i]);
        unsigned& next = nextNumbers_[stem.base.substr(0, 6) + "." + stem.extension];
        if (next == 0) next = 1;
        std::string alias;
        do {
            alias = AliasName(stem, next++);
        } while (!taken.insert(DosUpper(alias)).second);
        aliasOwners_.emplace(DosUpper(alias), hostNames[i]);
        aliases_.emplace(hostNames[i], alias);
        shortNames[i] = std::move(alias);
    }
    ownNames_ = std::move(ownNames);
    return shortNames;
}

const std::string* DosFolderNames::OwnerOfAlias(std::string_view name) const {
    const auto it = aliasOwners_.find(DosUpper(name));
    return it == aliasOwners_.end() ? nullptr : &it->second;
}

std::vector<std::string> ShortNamesOf(const std::vector<std::string>& hostNames) {
    return DosFolderNames{}.Assign(hostNames);
}

}  // namespace orvante
