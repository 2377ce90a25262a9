#pragma once

#include <map>
#include <string>
#include <vector>

// A command's options read from its arguments, as command-line tools take them: "--name
// VALUE", "--name=VALUE", "-n VALUE", "-nVALUE", short switches run together ("-qh"), "--"
// before arguments that start with "-", and "-" alone as an argument. A value is the next
// argument whatever it looks like ("--audio-fade -1").
namespace dovavev::cli {

struct Option {
    std::vector<std::string> names;  // a one-letter name is short ("o"), any other long ("output")
    std::string description;
    std::string valueName;  // "" for a switch
    std::string defaultValue;
};

class CommandOptions {
  public:
    void Add(Option option) { options_.push_back(std::move(option)); }
    void AddArgument(std::string name, std::string description) {
        arguments_.push_back({std::move(name), std::move(description)});
    }

    // Reads `arguments` (the command's own, after its name); false, with Error() saying why,
    // for an option it does not know or one whose value is missing.
    bool Parse(const std::vector<std::string>& arguments);
    const std::string& Error() const { return error_; }

    bool IsSet(const std::string& name) const;
    // The value given last, or the option's default.
    std::string Value(const std::string& name) const;
    const std::vector<std::string>& Arguments() const { return given_; }

    // "Usage: USAGE", the description, then the options and the arguments, each with its
    // description wrapped beside it.
    std::string HelpText(const std::string& usage, const std::string& description) const;

  private:
    struct Argument {
        std::string name;
        std::string description;
    };
    const Option* Find(const std::string& name) const;
    bool Take(const Option& option, const std::string& shown, const std::string* inline_value,
              const std::vector<std::string>& arguments, std::size_t& next);

    std::vector<Option> options_;
    std::vector<Argument> arguments_;
    std::map<std::string, std::string> values_;  // by the option's first name
    std::vector<std::string> given_;
    std::string error_;
};

}  // namespace dovavev::cli
