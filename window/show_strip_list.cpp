#include "window/show_strip_list.h"

#include <QDropEvent>
#include <QMimeData>

namespace dovavev::qt {

bool ShowStripList::DropAt(QPoint at, const QMimeData& dragged) {
    if (!dragged.hasFormat(model()->mimeTypes().value(0)) || currentRow() < 0) return false;
    const QListWidgetItem* onto = itemAt(at);
    const int to = onto ? row(onto) : count() - 1;  // past the last shot: to the end
    if (dropped) dropped(currentRow(), to);
    return true;
}

void ShowStripList::dropEvent(QDropEvent* event) {
    if (!DropAt(event->position().toPoint(), *event->mimeData())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::IgnoreAction);  // the strip is drawn again from the show
    event->accept();
}

}  // namespace dovavev::qt
