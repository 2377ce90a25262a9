#pragma once

#include <QString>
#include <string>

namespace dovavev::qt {

// The form's texts are UTF-8.
inline QString ToQt(const std::string& text) { return QString::fromStdString(text); }

}  // namespace dovavev::qt
