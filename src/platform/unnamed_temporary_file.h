#pragma once
#include <string>

namespace orvante {

// The folder temporary files go to: TMPDIR when it is set and not empty,
// else /tmp.
std::string TemporaryFolder();

// A new temporary file in the folder, open for reading and writing, that
// has no name from the start (O_TMPFILE, or created and unlinked at once
// where the file system cannot make one without a name): nothing is left
// behind whatever ends the program, SIGKILL included. The descriptor, or -1
// with errno set.
int OpenUnnamedTemporaryFile(const std::string& folder = TemporaryFolder());

}  // namespace orvante
