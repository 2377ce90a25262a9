#pragma once

namespace dovavev::qt {

// Qt's own texts (the standard buttons "确定" and "取消", the dialogs) in Simplified Chinese,
// as the rest of the window speaks, whatever the system's language. Call once the
// application exists; without Qt's translation files the texts stay as they were.
void UseChineseForQtTexts();

}  // namespace dovavev::qt
