#pragma once

#include <optional>
#include <string>
#include <string_view>

// File names in the lines of our text files, quoted as the shell and ffmpeg's concat scripts
// quote them: a name with a blank, a control character, a quote or a backslash goes in single
// quotes, a quote in it written '\'' ("it's a.jpg" is 'it'\''s a.jpg').
namespace dovavev::path {

// The name as a line holds it: as it is where nothing in it needs quoting, quoted otherwise.
std::string QuotedName(std::string_view name);

// The first word of `text` (blanks before it skipped), its quoted parts unquoted and a
// backslash outside quotes taking the next character as it is; `rest` is what follows it.
// Nothing when a quote is left open or a backslash ends the text.
std::optional<std::string> ReadWord(std::string_view text, std::string_view& rest);

}  // namespace dovavev::path
