#pragma once

#include <map>
#include <optional>
#include <string>

#include "record/show_files.h"

// A show's files in memory, each asked for counted: lists by their bytes, pictures by their
// size, sounds by their length.
namespace dovavev::testing {

class MemoryShowFiles : public record::ShowFiles {
  public:
    std::map<std::string, std::string> lists;
    std::map<std::string, pictures::PictureHeader> pictures;
    std::map<std::string, double> sounds;
    std::map<std::string, record::SoundBeats> beats;  // by the sound's name
    std::map<std::string, int> asked;                 // by name: how many times it was read

    std::optional<std::string> ReadList(const std::string& path, Words& why) override {
        return Answer(lists, path, why);
    }
    std::optional<pictures::PictureHeader> ReadPictureHeader(const std::string& path, Words& why) override {
        return Answer(pictures, path, why);
    }
    std::optional<double> SoundSeconds(const std::string& path, Words& why) override {
        return Answer(sounds, path, why);
    }
    std::optional<record::SoundBeats> Beats(const std::string& path, Words& why) override {
        return Answer(beats, path, why);
    }

  private:
    template <typename Value>
    std::optional<Value> Answer(const std::map<std::string, Value>& kept, const std::string& path,
                                Words& why) {
        ++asked[path];
        const auto found = kept.find(path);
        if (found != kept.end()) return found->second;
        why = {"cannot read " + path + ": No such file or directory", "找不到 " + path};
        return std::nullopt;
    }
};

}  // namespace dovavev::testing
