#pragma once

#include <memory>

#include "app/form.h"
#include "tests/support/fake_platform.h"
#include "window/event_table.h"

// A loaded form with a picture in the image box, for measuring the core without a window.
namespace dovavev::bench {

struct LoadedForm {
    LoadedForm() {
        form.Load();
        form.Picture1.SetPicture(std::make_shared<Picture>(testing::SolidPicture(576, 432, 90, 40, 10)));
        form.Picture2.SetPicture(std::make_shared<Picture>(testing::PositionPicture(1600, 1200)));
        form.Picture2.SetLeft(-1500);
        form.Picture2.SetTop(-900);
        form.Image1.SetVisible(false);
    }
    testing::FakePlatform fake;
    qt::ConnectedForm form{fake.platform};
};

}  // namespace dovavev::bench
