/*
 * Loads undecodable pictures one after another and checks that the loaded picture and the text
 * stay as they were while peak memory grows by less than 300 MB. A good picture goes first, to
 * have something to keep and to set the memory baseline, and again last, to show that loading
 * still works.
 */
#include "tests/pictures/bad_pictures.h"

#include <sys/resource.h>

#include <QTemporaryDir>

#include "tests/window/window_fixture.h"

namespace dovavev::testing {
namespace {

// ru_maxrss counts kilobytes on Linux. It is a high-water mark that never falls, so a short spike
// during a load still shows afterwards.
long PeakResidentMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

class BadPicturesTest : public WindowTest {
  protected:
    QTemporaryDir folder;
};

TEST_F(BadPicturesTest, EachBrokenPictureEndsAsAnUndecodableFileWithinTheMemoryBudget) {
    const std::string path = folder.path().toStdString();
    const std::vector<std::string> names = MakeBadPictures(path);
    QImage good(320, 240, QImage::Format_RGB32);
    good.fill(Qt::darkGreen);
    ASSERT_TRUE(good.save(folder.filePath("good.png")));
    form.Raise([&] { form.Dir1.SetPath(path); });
    form.Raise([&] { form.File1.Choose("good.png"); });
    // Holding this pointer keeps the first picture alive, so a later one cannot take over its
    // address and pass for it in the comparisons below.
    const PicturePtr loaded = form.Picture2.Picture();
    ASSERT_TRUE(loaded);
    form.Text1.SetText("0,0,3\r\n");

    const long baseline = PeakResidentMb();
    for (const std::string& name : names) {
        if (name == "bomb.png") continue;  // a valid picture, however it is made: loaded below
        form.Raise([&] { form.File1.Choose(name); });
        EXPECT_EQ(form.state.LoadedPath, path + "/" + name);
        EXPECT_EQ(form.Caption(), "已装载文件：" + path + "/" + name);
        EXPECT_EQ(form.Picture2.Picture(), loaded) << name;
        EXPECT_EQ(form.Text1.Text(), "0,0,3\r\n") << name;
        EXPECT_LT(PeakResidentMb() - baseline, 300) << "after " << name;
    }
    EXPECT_TRUE(services.messages.shown.empty());
    // Rows of zeros that inflate to 12000 x 12000 pixels are a black picture: its top-left
    // part loads, within the budget.
    form.Raise([&] { form.File1.Choose("bomb.png"); });
    ASSERT_NE(form.Picture2.Picture(), loaded);
    EXPECT_EQ(form.Picture2.Picture()->fullWidth, 12000);
    // At 3 bytes a pixel the full 12000 x 12000 would take 432 million bytes, more than the budget
    // allows.
    EXPECT_EQ(form.Picture2.Picture()->width, 3000);
    EXPECT_LT(PeakResidentMb() - baseline, 300) << "after bomb.png";
    // Still responsive: the next good picture loads.
    form.Raise([&] { form.File1.Choose("good.png"); });
    EXPECT_NE(form.Picture2.Picture(), loaded);
    EXPECT_EQ(form.Text1.Text(), "");
}

}  // namespace
}  // namespace dovavev::testing
