/*
 * Turns a show plan into the text of an MLT project as Shotcut lays one out, with notes on where
 * it departs from a render or may strain an editor. MltProject runs one ProjectWriter, which
 * checks the file names, then writes profile, background, shots, overlaps, playlists and the final
 * tractor in that order into one Xml buffer. Entries and tracks name earlier elements by id
 * (shot0, transition1, video), so those come first. Times are whole frames, and `out` is the last
 * frame played, not one past it.
 */
#include "record/mlt_project.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <numeric>

#include "app/picture.h"
#include "record/project_motion.h"

namespace dovavev::record {

namespace {

// Within this of every frame's own, each edge of a shot's rectangle between its keys.
constexpr double kKeyTolerance = 0.25;  // pixels
// Qt, which reads an editor's pictures, refuses an image of over 256 MB unless told otherwise.
constexpr double kLargestForAnEditor = 64e6;  // pixels

// Writes a number with to_chars, whose decimal point is a dot in any locale, as the project's
// LC_NUMERIC of C needs. With no decimals there is no dot, so 30 keeps its zero instead of
// becoming 3.
std::string Decimal(double value, int decimals = 3) {
    char text[64];
    const auto [end, error] =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    // A number too long for the buffer comes out as an empty string.
    std::string number(text, error == std::errc{} ? end : text);
    // "12.500" is "12.5", "3.000" is "3", "-0.000" is "0".
    if (number.find('.') != std::string::npos) {
        number.erase(number.find_last_not_of('0') + 1);
        if (number.back() == '.') number.pop_back();
    }
    return number == "-0" ? "0" : number;
}

// Text as XML holds it in an attribute or between tags.
std::string Escaped(const std::string& text) {
    // One pass over the characters, so the ampersand that begins an escape is not itself escaped.
    // Line breaks go through unchanged, which keeps a caption's lines apart in its property.
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// MLT's XML, element by element, indented as Shotcut's.
class Xml {
  public:
    // Writes a start tag indented by two spaces for each element still open, and remembers the tag
    // for Close unless `empty` ends it at once. Values are escaped here, but tags and attribute
    // names go in as they are.
    void Open(const std::string& tag, const std::vector<std::pair<std::string, std::string>>& attributes = {},
              bool empty = false) {
        text_ += std::string(2 * open_.size(), ' ') + "<" + tag;
        for (const auto& [name, value] : attributes) text_ += " " + name + "=\"" + Escaped(value) + "\"";
        text_ += empty ? "/>\n" : ">\n";
        if (!empty) open_.push_back(tag);
    }
    void Element(const std::string& tag, const std::vector<std::pair<std::string, std::string>>& attributes) {
        Open(tag, attributes, true);
    }
    void Properties(std::initializer_list<std::pair<std::string, std::string>> properties) {
        for (const auto& [name, value] : properties) Property(name, value);
    }
    void Property(const std::string& name, const std::string& value) {
        text_ += std::string(2 * open_.size(), ' ') + "<property name=\"" + Escaped(name) + "\">" +
                 Escaped(value) + "</property>\n";
    }
    // Ends the innermost open element, so each non-empty Open needs one Close, after its children.
    // The tag is popped before the indent is made, to line up with its start; with nothing open,
    // back() is undefined.
    void Close() {
        const std::string tag = open_.back();
        open_.pop_back();
        text_ += std::string(2 * open_.size(), ' ') + "</" + tag + ">\n";
    }
    std::string Text() const { return text_; }

  private:
    std::string text_ = "<?xml version=\"1.0\" standalone=\"no\"?>\n";
    std::vector<std::string> open_;
};

// How MLT's luma transition draws one of ours: a wipe's built-in luma map (none: a dissolve)
// and whether it runs inverted. A kind that has no map is said and faded.
struct LumaOf {
    std::string_view kind;
    const char* resource;
    bool invert;
};
// The fade must stay first: Transition takes entry 0 for a kind that is missing here. Each
// opposite pair shares one map, the second running it inverted.
constexpr LumaOf kLumas[] = {
    {"fade", "", false},
    {"wiperight", "%luma01.pgm", false},  // the next shot uncovered from the left
    {"wipeleft", "%luma01.pgm", true},
    {"wipedown", "%luma02.pgm", false},  // from the top
    {"wipeup", "%luma02.pgm", true},
    {"circleopen", "%luma16.pgm", false},  // from the centre out
    {"circleclose", "%luma16.pgm", true},
};

const LumaOf* LumaFor(std::string_view kind) {
    for (const LumaOf& luma : kLumas)
        if (luma.kind == kind) return &luma;
    return nullptr;
}

// The size, in the render's pixels, of the picture a shot's path moves over: as it is read, or
// made smaller to fit where the render makes it so.
path::FrameExtent PictureSizeOf(const PlannedShot& shot, bool fit) {
    const double width = shot.header->width, height = shot.header->height;
    // One factor for both sides keeps the picture's shape, and the 1.0 in the minimum keeps a
    // small picture from being enlarged.
    const double scale =
        fit && !shot.whole ? std::min({1.0, kMaxPictureWidth / width, kMaxPictureHeight / height}) : 1.0;
    // At least one pixel a side: a 4000 by 3 picture at a scale of 0.1 would otherwise round to
    // 400 by 0.
    return {std::max(1, int(std::lround(width * scale))), std::max(1, int(std::lround(height * scale)))};
}

// Alpha comes first in the text though last in the arguments: red 255, green 128, blue 0 and alpha
// 255 give #ffff8000.
std::string ColourText(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text = "#";
    for (const std::uint8_t part : {alpha, red, green, blue}) {
        text += kDigits[part >> 4];
        text += kDigits[part & 15];
    }
    return text;
}

// Writes one project and is then spent: the text only grows, and Write moves the notes out. It
// holds the plan and the request by reference, so both must outlive it.
class ProjectWriter {
  public:
    ProjectWriter(const ShowPlan& plan, const ProjectRequest& request) : plan_(plan), request_(request) {}

    Project Write() {
        // Checked before anything is written, so a refusal comes back with empty text and no
        // notes.
        if (std::optional<dovavev::Words> refusal = UnwritableName()) return {std::move(refusal), "", {}};
        Profile();
        xml_.Open("playlist", {{"id", "main_bin"}});
        xml_.Property("xml_retain", "1");
        xml_.Close();
        Background();
        // Every shot's producer comes before the first overlap, as an overlap's tractor plays two
        // of them. The second loop starts at 1 because it looks back at the shot before.
        for (std::size_t shot = 0; shot < plan_.shots.size(); ++shot) Shot(shot);
        for (std::size_t shot = 1; shot < plan_.shots.size(); ++shot)
            if (plan_.shots[shot].span.overlapIn > 0) Transition(shot);
        VideoTrack();
        const bool sound = SoundTrack();
        Tracks(sound);
        xml_.Close();
        return {std::nullopt, xml_.Text(), std::move(notes_)};
    }

  private:
    int Frames() const { return plan_.FrameCount(); }
    // The last frame of a length, or the one before an end position: 25 gives 24. Zero gives 0,
    // not -1.
    std::string Last(int frames) const { return std::to_string(std::max(0, frames - 1)); }
    // A file within the project's folder is named relative to it, so the two can be moved
    // together; others get their absolute path. For the folder /show/a, /show/a/img/1.png becomes
    // img/1.png, while /show/b/1.png would begin with .. and stays absolute. The paths are
    // compared as text, without following links.
    std::string Name(const std::string& file) const {
        const std::filesystem::path absolute = std::filesystem::absolute(file).lexically_normal();
        const std::filesystem::path relative =
            absolute.lexically_relative(std::filesystem::absolute(request_.folder).lexically_normal());
        if (!relative.empty() && *relative.begin() != "..") return relative.generic_string();
        return absolute.generic_string();
    }
    void Note(std::int32_t showLine, const std::string& english, const std::string& chinese) {
        const std::string line = std::to_string(showLine);
        notes_.push_back({"line " + line + ": " + english, "第 " + line + " 行：" + chinese});
    }

    // The first file whose name XML cannot hold (a control character, which no escape
    // spells in XML 1.0), said with its line.
    std::optional<dovavev::Words> UnwritableName() const {
        const auto unwritable = [](const std::string& name) {
            // The cast is needed where char is signed: the bytes of a UTF-8 name from 0x80 up
            // would be negative there and count as control characters.
            return std::any_of(name.begin(), name.end(),
                               [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
        };
        for (const PlannedShot& shot : plan_.shots) {
            // A title card is written as plain black, so its picture name never reaches the
            // project and is not checked.
            if (shot.words.title || !unwritable(shot.picture)) continue;
            const std::string line = std::to_string(shot.line);
            return dovavev::Words{
                "line " + line +
                    ": the picture's name holds a control character, which a project cannot hold",
                "第 " + line + " 行：图片的文件名中有控制字符，项目无法保存"};
        }
        if (unwritable(plan_.sound.path))
            return dovavev::Words{"the sound's name holds a control character, which a project cannot hold",
                                  "声音的文件名中有控制字符，项目无法保存"};
        return std::nullopt;
    }

    // Opens the root element and leaves it open for everything that follows; Write closes it.
    void Profile() {
        const path::FrameExtent out = request_.output;
        // The shape is given in lowest terms: 1920 by 1080 has the divisor 120, giving 16 to 9.
        // The output must have a size, as 0 by 0 would divide by zero.
        const int divisor = std::gcd(out.width, out.height);
        xml_.Open(
            "mlt",
            {{"LC_NUMERIC", "C"}, {"version", "7.12.0"}, {"title", "Dovavev"}, {"producer", "main_bin"}});
        xml_.Element("profile",
                     {{"description", std::to_string(out.width) + "x" + std::to_string(out.height)},
                      {"width", std::to_string(out.width)},
                      {"height", std::to_string(out.height)},
                      {"progressive", "1"},
                      {"sample_aspect_num", "1"},
                      {"sample_aspect_den", "1"},
                      {"display_aspect_num", std::to_string(out.width / divisor)},
                      {"display_aspect_den", std::to_string(out.height / divisor)},
                      {"frame_rate_num", std::to_string(plan_.rate.frames)},
                      {"frame_rate_den", std::to_string(plan_.rate.seconds)},
                      {"colorspace", "709"}});
    }

    void Background() {
        xml_.Open("producer", {{"id", "black"}, {"in", "0"}, {"out", Last(Frames())}});
        xml_.Properties({{"length", std::to_string(Frames())},
                         {"eof", "pause"},
                         {"resource", "0"},
                         {"aspect_ratio", "1"},
                         {"mlt_service", "color"},
                         {"mlt_image_format", "rgba"},
                         {"set.test_audio", "0"}});
        xml_.Close();
        xml_.Open("playlist", {{"id", "background"}});
        xml_.Element("entry", {{"producer", "black"}, {"in", "0"}, {"out", Last(Frames())}});
        xml_.Close();
    }

    // Shot `index` as a producer of its picture (or, for a title card, of black) with its
    // motion and words as filters, over every frame of its span.
    void Shot(std::size_t index) {
        const PlannedShot& shot = plan_.shots[index];
        const int frames = shot.span.frames;
        // The producer covers the whole span, overlaps included; Transition and VideoTrack each
        // cut their own frames out of it by `in` and `out`.
        xml_.Open("producer", {{"id", "shot" + std::to_string(index)}, {"in", "0"}, {"out", Last(frames)}});
        xml_.Property("length", std::to_string(frames));
        xml_.Property("eof", "pause");
        if (shot.words.title) {
            xml_.Properties({{"resource", "#ff000000"},
                             {"mlt_service", "color"},
                             {"mlt_image_format", "rgba"},
                             {"shotcut:caption", "title"}});
        } else {
            xml_.Properties({{"resource", Name(shot.picture)},
                             {"ttl", "1"},
                             {"aspect_ratio", "1"},
                             {"progressive", "1"},
                             {"mlt_service", "qimage"},
                             {"shotcut:caption", std::filesystem::path(shot.picture).filename().string()}});
            // The product is taken in double, and in 64 bits below, so that large sides cannot
            // overflow an int. A 10000 by 8000 picture makes 80 million pixels, over the limit,
            // and the note says 80.
            if (double(shot.header->width) * shot.header->height > kLargestForAnEditor) {
                Note(shot.line,
                     "the picture has " +
                         std::to_string(std::int64_t(shot.header->width) * shot.header->height / 1000000) +
                         " megapixels: an editor reads it whole, which may be more than it holds",
                     "图片有 " +
                         std::to_string(std::int64_t(shot.header->width) * shot.header->height / 1000000) +
                         " 百万像素：编辑器会整幅读入，可能超出其内存");
            }
            ShotMotion(shot, index);
        }
        // Comes after the motion filter, as MLT runs filters in order: the words are drawn over
        // the placed picture and do not move or grow with it.
        ShotWords(shot, index);
        xml_.Close();
    }

    // Works out the picture's rectangle on every frame, then writes just the frames KeyFrames
    // picks, as `frame=rectangle` keys joined by semicolons, such as 0=0 0 1920 1080 1;48=-192
    // -108 2304 1296 1. MLT moves evenly between such keys. Frame numbers count from the shot's
    // own start. The shot must have its header and timeline, as both are dereferenced.
    void ShotMotion(const PlannedShot& shot, std::size_t index) {
        const std::vector<PictureRect> rects =
            PictureRects(*shot.timeline, request_.output, PictureSizeOf(shot, request_.fit));
        std::string keys;
        for (const std::size_t frame : KeyFrames(rects, kKeyTolerance, LegFrames(*shot.timeline))) {
            const PictureRect& rect = rects[frame];
            if (!keys.empty()) keys += ";";
            keys += std::to_string(frame) + "=" + RectText(rect.left, rect.top, rect.width, rect.height);
        }
        // Past the picture's edge the frame is black (or the fill's colour), as a render has it,
        // not clear: a transition blends the shot with it.
        std::string background = "color:#ff000000";
        // A colour fill is written fully opaque; a blur, or any other kind, leaves the black set
        // above.
        if (shot.fill.kind == path::Fill::Kind::kColour) {
            background = "color:" + ColourText(shot.fill.red, shot.fill.green, shot.fill.blue, 255);
        } else if (shot.fill.kind == path::Fill::Kind::kBlur) {
            Note(shot.line, "the blurred fill past the picture's edge is black in the project",
                 "图片边缘以外的模糊填充在项目中为黑色");
        }
        xml_.Open("filter", {{"id", "motion" + std::to_string(index)}});
        xml_.Properties({{"background", background},
                         {"mlt_service", "affine"},
                         {"shotcut:filter", "affineSizePosition"},
                         {"transition.fill", "1"},
                         {"transition.distort", "0"},
                         {"transition.rect", keys},
                         {"transition.valign", "top"},
                         {"transition.halign", "left"},
                         {"transition.threads", "0"}});
        xml_.Close();
    }

    // The shot's words as Shotcut's simple text: the lines in the title-safe frame, without the
    // fades a render gives them.
    void ShotWords(const PlannedShot& shot, std::size_t index) {
        if (shot.words.lines.empty() || plan_.captions == CaptionMode::kNone) return;
        std::string text;
        for (const std::string& line : shot.words.lines) text += (text.empty() ? "" : "\n") + line;
        // One # anywhere drops all the words of the shot, not just the line that holds it.
        if (text.find('#') != std::string::npos) {
            Note(shot.line,
                 "its words hold a #, which the project's text filter reads as a keyword: they are left out",
                 "文字中有 #，项目的文字滤镜会把它当作关键字：文字未导出");
            return;
        }
        const path::FrameExtent out = request_.output;
        const path::CaptionStyle& style = plan_.captionStyle;
        // A share of the output's height, half as large again on a title card: 5 percent of 1080
        // is 54, and 81 on a card.
        const double size = out.height * style.sizePercent / 100 * (shot.words.title ? 1.5 : 1);
        // A margin of 5 percent on each side: at 1920 by 1080 it is 96 and 54, leaving a frame of
        // 1728 by 972.
        const double marginX = out.width * 0.05, marginY = out.height * 0.05;
        const char* valign = shot.words.title                             ? "middle"
                             : style.place == path::CaptionPlace::kTop    ? "top"
                             : style.place == path::CaptionPlace::kMiddle ? "middle"
                                                                          : "bottom";
        xml_.Open("filter", {{"id", "words" + std::to_string(index)}});
        xml_.Property("argument", text);
        xml_.Property("geometry",
                      RectText(marginX, marginY, out.width - 2 * marginX, out.height - 2 * marginY));
        xml_.Properties(
            {{"family", plan_.captionFamily.empty() ? "WenQuanYi Micro Hei" : plan_.captionFamily},
             {"size", Decimal(size, 0)},
             {"weight", "400"},
             {"style", "normal"},
             {"fgcolour", ColourText(style.colour.red, style.colour.green, style.colour.blue, 255)},
             {"bgcolour", "#00000000"},
             {"olcolour", "#aa000000"}});
        // MLT strokes the outline over the letters: a twentieth of their size leaves them whole
        // (none at the smallest sizes).
        xml_.Properties({{"outline", std::to_string(int(size / 20))},
                         {"pad", "0"},
                         {"halign", "center"},
                         {"valign", valign},
                         {"mlt_service", "dynamictext"},
                         {"shotcut:filter", "dynamicText"}});
        xml_.Close();
    }

    // The overlap into shot `index` as Shotcut lays it: a tractor of the last frames of the
    // shot before and the first of this one, a luma transition between their pictures and a
    // mix between their sounds.
    void Transition(std::size_t index) {
        const PlannedShot& shot = plan_.shots[index];
        // Needs an index of at least 1 and an overlap above 0, which Write sees to.
        const PlannedShot& before = plan_.shots[index - 1];
        const int overlap = shot.span.overlapIn;
        const std::string kind(shot.into ? shot.into->name : "fade");
        const LumaOf* luma = LumaFor(kind);
        if (!luma) {
            Note(shot.intoLine > 0 ? shot.intoLine : shot.line,
                 "MLT draws no " + kind + ": the project fades instead",
                 "MLT 没有 " + kind + " 转场：项目中改为淡入淡出");
            luma = &kLumas[0];
        }
        xml_.Open("tractor",
                  {{"id", "transition" + std::to_string(index)}, {"in", "0"}, {"out", Last(overlap)}});
        xml_.Property("shotcut:transition", "lumaMix");
        // With 100 frames in the shot before and an overlap of 12, its frames 88 to 99 run under
        // frames 0 to 11 of this shot.
        xml_.Element("track", {{"producer", "shot" + std::to_string(index - 1)},
                               {"in", std::to_string(before.span.frames - overlap)},
                               {"out", Last(before.span.frames)}});
        xml_.Element("track",
                     {{"producer", "shot" + std::to_string(index)}, {"in", "0"}, {"out", Last(overlap)}});
        xml_.Open("transition", {{"id", "luma" + std::to_string(index)}, {"out", Last(overlap)}});
        xml_.Properties({{"a_track", "0"}, {"b_track", "1"}, {"factory", "loader"}, {"mlt_service", "luma"}});
        // Without a map, MLT's luma transition is a plain dissolve, so the property is left out
        // for a fade.
        if (*luma->resource) xml_.Property("resource", luma->resource);
        xml_.Property("softness", "0");
        xml_.Property("invert", luma->invert ? "1" : "0");
        xml_.Close();
        xml_.Open("transition", {{"id", "mix" + std::to_string(index)}, {"out", Last(overlap)}});
        xml_.Properties({{"a_track", "0"},
                         {"b_track", "1"},
                         {"start", "-1"},
                         {"accepts_blanks", "1"},
                         {"mlt_service", "mix"}});
        xml_.Close();
        xml_.Close();
    }

    // The shots one after the other, each transition's tractor between the frames of its two
    // shots that no transition takes.
    void VideoTrack() {
        xml_.Open("playlist", {{"id", "video"}});
        xml_.Property("shotcut:video", "1");
        xml_.Property("shotcut:name", "V1");
        // Two shots of 100 frames overlapping by 12 make three entries: frames 0 to 87 of the
        // first, the 12 of the transition, and frames 12 to 99 of the second, 188 in all. The
        // overlap thus plays once, from the tractor alone.
        for (std::size_t index = 0; index < plan_.shots.size(); ++index) {
            const path::ShotSpan& span = plan_.shots[index].span;
            if (span.overlapIn > 0)
                xml_.Element("entry", {{"producer", "transition" + std::to_string(index)}});
            const int out = index + 1 < plan_.shots.size() ? plan_.shots[index + 1].span.overlapIn : 0;
            // A shot whose overlaps take all its frames gets no entry: 22 frames with 12 in and 10
            // out leave nothing, and `in` would pass `out`.
            if (span.frames - out > span.overlapIn) {
                xml_.Element("entry", {{"producer", "shot" + std::to_string(index)},
                                       {"in", std::to_string(span.overlapIn)},
                                       {"out", Last(span.frames - out)}});
            }
        }
        xml_.Close();
    }

    // The sound from its start, looped where it loops, faded in and out as the render fades
    // it: false where the show has none.
    bool SoundTrack() {
        const SoundRequest& sound = plan_.sound;
        if (sound.path.empty()) return false;
        const double frameSeconds = plan_.FrameSeconds();
        const int total = Frames();
        // The sound's length in whole show frames, rounded down so that no entry runs past its
        // end: 10.05 seconds at 25 frames a second give 251. Where the length is not known it is
        // taken to be the show's.
        const int own =
            request_.soundSeconds ? int(std::floor(*request_.soundSeconds / frameSeconds)) : total;
        const int start = std::min(own - 1, int(std::lround(sound.startSeconds / frameSeconds)));
        xml_.Open("producer", {{"id", "sound"}, {"in", "0"}, {"out", Last(own)}});
        xml_.Properties({{"length", std::to_string(own)},
                         {"eof", "pause"},
                         {"resource", Name(sound.path)},
                         {"video_index", "-1"},
                         {"mlt_service", "avformat-novalidate"},
                         {"shotcut:caption", std::filesystem::path(sound.path).filename().string()}});
        xml_.Close();
        xml_.Open("playlist", {{"id", "audio"}});
        xml_.Property("shotcut:audio", "1");
        xml_.Property("shotcut:name", "A1");
        int heard = 0;
        // Only the first round begins at `start`. For a show of 600 frames, a sound of 251 and a
        // start of 50, the rounds take 201, 251 and then the 148 still missing.
        for (int from = start; heard < total; from = 0) {
            const int take = std::min(total - heard, own - from);
            // A round that adds nothing would otherwise repeat without end.
            if (take <= 0) break;
            xml_.Element("entry",
                         {{"producer", "sound"}, {"in", std::to_string(from)}, {"out", Last(from + take)}});
            heard += take;
            if (!sound.loop) break;
        }
        // Written while the playlist is still open, so the fades and the loudness act on the whole
        // track, across its loops, and their frames count from the show's start.
        Fades(heard);
        if (sound.loudness) Loudness(*sound.loudness);
        xml_.Close();
        return true;
    }

    // The fades as Shotcut's volume filters: in from the show's start, out before the sound
    // ends (the show's end, or the sound's own where it ends first).
    void Fades(int heard) {
        const SoundRequest& sound = plan_.sound;
        const double rate = 1 / plan_.FrameSeconds();
        if (sound.fadeInSeconds > 0) {
            const int length = std::max(1, int(std::lround(sound.fadeInSeconds * rate)));
            VolumeFade(true, 0, length);
        }
        if (sound.fadeSeconds > 0) {
            // Never longer than what is heard, so it cannot begin before frame 0. With 600 frames
            // heard at 25 a second, a fade of 2 seconds takes 50, from 550 to 599.
            const int length = std::min(heard, std::max(1, int(std::lround(sound.fadeSeconds * rate))));
            VolumeFade(false, heard - length, length);
        }
    }

    // Shotcut's fade-in or fade-out of the sound: a volume filter over `length` frames from
    // `first`, its level going between silence (-60 dB) and the sound as it is.
    void VolumeFade(bool in, int first, int length) {
        // The level's keys count from the filter's own first frame, not the show's: over 50 frames
        // a fade-in is 0=-60;49=0 and a fade-out 0=0;49=-60.
        const std::string silent = "-60", whole = "0";
        xml_.Open("filter", {{"id", in ? "fadein" : "fadeout"},
                             {"in", std::to_string(first)},
                             {"out", Last(first + length)}});
        xml_.Properties(
            {{"window", "75"},
             {"max_gain", "20dB"},
             {"level", "0=" + (in ? silent : whole) + ";" + Last(length) + "=" + (in ? whole : silent)},
             {"mlt_service", "volume"},
             {"shotcut:filter", in ? "fadeInVolume" : "fadeOutVolume"},
             {in ? "shotcut:animIn" : "shotcut:animOut", std::to_string(length)}});
        xml_.Close();
    }

    void Loudness(double lufs) {
        xml_.Open("filter", {{"id", "loudness"}});
        xml_.Properties({{"target_loudness", Decimal(lufs, 1)},
                         {"window", "10"},
                         {"max_gain", "15"},
                         {"min_gain", "-15"},
                         {"max_rate", "3"},
                         {"mlt_service", "dynamic_loudness"},
                         {"shotcut:filter", "dynamicLoudness"}});
        xml_.Close();
        // Pushed directly, not through Note, as it belongs to no line of the show.
        notes_.push_back({"the sound is brought to " + Decimal(lufs, 1) +
                              " LUFS in the project by MLT's one-pass loudness filter, not measured first",
                          "项目中的声音由 MLT 的单遍响度滤镜调到 " + Decimal(lufs, 1) + " LUFS，未事先测量"});
    }

    // The tracks over the black background, as Shotcut's timeline holds them.
    void Tracks(bool sound) {
        xml_.Open("tractor", {{"id", "tractor0"},
                              {"title", "Dovavev"},
                              {"global_feed", "1"},
                              {"in", "0"},
                              {"out", Last(Frames())}});
        xml_.Property("shotcut", "1");
        // Tracks are numbered by their order here: background 0, video 1, audio 2. The transitions
        // below name them by these numbers, so a track put in between would shift them.
        xml_.Element("track", {{"producer", "background"}});
        xml_.Element("track", {{"producer", "video"}});
        if (sound) xml_.Element("track", {{"producer", "audio"}, {"hide", "video"}});
        // One mix for each track above the background, two with sound and one without, each adding
        // its track's sound to track 0.
        for (int track = 1; track <= (sound ? 2 : 1); ++track) {
            xml_.Open("transition", {{"id", "sum" + std::to_string(track)}});
            xml_.Properties({{"a_track", "0"},
                             {"b_track", std::to_string(track)},
                             {"mlt_service", "mix"},
                             {"always_active", "1"},
                             {"sum", "1"}});
            xml_.Close();
        }
        xml_.Open("transition", {{"id", "over"}});
        xml_.Properties({{"a_track", "0"},
                         {"b_track", "1"},
                         {"compositing", "0"},
                         {"distort", "0"},
                         {"rotate_center", "0"},
                         {"mlt_service", "qtblend"},
                         {"threads", "0"},
                         {"disable", "0"}});
        xml_.Close();
        xml_.Close();
    }

    const ShowPlan& plan_;
    const ProjectRequest& request_;
    Xml xml_;
    std::vector<dovavev::Words> notes_;
};

}  // namespace

// Left, top, width and height followed by a fixed 1, the opacity in an MLT rectangle, so the
// motion keys and the text's geometry are both fully opaque: 96, 54, 1728 and 972 give 96 54 1728
// 972 1.
std::string RectText(double left, double top, double width, double height) {
    return Decimal(left) + " " + Decimal(top) + " " + Decimal(width) + " " + Decimal(height) + " 1";
}

Project MltProject(const ShowPlan& plan, const ProjectRequest& request) {
    return ProjectWriter(plan, request).Write();
}

}  // namespace dovavev::record
