#include "viewer/indexer.h"

#include <cstdint>
#include <limits>

#include "dosfile/dos_error.h"
#include "dosfile/line_reader.h"
#include "viewer/line_preparation.h"
#include "viewer/paging.h"
#include "viewer/progress_box.h"
#include "viewer/string_helpers.h"
#include "viewer/viewer_state.h"

namespace orvante {

namespace {

constexpr int64_t kIdleLines = 4096;
constexpr int64_t kIdleBytes = 64 * 1024;
constexpr int64_t kUnlimited = std::numeric_limits<int64_t>::max();

enum class PrepareIndexed : bool { No = false, Yes = true };

void FinishIndexing(Machine& pc, ViewerState& v) {
    v.IndexComplete = -1;
    SeekToLine(pc, v, v.NextLine);
}

// Reads lines from IndexedCount on, seeking once and then reading on, until
// maxLines lines or about maxBytes of the file are read or the file ends.
// Only the search needs the line's text; elsewhere its prepared length is
// measured without building it.
void IndexLines(Machine& pc, ViewerState& v, int64_t maxLines, int64_t maxBytes,
                PrepareIndexed prepare) {
    if (v.IndexComplete != 0) return;
    if (!SeekToLine(pc, v, v.IndexedCount)) {
        FinishIndexing(pc, v);
        return;
    }
    const int64_t first = v.LineStarts.Start(v.IndexedCount);
    for (int64_t n = 0; n < maxLines; ++n) {
        const int64_t start = v.LineStarts.Start(v.IndexedCount);
        const LineRead read = ReadWholeLine(pc, v, v.IndexLine, GuardFirstPiece::Yes);
        const bool atEnd = read.code == kDosInputPastEnd && v.IndexLine.empty();
        const bool failed = read.code != 0 && read.code != kDosInputPastEnd;
        // A read error, or a file that no longer gives bytes where it did,
        // ends the index here rather than counting empty lines forever.
        if (atEnd || failed || read.nextStart <= start) {
            v.IndexLine.clear();
            FinishIndexing(pc, v);
            return;
        }
        v.LineStarts.Record(v.IndexedCount + 1, read.nextStart);
        if (prepare == PrepareIndexed::Yes) {
            PrepareLine(v.IndexLine, v.Filter);
            v.LongestLine = static_cast<int32_t>(MaxInt(v.LongestLine, StringLength(v.IndexLine)));
        } else {
            v.LongestLine =
                static_cast<int32_t>(MaxInt(v.LongestLine, PreparedLength(v.IndexLine)));
        }
        ++v.IndexedCount;
        if (read.nextStart - first >= maxBytes) return;
    }
}

}  // namespace

void IndexNextLine(Machine& pc, ViewerState& v) {
    IndexLines(pc, v, 1, kUnlimited, PrepareIndexed::Yes);
}

void IndexWhileIdle(Machine& pc, ViewerState& v) {
    IndexLines(pc, v, kIdleLines, kIdleBytes, PrepareIndexed::No);
}

void IndexToEnd(Machine& pc, ViewerState& v) {
    if (v.IndexComplete != 0) return;
    ProgressBox progress(pc, FileSize(pc, v.Handle));
    while (v.IndexComplete == 0) {
        IndexLines(pc, v, kIdleLines, kUnlimited, PrepareIndexed::No);
        progress.Update(v.LineStarts.Start(v.IndexedCount) - 1);
    }
}

}  // namespace orvante
