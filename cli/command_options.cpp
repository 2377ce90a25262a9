/*
 * Parses a command's arguments against its declared options and lays out its help. Parse walks the
 * arguments once and has Take store each value under the option's first name, so that all names of
 * an option share one entry; IsSet and Value look it up there through Find. Options must therefore
 * be declared before Parse, and results read after it. Arguments that belong to no option are
 * gathered in order.
 */
#include "cli/command_options.h"

#include <algorithm>

namespace dovavev::cli {

namespace {

constexpr std::size_t kWidth = 79;  // the help's lines
// Longer names do not widen the column: it is at most 28 + 4 = 32, which leaves 79 - 32 = 47 for
// the description.
constexpr std::size_t kWidestNames = 28;

std::string Dashed(const std::string& name) { return (name.size() == 1 ? "-" : "--") + name; }

std::string NamesOf(const Option& option) {
    std::string text;
    for (const std::string& name : option.names) text += (text.empty() ? "" : ", ") + Dashed(name);
    if (!option.valueName.empty()) text += " <" + option.valueName + ">";
    return text;
}

// `text` in lines of at most `width`, broken between words and at its own line ends.
std::vector<std::string> Wrapped(const std::string& text, std::size_t width) {
    // Starts with one empty line, so that an empty description still gives Row a line to print.
    std::vector<std::string> lines(1);
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find_first_of(" \n", start), text.size());
        const std::string word = text.substr(start, end - start);
        // A word longer than the width gets a line to itself, uncut.
        if (!lines.back().empty() && lines.back().size() + 1 + word.size() > width) lines.emplace_back();
        if (!word.empty()) lines.back() += (lines.back().empty() ? "" : " ") + word;
        if (end < text.size() && text[end] == '\n') lines.emplace_back();
        start = end + 1;
    }
    return lines;
}

// One row of the help: the names, then the description beside them from `column` on.
std::string Row(const std::string& names, const std::string& description, std::size_t column) {
    std::string row = "  " + names;
    const std::vector<std::string> lines = Wrapped(description, kWidth - column);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // With column 32, names of 28 characters leave two blanks and names of 29 one; names of 30
        // reach the column, and the description starts on the next line.
        if (i == 0 && row.size() < column) {
            row.append(column - row.size(), ' ');
        } else {
            row += "\n" + std::string(column, ' ');
        }
        row += lines[i];
    }
    return row + "\n";
}

}  // namespace

const Option* CommandOptions::Find(const std::string& name) const {
    for (const Option& option : options_) {
        if (std::find(option.names.begin(), option.names.end(), name) != option.names.end()) return &option;
    }
    return nullptr;
}

// The option's value from `inlineValue`, or else the next argument; a switch takes none.
bool CommandOptions::Take(const Option& option, const std::string& shown, const std::string* inlineValue,
                          const std::vector<std::string>& arguments, std::size_t& next) {
    // Creates the entry even for a switch, whose empty value then marks it as set. An option given
    // twice keeps its later value.
    std::string& value = values_[option.names.front()];
    if (option.valueName.empty()) {
        if (inlineValue) {
            error_ = "Unexpected value after '" + shown + "'.";
            return false;
        }
        value.clear();
        return true;
    }
    if (inlineValue) {
        value = *inlineValue;
    } else if (next < arguments.size()) {
        // Takes the argument whatever it looks like: -o --help names a file "--help".
        value = arguments[next++];
    } else {
        error_ = "Missing value after '" + shown + "'.";
        return false;
    }
    return true;
}

bool CommandOptions::Parse(const std::vector<std::string>& arguments) {
    // Take may move next past a value, so the loop has no step of its own.
    for (std::size_t next = 0; next < arguments.size();) {
        const std::string& argument = arguments[next++];
        if (argument == "--") {
            given_.insert(given_.end(), arguments.begin() + static_cast<std::ptrdiff_t>(next),
                          arguments.end());
            return true;
        }
        if (argument.size() < 2 || argument[0] != '-') {
            given_.push_back(argument);
        } else if (argument[1] == '-') {  // --name or --name=value
            const std::size_t equals = argument.find('=');
            // --frame=576x324 has its "=" at index 7, so the name is the 5 characters from 2 and
            // the value starts at 8. A later "=" stays in the value.
            const std::string name =
                argument.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
            const Option* option = name.size() > 1 ? Find(name) : nullptr;
            if (!option) {
                error_ = "Unknown option '" + name + "'.";
                return false;
            }
            const std::string value = equals == std::string::npos ? "" : argument.substr(equals + 1);
            // A null pointer means no "=", so an option that needs a value takes the next
            // argument; --audio= passes an empty value instead.
            if (!Take(*option, "--" + name, equals == std::string::npos ? nullptr : &value, arguments, next))
                return false;
        } else {  // -n, -nVALUE, or switches run together: -qh
            for (std::size_t at = 1; at < argument.size(); ++at) {
                const std::string name(1, argument[at]);
                const Option* option = Find(name);
                if (!option) {
                    error_ = "Unknown option '" + name + "'.";
                    return false;
                }
                // In -oout.show the rest of the argument is the value, and its letters are not
                // read as options. In -ho the o comes last and takes the next argument.
                if (!option->valueName.empty() && at + 1 < argument.size()) {
                    const std::string value = argument.substr(at + 1);
                    if (!Take(*option, "-" + name, &value, arguments, next)) return false;
                    break;
                }
                if (!Take(*option, "-" + name, nullptr, arguments, next)) return false;
            }
        }
    }
    return true;
}

bool CommandOptions::IsSet(const std::string& name) const {
    const Option* option = Find(name);
    // Goes by the entry, not its text: a switch's empty value counts, a default does not.
    return option && values_.count(option->names.front()) > 0;
}

std::string CommandOptions::Value(const std::string& name) const {
    const Option* option = Find(name);
    if (!option) return "";
    const auto given = values_.find(option->names.front());
    // An empty value that was given wins over the default.
    return given != values_.end() ? given->second : option->defaultValue;
}

std::string CommandOptions::HelpText(const std::string& usage, const std::string& description) const {
    std::size_t column = 0;
    for (const Option& option : options_) column = std::max(column, NamesOf(option).size());
    for (const Argument& argument : arguments_) column = std::max(column, argument.name.size());
    column = std::min(column, kWidestNames) + 4;
    std::string text = "Usage: " + usage + "\n" + description + "\n\nOptions:\n";
    for (const Option& option : options_) text += Row(NamesOf(option), option.description, column);
    text += "\nArguments:\n";
    for (const Argument& argument : arguments_) text += Row(argument.name, argument.description, column);
    return text;
}

}  // namespace dovavev::cli
