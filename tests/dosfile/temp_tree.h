#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include "headless/host_temp_folder.h"

namespace orvante::testing {

// A temporary host directory that tests fill with files and remove again.
using TempTree = HostTempFolder;

}  // namespace orvante::testing
