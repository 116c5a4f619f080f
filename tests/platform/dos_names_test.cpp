#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/dos_folder_names.h"
#include "platform/dos_names.h"

namespace orvante {
namespace {

struct WildcardCase {
    const char* pattern;
    const char* name;
    bool matches;
};

class DosWildcard : public ::testing::TestWithParam<WildcardCase> {};

TEST_P(DosWildcard, FollowsTheElevenCharacterRule) {
    const WildcardCase& c = GetParam();
    EXPECT_EQ(WildcardMatches(WildcardForm(c.pattern), ElevenCharacterForm(c.name)), c.matches)
        << c.pattern << " against " << c.name;
}

// "*" fills just the base field, so it matches MAKEFILE but not README.TXT, whose extension meets
// blanks. "?" also matches the blank after a short name: A?.TXT takes A.TXT, while the C of
// ABC.TXT meets a blank and fails.
INSTANTIATE_TEST_SUITE_P(
    Table, DosWildcard,
    ::testing::Values(
        WildcardCase{"*.*", "README.TXT", true}, WildcardCase{"*.*", "MAKEFILE", true},
        WildcardCase{"*", "MAKEFILE", true}, WildcardCase{"*", "README.TXT", false},
        WildcardCase{"A?.TXT", "AB.TXT", true}, WildcardCase{"A?.TXT", "A.TXT", true},
        WildcardCase{"A?.TXT", "ABC.TXT", false}, WildcardCase{"A?.TXT", "AB.DOC", false},
        WildcardCase{"*.T*", "NOTES.TXT", true}, WildcardCase{"*.T*", "X.T", true},
        WildcardCase{"*.T*", "NOTES.DOC", false}, WildcardCase{"*.T*", "NOTES", false},
        WildcardCase{"README", "README", true}, WildcardCase{"README", "README.TXT", false},
        WildcardCase{"readme.txt", "README.TXT", true},
        WildcardCase{"R*ME.TXT", "ROME.TXT", true},  // nothing after "*" in a field counts
        WildcardCase{"R*ME.TXT", "RX.TXT", true}, WildcardCase{"????????.???", "A.B", true},
        WildcardCase{"LONGNAMES.TXT", "LONGNAME.TXT", true}));  // fields cut at 8 and 3

TEST(DosShortName, ValidNames) {
    for (const char* valid :
         {"README.TXT", "A", "MAKEFILE", "X.C", "readme.txt", "A~1.B", "12345678.123", "$#&.!@"}) {
        EXPECT_TRUE(IsValidShortName(valid)) << valid;
    }
    // Besides the bad characters, this covers the limits: 8 characters before the dot, 3 after it,
    // one dot at most and no empty side.
    for (const char* invalid : {"", ".profile", "README.", "ABCDEFGHI", "A.BCDE", "A.B.C",
                                "MY FILE", "A+B", "A[1]", ".", ".."}) {
        EXPECT_FALSE(IsValidShortName(invalid)) << invalid;
    }
}

TEST(DosShortName, AliasesForNamesDosCannotHold) {
    const std::vector<std::string> host{"Long File Name.text",
                                        "longfilename.txt",
                                        "longfile-two.txt",
                                        ".bashrc",
                                        "README.TXT",
                                        "readme.txt",
                                        "a+b.c",
                                        "archive.tar.gz",
                                        "SHORT.TXT",
                                        "LONGFI~1.TXT"};
    // Numbers count per start and extension, so LONGFI~1.TEX is free although LONGFI~1.TXT is
    // taken. "-" sorts before "n", which gives longfile-two.txt 2 and longfilename.txt 3.
    const std::vector<std::string> got = ShortNamesOf(host);
    // The host already holds LONGFI~1.TXT, so the aliases ending .TXT go on
    // from 2, numbered in the byte order of the names that need one.
    const std::vector<std::string> want{
        "LONGFI~1.TEX", "LONGFI~3.TXT", "LONGFI~2.TXT", "BASHRC~1",  "README.TXT",
        "README~1.TXT", "A_B~1.C",      "ARCHIV~1.GZ",  "SHORT.TXT", "LONGFI~1.TXT"};
    EXPECT_EQ(got, want);
}

TEST(DosShortName, AliasesDoNotDependOnTheHostsListingOrder) {
    const std::vector<std::string> forward{"readme.txt", "README.TXT", "alpha beta.txt"};
    const std::vector<std::string> backward{"alpha beta.txt", "README.TXT", "readme.txt"};
    const auto a = ShortNamesOf(forward);
    const auto b = ShortNamesOf(backward);
    // The second list is the first reversed, so index 0 pairs with index 2.
    EXPECT_EQ(a[0], b[2]);
    EXPECT_EQ(a[1], b[1]);
    EXPECT_EQ(a[2], b[0]);
    EXPECT_EQ(a[1], "README.TXT");
    EXPECT_EQ(a[0], "README~1.TXT");
    EXPECT_EQ(a[2], "ALPHAB~1.TXT");
}

TEST(DosShortName, TenAliasesOfOneStartShortenTheBase) {
    std::vector<std::string> host;
    // Counting from 100 gives every name three digits, so byte order equals counting order and
    // got[i] carries number i + 1.
    for (int i = 0; i < 11; ++i)
        host.push_back("commonprefix" + std::to_string(100 + i) + ".txt");
    const auto got = ShortNamesOf(host);
    EXPECT_EQ(got[0], "COMMON~1.TXT");
    EXPECT_EQ(got[8], "COMMON~9.TXT");
    // "~10" takes three of the eight base places, leaving five letters of the start instead of
    // six.
    EXPECT_EQ(got[9], "COMMO~10.TXT");
    EXPECT_EQ(got[10], "COMMO~11.TXT");
    for (const auto& name : got)
        EXPECT_TRUE(IsValidShortName(name)) << name;
}

}  // namespace
}  // namespace orvante

namespace orvante {
namespace {

// Host names are UTF-8; the PC sees the ones the code page can show as
// they are, in code page 437, and every other one only by an alias.
TEST(DosHostName, ThePcFormIsTheNameInCodePage437WhenItHasOne) {
    struct Case {
        const char* host;
        std::optional<std::string> pc;
    };
    const Case cases[] = {
        {"plain.txt", "plain.txt"},
        {"résumé.txt", "r\x82sum\x82.txt"},
        {"ÆÅ½°.txt", "\x92\x8F\xAB\xF8.txt"},
        {"ÆØÅ.txt", std::nullopt},      // no Ø in the code page
        {"日本語.txt", std::nullopt},   // nor CJK
        {"caf\xE9.txt", std::nullopt},  // Latin-1: not UTF-8
        {"\xC3.txt", std::nullopt},     // a sequence cut off
        {"\u263A.txt", std::nullopt},   // shares code 1 with a control character
        {"a\x01"
         "b",
         "a\x01"
         "b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PcFormOfHostName(c.host), c.pc) << c.host;
        if (c.pc) {
            EXPECT_EQ(HostFormOfPcName(*c.pc), c.host) << c.host;
        }
    }
}

TEST(DosHostName, TheEightDotThreeAndAliasRulesApplyToThePcForm) {
    const std::vector<std::string> host{"résumé.txt",
                                        "日本語.txt",
                                        "ÆØÅ.txt",
                                        "caf\xE9.txt",
                                        "résumé complet.txt",
                                        "a\x01"
                                        "b",
                                        "Ærger.txt"};
    const std::vector<std::string> want{
        "r\x82sum\x82.txt",    // a valid 8.3 name once it is in code page 437
        "___~1.TXT",           // one "_" for each character the code page lacks
        "\x92_\x8F~1.TXT",     // Æ and Å kept, Ø replaced
        "CAF_~1.TXT",          // a byte that is not UTF-8
        "R\x90SUM\x90~1.TXT",  // in capitals, é too
        "A_B~1",               // a control character DOS does not allow
        "\x92rger.txt"};
    EXPECT_EQ(ShortNamesOf(host), want);
}

// Capitals by the code page's country table: a letter whose capital the
// code page holds is upper-cased, in aliases, in matching and in the 8.3
// forms; ß and the letters without one stay.
TEST(DosUpperCase, LettersWithACapitalInTheCodePageAreUpperCased) {
    const std::string small = "abcxyz\x81\x82\x84\x86\x87\x91\x94\xA4";
    const std::string capital = "ABCXYZ\x9A\x90\x8E\x8F\x80\x92\x99\xA5";
    EXPECT_EQ(DosUpper(small), capital);
    EXPECT_EQ(DosUpper(capital), capital);
    // ß, â, à, è, ô, ÿ, á and the signs have no capital of their own.
    const std::string stays = "\xE1\x83\x85\x8A\x93\x98\xA0 .~_1\xB0\xFE";
    EXPECT_EQ(DosUpper(stays), stays);
    EXPECT_TRUE(DosNamesEqual("\x94L.TXT", "\x99l.txt"));
    EXPECT_FALSE(DosNamesEqual("\xE1.TXT", "S.TXT"));
    EXPECT_EQ(ElevenCharacterForm("\x82t\x82.txt"),
              (ElevenCharacterName{'\x90', 'T', '\x90', ' ', ' ', ' ', ' ', ' ', 'T', 'X', 'T'}));
}

TEST(DosHostName, AliasesAreInOneCase) {
    struct Case {
        const char* host;
        const char* alias;
    };
    const Case cases[] = {
        {"Größe und Maß.txt",
         "GR\x99\xE1"
         "EU~1.TXT"},                          // ö in capitals, ß as it is
        {"été à.txt", "\x90T\x90\x85~1.TXT"},  // é in capitals, à has none
        {"ß straße.txt", "\xE1STRA\xE1~1.TXT"},
        {"öl und wasser.möbel",
         "\x99LUNDW~1.M\x99"
         "B"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShortNamesOf({c.host}), std::vector<std::string>{c.alias}) << c.host;
}

// A folder's names over several readings, as files come and go.
TEST(DosFolderNames, AnAliasNamesItsFileForTheLifeOfTheProgram) {
    DosFolderNames names;
    EXPECT_EQ(names.Assign({"my report.txt"}), std::vector<std::string>{"MYREPO~1.TXT"});
    // "my repo a.txt" sorts first, yet takes a number not given before.
    EXPECT_EQ(names.Assign({"my report.txt", "my repo a.txt"}),
              (std::vector<std::string>{"MYREPO~1.TXT", "MYREPO~2.TXT"}));
    // The file goes: its alias is still its own, and not given again.
    EXPECT_EQ(names.Assign({"my repo a.txt", "my report two.txt"}),
              (std::vector<std::string>{"MYREPO~2.TXT", "MYREPO~3.TXT"}));
    ASSERT_NE(names.OwnerOfAlias("myrepo~1.txt"), nullptr);
    EXPECT_EQ(*names.OwnerOfAlias("myrepo~1.txt"), "my report.txt");
    // A file that comes back has its alias back; a real file named like a
    // given alias cannot take that name.
    EXPECT_EQ(names.Assign({"MYREPO~1.TXT", "my report.txt"}),
              (std::vector<std::string>{"MYREPO~4.TXT", "MYREPO~1.TXT"}));
    EXPECT_EQ(names.OwnerOfAlias("README.TXT"), nullptr);
}

TEST(DosFolderNames, AnOwnNameStaysWhileItsFileDoes) {
    DosFolderNames names;
    EXPECT_EQ(names.Assign({"readme.txt"}), std::vector<std::string>{"readme.txt"});
    // README.TXT sorts first, but readme.txt holds the name.
    EXPECT_EQ(names.Assign({"README.TXT", "readme.txt"}),
              (std::vector<std::string>{"README~1.TXT", "readme.txt"}));
    // Once readme.txt has gone, its own name is free; README.TXT keeps
    // the alias it was given.
    EXPECT_EQ(names.Assign({"README.TXT", "Readme.Txt"}),
              (std::vector<std::string>{"README~1.TXT", "Readme.Txt"}));
}

TEST(DosFolderNames, ManyAliasesOfOneStartAreAllDifferentAndValid) {
    std::vector<std::string> host;
    for (int i = 0; i < 12'000; ++i)
        host.push_back("file name " + std::to_string(i) + ".txt");
    host.push_back("FILENA~2.TXT");  // a real name in the way
    const std::vector<std::string> got = ShortNamesOf(host);
    std::set<std::string> distinct(got.begin(), got.end());
    EXPECT_EQ(distinct.size(), got.size());
    for (const std::string& name : got)
        ASSERT_TRUE(IsValidShortName(name)) << name;
    EXPECT_EQ(got.back(), "FILENA~2.TXT");
    EXPECT_EQ(distinct.count("FILE~10000.TXT"), 0u);  // never more than eight
    EXPECT_EQ(distinct.count("FI~10000.TXT"), 1u);
    // One number was skipped for the real name: 12,000 aliases end at 12,001.
    EXPECT_EQ(distinct.count("FI~12001.TXT"), 1u);
    EXPECT_EQ(distinct.count("FI~12002.TXT"), 0u);
}

}  // namespace
}  // namespace orvante
