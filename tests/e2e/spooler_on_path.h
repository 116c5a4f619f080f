#pragma once
// The real program with the fake spooler of the printing tests first on its
// PATH, so that what it prints reaches the fake lp, and neither LPDEST nor
// PRINTER set.
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "../platform/fake_spooler.h"
#include "tmux_session.h"

namespace orvante::e2e {

// In tmux: the session's server starts from this process's environment, so
// PATH is changed for the start and put back after it.
inline std::unique_ptr<TmuxSession> StartWithSpooler(const testing::FakeSpooler& spooler,
                                                     const SessionOptions& options) {
    const char* path = getenv("PATH");
    const std::string oldPath = path ? path : "";
    setenv("PATH", (spooler.Folder().string() + ":" + oldPath).c_str(), 1);
    unsetenv("LPDEST");
    unsetenv("PRINTER");
    auto session = std::make_unique<TmuxSession>(options);
    setenv("PATH", oldPath.c_str(), 1);
    return session;
}

// On a pseudo-terminal of its own: the variables to start it with.
inline std::vector<std::string> SpoolerEnvironment(const testing::FakeSpooler& spooler) {
    const char* path = getenv("PATH");
    return {"PATH=" + spooler.Folder().string() + ":" + (path ? path : ""), "LPDEST=", "PRINTER="};
}

}  // namespace orvante::e2e
