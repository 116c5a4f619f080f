#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orvante {

class Spool;

// -F: a text that fits in the viewer's window of 76 x 18 characters is
// written out as it is, rather than shown in the viewer.
inline constexpr int kOneScreenLines = 18;
inline constexpr int kOneScreenColumns = 76;
// The most of a text looked at: one that fits is far shorter, unless its
// lines are mostly colour sequences; a longer one opens the viewer.
inline constexpr size_t kOneScreenMostBytes = 64 * 1024;

enum class OneScreen {
    Fits,       // the whole text fits
    TooLarge,   // more lines than the window, a line wider, or too many bytes
    Undecided,  // what has arrived fits, and more may come
};

// Whether a text fits, its lines counted and measured as the viewer shows
// them (a line ends at CR LF, CR or LF; tabs, UTF-8 characters and colour
// sequences as the window shows them). complete: text is the whole text,
// else what has arrived of it so far.
OneScreen JudgeOneScreen(std::string_view text, bool complete);

// The text of an open file (decoded when it is compressed) when it fits,
// read from the file's position, which is left where it was. Nothing when
// it does not fit or cannot be read whole: the viewer then shows it.
std::optional<std::string> FileAsOneScreen(int fd);

// The same for a stream as it arrives in its spool: it waits until the
// stream has ended or what has arrived no longer fits.
std::optional<std::string> StreamAsOneScreen(const Spool& spool);

}  // namespace orvante
