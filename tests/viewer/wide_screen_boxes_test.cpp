// The progress box on a screen wider than 80 columns keeps its size, moved
// right by half the extra columns as the search boxes are, and puts back
// the whole rows it saved.
#include <gtest/gtest.h>

#include <string>

#include "headless/headless_host.h"
#include "headless/screen_picture.h"
#include "screen/console.h"
#include "viewer/progress_box.h"

namespace orvante {
namespace {

TEST(ProgressBoxOnAWideScreen, KeepsItsSizeCentredAsOnEightyColumnsAndRestoresTheRows) {
    for (const int columns : {80, 120, 200, 255}) {
        SCOPED_TRACE(columns);
        HeadlessPc pc;
        Machine& m = pc.machine;
        ASSERT_TRUE(SetScreenSize(m, static_cast<int16_t>(columns), 50));
        // A pattern on every cell of the rows the box saves.
        for (int row = 3; row <= 8; ++row) {
            Locate(m, static_cast<int16_t>(row), 1);
            std::string text;
            for (int c = 0; c < columns; ++c)
                text += static_cast<char>('A' + (row + c) % 26);
            PrintText(m, text, LineEnd::No);
        }
        const std::vector<std::string> before = CharacterPicture(m);
        const int shift = (columns - 80) / 2;
        {
            ProgressBox box(m, 200, "Reading...");
            pc.host.Advance(2'000'000);  // past the half second before it shows
            box.Update(100);
            ASSERT_TRUE(box.Shown());
            EXPECT_EQ(CharAt(m, 4, 30 + shift), 201);
            EXPECT_EQ(CharAt(m, 6, 49 + shift), 188);
            EXPECT_EQ(RowText(m, 5, 32 + shift, 15), "Reading...  50%");
            EXPECT_EQ(AttrAt(m, 5, 32 + shift), 0x70);
            EXPECT_EQ(AttrAt(m, 5, 50 + shift), 0x08) << "the shadow on the right";
            EXPECT_EQ(AttrAt(m, 7, 51 + shift), 0x08) << "and below";
            EXPECT_EQ(CharAt(m, 5, 29 + shift), 'A' + (5 + 28 + shift) % 26) << "beside the box";
        }
        EXPECT_EQ(CharacterPicture(m), before);
    }
}

}  // namespace
}  // namespace orvante
