#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "path/show_file.h"
#include "pictures/picture_reading.h"
#include "pictures/whole_picture.h"
#include "record/compressors.h"
#include "record/disk_show_files.h"
#include "record/encoder_options.h"
#include "record/render.h"
#include "record/shot_pictures.h"
#include "record/show_plan.h"
#include "record/show_render.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

// encode_alone PICTURE LIST WxH CODEC [whole], or encode_alone --show SHOW WxH CODEC (every
// picture whole): the physical limit of a render. The frames of
// the path are composed and converted into the encoder's pixels beforehand, in memory; then
// only the encoder runs, with the settings a render gives it (as the video library sets them),
// its packets dropped. Prints the seconds the encoding took (seconds=) and the seconds the
// frames took to prepare (prepare_seconds=): the process's wall time less the latter is a
// render's if composing cost nothing, reading the picture and starting up included. "whole"
// reads the whole picture, as `render --whole` does.
namespace {

using namespace dovavev;

// The show's frames, its pictures read whole as `dovavev render SHOW --whole` reads them.
std::unique_ptr<record::ShowRender> ShowFrames(const char* name, int width, int height) {
    std::ifstream file(name);
    std::stringstream text;
    text << file.rdbuf();
    path::ShowProblem problem;
    const std::optional<path::Show> show = path::ReadShow(text.str(), problem);
    if (!show) return nullptr;
    record::ShowJob job;
    job.output = {width, height};
    job.motion.smooth = true;
    job.whole = true;
    record::DiskShowFiles files;
    const std::shared_ptr<const record::ShowPlan> plan =
        record::PlanShow(*show, std::filesystem::path(name).parent_path().string(), job, files);
    if (!plan->Renderable()) return nullptr;
    return std::make_unique<record::ShowRender>(plan, job.output,
                                                record::ShowPictureReader(plan, job.output, false, {}, {}));
}

}  // namespace

int main(int argc, char** argv) {
    const bool show = argc == 5 && std::string(argv[1]) == "--show";
    if (show) ++argv, --argc;
    if (!show && argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: encode_alone PICTURE LIST WxH CODEC [whole] | --show SHOW WxH CODEC\n");
        return 2;
    }
    int width = 0, height = 0;
    const int at = show ? -1 : 0;  // the arguments after the show's one name
    std::sscanf(argv[3 + at], "%dx%d", &width, &height);
    const record::Compressor* compressor = record::FindCompressorNamed(argv[4 + at]);
    std::ifstream listFile(show ? "" : argv[2]);
    std::stringstream list;
    list << listFile.rdbuf();
    if (!compressor || !compressor->encoder) return 1;
    std::unique_ptr<record::FrameSource> render;
    if (show) {
        render = ShowFrames(argv[1], width, height);
        if (!render) return 1;
    } else if (argc == 6) {
        Words why;
        std::shared_ptr<pictures::PictureSource> whole = pictures::OpenWholePicture(argv[1], why);
        if (!whole) return 1;
        render =
            std::make_unique<record::PathRender>(whole, list.str(), record::RenderSettings{width, height});
    } else {
        // Read as the render reads it: only the part the frames show, where that is known.
        pictures::FilePictureDecoder decoder({pictures::ReadBmp, pictures::ReadWithVips});
        const record::RenderSettings settings{width, height};
        const std::optional<pictures::PictureSize> reach = record::PictureReach(
            *record::TimelineOf(list.str(), settings.Design(), settings.Motion()), settings.Output());
        std::optional<Picture> picture =
            reach ? decoder.DecodePart(argv[1], *reach) : decoder.Decode(argv[1]);
        if (!picture) return 1;
        render = std::make_unique<record::PathRender>(std::make_shared<const Picture>(std::move(*picture)),
                                                      list.str(), record::RenderSettings{width, height});
    }

    const AVCodec* codec = avcodec_find_encoder_by_name(compressor->encoder);
    AVCodecContext* encoder = avcodec_alloc_context3(codec);
    encoder->width = width;
    encoder->height = height;
    encoder->time_base = {1, 25};
    encoder->framerate = {25, 1};
    encoder->pix_fmt = av_get_pix_fmt(compressor->pixelFormat);
    // The settings the render command gives an encoder when none are chosen.
    record::VideoSettings settings;
    settings.codec = compressor;
    settings.width = width;
    settings.height = height;
    settings.rendered = true;
    settings.quality = record::kDefaultQuality / 100.0;
    if (compressor->rateControl == record::RateControl::kConstantRate) settings.quality.reset();
    record::ApplyEncoderOptions(*encoder, settings, false);

    // The frames, prepared: composed, then converted into the encoder's pixels.
    std::vector<std::uint8_t> bgr(static_cast<std::size_t>(width) * height * 3 + 64);
    SwsContext* scale = sws_getContext(width, height, AV_PIX_FMT_BGR24, width, height, encoder->pix_fmt,
                                       record::kConversionFlags, nullptr, nullptr, nullptr);
    std::vector<AVFrame*> frames;
    const auto prepareStart = std::chrono::steady_clock::now();
    for (int index = 0; index < render->FrameCount(); ++index) {
        Words why;
        render->Prepare(index, why);  // a show's pictures are read as its frames come to them
        render->ComposeFrame(index, bgr.data());
        AVFrame* frame = av_frame_alloc();
        frame->format = encoder->pix_fmt;
        frame->width = width;
        frame->height = height;
        av_frame_get_buffer(frame, 0);
        const std::uint8_t* top[1] = {bgr.data() + static_cast<std::ptrdiff_t>(width) * 3 * (height - 1)};
        const int stride[1] = {-width * 3};
        sws_scale(scale, top, stride, 0, height, frame->data, frame->linesize);
        frame->pts = index;
        frames.push_back(frame);
    }
    sws_freeContext(scale);
    const double prepare =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - prepareStart).count();

    const auto start = std::chrono::steady_clock::now();
    avcodec_open2(encoder, codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    auto drain = [&] {
        while (avcodec_receive_packet(encoder, packet) == 0) av_packet_unref(packet);
    };
    for (AVFrame* frame : frames) {
        avcodec_send_frame(encoder, frame);
        drain();
    }
    avcodec_send_frame(encoder, nullptr);
    drain();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("seconds=%.3f prepare_seconds=%.3f frames=%zu\n", seconds, prepare, frames.size());
    for (AVFrame* frame : frames) av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&encoder);
    return 0;
}
