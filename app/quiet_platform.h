#pragma once

#include <memory>

#include "app/platform.h"
#include "app/virtual_time.h"

namespace dovavev {

// The seams of a form that nobody sees: virtual time, and nothing behind the rest. Messages
// go nowhere, nothing is started, read or listed, no video can be made. A path is rendered
// in a form of this kind, so that it runs exactly as in the window.
class QuietPlatform {
  public:
    QuietPlatform();
    ~QuietPlatform();
    QuietPlatform(const QuietPlatform&) = delete;
    QuietPlatform& operator=(const QuietPlatform&) = delete;

    VirtualTime time;
    Platform& platform() { return *platform_; }

  private:
    struct Nothing;
    std::unique_ptr<Nothing> nothing_;
    std::unique_ptr<Platform> platform_;
};

}  // namespace dovavev
