#include "window/title_picture.h"

#include <QImage>
#include <QtGlobal>
#include <cstring>

// The resources live in a static library: naming them keeps the linker from dropping them.
// The macro cannot stand inside a namespace.
static void LoadCompiledResources() { Q_INIT_RESOURCE(resources); }

namespace dovavev::qt {

Picture TitlePicture() {
    LoadCompiledResources();
    const QImage image = QImage(QStringLiteral(":/dovavev/title.png")).convertToFormat(QImage::Format_BGR888);
    Picture picture{image.width(), image.height(), image.width(), image.height(), {}};
    picture.pixels.resize(static_cast<std::size_t>(image.width()) * image.height() * 3);
    for (int y = 0; y < image.height(); ++y) {
        std::memcpy(picture.Row(y), image.constScanLine(y), static_cast<std::size_t>(image.width()) * 3);
    }
    return picture;
}

}  // namespace dovavev::qt
