// The command line and the options variable as the parser reads them: what
// each option sets, joined letters, the variable before the command line,
// the start commands, and what is refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "command_line/arguments.h"

namespace orvante::testing {
namespace {

using Action = Arguments::Action;

// Takes the words by value so that a test can write them as a braced list. The variable's text is
// handed over as an argument too, and is empty unless a test gives one.
Arguments Parse(std::vector<std::string> arguments, std::string_view environment = {}) {
    return ParseArguments(arguments, environment);
}

// One option's spellings and what it must set, checked on a parse.
struct Setting {
    // Each spelling is a whole command line and not a single word, because some rows need two
    // words in order, such as "-I" and then "-i".
    std::vector<std::vector<std::string>> spellings;
    // Sees the whole result, so a row can also demand that a related setting stayed off: "-e" must
    // set quitAtSecondEnd and leave quitAtEnd alone.
    std::function<bool(const Arguments&)> holds;
};

TEST(Arguments, EachSpellingOfAnOptionSetsWhatItStandsFor) {
    const Setting settings[] = {
        {{{"-F"}, {"--quit-if-one-screen"}}, [](auto& a) { return a.pager.quitIfOneScreen; }},
        {{{"-X"}, {"--no-alternate-screen"}, {"--no-init"}},
         [](auto& a) { return !a.pager.alternateScreen; }},
        {{{"-f"}, {"--follow"}, {"+F"}}, [](auto& a) { return a.pager.follow; }},
        {{{"--follow-name"}}, [](auto& a) { return a.pager.followName && !a.pager.follow; }},
        {{{"-K"}, {"--quit-on-intr"}}, [](auto& a) { return a.pager.interruptEnds; }},
        {{{"-e"}, {"--quit-at-eof"}},
         [](auto& a) { return a.pager.quitAtSecondEnd && !a.pager.quitAtEnd; }},
        {{{"-E"}, {"--QUIT-AT-EOF"}},
         [](auto& a) { return a.pager.quitAtEnd && !a.pager.quitAtSecondEnd; }},
        {{{"-I"}, {"--IGNORE-CASE"}},
         [](auto& a) { return a.pager.patternCase == PatternCase::Ignore; }},
        {{{"-I", "-i"}, {"-I", "--ignore-case"}},
         [](auto& a) { return a.pager.patternCase == PatternCase::Smart; }},
        {{{"--classic"}}, [](auto& a) { return a.classic; }},
        {{{"-h"}, {"--help"}, {"--help", "--version"}},
         [](auto& a) { return a.action == Action::Help; }},
        {{{"--version"}, {"--version", "-h"}}, [](auto& a) { return a.action == Action::Version; }},
        {{{"+G"}}, [](auto& a) { return a.pager.start == StartPlace::End; }},
        {{{"+120"}},
         [](auto& a) { return a.pager.start == StartPlace::Line && a.pager.startLine == 120; }},
        {{{"+0"}},
         [](auto& a) { return a.pager.start == StartPlace::Line && a.pager.startLine == 1; }},
        {{{"+99999999999999999999999"}},
         [](auto& a) {
             // The number is far beyond 64 bits. It must stop at the largest value, neither
             // wrapping round to some small line nor being refused.
             return a.pager.start == StartPlace::Line && a.pager.startLine == UINT64_MAX;
         }},
        {{{"+/err[a-z]+ x"}},
         [](auto& a) {
             // Everything after "+/" is the pattern, brackets and blank included, since the word
             // reaches the parser undivided.
             return a.pager.start == StartPlace::Match && a.pager.startPattern == "err[a-z]+ x";
         }},
        // A start command after another: the last one says where to open.
        {{{"+G", "+7"}},
         [](auto& a) { return a.pager.start == StartPlace::Line && a.pager.startLine == 7; }},
        {{{"+/x", "+G"}}, [](auto& a) { return a.pager.start == StartPlace::End; }},
    };
    for (const Setting& setting : settings) {
        for (const auto& spelling : setting.spellings) {
            // Parsed afresh for each spelling, so no setting carries over from the one before.
            const Arguments parsed = Parse(spelling);
            // Not compared with Run, because the help and version rows end in actions of their
            // own.
            EXPECT_NE(parsed.action, Action::UsageError) << spelling[0] << ": " << parsed.error;
            // The message shows only the first word of a spelling; a failure "after -I" may
            // therefore belong to a row with two words.
            EXPECT_TRUE(setting.holds(parsed)) << "after " << spelling[0];
            // A word that was not recognised as an option or start command could otherwise pass as
            // a file name.
            EXPECT_TRUE(parsed.files.empty());
        }
    }
}

TEST(Arguments, OptionsThatChangeNothingAreTakenAndLeaveEverythingAsItWas) {
    // The yardstick is a default-constructed value, so a changed default needs no change in this
    // test.
    const PagerOptions defaults;
    for (const std::string option :
         {"-R", "-r", "-S", "-s", "-M", "-m", "-N", "-n", "-~", "--RAW-CONTROL-CHARS",
          "--raw-control-chars", "--chop-long-lines", "--squeeze-blank-lines", "--LONG-PROMPT",
          "--long-prompt", "--LINE-NUMBERS", "--line-numbers", "--tilde"}) {
        // The name after the option shows that the option takes no value: had "-n" swallowed the
        // next word, files would be empty.
        const Arguments parsed = Parse({option, "notes.txt"});
        EXPECT_EQ(parsed.action, Action::Run) << option << ": " << parsed.error;
        EXPECT_EQ(parsed.files, std::vector<std::string>{"notes.txt"}) << option;
        EXPECT_FALSE(parsed.classic) << option;
        const PagerOptions& p = parsed.pager;
        // The settings are compared one by one, so a new member of PagerOptions is covered here
        // only once it is added to this list.
        EXPECT_TRUE(
            p.start == defaults.start && p.follow == defaults.follow &&
            p.quitIfOneScreen == defaults.quitIfOneScreen &&
            p.alternateScreen == defaults.alternateScreen &&
            p.interruptEnds == defaults.interruptEnds && p.quitAtEnd == defaults.quitAtEnd &&
            p.quitAtSecondEnd == defaults.quitAtSecondEnd && p.patternCase == defaults.patternCase)
            << option << " changed a setting";
    }
}

TEST(Arguments, ByDefaultAPagerStartUsesTheAlternateScreenAndOpensAtTheTop) {
    const Arguments parsed = Parse({"notes.txt"});
    EXPECT_EQ(parsed.action, Action::Run);
    EXPECT_TRUE(parsed.pager.alternateScreen);
    EXPECT_EQ(parsed.pager.start, StartPlace::FirstLine);
    EXPECT_EQ(parsed.pager.patternCase, PatternCase::Smart);
    EXPECT_FALSE(parsed.pager.quitIfOneScreen || parsed.pager.follow ||
                 parsed.pager.interruptEnds || parsed.pager.quitAtEnd);
}

TEST(Arguments, SingleLettersJoinAndPlusLetterPutsThemBack) {
    // Letters add up within a word and across words. X switches a setting off and the others
    // switch theirs on, hence the one negated check below.
    const Arguments joined = Parse({"-FRX", "-KIe"});
    // Stops the test on a refused line, where the settings below would tell nothing.
    ASSERT_EQ(joined.action, Action::Run) << joined.error;
    EXPECT_TRUE(joined.pager.quitIfOneScreen);
    EXPECT_FALSE(joined.pager.alternateScreen);
    EXPECT_TRUE(joined.pager.interruptEnds);
    EXPECT_EQ(joined.pager.patternCase, PatternCase::Ignore);
    EXPECT_TRUE(joined.pager.quitAtSecondEnd);

    const Arguments reset = Parse({"-FRXKIe", "-+XF", "-+I"});
    ASSERT_EQ(reset.action, Action::Run) << reset.error;
    EXPECT_FALSE(reset.pager.quitIfOneScreen);
    EXPECT_TRUE(reset.pager.alternateScreen);
    EXPECT_EQ(reset.pager.patternCase, PatternCase::Smart);
    EXPECT_TRUE(reset.pager.interruptEnds);  // not put back
    EXPECT_TRUE(reset.pager.quitAtSecondEnd);
}

TEST(Arguments, TheVariableComesFirstAndTheCommandLineWins) {
    // Dashes or not, as pagers read their variable; blanks and tabs apart.
    for (const std::string_view environment : {"-F -X -I +G", "FXI +G", " \t-FX\n  I  +G "}) {
        // Each form of the variable is parsed twice, first without options on the command line and
        // then against contradicting ones. All forms must give the same settings: a word without a
        // dash counts as joined letters, so "FXI" equals "-F -X -I", while "+G" stays a start
        // command.
        const Arguments alone = Parse({"notes.txt"}, environment);
        ASSERT_EQ(alone.action, Action::Run) << environment << ": " << alone.error;
        EXPECT_TRUE(alone.pager.quitIfOneScreen) << environment;
        EXPECT_FALSE(alone.pager.alternateScreen) << environment;
        EXPECT_EQ(alone.pager.patternCase, PatternCase::Ignore) << environment;
        EXPECT_EQ(alone.pager.start, StartPlace::End) << environment;
        EXPECT_EQ(alone.files, std::vector<std::string>{"notes.txt"});

        // These words contradict three of the variable's four settings. F is not mentioned, so it
        // must survive: the command line adjusts what the variable set and does not start again
        // from the defaults.
        const Arguments overruled = Parse({"-i", "-+X", "+3", "notes.txt"}, environment);
        ASSERT_EQ(overruled.action, Action::Run) << overruled.error;
        EXPECT_TRUE(overruled.pager.quitIfOneScreen) << environment;
        EXPECT_TRUE(overruled.pager.alternateScreen) << environment;
        EXPECT_EQ(overruled.pager.patternCase, PatternCase::Smart) << environment;
        EXPECT_EQ(overruled.pager.start, StartPlace::Line) << environment;
        EXPECT_EQ(overruled.pager.startLine, 3u) << environment;
    }
    // A variable of blanks holds no words, and a command line without any words is still a run,
    // not a usage error.
    EXPECT_EQ(Parse({}, "   ").action, Action::Run);
}

TEST(Arguments, NamesAndTheEndOfOptions) {
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> files;
    };
    // Only the first "--" ends the options, and it is dropped; whatever follows is a name, even a
    // second "--" or "+G". Names keep their order, and a repeated name is kept twice.
    const Case cases[] = {
        {{"-"}, {"-"}},
        {{"+"}, {"+"}},  // alone, like "-", a name
        {{"-F", "--", "-dash.txt"}, {"-dash.txt"}},
        {{"--", "+G"}, {"+G"}},
        {{"--", "--"}, {"--"}},
        {{"notes.txt", "-X"}, {"notes.txt"}},  // an option after the name is still one
        // Several, in their order, standard input among them.
        {{"a", "b.gz", "-", "c"}, {"a", "b.gz", "-", "c"}},
        {{"a", "-X", "b", "--", "-c"}, {"a", "b", "-c"}},
        {{"a", "a"}, {"a", "a"}},
    };
    for (const Case& c : cases) {
        const Arguments parsed = Parse(c.arguments);
        EXPECT_EQ(parsed.action, Action::Run) << c.arguments[0] << ": " << parsed.error;
        EXPECT_EQ(parsed.files, c.files);
    }
    // The table compares names only. These two lines check the settings as well: "-X" behind a
    // name still took effect, and "+G" behind "--" did not move the start.
    EXPECT_FALSE(Parse({"notes.txt", "-X"}).pager.alternateScreen);
    EXPECT_EQ(Parse({"--", "+G"}).pager.start, StartPlace::FirstLine);
}

TEST(Arguments, WhatIsRefusedSaysWhichWordIsWrong) {
    struct Case {
        std::vector<std::string> arguments;
        std::string_view environment;
        // Compared as a whole, so a change of wording in the parser has to be made here too.
        std::string error;
    };
    // A bad letter in a joined word is named first and then its word, as '-x' in '-Rx'. Long
    // options are matched with their case, so "--Help" is refused, and a bad word is refused even
    // after "--version". Faults in the variable begin with "ORVANTE:" and quote a dashless word
    // with a dash, "Rz" as '-Rz'. The variable holds no file names, so "-", "--" and "+", which
    // the command line accepts, are refused there.
    const Case cases[] = {
        {{"-x"}, "", "unknown option '-x'"},
        {{"-Rx"}, "", "unknown option '-x' in '-Rx'"},
        {{"-dash.txt"}, "", "unknown option '-d' in '-dash.txt'"},
        {{"-+x"}, "", "unknown option '-+x'"},
        {{"-+"}, "", "unknown option '-+'"},
        {{"--bogus"}, "", "unknown option '--bogus'"},
        {{"--follow=name"}, "", "unknown option '--follow=name'"},
        {{"--Help"}, "", "unknown option '--Help'"},
        {{"notes.txt"}, "+", "ORVANTE: unknown start command '+' (+G, +NUMBER, +/PATTERN or +F)"},
        {{"+g"}, "", "unknown start command '+g' (+G, +NUMBER, +/PATTERN or +F)"},
        {{"+12x"}, "", "unknown start command '+12x' (+G, +NUMBER, +/PATTERN or +F)"},
        {{"+/"}, "", "'+/' needs a pattern: +/PATTERN"},
        {{"--version", "--bogus"}, "", "unknown option '--bogus'"},
        {{"notes.txt"}, "-R -x", "ORVANTE: unknown option '-x'"},
        {{"notes.txt"}, "Rz", "ORVANTE: unknown option '-z' in '-Rz'"},
        {{"notes.txt"}, "-", "ORVANTE: unknown option '-'"},
        {{"notes.txt"}, "-- -R", "ORVANTE: unknown option '--'"},
        {{"notes.txt"}, "+H", "ORVANTE: unknown start command '+H' (+G, +NUMBER, +/PATTERN or +F)"},
        // The variable is read first: its fault is the one told.
        {{"--bogus"}, "-q", "ORVANTE: unknown option '-q'"},
    };
    for (const Case& c : cases) {
        const Arguments parsed = Parse(c.arguments, c.environment);
        // The message gives the first argument only; for the rows that test the variable this is
        // usually "notes.txt", and the error text tells them apart.
        EXPECT_EQ(parsed.action, Action::UsageError) << c.arguments[0];
        EXPECT_EQ(parsed.error, c.error) << c.arguments[0];
    }
}

}  // namespace
}  // namespace orvante::testing
