#include "window/preview_clock.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <algorithm>
#include <cstring>

#include "record/video_library_ffmpeg.h"

namespace dovavev::qt {

void WallClock::Start(double seconds) {
    from_ = seconds;
    running_ = true;
    timer_.start();
}

void WallClock::Pause() {
    from_ = Seconds();
    running_ = false;
}

double WallClock::Seconds() const { return running_ ? from_ + timer_.nsecsElapsed() / 1e9 : from_; }

namespace {

constexpr int kRate = record::SoundPlayback::kSampleRate;
constexpr int kPairBytes = 4;  // a left and a right 16-bit sample

// The show's sound as the output pulls it: the render's samples from where play started, then
// silence to the show's end, so that the clock runs on where the sound is shorter.
class ShowSoundDevice : public QIODevice {
  public:
    ShowSoundDevice(std::unique_ptr<record::SoundPlayback> track, std::int64_t from, std::int64_t end)
        : track_(std::move(track)), given_(from), end_(end) {}

  protected:
    qint64 readData(char* data, qint64 most) override {
        const auto pairs = static_cast<int>(std::min<qint64>(most / kPairBytes, end_ - given_));
        if (pairs <= 0) return 0;
        int got = track_ ? track_->Play(reinterpret_cast<std::int16_t*>(data), pairs) : 0;
        if (got < 0) {
            track_.reset();  // a sound that fails half way is heard no further
            got = 0;
        }
        std::memset(data + std::int64_t{got} * kPairBytes, 0,
                    static_cast<std::size_t>(pairs - got) * kPairBytes);
        given_ += pairs;
        return std::int64_t{pairs} * kPairBytes;
    }
    qint64 writeData(const char*, qint64) override { return -1; }
    qint64 bytesAvailable() const override {
        return (end_ - given_) * kPairBytes + QIODevice::bytesAvailable();
    }

  private:
    std::unique_ptr<record::SoundPlayback> track_;
    std::int64_t given_;
    std::int64_t end_;
};

class SoundClock : public PreviewClock {
  public:
    SoundClock(record::SoundRequest sound, const QAudioDevice& output) : sound_(std::move(sound)) {
        QAudioFormat format;
        format.setSampleRate(kRate);
        format.setChannelCount(2);
        format.setSampleFormat(QAudioFormat::Int16);
        sink_ = std::make_unique<QAudioSink>(output, format);
    }

    // The output stops before the sound it pulls from goes.
    ~SoundClock() override { Pause(); }

    void Start(double seconds) override {
        Pause();
        std::string why;
        const auto from = static_cast<std::int64_t>(seconds * kRate);
        std::unique_ptr<record::SoundPlayback> track = record::SoundPlayback::Open(sound_, why);
        if (track && track->SkipTo(from) < 0) track.reset();
        device_ = std::make_unique<ShowSoundDevice>(std::move(track), from,
                                                    static_cast<std::int64_t>(sound_.clipSeconds * kRate));
        device_->open(QIODevice::ReadOnly);
        from_ = seconds;
        sink_->start(device_.get());
    }

    void Pause() override {
        if (!device_) return;
        from_ = Seconds();
        sink_->stop();
        device_.reset();
    }

    // Where the sound heard stands: the output's processed time is what its server has played,
    // its latency taken off, and runs on between the server's reports.
    double Seconds() const override { return device_ ? from_ + sink_->processedUSecs() / 1e6 : from_; }

  private:
    record::SoundRequest sound_;
    std::unique_ptr<QAudioSink> sink_;
    std::unique_ptr<ShowSoundDevice> device_;
    double from_ = 0;
};

}  // namespace

std::unique_ptr<PreviewClock> MakePreviewClock(const record::SoundRequest& sound, QString& note) {
    note.clear();
    if (sound.path.empty()) return std::make_unique<WallClock>();
    const QAudioDevice output = QMediaDevices::defaultAudioOutput();
    if (output.isNull()) {
        note = QString::fromUtf8("没有声音输出设备：预览无声");
        return std::make_unique<WallClock>();
    }
    std::string why;
    if (!record::SoundPlayback::Open(sound, why)) {
        note = QString::fromUtf8("配乐无法播放：") + QString::fromStdString(why);
        return std::make_unique<WallClock>();
    }
    return std::make_unique<SoundClock>(sound, output);
}

}  // namespace dovavev::qt
