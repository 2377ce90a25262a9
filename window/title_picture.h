#pragma once

#include "app/picture.h"

namespace dovavev::qt {

// The viewport's built-in 576 x 432 title picture, compiled into the program.
Picture TitlePicture();

}  // namespace dovavev::qt
