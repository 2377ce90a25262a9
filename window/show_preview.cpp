#include "window/show_preview.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "record/shot_pictures.h"
#include "record/show_render.h"
#include "window/qt_text.h"

namespace dovavev::qt {

namespace {

constexpr int kTickMilliseconds =
    5;  // a fifth of a frame at 25 a second: the shown frame is never late by more

// Minutes, seconds and tenths, cut rather than rounded: 75.38 seconds is 753 tenths, so 1:15.3.
// Negative times read as 0:00.0.
QString ClockText(double seconds) {
    const auto tenths = static_cast<long long>(std::floor(std::max(0.0, seconds) * 10));
    return QStringLiteral("%1:%2.%3")
        .arg(tenths / 600)
        .arg(tenths / 10 % 60, 2, 10, QLatin1Char('0'))
        .arg(tenths % 10);
}

// A frame made, as an image that owns its pixels.
QImage ImageOf(record::MadeFrame made) {
    auto* pixels = new std::vector<std::uint8_t>(std::move(made.bgr));
    return QImage(
        pixels->data(), made.width, made.height, made.width * 3, QImage::Format_BGR888,
        [](void* kept) { delete static_cast<std::vector<std::uint8_t>*>(kept); }, pixels);
}

}  // namespace

// The frame, scaled to fit the space it is given, its proportions kept, on black.
class ShowPreview::FrameView : public QWidget {
  public:
    FrameView(QWidget* parent, const QImage& image) : QWidget(parent), image_(image) {
        setMinimumSize(192, 108);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        if (image_.isNull()) return;
        // A 1920 x 1080 frame in an 800 x 600 view becomes 800 x 450, with 75 black rows above and
        // below.
        const QSize size = image_.size().scaled(this->size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, image_);
    }

  private:
    // The preview's own image_, by reference: a new frame is shown by assigning to it and calling
    // update().
    const QImage& image_;
};

ShowPreview::ShowPreview(QWidget* parent, std::shared_ptr<std::mutex> gate)
    : QWidget(parent), gate_(std::move(gate)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new FrameView(this, image_);
    layout->addWidget(view_, 1);
    auto* bar = new QHBoxLayout;
    position_ = new QSlider(Qt::Horizontal, this);
    position_->setEnabled(false);
    time_ = new QLabel(this);
    note_ = new QLabel(this);
    bar->addWidget(position_, 1);
    bar->addWidget(time_);
    bar->addWidget(note_);
    layout->addLayout(bar);

    makeClock = [](const record::SoundRequest& sound, QString& note) {
        return MakePreviewClock(sound, note);
    };
    timer_.setInterval(kTickMilliseconds);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
    connect(position_, &QSlider::valueChanged, this, [this](int frame) {
        if (!seeking_ && frames_) Seek(frame * frames_->FrameSeconds());
    });
}

ShowPreview::~ShowPreview() {
    if (dropped_) *dropped_ = true;  // a picture being read stops: the window does not wait for it
}

void ShowPreview::Load(std::shared_ptr<const record::ShowPlan> plan, path::FrameExtent frame, int at) {
    Stop();
    timer_.stop();  // a still still being made is not wanted any more
    if (dropped_) *dropped_ = true;
    frames_.reset();
    position_->setEnabled(false);
    sound_ = plan->sound;
    dropped_ = std::make_shared<std::atomic<bool>>(false);
    auto render = std::make_unique<record::ShowRender>(
        plan, frame,
        record::ShowPictureReader(
            plan, frame, false, [dropped = dropped_] { return dropped->load(); }, {}, gate_));
    frames_ = std::make_unique<record::LatestFrames>(std::move(render));
    note_->clear();
    seeking_ = true;
    position_->setRange(0, frames_->FrameCount() - 1);
    position_->setEnabled(true);
    seeking_ = false;
    Seek(std::clamp(at, 0, frames_->FrameCount() - 1) * frames_->FrameSeconds());
}

void ShowPreview::LoadShot(std::shared_ptr<const record::ShowPlan> plan, path::FrameExtent frame,
                           std::size_t shot) {
    Load(plan, frame, plan->shots[shot].span.start);
    showingStill_ = true;
    still_ = std::async(std::launch::async, [plan, frame, shot, gate = gate_, dropped = dropped_] {
        Words why;
        return record::ShotStill(plan, shot, frame,
                                 record::ShowPictureReader(
                                     plan, frame, false, [dropped] { return dropped->load(); }, {}, gate),
                                 why);
    });
}

void ShowPreview::Play() {
    if (!frames_) return;
    showingStill_ = false;
    Stop();
    QString note;
    clock_ = makeClock(sound_, note);
    note_->setText(note);
    // From the frame shown (the selected shot's first, or where the bar was left), or again
    // from the start once the show was played to its end.
    const int from = wanted_ < 0 || wanted_ >= frames_->FrameCount() - 1 ? 0 : wanted_;
    Seek(from * frames_->FrameSeconds());
}

void ShowPreview::Seek(double seconds) {
    if (!frames_) return;
    if (!seeking_) showingStill_ = false;
    const int frame = std::min(frames_->FrameCount() - 1,
                               static_cast<int>(std::floor(seconds / frames_->FrameSeconds() + 1e-9)));
    seeking_ = true;
    position_->setValue(frame);
    seeking_ = false;
    frames_->Want(frame);
    wanted_ = frame;
    if (clock_) {
        // The clock, and the sound with it, starts once the frame there is on screen: a picture
        // still being read holds up the start, never the show once it runs.
        clock_->Pause();
        startAt_ = seconds;
    }
    timer_.start();
}

void ShowPreview::Stop() {
    if (!clock_) return;
    // Read while the clock is still there, as the rate is worked out from it. ended comes last, so
    // that Playing() is already false in it.
    keptRate_ = KeptPerSecond();
    clock_->Pause();
    clock_.reset();
    startAt_.reset();
    if (ended) ended();
}

double ShowPreview::KeptPerSecond() const {
    if (!clock_) return keptRate_;
    const double seconds = clock_->Seconds() - keptFrom_;
    return seconds > 0 ? kept_ / seconds : 0;
}

// A selected shot's still: the show's frame at its start is made (the place the bar shows),
// and the shot's own first frame shown for it, since that frame holds the shot before it.
void ShowPreview::TickStill(std::optional<record::MadeFrame> made) {
    if (made) {
        shown_ = made->frame;
        ShowTime(shown_ * frames_->FrameSeconds());
    }
    if (still_.valid() && still_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        if (std::optional<record::MadeFrame> still = still_.get()) {
            image_ = ImageOf(std::move(*still));
            view_->update();
        }
    }
    if (!still_.valid() && shown_ == wanted_) timer_.stop();
}

void ShowPreview::Tick() {
    std::optional<record::MadeFrame> made = frames_->Take();
    if (showingStill_) {
        TickStill(std::move(made));
        return;
    }
    if (made) {
        shown_ = made->frame;
        image_ = ImageOf(std::move(*made));
        ++kept_;
        view_->update();
        if (!made->fault.chinese.empty()) note_->setText(ToQt(made->fault.chinese));
    }
    const bool wantedShown = made && shown_ == wanted_;
    if (!clock_) {
        // A still: shown once made, and nothing more to do.
        if (wantedShown) timer_.stop();
        if (made) ShowTime(shown_ * frames_->FrameSeconds());
        return;
    }
    if (startAt_) {
        if (!wantedShown) return;
        clock_->Start(*startAt_);
        keptFrom_ = *startAt_;
        kept_ = 1;
        startAt_.reset();
    }
    const double seconds = clock_->Seconds();
    const int last = frames_->FrameCount() - 1;
    const int wanted = std::min(last, static_cast<int>(std::floor(seconds / frames_->FrameSeconds() + 1e-9)));
    if (wanted != wanted_) frames_->Want(wanted);
    wanted_ = wanted;
    seeking_ = true;
    position_->setValue(wanted);
    seeking_ = false;
    ShowTime(seconds);
    if (shown_ == last && seconds >= (last + 1) * frames_->FrameSeconds()) {
        // The show has ended on its last frame: it stays on screen.
        timer_.stop();
        Stop();
    }
}

void ShowPreview::ShowTime(double seconds) {
    const double total = frames_->FrameCount() * frames_->FrameSeconds();
    QString text = ClockText(std::min(seconds, total)) + QStringLiteral(" / ") + ClockText(total);
    if (clock_) text += QString::fromUtf8("  每秒 %1 帧").arg(KeptPerSecond(), 0, 'f', 1);
    time_->setText(text);
}

}  // namespace dovavev::qt
