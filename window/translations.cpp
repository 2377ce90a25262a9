/*
 * Loads Qt's Chinese catalogue and installs it application-wide; once loaded, further calls do
 * nothing.
 */
#include "window/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace dovavev::qt {

void UseChineseForQtTexts() {
    // Static, as installTranslator keeps only the pointer.
    static QTranslator translator;
    if (translator.isEmpty() &&
        translator.load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(&translator);
    }
}

}  // namespace dovavev::qt
