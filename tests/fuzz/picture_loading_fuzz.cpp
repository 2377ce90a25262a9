#include <sys/mman.h>
#include <unistd.h>

#include <QGuiApplication>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/form.h"
#include "tests/support/fake_platform.h"
#include "view/viewport_picture.h"
#include "window/event_table.h"
#include "window/qt_platform.h"

// Any file loaded into the image box: the decoder either gives a whole picture or none, and
// the viewport composes whatever it got.
namespace {

using namespace dovavev;

struct Harness {
    Harness() {
        fake.files.folders[folder] = {};
        fake.files.files[folder] = {"input"};
        fake.decoder.real = &decoder;
        form.Load();
        form.Dir1.SetPath(folder);
    }
    std::string folder = "/proc/self/fd";  // where the input lives, in memory
    qt::QtPictureDecoder decoder;
    testing::FakePlatform fake;
    qt::ConnectedForm form{fake.platform};
    std::vector<std::uint8_t> surface = std::vector<std::uint8_t>(576 * 432 * 3);
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Harness harness;
    // The input as a file that lives only in memory: a fuzzer stopped in any way leaves nothing.
    static const std::string input =
        "/proc/self/fd/" + std::to_string(memfd_create("dovavev-fuzz", MFD_CLOEXEC));
    {
        std::ofstream file(input, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const std::string name = input.substr(harness.folder.size() + 1);
    harness.fake.files.files[harness.folder] = {name};
    harness.form.File1.SetPath(harness.folder);
    harness.form.File1.Choose(name);
    if (const PicturePtr& picture = harness.form.Picture2.Picture()) {
        if (picture->pixels.size() != static_cast<std::size_t>(picture->width) * picture->height * 3)
            __builtin_trap();
    }
    view::ComposeViewport(harness.form, {harness.surface.data(), 576, 432, 576 * 3, true});
    return 0;
}
