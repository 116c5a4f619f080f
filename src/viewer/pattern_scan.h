#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvante {

class Machine;
class Pattern;
class SearchSieve;
struct ViewerState;

// The lines a pattern search looks at, a block of the file at a time, in
// either direction. A pattern that holds a plain text (Pattern::RequiredText)
// has the search sieve pass over every line whose bytes cannot show that
// text, so only the few lines that can are read, prepared and matched;
// lines that show their bytes as they are (printable ASCII, short enough to
// be kept whole) are matched in the block's bytes without being read again.
//
// Forward, lines past the recorded ones are indexed on the way, a block at
// a time, and looked at in the indexer's own bytes (a file not yet indexed
// is read once). Backward, blocks are read from the file ending at a known
// line start, so the search reads the file backwards through the line index
// at the same pace as forwards.
class PatternScan {
public:
    PatternScan(Machine& pc, ViewerState& v, const Pattern& pattern);
    ~PatternScan();
    PatternScan(const PatternScan&) = delete;
    PatternScan& operator=(const PatternScan&) = delete;

    // The first line from line on, through last, that may hold a match;
    // last + 1 when none does (past the file's end, or where a read failed
    // for good: ReadFailed()). With atIndexEnd, the first line not yet
    // indexed, when no line before it may hold one (AtIndexEnd() then says
    // so): the side processors may take the search on from there.
    int64_t NextCandidate(int64_t line, int64_t last, bool atIndexEnd = false);
    bool AtIndexEnd() const { return atIndexEnd_; }
    // The bytes in view no longer looked at (the index read on elsewhere).
    void Forget() { firstLine_ = endLine_ = 0; }
    // The sieve that passes over lines; none when every line may hold one.
    const SearchSieve* Sieve() const { return sieve_.get(); }
    // The last line from line back to first that may hold a match (its
    // start and the next line's known); first - 1 when none does.
    int64_t PrevCandidate(int64_t line, int64_t first);

    // The line's text as the window shows it; valid until the next call.
    std::string_view ShownText(int64_t line);

    bool ReadFailed() const { return readFailed_; }
    // The file offset the scan has come to, for a progress box.
    int64_t Position() const { return position_; }

private:
    bool InBlock(int64_t line) const { return line >= firstLine_ && line < endLine_; }
    // What a block load came to: the block, no line there (past the file's
    // end, or a read failed), or a line to be looked at alone.
    enum class Load : uint8_t { Block, NoLine, LineAlone };
    Load LoadForward(int64_t line);
    bool LoadBackward(int64_t line, int64_t first);
    void ReadOwn(int64_t from, int64_t to);
    void FindCandidates();
    bool LineMayHold(int64_t line);
    std::string_view LineBytes(int64_t line) const;

    Machine& pc_;
    ViewerState& v_;
    const Pattern& pattern_;
    std::unique_ptr<SearchSieve> sieve_;  // none: every line may hold a match
    std::vector<uint8_t> own_;
    // The bytes in view (own_'s or the indexer's), from file offset base_,
    // and the lines wholly in them, firstLine_ to endLine_ - 1.
    const uint8_t* data_ = nullptr;
    int64_t base_ = 0, length_ = 0;
    int64_t firstLine_ = 0, endLine_ = 0;
    bool hasCtrlZ_ = false, hasSequenceBytes_ = false;
    std::vector<int64_t> candidates_;  // the block's lines that may hold one
    std::string text_, shown_;
    bool readFailed_ = false;
    bool atIndexEnd_ = false;
    int64_t position_ = 0;
};

}  // namespace orvante
