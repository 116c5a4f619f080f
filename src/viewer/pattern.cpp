#include "viewer/pattern.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <array>
#include <cctype>

#include "viewer/search.h"

namespace orvante {

namespace {

// The library's character tables: lower case from 0, case flip from 256.
constexpr size_t kLowerCaseTable = 0, kFlipCaseTable = 256;

// The code page's accented capitals and their small letters (é É, ä Ä, ö Ö,
// ü Ü, å Å, æ Æ, ç Ç, ñ Ñ): the pairs F3 folds in a UTF-8 file.
constexpr uint8_t kAccentedPairs[][2] = {{130, 144}, {132, 142}, {148, 153}, {129, 154},
                                         {134, 143}, {145, 146}, {135, 128}, {164, 165}};

bool IsCapital(uint8_t c) {
    if (c >= 'A' && c <= 'Z') return true;
    for (const auto& pair : kAccentedPairs) {
        if (c == pair[1]) return true;
    }
    return false;
}

// The library's tables with the accented pairs folded too, made once.
const uint8_t* AccentedTables() {
    static const std::array<uint8_t, 1088> tables = [] {
        std::array<uint8_t, 1088> t{};
        const uint8_t* made = pcre2_maketables(nullptr);
        std::copy(made, made + t.size(), t.begin());
        pcre2_maketables_free(nullptr, made);
        for (const auto& pair : kAccentedPairs) {
            t[kLowerCaseTable + pair[1]] = pair[0];
            t[kFlipCaseTable + pair[0]] = pair[1];
            t[kFlipCaseTable + pair[1]] = pair[0];
        }
        return t;
    }();
    return tables.data();
}

// The JIT's stack: the library's default is small for patterns that
// backtrack over a line of thousands of characters.
constexpr size_t kJitStackStart = 32 * 1024, kJitStackMost = 4 * 1024 * 1024;

bool IsAlnum(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

// The offset just past the bracket that closes the one at open (a class
// [...], a name <...> or '...', a count {...}); the pattern's end when none.
size_t PastClosing(std::string_view p, size_t open) {
    const char opener = p[open];
    if (opener == '[') {
        size_t i = open + 1;
        if (i < p.size() && p[i] == '^') ++i;
        if (i < p.size() && p[i] == ']') ++i;  // a ] first is one of the class
        while (i < p.size() && p[i] != ']') {
            if (p[i] == '\\') {
                ++i;
            } else if (p[i] == '[' && i + 1 < p.size() && p[i + 1] == ':') {
                const size_t end = p.find(":]", i + 2);
                if (end != std::string_view::npos) i = end + 1;
            }
            ++i;
        }
        return std::min(i + 1, p.size());
    }
    const char closer = opener == '{' ? '}' : opener == '<' ? '>' : '\'';
    const size_t end = p.find(closer, open + 1);
    return end == std::string_view::npos ? p.size() : end + 1;
}

// The offset past the group that opens at open, its nested groups, classes
// and escapes included.
size_t PastGroup(std::string_view p, size_t open) {
    int depth = 0;
    for (size_t i = open; i < p.size();) {
        const char c = p[i];
        if (c == '\\') {
            i += 2;
        } else if (c == '[') {
            i = PastClosing(p, i);
        } else {
            if (c == '(') ++depth;
            if (c == ')' && --depth == 0) return i + 1;
            ++i;
        }
    }
    return p.size();
}

// Whether the group at open sets options or is a verb, (?i) or (*UTF),
// which may change how the rest of the pattern is read.
bool SetsOptions(std::string_view p, size_t open) {
    if (open + 2 >= p.size()) return false;
    const char kind = p[open + 1], next = p[open + 2];
    return kind == '*' || (kind == '?' && (std::isalpha(static_cast<unsigned char>(next)) ||
                                           next == '-' || next == '^'));
}

// Whether the brace at open is a count, {2}, {2,} or {2,5}.
bool IsCount(std::string_view p, size_t open) {
    size_t i = open + 1;
    bool digits = false;
    while (i < p.size() && (std::isdigit(static_cast<unsigned char>(p[i])) || p[i] == ',')) {
        digits = digits || p[i] != ',';
        ++i;
    }
    return digits && i < p.size() && p[i] == '}';
}

}  // namespace

struct Pattern::Compiled {
    pcre2_code* code = nullptr;
    pcre2_match_data* data = nullptr;
    pcre2_jit_stack* stack = nullptr;
    pcre2_match_context* context = nullptr;
    bool jit = false;
    ~Compiled() {
        pcre2_match_context_free(context);
        pcre2_jit_stack_free(stack);
        pcre2_match_data_free(data);
        pcre2_code_free(code);
    }
};

bool HoldsCapital(std::string_view pattern) {
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '\\') {
            ++i;
        } else if (IsCapital(static_cast<uint8_t>(pattern[i]))) {
            return true;
        }
    }
    return false;
}

std::string RequiredLiteral(std::string_view p) {
    std::string best, run;
    const auto endRun = [&] {
        if (run.size() > best.size()) best = run;
        run.clear();
    };
    // A quantifier after a character leaves it out of what must be there
    // (but for +, which keeps one); a ? or + after a quantifier only makes
    // it lazy or possessive.
    const auto quantified = [&](size_t& i) {
        const char q = p[i];
        if (q == '{') {
            i = PastClosing(p, i);
        } else {
            ++i;
        }
        if (q != '+' && !run.empty()) run.pop_back();
        endRun();
        if (i < p.size() && (p[i] == '?' || p[i] == '+')) ++i;
    };
    for (size_t i = 0; i < p.size();) {
        const char c = p[i];
        switch (c) {
            case '|':
                return {};  // an alternative: nothing is sure to be there
            case ')':
                return {};
            case '(': {
                if (SetsOptions(p, i)) return {};
                endRun();
                i = PastGroup(p, i);
                if (i < p.size() && (p[i] == '*' || p[i] == '?' || p[i] == '+' || p[i] == '{'))
                    quantified(i);
                break;
            }
            case '[':
                endRun();
                i = PastClosing(p, i);
                if (i < p.size() && (p[i] == '*' || p[i] == '?' || p[i] == '+' || p[i] == '{'))
                    quantified(i);
                break;
            case '.':
            case '^':
            case '$':
                endRun();
                ++i;
                if (c == '.' && i < p.size() &&
                    (p[i] == '*' || p[i] == '?' || p[i] == '+' || p[i] == '{'))
                    quantified(i);
                break;
            case '*':
            case '?':
            case '+':
                quantified(i);
                break;
            case '{':
                if (IsCount(p, i)) {
                    quantified(i);
                } else {
                    // A brace that counts nothing: its text is left out, as
                    // library versions read it differently.
                    endRun();
                    i = PastClosing(p, i);
                }
                break;
            case '\\': {
                if (i + 1 >= p.size()) {
                    endRun();
                    return best;
                }
                const char e = p[i + 1];
                if (e == 'Q' || e == 'E') return {};
                if (!IsAlnum(e)) {
                    run.push_back(e);
                    i += 2;
                    break;
                }
                // A class, a code, a reference or an assertion: its letters
                // and what they take with them are no text.
                endRun();
                i += 2;
                if (e == 'c' && i < p.size()) ++i;
                while (i < p.size() && IsAlnum(p[i]))
                    ++i;
                if (i < p.size() && (p[i] == '{' || p[i] == '<' || p[i] == '\''))
                    i = PastClosing(p, i);
                if (i < p.size() && (p[i] == '*' || p[i] == '?' || p[i] == '+' || p[i] == '{'))
                    quantified(i);
                break;
            }
            default:
                run.push_back(c);
                ++i;
                break;
        }
    }
    endRun();
    return best;
}

std::unique_ptr<Pattern> Pattern::Compile(std::string_view text, LetterCase rule, FileText fileText,
                                          PatternError& error) {
    std::unique_ptr<Pattern> pattern(new Pattern);
    pattern->ignoresCase_ = rule == LetterCase::Ignore || !HoldsCapital(text);
    auto compiled = std::make_unique<Compiled>();
    pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
    if (pattern->ignoresCase_ && fileText == FileText::Utf8)
        pcre2_set_character_tables(context, AccentedTables());
    int code = 0;
    PCRE2_SIZE offset = 0;
    compiled->code =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(),
                      pattern->ignoresCase_ ? PCRE2_CASELESS : 0u, &code, &offset, context);
    pcre2_compile_context_free(context);
    if (compiled->code == nullptr) {
        std::array<PCRE2_UCHAR, 256> words{};
        pcre2_get_error_message(code, words.data(), words.size());
        error.message = reinterpret_cast<const char*>(words.data());
        error.offset = offset;
        return nullptr;
    }
    // Without a JIT (a host the library has none for) the interpreter matches.
    if (pcre2_jit_compile(compiled->code, PCRE2_JIT_COMPLETE) == 0) {
        compiled->stack = pcre2_jit_stack_create(kJitStackStart, kJitStackMost, nullptr);
        compiled->context = pcre2_match_context_create(nullptr);
        if (compiled->stack != nullptr && compiled->context != nullptr) {
            pcre2_jit_stack_assign(compiled->context, nullptr, compiled->stack);
            compiled->jit = true;
        }
    }
    compiled->data = pcre2_match_data_create_from_pattern(compiled->code, nullptr);
    pattern->compiled_ = std::move(compiled);
    const std::string literal = RequiredLiteral(text);
    if (literal.find_first_not_of(' ') != std::string::npos)
        UpperCaseInto(literal, pattern->required_, fileText);
    return pattern;
}

Pattern::~Pattern() = default;

std::optional<PatternMatch> Pattern::FindFrom(std::string_view line, size_t from) const {
    if (from > line.size()) return std::nullopt;
    // A line the library gives up on (too much backtracking) holds no match.
    const auto subject = reinterpret_cast<PCRE2_SPTR>(line.data());
    // The JIT's own entry skips the checks a compiled pattern has passed.
    const int found = compiled_->jit ? pcre2_jit_match(compiled_->code, subject, line.size(), from,
                                                       0, compiled_->data, compiled_->context)
                                     : pcre2_match(compiled_->code, subject, line.size(), from, 0,
                                                   compiled_->data, nullptr);
    if (found < 0) return std::nullopt;
    const PCRE2_SIZE* at = pcre2_get_ovector_pointer(compiled_->data);
    const size_t start = at[0], end = at[1] > at[0] ? at[1] : at[0];
    return PatternMatch{start, end - start};
}

std::optional<PatternMatch> Pattern::FindLastBefore(std::string_view line, size_t before) const {
    std::optional<PatternMatch> last;
    size_t from = 0;
    while (const auto match = FindFrom(line, from)) {
        if (match->start >= before) break;
        last = match;
        from = match->start + (match->length > 0 ? match->length : 1);
    }
    return last;
}

}  // namespace orvante
