#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "viewer/line_preparation.h"

namespace orvante {

// How the letters of a pattern are matched: without regard to case unless
// the pattern holds a capital (the default), or always without regard to it.
enum class LetterCase : uint8_t { Smart, Ignore };

// Where a match lies in a line's shown text: its first character's offset
// (from 0) and its length, which is 0 for a match of nothing (^, x*).
struct PatternMatch {
    size_t start = 0;
    size_t length = 0;
    friend bool operator==(const PatternMatch&, const PatternMatch&) = default;
};

// What went wrong with a pattern: the library's own words and the offset in
// the pattern where it stopped.
struct PatternError {
    std::string message;
    size_t offset = 0;
};

// A regular expression, compiled once (with the library's JIT where the host
// has one) and matched against the shown text of lines: code page 437
// characters, one byte each. Without regard to case, a to z match A to Z
// and, in a UTF-8 file, the accented letters the code page has in both
// cases match their capitals, as F3 compares them.
class Pattern {
public:
    // The pattern, or why it cannot be one.
    static std::unique_ptr<Pattern> Compile(std::string_view text, LetterCase rule,
                                            FileText fileText, PatternError& error);
    ~Pattern();
    Pattern(const Pattern&) = delete;
    Pattern& operator=(const Pattern&) = delete;

    // The first match that starts at or after from in the line; nothing when
    // there is none (from past the line's end included).
    std::optional<PatternMatch> FindFrom(std::string_view line, size_t from) const;
    // The last match in the line that starts before before, the matches
    // being those a walk from the start finds (each looked for from the end
    // of the one before, or one character on after a match of nothing).
    std::optional<PatternMatch> FindLastBefore(std::string_view line, size_t before) const;

    bool IgnoresCase() const { return ignoresCase_; }
    // A text every match holds (upper-cased for the search sieve), empty
    // when the pattern has none to offer.
    const std::string& RequiredText() const { return required_; }

private:
    struct Compiled;
    Pattern() = default;

    std::unique_ptr<Compiled> compiled_;
    bool ignoresCase_ = false;
    std::string required_;
};

// Whether the pattern holds a capital letter (an escape's letter, such as
// \S or \W, is no letter of the text).
bool HoldsCapital(std::string_view pattern);

// The longest run of plain characters that every match of the pattern must
// hold, as typed (not upper-cased); empty when the pattern does not show
// one plainly: an alternative at its top, options, quoting.
std::string RequiredLiteral(std::string_view pattern);

}  // namespace orvante
