#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "path/list_header.h"
#include "record/latest_frames.h"
#include "record/show_plan.h"
#include "record/video_settings.h"
#include "window/preview_clock.h"

class QLabel;
class QPushButton;
class QSlider;

namespace dovavev::qt {

// "预览": the show played in the show window in real time at its design frame's size,
// transitions and sound included, with a position bar to seek. The pictures follow the
// preview's clock (the sound's, where there is one): each tick shows the frame the clock has
// reached, so a frame that takes long to make is skipped and the sound never waits.
class ShowPreview : public QWidget {
  public:
    // `gate` is shared with whatever else of the window reads pictures: one at a time.
    ShowPreview(QWidget* parent, std::shared_ptr<std::mutex> gate = nullptr);
    ~ShowPreview() override;

    // Makes the show of `plan` (which must be renderable) ready to be shown at `frame` pixels,
    // and shows the frame at `at` (a frame of the show).
    void Load(std::shared_ptr<const record::ShowPlan> plan, path::FrameExtent frame, int at);
    // Loads the show as Load does at shot `shot`'s first frame, and shows that shot's own first
    // frame alone (no transition into it, as its thumbnail does) until the show is played or
    // sought.
    void LoadShot(std::shared_ptr<const record::ShowPlan> plan, path::FrameExtent frame, std::size_t shot);
    // Plays the show loaded from the frame shown (from its start once played to its end).
    void Play();
    void Stop();
    bool Playing() const { return clock_ != nullptr; }
    // Plays on from `seconds` into the show (the position bar), or shows the frame there.
    void Seek(double seconds);
    // The frame shown, or last asked for.
    int Wanted() const { return wanted_; }

    // The clock the preview keeps to: the show's sound's, or the wall's, by default; tests
    // give their own.
    std::function<std::unique_ptr<PreviewClock>(const record::SoundRequest& sound, QString& note)> makeClock;

    // The frame on screen (-1 before any), and the frames shown a second since play started (or
    // until it last stopped).
    int ShownFrame() const { return shown_; }
    double KeptPerSecond() const;
    const QImage& Image() const { return image_; }
    QSlider* Position() const { return position_; }
    QLabel* Note() const { return note_; }

    // Told when play ends, at the show's end or when stopped.
    std::function<void()> ended;

  private:
    void Tick();
    void TickStill(std::optional<record::MadeFrame> made);
    void ShowTime(double seconds);

    class FrameView;
    FrameView* view_ = nullptr;
    QSlider* position_ = nullptr;
    QLabel* time_ = nullptr;
    QLabel* note_ = nullptr;
    QTimer timer_;
    std::unique_ptr<record::LatestFrames> frames_;
    std::shared_ptr<std::mutex> gate_;
    std::shared_ptr<std::atomic<bool>> dropped_;  // set once the show loaded is let go of: its reading stops
    std::unique_ptr<PreviewClock> clock_;
    QImage image_;
    record::SoundRequest sound_;  // the loaded show's, as its render mixes it
    int shown_ = -1;
    int wanted_ = -1;                // the frame last asked for
    int kept_ = 0;                   // frames shown since play started
    double keptFrom_ = 0;            // the clock's seconds when it started
    double keptRate_ = 0;            // the frames a second kept when play last stopped
    std::optional<double> startAt_;  // where the clock starts once the frame there is shown
    bool seeking_ = false;           // set while the bar is moved by the preview itself
    // A selected shot's own first frame, made on a thread of its own, shown in place of the
    // show's frame there until the show is played or sought.
    std::future<std::optional<record::MadeFrame>> still_;
    bool showingStill_ = false;
};

}  // namespace dovavev::qt
