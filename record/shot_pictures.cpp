#include "record/shot_pictures.h"

#include <chrono>

#include "pictures/picture_levels.h"
#include "pictures/picture_reading.h"
#include "pictures/whole_picture.h"

namespace dovavev::record {

namespace {

// The window abandons a decode after a few seconds to stay answering; a render can be
// stopped, so a large photo on a slow machine is given longer.
constexpr std::chrono::minutes kRenderDecodeTimeLimit{2};

}  // namespace

std::optional<RenderPicture> ReadRenderPicture(const std::string& name, const PictureReading& how,
                                               Words& why) {
    // Opened once, a regular file only (a FIFO in the picture's place is not waited on), and
    // every reading below reads that: a picture that may not be read is said so, not taken for
    // one of another type.
    Words failed;
    const pictures::FilePtr file = pictures::OpenPictureFile(name, failed);
    if (!file) {
        why = {"cannot read " + name + ": " + failed.english, name + "：" + failed.chinese};
        return std::nullopt;
    }
    using Keep = pictures::FilePictureDecoder::Keep;
    pictures::FilePictureDecoder decoder({pictures::ReadBmp, pictures::ReadWithVips}, kRenderDecodeTimeLimit,
                                         true);
    if (how.stopped) decoder.StopWhen(how.stopped);  // a stop ends a long decode at once
    const bool bmp = pictures::SniffPictureType(file.get()) == pictures::PictureType::kBmp;
    if (how.whole && !bmp) {
        std::shared_ptr<pictures::PictureSource> source =
            pictures::OpenWholePicture(file.get(), failed, how.stopped);
        if (!source) {
            why = {"cannot read " + name + " whole: " + failed.english,
                   "无法读取整幅图片 " + name + "：" + failed.chinese};
            return std::nullopt;
        }
        return RenderPicture::Whole(std::move(source));
    }
    std::optional<Picture> picture = decoder.DecodeFile(file.get(),
                                                        how.whole   ? Keep::kWhole
                                                        : how.fit   ? Keep::kFitted
                                                        : how.reach ? Keep::kPart
                                                                    : Keep::kTopLeft,
                                                        how.reach.value_or(pictures::PictureSize{}));
    if (!picture) {
        // A picture of a type read here that cannot be decoded is damaged, not of another type.
        const std::string type = pictures::PictureTypeOf(file.get());
        why = type.empty()
                  ? Words{"cannot decode " + name + ": not a picture of a type this program reads",
                          "无法解码 " + name + "：不是本程序能读的图片"}
                  : Words{"cannot decode " + name + ": the " + type + " picture is damaged or cut short",
                          "无法解码 " + name + "：这张 " + type + " 图片已损坏或不完整"};
        return std::nullopt;
    }
    if (picture->missingFrom >= 0 && how.warn) {
        const std::string row = std::to_string(picture->missingFrom);
        how.warn({"warning: " + name + " ends early: its rows from " + row + " on are missing and show grey",
                  "警告：" + name + " 提前结束，从第 " + row + " 行起的像素缺失，显示为灰色"});
    }
    auto kept = std::make_shared<const Picture>(std::move(*picture));
    if (how.whole) {
        return RenderPicture::Whole(
            std::make_shared<pictures::PictureLevels>(kept, kept->width, kept->height));
    }
    return RenderPicture::Loaded(kept);
}

ShotPictureReader ShowPictureReader(std::shared_ptr<const ShowPlan> plan, path::FrameExtent output, bool fit,
                                    std::function<bool()> stopped,
                                    std::function<void(const Words& warning)> warn,
                                    std::shared_ptr<std::mutex> gate) {
    return [plan = std::move(plan), output, fit, stopped = std::move(stopped), warn = std::move(warn),
            gate = std::move(gate)](std::size_t index, Words& failed) {
        std::unique_lock<std::mutex> turn;
        if (gate) turn = std::unique_lock<std::mutex>(*gate);
        const PlannedShot& shot = plan->shots[index];
        if (shot.words.title) return std::optional<RenderPicture>(RenderPicture{});  // words on black
        PictureReading how{shot.whole, fit, std::nullopt, stopped, warn};
        // A blurred fill is made from all of the picture: only a plain fill reads just what frames reach.
        if (!shot.whole && !fit && shot.fill.kind != path::Fill::Kind::kBlur)
            how.reach = PictureReach(*shot.timeline, output);
        std::optional<RenderPicture> picture = ReadRenderPicture(shot.picture, how, failed);
        if (!picture) {
            failed.english = "line " + std::to_string(shot.line) + ": " + failed.english;
        } else if (!how.reach && picture->source &&
                   (!PictureReach(*shot.timeline, output) || shot.fill.kind == path::Fill::Kind::kBlur)) {
            // The halvings a shot shown smaller (or on its own blur) draws from are made here, on
            // the reading thread; a shot never shown smaller has none made, nor their memory.
            picture->source->Region(picture->source->Levels() - 1, 0, 0, 1, 1);
        }
        return picture;
    };
}

}  // namespace dovavev::record
