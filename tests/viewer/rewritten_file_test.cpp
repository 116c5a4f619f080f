// A file emptied and written again between two keys (`cmd > log` run again,
// a log rotated by copy and truncate) is a new file: the window and the
// search see it as a viewer that had just opened it would.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "search_test_support.h"

namespace orvante::testing {
namespace {

namespace fs = std::filesystem;

// Lines "<letter>000001" ... of the numbers from first to last, CR LF each.
std::string Lines(char letter, int first, int last) {
    std::string s;
    char line[16];
    for (int k = first; k <= last; ++k) {
        std::snprintf(line, sizeof line, "%c%06d\r\n", letter, k);
        s += line;
    }
    return s;
}

const std::string kOld = Lines('N', 1, 40);

enum class Key { Home, PgDn, End, Search };

struct RewriteCase {
    const char* name;
    std::string now;     // what the file is written anew with
    std::string append;  // then appended, after a key
};

const std::vector<RewriteCase>& Cases() {
    static const std::vector<RewriteCase> cases{
        {"Shorter", Lines('R', 1, 25), ""},
        {"TheSameSize", Lines('R', 1, 40), ""},
        {"Longer", Lines('R', 1, 90), ""},
        {"ShorterWithTheSameFirstLine", Lines('N', 1, 1) + Lines('R', 2, 25), ""},
        {"LongerWithTheSameFirstLine", Lines('N', 1, 1) + Lines('R', 2, 90), ""},
        {"AppendedToAfterTheRewrite", Lines('R', 1, 30), Lines('R', 31, 90)},
    };
    return cases;
}

class RewrittenFile : public SearchTest,
                      public ::testing::WithParamInterface<std::tuple<RewriteCase, Key>> {
protected:
    // The key, then Escape, in the window (the file opened first when it is
    // not yet); the rows it shows.
    std::vector<std::string> Press(Key key, const std::string& file) {
        switch (key) {
            case Key::Home:
                SearchTest::Press(keys::Home);
                break;
            case Key::PgDn:
                SearchTest::Press(keys::PgDn);
                break;
            case Key::End:
                SearchTest::Press(keys::End);
                break;
            case Key::Search:
                // A line past the old end where the file now has one.
                Search(SearchedWord());
                if (!Holds(SearchedWord())) SearchTest::Press(keys::Escape);  // the not-found box
                break;
        }
        if (mode == 3) {
            Resume();
        } else {
            Open(file);
        }
        std::vector<std::string> rows;
        for (int r = 1; r <= height; ++r)
            rows.push_back(Row(r));
        return rows;
    }
    std::string SearchedWord() const { return "r000060"; }
    bool Holds(const std::string& word) const {
        std::string upper = word;
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return (std::get<0>(GetParam()).now + std::get<0>(GetParam()).append).find(upper) !=
               std::string::npos;
    }
    // Writes the file anew in place, its modification time moved on.
    void WriteAnew(const std::string& bytes) {
        const fs::path path = dir.Path("LOG.TXT");
        const auto before = fs::last_write_time(path);
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << bytes;
        }
        fs::last_write_time(path, before + std::chrono::seconds(2));
    }
    void Append(const std::string& bytes) {
        const fs::path path = dir.Path("LOG.TXT");
        const auto before = fs::last_write_time(path);
        {
            std::ofstream out(path, std::ios::binary | std::ios::app);
            out << bytes;
        }
        fs::last_write_time(path, before + std::chrono::seconds(2));
    }
    void Close() {
        mode = 5;
        ViewFile(M(), name, width, height, attr, filter, mode);
        mode = 1;
    }
};

// The key on the file written anew shows what the same key shows on the file
// opened afresh, and the index knows its lines as they now are.
TEST_P(RewrittenFile, IsSeenAsAFileJustOpened) {
    const auto& [c, key] = GetParam();
    dir.Write("LOG.TXT", kOld);
    Press(Key::End, "LOG.TXT");  // all of the old file known
    ASSERT_EQ(V().Index.IndexComplete(), -1);

    WriteAnew(c.now);
    std::vector<std::string> seen;
    if (c.append.empty()) {
        seen = Press(key, "LOG.TXT");
    } else {
        Press(Key::Home, "LOG.TXT");
        Append(c.append);
        seen = Press(key, "LOG.TXT");
    }
    const int64_t top = TopLine();
    SearchTest::Press(keys::End);
    Resume();
    const int64_t lines = V().Index.IndexedCount();
    Close();

    // The same file opened afresh.
    dir.Write("FRESH.TXT", c.now + c.append);
    const std::vector<std::string> fresh = Press(key, "FRESH.TXT");
    EXPECT_EQ(seen, fresh);
    EXPECT_EQ(top, TopLine());
    SearchTest::Press(keys::End);
    Resume();
    EXPECT_EQ(lines, V().Index.IndexedCount());
    for (const std::string& row : seen)
        EXPECT_EQ(row.find('N') == 0 && row.size() != 7, false) << "a fragment: " << row;
}

std::string NameOf(const ::testing::TestParamInfo<std::tuple<RewriteCase, Key>>& p) {
    static const char* const kKeys[] = {"Home", "PgDn", "End", "Search"};
    return std::string(std::get<0>(p.param).name) + "_" +
           kKeys[static_cast<int>(std::get<1>(p.param))];
}

INSTANTIATE_TEST_SUITE_P(Rewrites, RewrittenFile,
                         ::testing::Combine(::testing::ValuesIn(Cases()),
                                            ::testing::Values(Key::Home, Key::PgDn, Key::End,
                                                              Key::Search)),
                         NameOf);

}  // namespace
}  // namespace orvante::testing
