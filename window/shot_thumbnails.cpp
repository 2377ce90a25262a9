#include "window/shot_thumbnails.h"

#include <QImage>
#include <QPointer>
#include <QThreadPool>
#include <memory>

#include "cli/render_options.h"
#include "cli/show_command.h"
#include "record/show_render.h"
#include "view/scene.h"

namespace dovavev::qt {

namespace {

// The show's first frame at `size`, as its render makes it; a null image where it cannot be.
QImage FirstFrame(const std::string& show, QSize size) {
    const cli::RenderOptions options = cli::ReadRenderOptions(
        {"thumbnail.show", "--size", std::to_string(size.width()) + "x" + std::to_string(size.height())});
    if (options.outcome != cli::RenderOptions::Outcome::kJob) return {};
    cli::RenderJob job = options.job;
    int code = 0;
    std::optional<record::ShowPlan> planned = cli::PlanShowJob(job, show, code);
    if (!planned) return {};
    const auto plan = std::make_shared<const record::ShowPlan>(std::move(*planned));
    record::ShowRender render(plan->Renders(), plan->timing, {size.width(), size.height()},
                              cli::ShowPictureReader(plan, job));
    std::string why;
    if (!render.Prepare(0, why)) return {};
    QImage image(size, QImage::Format_BGR888);
    render.Compose(0, {image.bits(), size.width(), size.height(), image.bytesPerLine(), false, nullptr});
    return image;
}

}  // namespace

QPixmap ShotThumbnails::Of(const std::string& show, const std::string& stamp, QSize size) {
    const std::string key =
        show + '\n' + stamp + '\n' + std::to_string(size.width()) + 'x' + std::to_string(size.height());
    if (const auto found = done_.find(key); found != done_.end()) return found->second;
    if (!making_.insert(key).second) return {};
    QPointer<ShotThumbnails> self(this);
    QThreadPool::globalInstance()->start([self, key, show, size] {
        const QImage image = FirstFrame(show, size);
        if (!self) return;
        QMetaObject::invokeMethod(
            self,
            [self, key, image] {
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
    done_[key] = std::move(pixmap);
    order_.push_back(key);
    while (order_.size() > kMostKept) {
        done_.erase(order_.front());
        order_.pop_front();
    }
    if (made) made();
}

}  // namespace dovavev::qt
