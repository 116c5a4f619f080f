#pragma once
#include <cstdint>

#include "viewer/pager_state.h"

namespace orvante {

class Machine;
struct ViewerState;

// The viewer among the files of a pager start's command line: :n and :p
// end the key loop with the step asked for, and the caller opens the next
// or the previous file, where it was left. The viewer knows only which of
// how many files it shows; the caller keeps the files.

// Where the window the viewer opens next shows: the file number of count
// (0 of 0: none of the command line's), opened at line topLine and column
// leftColumn (1 and 1 as described; the line is clamped to the last page),
// and, when announce is set, "file 2 of 3" in the bottom border for a
// moment.
void SetFileOfList(Machine& pc, int number, int count, int64_t topLine, int32_t leftColumn,
                   bool announce);

// Once the window's file is open: to where SetFileOfList asked, and the
// note. Asked once: a window opened later starts as described.
void OpenWhereAsked(Machine& pc, ViewerState& v);

// :n or :p: the key loop is to end with the step, the window's place kept
// for it; when there is no such file, a note says so and nothing happens.
void StepThroughFiles(Machine& pc, ViewerState& v, FileStep step);

// What the last key loop ended with (FileStep::None: Escape), and where the
// window stood then. Taken once.
struct FileListStep {
    FileStep step = FileStep::None;
    int64_t topLine = 1;
    int32_t leftColumn = 1;
};
FileListStep TakeFileStep(Machine& pc);

}  // namespace orvante
