#pragma once
#include <cstdint>
#include <string>

namespace orvante {

// Which way a pager's :n or :p asks the caller to go among the files of
// the command line (none: the viewer ended as usual).
enum class FileStep : uint8_t { None, Next, Previous };

// What the viewer keeps for the keys of a pager start (pager_keys.h),
// beside the described viewer's state. It outlives a window: the caller
// sets it for the run, and the files' place for each window it opens.
struct PagerState {
    // The keys pager users type are answered (a start on a file or a
    // stream); off, the viewer answers only its described keys.
    bool Keys = false;
    // What of a command has been typed so far: a number, and the first key
    // of a command of two keys (ZZ, :n).
    std::string Number;
    std::string FirstKey;
    // The file shown is FileNumber of FileCount named on the command line
    // (0 of 0: not one of them); Step is what :n or :p asked for.
    int FileNumber = 0;
    int FileCount = 0;
    FileStep Step = FileStep::None;
    // Where the next window stands once its file is open (line 1, column 1
    // as described), and whether it says which file it is ("file 2 of 3").
    int64_t OpenAtLine = 1;
    int32_t OpenAtColumn = 1;
    bool AnnounceFile = false;
    // Where the window stood when :n or :p left it.
    int64_t LeftAtLine = 1;
    int32_t LeftAtColumn = 1;
};

}  // namespace orvante
