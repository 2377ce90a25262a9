/*
 * Draws captions onto video frames with libass. MakeAssPainter checks the font through FreeType,
 * starts libass and hands both to a painter, which can name the first character the font lacks and
 * turns a caption shot into an ASS script. The filter made from that script renders it at the
 * moment asked for and blends the result into the frame. Painter and filters share one Ass through
 * shared_ptr, so the library outlives the tracks made from it, and its mutex lets one frame be
 * drawn at a time.
 */
#include "view/caption_filter.h"

#include <ass/ass.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace dovavev::view {

namespace {

// The next character of UTF-8 `text` from `at`, which it passes; a byte that starts none is
// taken as itself.
char32_t NextCharacter(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(at);
    const int more = first >= 0xF0 ? 3 : first >= 0xE0 ? 2 : first >= 0xC0 ? 1 : 0;
    if (at + more >= text.size()) {  // cut short: the byte taken as itself
        ++at;
        return first;
    }
    // The mask keeps the lead byte's payload: five, four or three bits for one, two or three
    // following bytes, which add six bits each. E5 9B BE gives 5, 1B and 3E, together U+56FE.
    char32_t character = more == 0 ? first : first & (0x3F >> more);
    for (int i = 1; i <= more; ++i) character = (character << 6) | (byte(at + i) & 0x3F);
    at += 1 + more;
    return character;
}

// libass's own messages are not passed on: what matters is said in the program's words.
void Quiet(int, const char*, va_list, void*) {}

// The font file opened by FreeType: what it is called and which characters it draws.
class FontFile {
  public:
    // The face goes first, since closing the library frees its faces too. The null checks cover an
    // Open that failed halfway.
    ~FontFile() {
        if (face_) FT_Done_Face(face_);
        if (library_) FT_Done_FreeType(library_);
    }
    bool Open(const std::string& path) {
        // The order matters: a face needs the library started. FreeType may leave family_name
        // null, which Family() could not turn into a string, so such a font is refused.
        return FT_Init_FreeType(&library_) == 0 && FT_New_Face(library_, path.c_str(), 0, &face_) == 0 &&
               face_->family_name != nullptr;
    }
    std::string Family() const { return face_->family_name; }
    // FreeType gives index 0 where the font has no glyph for the character.
    bool Draws(char32_t character) const { return FT_Get_Char_Index(face_, character) != 0; }

  private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

// What every filter of one painter shares: libass, its renderers (one for each frame size
// drawn), the font; one frame drawn at a time, since libass keeps state across a render.
struct Ass {
    ASS_Library* library = nullptr;
    std::map<std::pair<int, int>, ASS_Renderer*> renderers;
    std::string font;
    std::string family;
    // Held across a whole Draw; it guards the renderers map as well as the rendering.
    std::mutex drawing;

    ~Ass() {
        // Renderers are released before the library they were made from.
        for (auto& [size, renderer] : renderers) ass_renderer_done(renderer);
        if (library) ass_library_done(library);
    }

    ASS_Renderer* RendererFor(int width, int height) {
        // A reference into the map, so the new renderer is stored by assigning to it. A failed
        // start leaves null there, and the next call tries again.
        ASS_Renderer*& renderer = renderers[{width, height}];
        if (renderer) return renderer;
        renderer = ass_renderer_init(library);
        if (!renderer) return nullptr;
        ass_set_frame_size(renderer, width, height);
        ass_set_storage_size(renderer, width, height);
        // With no font provider libass does not search the system's fonts; the checked file is the
        // default font.
        ass_set_fonts(renderer, font.c_str(), family.c_str(), ASS_FONTPROVIDER_NONE, nullptr, 0);
        return renderer;
    }
};

// The images libass made, blended over the frame's blue-green-red rows.
void Blend(const ASS_Image* image, const PixelSurface& surface) {
    for (; image; image = image->next) {
        const std::uint32_t colour = image->color;
        const int red = colour >> 24, green = (colour >> 16) & 0xFF, blue = (colour >> 8) & 0xFF;
        // The low byte of a libass colour is transparency, 0 being opaque, hence the subtraction.
        const int opacity = 255 - static_cast<int>(colour & 0xFF);
        for (int y = 0; y < image->h; ++y) {
            const int row = image->dst_y + y;
            if (row < 0 || row >= surface.height) continue;
            std::uint8_t* pixels = surface.Row(row);
            const unsigned char* alpha = image->bitmap + std::ptrdiff_t{y} * image->stride;
            for (int x = 0; x < image->w; ++x) {
                const int column = image->dst_x + x;
                const int share = alpha[x] * opacity;  // of 255 x 255
                if (share == 0 || column < 0 || column >= surface.width) continue;
                std::uint8_t* pixel = pixels + column * 3;
                const int rest = 255 * 255 - share;
                // Weighted mean over 65025 = 255 x 255, with half of it added to round. A pixel of
                // 100 under 200 at share 32640 becomes 150.
                pixel[0] = static_cast<std::uint8_t>((pixel[0] * rest + blue * share + 32512) / 65025);
                pixel[1] = static_cast<std::uint8_t>((pixel[1] * rest + green * share + 32512) / 65025);
                pixel[2] = static_cast<std::uint8_t>((pixel[2] * rest + red * share + 32512) / 65025);
            }
        }
    }
}

class AssFilter final : public ShotFilter {
  public:
    AssFilter(std::shared_ptr<Ass> ass, std::string script) : ass_(std::move(ass)) {
        track_ = ass_read_memory(ass_->library, script.data(), script.size(), nullptr);
    }
    ~AssFilter() override {
        // Runs before ass_ is let go, so the library still exists when the track is freed.
        if (track_) ass_free_track(track_);
    }

    void Draw(const ShotMoment& at, const PixelSurface& surface) const override {
        if (!track_) return;
        // Time counts from the shot's start, where the script's event begins: frame 10 at 0.04 s
        // is 400 ms.
        const long long milliseconds = std::llround(at.frame * at.frameSeconds * 1000);
        // Taken before RendererFor, which may add to the map, and kept through Blend, because the
        // images belong to the renderer and last only until its next render.
        const std::lock_guard<std::mutex> one(ass_->drawing);
        ASS_Renderer* renderer = ass_->RendererFor(surface.width, surface.height);
        if (!renderer) return;
        Blend(ass_render_frame(renderer, track_, milliseconds, nullptr), surface);
    }

  private:
    std::shared_ptr<Ass> ass_;
    ASS_Track* track_ = nullptr;
};

class AssPainter final : public CaptionPainter {
  public:
    AssPainter(std::shared_ptr<Ass> ass, std::unique_ptr<FontFile> font)
        : ass_(std::move(ass)), font_(std::move(font)) {}

    std::string Family() const override { return ass_->family; }

    std::optional<char32_t> Missing(std::string_view text) const override {
        for (std::size_t at = 0; at < text.size();) {
            const char32_t character = NextCharacter(text, at);
            // Spaces and control characters need no glyph and are passed over.
            if (character > 0x20 && !font_->Draws(character)) return character;
        }
        return std::nullopt;
    }

    std::shared_ptr<const ShotFilter> FilterFor(const CaptionShot& shot, const path::CaptionStyle& style,
                                                int frames, double frameSeconds,
                                                path::FrameExtent frame) const override {
        std::string script = AssHead(style, frame.width, frame.height, ass_->family) +
                             AssEvent(shot, 0, frames * frameSeconds);
        return std::make_shared<AssFilter>(ass_, std::move(script));
    }

  private:
    std::shared_ptr<Ass> ass_;
    std::unique_ptr<FontFile> font_;
};

}  // namespace

std::shared_ptr<const CaptionPainter> MakeAssPainter(const std::string& font, Words& why) {
    const std::string path = font.empty() ? kCaptionFont : font;
    // Only a regular file is opened: a FIFO or a device in the font's place is not waited on.
    std::error_code failed;
    // The error_code form returns false for a missing path or a failed lookup instead of throwing.
    if (!std::filesystem::is_regular_file(path, failed)) {
        why = {"the font " + path + " is not a file that can be read",
               "字体文件 " + path + " 不存在或无法读取"};
        return nullptr;
    }
    auto file = std::make_unique<FontFile>();
    if (!file->Open(path)) {
        why = {"the font " + path + " cannot be read as a font", "字体文件 " + path + " 无法作为字体读取"};
        return nullptr;
    }
    auto ass = std::make_shared<Ass>();
    ass->library = ass_library_init();
    if (!ass->library) {
        why = {"libass cannot start", "libass 无法启动"};
        return nullptr;
    }
    ass_set_message_cb(ass->library, Quiet, nullptr);
    ass->font = path;
    // Read before the file is moved into the painter below.
    ass->family = file->Family();
    return std::make_shared<AssPainter>(std::move(ass), std::move(file));
}

}  // namespace dovavev::view
