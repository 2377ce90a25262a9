/*
 * Makes the shots' stills on a one-thread pool and caches them under a text key. Of answers from
 * done_, or notes the key in making_, queues a job and returns a null pixmap. The job's picture is
 * queued back to this object's thread, where Keep stores it and calls made. done_, order_ and
 * making_ have no lock, so Of must be called on that same thread.
 */
#include "window/shot_thumbnails.h"

#include <QDateTime>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <cstdio>

#include "record/shot_pictures.h"
#include "record/show_render.h"

namespace dovavev::qt {

namespace {

// What the shot's first frame at `size` shows, as a key: the same key, the same frame.
std::string KeyOf(const record::PlannedShot& shot, QSize size) {
    const path::Framing& first = shot.timeline->At(0);
    char framing[160];
    // Seventeen significant digits tell any two different doubles apart, so the slightest move of
    // the framing makes a new key.
    std::snprintf(framing, sizeof framing, "%.17g,%.17g,%.17g %dx%d %dx%d %d", first.left, first.top,
                  first.zoom, shot.design.width, shot.design.height, size.width(), size.height(),
                  int(shot.whole));
    std::string key = shot.picture + '\n' +
                      QFileInfo(QString::fromStdString(shot.picture))
                          .lastModified()
                          .toString(Qt::ISODateWithMs)
                          .toStdString() +
                      '\n' + framing;
    for (const auto& filter : shot.filters)
        key += ' ' + std::to_string(reinterpret_cast<std::uintptr_t>(filter.get()));
    return key;
}

}  // namespace

ShotThumbnails::ShotThumbnails(QObject* parent, std::shared_ptr<std::mutex> gate) : QObject(parent) {
    pool_.setMaxThreadCount(1);
    readerOf = [gate = std::move(gate)](std::shared_ptr<const record::ShowPlan> plan, path::FrameExtent size,
                                        std::function<bool()> stopped) {
        return record::ShowPictureReader(std::move(plan), size, false, std::move(stopped), {}, gate);
    };
}

// A picture being read when the window ends stops at once: the window does not wait for it.
ShotThumbnails::~ShotThumbnails() {
    *ending_ = true;
    // With the flag already set, the running job can stop; the queued ones are dropped here, so
    // the wait is for that one alone.
    pool_.clear();
    pool_.waitForDone();
}

QPixmap ShotThumbnails::Of(const std::shared_ptr<const record::ShowPlan>& plan, std::size_t shot,
                           QSize size) {
    if (shot >= plan->shots.size() || !plan->shots[shot].timeline) return {};
    const std::string key = KeyOf(plan->shots[shot], size);
    if (const auto found = done_.find(key); found != done_.end()) return found->second;
    // Asked again while the key is being made, this queues no second job.
    if (!making_.insert(key).second) return {};
    QPointer<ShotThumbnails> self(this);
    const path::FrameExtent output{size.width(), size.height()};
    const std::shared_ptr<std::atomic<bool>> ending = ending_;
    const record::ShotPictureReader read = readerOf(plan, output, [ending] { return ending->load(); });
    pool_.start([self, key, plan, shot, output, read, ending] {
        if (*ending) return;
        Words why;
        std::optional<record::MadeFrame> still = record::ShotStill(plan, shot, output, read, why);
        QImage image;
        if (still) {
            // The QImage only borrows the still's pixels, so copy() takes its own before the still
            // goes at the job's end.
            image = QImage(still->bgr.data(), still->width, still->height, still->width * 3,
                           QImage::Format_BGR888)
                        .copy();
        }
        if (!self) return;
        QMetaObject::invokeMethod(
            self,
            [self, key, image] {
                // A QPixmap belongs to the GUI thread, so the job hands over a QImage and the
                // conversion waits until here.
                if (self) self->Keep(key, QPixmap::fromImage(image));
            },
            Qt::QueuedConnection);
    });
    return {};
}

// A thumbnail made: kept, the oldest let go of beyond the most kept (every key typed into a
// shot's path makes a new one).
void ShotThumbnails::Keep(const std::string& key, QPixmap pixmap) {
    making_.erase(key);
    // A still that failed arrives as a null pixmap and is kept too, so repeated calls do not try
    // it again.
    done_[key] = std::move(pixmap);
    order_.push_back(key);
    while (order_.size() > kMostKept) {
        done_.erase(order_.front());
        order_.pop_front();
    }
    if (made) made();
}

}  // namespace dovavev::qt
