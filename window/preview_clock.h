#pragma once

#include <QElapsedTimer>
#include <QString>
#include <memory>

#include "record/video_settings.h"

// The preview's clock: where the show being played stands, in seconds. Where the show has a
// sound and the system a sound output, it is the sound's own clock, the samples heard, so the
// pictures follow the sound and never the other way round; otherwise the wall clock's.
namespace dovavev::qt {

class PreviewClock {
  public:
    virtual ~PreviewClock() = default;
    // Plays from `seconds` into the show.
    virtual void Start(double seconds) = 0;
    virtual void Pause() = 0;
    virtual double Seconds() const = 0;
};

// Time as it passes, from where it was started.
class WallClock : public PreviewClock {
  public:
    void Start(double seconds) override;
    void Pause() override;
    double Seconds() const override;

  private:
    double from_ = 0;
    bool running_ = false;
    QElapsedTimer timer_;
};

// The clock of the show's sound (`sound`, as a render mixes it), on the system's sound output;
// the wall clock where there is no sound, or no output, or the sound cannot be read (`note`
// then says so in the window's words).
std::unique_ptr<PreviewClock> MakePreviewClock(const record::SoundRequest& sound, QString& note);

}  // namespace dovavev::qt
