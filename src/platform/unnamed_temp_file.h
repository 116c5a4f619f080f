#pragma once
#include <string>

#include "platform/owned_fd.h"

namespace orvante {

// A temporary file that has no name in any folder from the moment it exists,
// so that nothing of it is left behind whatever ends the program (SIGKILL
// included): the kernel frees it with its last descriptor. Made with
// O_TMPFILE where the file system allows it, else created and unlinked at
// once. Open for reading and writing, empty, at position 0.
//
// Made in TMPDIR when it names a folder, else in /tmp. An invalid descriptor,
// with errno set, when neither folder takes one.
OwnedFd OpenUnnamedTempFile();

// The same in one folder. For the tests: withoutName false takes the way of
// the file systems without O_TMPFILE (a name, unlinked at once).
OwnedFd OpenUnnamedTempFileIn(const std::string& folder, bool withoutName = true);

}  // namespace orvante
