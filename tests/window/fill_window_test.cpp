#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QTimer>
#include <cstring>

#include "record/render.h"
#include "tests/window/window_fixture.h"
#include "view/picture_loading.h"
#include "view/window_fill.h"

// The fill beside 整幅图片: chosen, kept with the list a save writes and brought back by an
// open, and shown by the viewport as the render draws it.
namespace dovavev::testing {
namespace {

class FillWindowTest : public WindowTest {
  protected:
    QComboBox* Choice() const { return qobject_cast<QComboBox*>(W("Combo1")); }
    void Choose(int index) { emit Choice()->activated(index); }
    // The colour dialog, once it opens, answered with `colour` (invalid: cancelled).
    static void AnswerTheColourDialogWith(QColor colour) {
        QTimer::singleShot(0, [colour] {
            auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            if (!colour.isValid()) {
                dialog->reject();
                return;
            }
            dialog->setCurrentColor(colour);
            dialog->accept();
        });
    }
    std::string SavedList() {
        services.lists.toSave = "/lists/fill.txt";
        form.Raise([&] { form.Command9.Press(); });
        return services.lists.files["/lists/fill.txt"];
    }
};

TEST_F(FillWindowTest, TheChoiceIsKeptWithTheListAndBroughtBackByAnOpen) {
    EXPECT_EQ(Choice()->currentText(), QString::fromUtf8("黑色"));
    form.Text1.SetText("0,0,3\r\n");
    EXPECT_EQ(SavedList(), "#dovavev frame=576x432\r\n0,0,3\r\n");  // black, the default, is not written
    Choose(1);
    EXPECT_EQ(form.Combo1.Value(), "blur");
    EXPECT_EQ(SavedList(), "#dovavev frame=576x432 fill=blur\r\n0,0,3\r\n");
    AnswerTheColourDialogWith(QColor(0x10, 0x20, 0x30));
    Choose(2);
    EXPECT_EQ(form.Combo1.Value(), "#102030");
    EXPECT_EQ(Choice()->currentIndex(), 2);
    AnswerTheColourDialogWith(QColor());  // cancelled: the colour stays
    Choose(2);
    EXPECT_EQ(form.Combo1.Value(), "#102030");
    EXPECT_EQ(SavedList(), "#dovavev frame=576x432 fill=#102030\r\n0,0,3\r\n");

    const struct {
        const char* header;
        int index;
        const char* value;
    } opened[] = {{"#dovavev fill=blur", 1, "blur"},
                  {"#dovavev frame=576x432", 0, "black"},
                  {"#dovavev fill=#FF8000", 2, "#FF8000"}};
    for (const auto& [header, index, value] : opened) {
        services.lists.files["/lists/open.txt"] = std::string(header) + "\n0,0,3\n";
        services.lists.toOpen = "/lists/open.txt";
        form.Raise([&] { form.Command8.Press(); });
        EXPECT_EQ(Choice()->currentIndex(), index) << header;
        EXPECT_EQ(form.Combo1.Value(), value) << header;
    }
}

// A portrait picture smaller than the frame, blurred past its edge: the viewport shows the
// frame a render of that offset draws, the marker aside.
TEST_F(FillWindowTest, TheViewportShowsTheFillAsTheRenderDrawsIt) {
    Picture portrait = SolidPicture(150, 300, 0, 0, 0);
    for (int y = 0; y < portrait.height; ++y) {
        for (int x = 0; x < portrait.width; ++x) {
            std::uint8_t* pixel = portrait.Row(y) + 3 * x;
            pixel[0] = static_cast<std::uint8_t>(y * 255 / portrait.height);
            pixel[1] = 120;
            pixel[2] = static_cast<std::uint8_t>(255 - x);
        }
    }
    const PicturePtr picture = std::make_shared<const Picture>(std::move(portrait));
    view::ShowPicture(form, picture);
    form.Raise([&] { form.Picture2.SetLeft(3000); });
    form.Raise([&] { form.Picture2.SetTop(1200); });
    for (const int index : {1, 0}) {
        Choose(index);
        form.Image1.SetVisible(false);
        QCoreApplication::processEvents();
        const QImage shown = W("Picture1")->grab().toImage().convertToFormat(QImage::Format_BGR888);
        record::RenderSettings settings;
        settings.fill = view::WindowFill(form);
        record::PathRender render(picture, "3000,1200,3\n", settings);
        std::vector<std::uint8_t> frame(576 * 432 * 3);
        render.Compose(0, {frame.data(), 576, 432, 576 * 3, false});
        if (index == 0) {  // black: the viewport keeps its own backdrop, the title picture
            EXPECT_NE(std::memcmp(shown.constScanLine(10), frame.data() + 10 * 576 * 3, 576 * 3), 0);
            continue;
        }
        for (int y = 0; y < 432; ++y) {
            ASSERT_EQ(std::memcmp(shown.constScanLine(y), frame.data() + y * 576 * 3, 576 * 3), 0)
                << "row " << y;
        }
    }
}

}  // namespace
}  // namespace dovavev::testing
