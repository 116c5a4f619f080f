#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace orvante {

class Machine;

// Questions about files and directories, DOS wildcard specifications of 1 to
// 78 characters.
int16_t FileExists(Machine& pc, const std::string& specification);  // -1 or 0
// Counts past 16 bits: a folder may hold more files than 32,767.
int32_t CountFiles(Machine& pc, const std::string& specification);
// names[0] holds the file specification; the names found go into names[1] on, each
// left-aligned over the element's own bytes and blank filled.
void ReadFileNames(Machine& pc, std::span<std::string> names);
int16_t CurrentDrive(Machine& pc);  // 65 for A
// "\" and the path of the drive's current directory; drive "" is the current.
std::string CurrentDirectory(Machine& pc, const std::string& drive);

}  // namespace orvante
