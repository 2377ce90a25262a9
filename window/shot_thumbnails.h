#pragma once

#include <QObject>
#include <QPixmap>
#include <QSize>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "record/show_plan.h"

// The strip's thumbnails: each shot's first frame, made by the show's render on a pool thread
// (a large photo takes a moment to read) from the plan the window shows, and kept by what they
// show: the shot's picture and when it last changed, its first framing, its filters, the size.
namespace dovavev::qt {

class ShotThumbnails : public QObject {
  public:
    explicit ShotThumbnails(QObject* parent) : QObject(parent) {}

    // The first frame of `plan`'s shot `shot` at `size`, when made; a null pixmap while it is
    // being made (or where it cannot be), `made` called once it is.
    QPixmap Of(const std::shared_ptr<const record::ShowPlan>& plan, std::size_t shot, QSize size);

    std::function<void()> made;

  private:
    void Keep(const std::string& key, QPixmap pixmap);

    static constexpr std::size_t kMostKept = 400;

    std::map<std::string, QPixmap> done_;  // by what the thumbnail shows
    std::deque<std::string> order_;        // done_'s keys, oldest first
    std::set<std::string> making_;
};

}  // namespace dovavev::qt
