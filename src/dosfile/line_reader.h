#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace orvante {

class Machine;

// Line-by-line reading of a text file with random positioning. Positions are
// 64-bit byte offsets from 0. Each routine leaves its result in the toolkit
// error code (toolkit_error.h).

// The handle of the file opened for reading, or -1.
void OpenFile(Machine& pc, const std::string& name, int16_t& handle);
// The next line, or piece of a line no longer than the buffer (code 83 when
// the line goes on); the empty string with code 62 at the end of the file. A
// line ends at a CR, at a CR and the LF after it, or at an LF alone.
std::string ReadLine(Machine& pc, int16_t handle, std::string& buffer);
void SeekFile(Machine& pc, int16_t handle, int64_t offset);
// The bytes from the file's position on, as far as one read ahead of the
// handle holds them and at most `most`, without moving the position: a look
// at the beginning of a file costs no more than reading its first line.
// Empty at the end of the file, or on failure with the error code set. Valid
// until the next call on the handle.
std::span<const uint8_t> BytesAhead(Machine& pc, int16_t handle, size_t most);
int16_t AtEndOfFile(Machine& pc, int16_t handle);   // -1 when nothing is left
int64_t FileSize(Machine& pc, int16_t handle);      // -1 on failure
int64_t FilePosition(Machine& pc, int16_t handle);  // -1 on failure
// The file's size as it is now, as far as DOS knows without asking the host
// more than once after each poll (FileSize always asks): what a caller
// looking at every key uses to follow a file that grows or shrinks. -1 on
// failure.
int64_t KnownFileSize(Machine& pc, int16_t handle);
// How many times the file was seen written since it was opened, looked at as
// KnownFileSize looks; -1 on failure.
int64_t KnownFileWrites(Machine& pc, int16_t handle);
// Whether name now names another file than the one the handle was opened on
// (a log rotated: renamed away and a new file made under its name): -1 when
// it does; 0 when it still names the same file, and when it names none for
// now (code 2).
int16_t FileReplacedUnderName(Machine& pc, int16_t handle, const std::string& name);
void CloseFile(Machine& pc, int16_t handle);

}  // namespace orvante
