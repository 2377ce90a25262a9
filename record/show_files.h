#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/words.h"
#include "pictures/picture_rows.h"
#include "view/caption_painter.h"

// What a show's plan asks of the files a show names, through one seam: the lists' bytes, the
// pictures' headers, the sound's length and the font the words are drawn in. On disk for the command line and
// the window (the window's remembering what it asked until a file changes); in memory for tests.
namespace dovavev::record {

// Where a song's beats fall.
struct SoundBeats {
    std::vector<double> beats;     // seconds into the sound, rising
    std::vector<double> strength;  // how loud each sounds: a bar starts on the loudest
};

class ShowFiles {
  public:
    virtual ~ShowFiles() = default;
    // A list file's bytes, within what a list may hold and a byte more: nothing, with why,
    // where it cannot be read (a FIFO, a device or a folder is not waited on).
    virtual std::optional<std::string> ReadList(const std::string& path, Words& why) = 0;
    // A picture's header (its size, whether it is cut short, whether it would be refused read
    // whole): nothing, with why, where it is not a picture this program reads.
    virtual std::optional<pictures::PictureHeader> ReadPictureHeader(const std::string& path, Words& why) = 0;
    // How long a sound lasts as a sound track plays it, in seconds: nothing, with why.
    virtual std::optional<double> SoundSeconds(const std::string& path, Words& why) = 0;
    // The beats of the sound at `path`: nothing, with why, where it cannot be decoded, or
    // where nothing here finds beats.
    virtual std::optional<SoundBeats> Beats(const std::string& path, Words& why) {
        why = {"its beats cannot be found: " + path + " was not analysed", "无法分析配乐的节拍：" + path};
        return std::nullopt;
    }
    // What draws the show's words with the font file at `path` ("" for the program's own):
    // nothing, with why, where it is not a font, or where nothing here draws words.
    virtual std::shared_ptr<const view::CaptionPainter> Painter(const std::string& path, Words& why) {
        why = {"the captions cannot be drawn: " + path + " was not opened",
               "无法绘制字幕：未打开字体 " + path};
        return nullptr;
    }
};

}  // namespace dovavev::record
