#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "path/auto_path.h"
#include "path/show_file.h"

class QWidget;

// "添加文件夹…": a folder's pictures made shots, each with the automatic path `dovavev auto`
// makes for it, in name order.
namespace dovavev::qt {

// Finds what a picture is of; nothing, with why, where it cannot be read.
using SubjectsOf =
    std::function<std::optional<path::PictureSubjects>(const std::string& file, std::string& why)>;

struct FolderShots {
    std::vector<path::ShowShot> shots;
    bool filled = false;  // a path shows past its picture: the show's fill is to be the blur
    QStringList said;     // what a person should know, a picture a line: notes and pictures left out
    bool cancelled = false;
};

// The pictures of `folder` (the types whole reading takes, in name order) with their
// automatic paths in `frame`, `seconds` long, found on another thread while a progress dialog
// over `parent` shows how far it is and lets the user stop.
FolderShots ShotsOfFolder(const QString& folder, path::FrameExtent frame, double seconds,
                          const SubjectsOf& find, QWidget* parent);

}  // namespace dovavev::qt
