#include <gtest/gtest.h>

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
    EXPECT_EQ(a[0], b[2]);
    EXPECT_EQ(a[1], b[1]);
    EXPECT_EQ(a[2], b[0]);
    EXPECT_EQ(a[1], "README.TXT");
    EXPECT_EQ(a[0], "README~1.TXT");
    EXPECT_EQ(a[2], "ALPHAB~1.TXT");
}

TEST(DosShortName, TenAliasesOfOneStartShortenTheBase) {
    std::vector<std::string> host;
    for (int i = 0; i < 11; ++i)
        host.push_back("commonprefix" + std::to_string(100 + i) + ".txt");
    const auto got = ShortNamesOf(host);
    EXPECT_EQ(got[0], "COMMON~1.TXT");
    EXPECT_EQ(got[8], "COMMON~9.TXT");
    EXPECT_EQ(got[9], "COMMO~10.TXT");
    EXPECT_EQ(got[10], "COMMO~11.TXT");
    for (const auto& name : got)
        EXPECT_TRUE(IsValidShortName(name)) << name;
}

}  // namespace
}  // namespace orvante
