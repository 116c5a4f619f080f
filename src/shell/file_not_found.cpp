/*
 * Reports a file that cannot be found by handing a fixed title and five fixed lines to
 * ShowMessageBox; the blanks that indent them are part of the text.
 */
#include "shell/file_not_found.h"

#include <array>
#include <string_view>

#include "shell/message_box.h"

namespace orvante {

void ShowFileNotFound(Machine& pc) {
    static constexpr std::array<std::string_view, 5> kLines = {
        " You Have Entered A File Name That",    " Is Not On The Default Drive.",
        " You Can Copy The File On To The Same", " Drive As The Viewer, Or Add A Drive",
        " Letter And Path To The File Name.",
    };
    ShowMessageBox(pc, "       Opening File Error #30 ", kLines);
}

}  // namespace orvante
