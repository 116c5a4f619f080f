// make_test_file: writes a deterministic test text file.
//   make_test_file bytes|lines COUNT OUT [lf] [utf8] [seed=N]
//   make_test_file long BYTES OUT [plain|tabs|zeros|ctrlzs] [before=N]
// The second form writes one long line of BYTES bytes after N short lines
// (0 by default) and before 100 more.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "test_file_generator.h"

// Exits with 0 once the file is written, 2 for arguments refused here, and 1 when parsing the long
// form's options or writing either file throws.
int main(int argc, char** argv) {
    using namespace orvante::bench;
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: %s bytes|lines COUNT OUT [lf] [utf8] [seed=N]\n"
                     "       %s long BYTES OUT [plain|tabs|zeros|ctrlzs] [before=N]\n",
                     argv[0], argv[0]);
        return 2;
    }
    const std::string kind = argv[1];
    // The long form has its own options type and returns from inside this block, so the code below
    // sees only bytes, lines or an unknown word.
    if (kind == "long") {
        LongLineFile options;
        options.longBytes = std::strtoull(argv[2], nullptr, 10);
        try {
            for (int i = 4; i < argc; ++i) {
                const std::string arg = argv[i];
                // rfind from position 0 can match only at the start, which makes it a prefix test;
                // the 7 below skips "before=".
                if (arg.rfind("before=", 0) == 0) {
                    options.shortBefore = std::strtoull(arg.c_str() + 7, nullptr, 10);
                } else {
                    // Whatever lacks the prefix is taken as the name of a kind, and the last one
                    // given wins.
                    options.kind = LongLineKindNamed(arg);
                }
            }
            WriteLongLineFile(argv[3], options);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
            return 1;
        }
        std::printf("a line of %llu bytes on line %llu\n",
                    static_cast<unsigned long long>(options.longBytes),
                    static_cast<unsigned long long>(options.shortBefore + 1));
        return 0;
    }
    TestFileOptions options;
    const uint64_t count = std::strtoull(argv[2], nullptr, 10);
    // COUNT fills just one of the two sizes; the other keeps its default from TestFileOptions.
    if (kind == "bytes") {
        options.bytes = count;
    } else if (kind == "lines") {
        options.lines = count;
    } else {
        std::fprintf(stderr, "%s: the first argument is bytes, lines or long\n", argv[0]);
        return 2;
    }
    // Options may come in any order, and an unknown one returns before WriteTestFile is called, so
    // OUT is not touched.
    for (int i = 4; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "lf") {
            options.crlf = false;
        } else if (arg == "utf8") {
            options.utf8 = true;
        } else if (arg.rfind("seed=", 0) == 0) {
            options.seed = std::strtoull(arg.c_str() + 5, nullptr, 10);
        } else {
            std::fprintf(stderr, "%s: unknown argument %s\n", argv[0], arg.c_str());
            return 2;
        }
    }
    try {
        // The summary numbers lines from 0, hence the + 1 in the printout. The word printed for
        // the near-end line depends on utf8, so that it names the one to search for in this file.
        const TestFileSummary s = WriteTestFile(argv[3], options);
        std::printf("%llu bytes, %llu lines, %s on line %llu, %s on line %llu\n",
                    static_cast<unsigned long long>(s.bytes),
                    static_cast<unsigned long long>(s.lines), kMiddleWord,
                    static_cast<unsigned long long>(s.middleLine + 1),
                    options.utf8 ? kNearEndUtf8Word : kNearEndWord,
                    static_cast<unsigned long long>(s.nearEndLine + 1));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
    return 0;
}
