#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "path/list_header.h"
#include "record/video_settings.h"
#include "window/preview_clock.h"

class QLabel;
class QPushButton;
class QSlider;

namespace dovavev::qt {

class PreviewFrames;

// "预览": the show played in the show window in real time at its design frame's size,
// transitions and sound included, with a position bar to seek. The pictures follow the
// preview's clock (the sound's, where there is one): each tick shows the frame the clock has
// reached, so a frame that takes long to make is skipped and the sound never waits.
class ShowPreview : public QWidget {
  public:
    explicit ShowPreview(QWidget* parent);
    ~ShowPreview() override;

    // Makes the show whose text is `show` (its names whole; `name` is its file, for what is
    // said of it) ready to be shown at `frame` pixels, 高速 where `highSpeed`, and shows the
    // first frame of its shot `shot`. False, with why, where it cannot be shown.
    bool Load(const std::string& show, const std::string& name, path::FrameExtent frame, bool highSpeed,
              std::size_t shot, QString& why);
    // Plays the show loaded from its start; stops where it plays.
    void Play();
    void Stop();
    bool Playing() const { return clock_ != nullptr; }
    // Plays on from `seconds` into the show (the position bar), or shows the frame there.
    void Seek(double seconds);
    // The show's frame where `shot` starts.
    int StartOf(std::size_t shot) const;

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
    void ShowTime(double seconds);

    class FrameView;
    FrameView* view_ = nullptr;
    QSlider* position_ = nullptr;
    QLabel* time_ = nullptr;
    QLabel* note_ = nullptr;
    QTimer timer_;
    std::unique_ptr<PreviewFrames> frames_;
    std::unique_ptr<PreviewClock> clock_;
    QImage image_;
    record::SoundRequest sound_;  // the loaded show's, as its render mixes it
    std::vector<int> shotStarts_;
    int shown_ = -1;
    int wanted_ = -1;                // the frame last asked for
    int kept_ = 0;                   // frames shown since play started
    double keptFrom_ = 0;            // the clock's seconds when it started
    double keptRate_ = 0;            // the frames a second kept when play last stopped
    std::optional<double> startAt_;  // where the clock starts once the frame there is shown
    bool seeking_ = false;           // set while the bar is moved by the preview itself
};

}  // namespace dovavev::qt
