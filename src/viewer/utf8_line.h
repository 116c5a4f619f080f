#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace orvante {

// The display form of a line of a UTF-8 file, a character at a time: each
// UTF-8 sequence becomes one character of the PC's code page, its own code
// where the code page has the character and the placeholder 254 where it
// does not; each byte that is not part of a valid sequence becomes the
// placeholder too. Tabs widen to 8-column stops counted in characters, and
// with a tab in the line the text ends at its first character 0, as
// ExpandTabs has it. With filter nonzero the control characters (below 32,
// and the C1 controls U+0080 to U+009F) show as blanks; 127 stays, and bit 7
// is not cleared: the characters above 127 are the code page's own. Cut to
// kMaxPreparedLength characters.
void PrepareUtf8Line(std::string& line, int16_t filter);

// The length PrepareUtf8Line would give the raw line, without building it.
int32_t PreparedUtf8Length(std::string_view raw);

}  // namespace orvante
