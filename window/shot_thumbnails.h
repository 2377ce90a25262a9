#pragma once

#include <QObject>
#include <QPixmap>
#include <QSize>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>

// The strip's thumbnails: each shot's first frame, made by the render's own engine on a pool
// thread (a large photo takes a moment to read), and kept by what they show: the shot's text,
// its frame, and when its picture and list last changed.
namespace dovavev::qt {

class ShotThumbnails : public QObject {
  public:
    explicit ShotThumbnails(QObject* parent) : QObject(parent) {}

    // The first frame of the show `show` (the one shot's text, names whole, as a show file
    // holds it) at `size`, when made; a null pixmap while it is being made (or where it cannot
    // be), `made` called once it is. `stamp` says when the files it reads last changed.
    QPixmap Of(const std::string& show, const std::string& stamp, QSize size);

    std::function<void()> made;

  private:
    void Keep(const std::string& key, QPixmap pixmap);

    static constexpr std::size_t kMostKept = 400;

    std::map<std::string, QPixmap> done_;  // by the show's text, stamp and size
    std::deque<std::string> order_;        // done_'s keys, oldest first
    std::set<std::string> making_;
};

}  // namespace dovavev::qt
