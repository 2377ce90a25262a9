#pragma once

#include <QObject>
#include <QPixmap>
#include <QSize>
#include <QThreadPool>
#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "record/show_plan.h"
#include "record/show_render.h"

// The strip's thumbnails: each shot's first frame, made by the show's render on a thread of
// their own, one at a time (a large photo takes a moment to read, and two gigapixel pictures
// are never read at once), from the plan the window shows, and kept by what they show: the
// shot's picture and when it last changed, its first framing, its filters, the size. They stop
// being made as the window ends.
namespace dovavev::qt {

class ShotThumbnails : public QObject {
  public:
    // `gate` is shared with whatever else of the window reads pictures: one at a time.
    ShotThumbnails(QObject* parent, std::shared_ptr<std::mutex> gate);
    ~ShotThumbnails() override;

    // The first frame of `plan`'s shot `shot` at `size`, when made; a null pixmap while it is
    // being made (or where it cannot be), `made` called once it is.
    QPixmap Of(const std::shared_ptr<const record::ShowPlan>& plan, std::size_t shot, QSize size);

    std::function<void()> made;
    // How a thumbnail's picture is read, told when to stop: the render's reader by default;
    // tests count what is read at once.
    std::function<record::ShotPictureReader(std::shared_ptr<const record::ShowPlan> plan,
                                            path::FrameExtent size, std::function<bool()> stopped)>
        readerOf;

  private:
    void Keep(const std::string& key, QPixmap pixmap);

    static constexpr std::size_t kMostKept = 400;

    std::map<std::string, QPixmap> done_;  // by what the thumbnail shows
    std::deque<std::string> order_;        // done_'s keys, oldest first
    std::set<std::string> making_;
    std::shared_ptr<std::atomic<bool>> ending_ = std::make_shared<std::atomic<bool>>(false);
    QThreadPool pool_;  // one thread: one thumbnail at a time
};

}  // namespace dovavev::qt
