/*
 * Checks the compression dialog's widgets, the records it gives back and what it remembers between
 * openings. Most tests build the window directly, set its widgets and read Options() and Render().
 * The last two go through QtCompressionDialog, whose call blocks until a button is pressed, so
 * each queues its press with PressWhenShown beforehand. Those confirmed choices outlive the dialog
 * in the application's settings, which the last test clears before and after itself.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTimer>

#include "record/recorder.h"
#include "record/video_library_ffmpeg.h"
#include "window/compression_dialog_window.h"

namespace dovavev::qt {
namespace {

// Presses a button of the dialog that opens next, once it is shown.
void PressWhenShown(const char* button, std::function<void(CompressionDialogWindow&)> before = {}) {
    // A zero timer fires once an event loop runs, here the loop of the dialog opened afterwards,
    // so this must be called before the call that blocks. The captures are copies because the
    // lambda runs after this function has returned.
    QTimer::singleShot(0, [button, before] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = dynamic_cast<CompressionDialogWindow*>(widget);
            if (!dialog || !dialog->isVisible()) continue;
            // Runs while the dialog is still open, so it can set widgets or check what they opened
            // on before the press closes it.
            if (before) before(*dialog);
            // The button is found by its object name, not by its caption.
            dialog->findChild<QPushButton*>(button)->click();
            return;
        }
    });
}

// The empty braces are a zeroed record, which names no compressor: the dialog falls back to full
// frames, and confirming that gives a valid record with neither the key frame nor the data rate
// flag.
TEST(CompressionDialog, OpensOnFullFramesForAZeroedRecord) {
    const auto offered = record::FfmpegVideoLibrary::OfferedCompressors();
    CompressionDialogWindow dialog({offered, kChooseKeyFrame | kChooseDataRate, 576, 432}, {}, nullptr);
    EXPECT_EQ(dialog.windowTitle(), "视频压缩");
    EXPECT_EQ(dialog.compressors->currentText(), "全帧(非压缩)");
    EXPECT_EQ(dialog.compressors->count(), static_cast<int>(offered.size()));
    EXPECT_EQ(dialog.quality->minimum(), 0);
    EXPECT_EQ(dialog.quality->maximum(), 100);
    EXPECT_EQ(dialog.keyFrames->text(), "关键帧间隔");
    EXPECT_EQ(dialog.dataRate->text(), "数据速率");
    EXPECT_FALSE(dialog.renderPath->isChecked());
    EXPECT_TRUE(dialog.smoothMotion->isChecked());  // as the command line renders, once the render is ticked
    EXPECT_FALSE(dialog.smoothMotion->isEnabled());
    const CompressOptions options = dialog.Options();
    EXPECT_EQ(options.fccHandler, kFullFrames);
    EXPECT_EQ(options.dwFlags, kOptionValid);
}

TEST(CompressionDialog, QualityLooksDisabledWhereThereIsNoneToChoose) {
    CompressionDialogWindow dialog({record::FfmpegVideoLibrary::OfferedCompressors(), 3, 576, 432}, {},
                                   nullptr);
    for (const char* caption : {"全帧(非压缩)", "FFV1 无损压缩", "H.264 (x264)"}) {
        dialog.compressors->setCurrentText(caption);
        // Compared as a std::string, since comparing two const char pointers would compare
        // addresses.
        const bool lossy = std::string(caption) == "H.264 (x264)";
        EXPECT_EQ(dialog.quality->isEnabled(), lossy) << caption;
        EXPECT_EQ(dialog.qualityTitle->isEnabled(), lossy) << caption;
        EXPECT_EQ(dialog.qualityValue->isEnabled(), lossy) << caption;
    }
}

// The texts agree with three bytes a pixel at 25 frames a second: 576 x 432 x 3 x 25 = 18,662,400
// bytes, shown as 18.7 MB, and 320 x 240 x 3 x 25 = 5,760,000, shown as 5.8 MB.
TEST(CompressionDialog, FullFramesShowTheirDataRateAtTheFrameSize) {
    const auto offered = record::FfmpegVideoLibrary::OfferedCompressors();
    const struct {
        int width, height;
        const char* text;
    } sizes[] = {{576, 432, "每秒 18.7 MB"}, {320, 240, "每秒 5.8 MB"}};
    for (const auto& size : sizes) {
        CompressionDialogWindow dialog({offered, 3, size.width, size.height}, {}, nullptr);
        // A child widget counts as visible only when its window is shown, so without this the
        // check for visibility would fail.
        dialog.show();
        EXPECT_EQ(dialog.fullFrameRate->text(), QString::fromUtf8(size.text));
        EXPECT_TRUE(dialog.fullFrameRate->isVisible());
        dialog.compressors->setCurrentText("MPEG-4 Part 2");
        EXPECT_FALSE(dialog.fullFrameRate->isVisible());
    }
}

TEST(CompressionDialog, SmoothMotionComesOnlyWithRenderingThePath) {
    CompressionDialogWindow dialog({record::FfmpegVideoLibrary::OfferedCompressors(), 3, 576, 432}, {},
                                   nullptr);
    dialog.renderPath->setChecked(true);
    EXPECT_TRUE(dialog.smoothMotion->isEnabled());
    dialog.smoothMotion->setChecked(true);
    // The fields are the rendered path, smooth motion and easing; the size and the MP4 choice,
    // left out here, stay at their defaults.
    EXPECT_EQ(dialog.Render(), (RenderChoice{true, true, false}));
    dialog.renderPath->setChecked(false);
    EXPECT_FALSE(dialog.smoothMotion->isEnabled());
    // With the path unticked the whole choice is the default one, although smooth motion was
    // ticked a moment ago.
    EXPECT_EQ(dialog.Render(), RenderChoice{});
    EXPECT_EQ(dialog.Options().dwFlags, kOptionValid);

    CompressionDialogWindow again({record::FfmpegVideoLibrary::OfferedCompressors(), 3, 576, 432}, {},
                                  nullptr, RenderChoice{true, false, false});
    EXPECT_TRUE(again.renderPath->isChecked());  // it opens on what the record holds
    EXPECT_TRUE(again.smoothMotion->isEnabled());
}

TEST(CompressionDialog, TheFirstTimeARenderMovesSmoothlyAsTheCommandLinesDoes) {
    CompressionDialogWindow first({record::FfmpegVideoLibrary::OfferedCompressors(), 3, 576, 432}, {},
                                  nullptr);
    EXPECT_TRUE(first.smoothMotion->isChecked());
    // The valid flag marks a record that has been confirmed before, so the false for smooth motion
    // passed below counts as a choice and not as a blank.
    CompressOptions confirmed{};
    confirmed.dwFlags = kOptionValid;
    CompressionDialogWindow later({record::FfmpegVideoLibrary::OfferedCompressors(), 3, 576, 432}, confirmed,
                                  nullptr, RenderChoice{true, false, false});
    EXPECT_FALSE(later.smoothMotion->isChecked());  // the user's own choice stays
}

TEST(CompressionDialog, ARenderGoesAtTheViewportsSizeOrAVideoSizeIntoAviOrMp4) {
    CompressionDialogWindow dialog({record::FfmpegVideoLibrary::OfferedCompressors(), 3, 576, 324}, {},
                                   nullptr);
    EXPECT_EQ(dialog.outputSize->currentText(), "画面尺寸 576×324");
    EXPECT_EQ(dialog.outputFormat->currentText(), "AVI");
    EXPECT_FALSE(dialog.outputSize->isEnabled());  // the live run films the viewport into AVI
    dialog.renderPath->setChecked(true);
    EXPECT_TRUE(dialog.outputSize->isEnabled());
    dialog.compressors->setCurrentText("H.264 (x264)");
    dialog.outputSize->setCurrentText("1920×1080");
    dialog.outputFormat->setCurrentText("MP4");
    // After the three motion fields come the output's width and height, then whether it goes into
    // MP4.
    RenderChoice expected{true, true, false, 1920, 1080, true};
    EXPECT_EQ(dialog.Render(), expected);
    // Changing the compressor while MP4 is chosen must move the format back to AVI, not leave a
    // pair that cannot be written.
    dialog.compressors->setCurrentText("FFV1 无损压缩");  // MP4 does not take it
    EXPECT_EQ(dialog.outputFormat->currentText(), "AVI");
    // Whether a single entry can be chosen is kept in the combo box's item model, so the test
    // reads it there; entry 1 is MP4.
    auto* formats = qobject_cast<QStandardItemModel*>(dialog.outputFormat->model());
    EXPECT_FALSE(formats->item(1)->isEnabled());

    // The record names H.264, the compressor MP4 was chosen with above, so the format can open on
    // MP4 again.
    CompressionDialogWindow again({record::FfmpegVideoLibrary::OfferedCompressors(), 3, 576, 324},
                                  {FourCC("vids"), FourCC("H264"), 0, 7500, 0, kOptionValid}, nullptr,
                                  expected);
    EXPECT_EQ(again.outputSize->currentText(), "1920×1080");  // it opens on the last choice
    EXPECT_EQ(again.outputFormat->currentText(), "MP4");
}

// The options are asked for a stream, so a file and a stream in it must exist first. The dialog is
// declared before the library that refers to it and so outlives it.
TEST(CompressionDialog, ConfirmReturnsOneWithTheChoiceAndCancelReturnsZero) {
    QtCompressionDialog dialog;
    record::FfmpegVideoLibrary video(dialog);
    Handle file = 0, stream = 0;
    const std::string path = "/tmp/dovavev-dialog-test.avi";
    ASSERT_EQ(video.FileOpen(&file, path, kWriteCreate), 0);
    // 230400 is the bytes in one frame: 320 x 240 x 3.
    const StreamInfo info = record::VideoStreamInfo({320, 240, 230400});
    ASSERT_EQ(video.FileCreateStream(file, &stream, info), 0);
    CompressOptions options;
    // SaveOptions takes an array with one options pointer per stream; for a single stream, the
    // address of this pointer serves as that array.
    CompressOptions* address = &options;

    PressWhenShown("ok", [](CompressionDialogWindow& shown) {
        shown.compressors->setCurrentText("MPEG-4 Part 2");
        shown.quality->setValue(60);
        shown.keyFrames->setChecked(true);
        shown.keyFrameEvery->setValue(50);
        shown.dataRate->setChecked(true);
        shown.kilobytesPerSecond->setValue(400);
    });
    // The record counts quality in hundredths, so 60 becomes 6000, and the data rate in bytes, so
    // 400 becomes 400 x 1024 = 409600. Each ticked box adds its own flag.
    EXPECT_EQ(video.SaveOptions(3, 1, &stream, &address, nullptr), 1);
    EXPECT_EQ(options.fccHandler, FourCC("FMP4"));
    EXPECT_EQ(options.dwQuality, 6000u);
    EXPECT_EQ(options.dwKeyFrameEvery, 50u);
    EXPECT_EQ(options.dwBytesPerSecond, 400u * 1024u);
    EXPECT_EQ(options.dwFlags, kOptionValid | kOptionKeyFrames | kOptionDataRate);

    // The same record is passed again, still holding the confirmed choice, so a cancelled dialog
    // that wrote to it would show.
    PressWhenShown("cancel");
    EXPECT_EQ(video.SaveOptions(3, 1, &stream, &address, nullptr), 0);
    EXPECT_EQ(options.fccHandler, FourCC("FMP4"));  // a cancelled dialog leaves the record
    video.StreamRelease(stream);
    video.FileRelease(file);
}

TEST(CompressionDialog, OpensOnTheLastConfirmedChoiceAcrossStarts) {
    // Removes the whole remembered group, since a dialog confirmed earlier, as in the test above,
    // leaves its choice there and the first opening would not start on full frames.
    QSettings(QStringLiteral("dovavev"), QStringLiteral("dovavev")).remove(QStringLiteral("compression"));
    const record::DialogRequest request{record::FfmpegVideoLibrary::OfferedCompressors(), 3, 576, 432};
    CompressOptions options;
    RenderChoice render;
    PressWhenShown("ok", [](CompressionDialogWindow& shown) {
        EXPECT_EQ(shown.compressors->currentText(), "全帧(非压缩)");  // nothing remembered yet
        shown.compressors->setCurrentText("H.264 (x264)");
        shown.quality->setValue(85);
        shown.keyFrames->setChecked(true);
        shown.keyFrameEvery->setValue(90);
        shown.renderPath->setChecked(true);
        shown.smoothMotion->setChecked(false);
        shown.easeInOut->setChecked(true);
        shown.outputSize->setCurrentText("1920×1080");
        shown.outputFormat->setCurrentText("MP4");
    });
    // Each opening uses a new QtCompressionDialog and new records, so whatever a later one shows
    // can only have come from the settings.
    ASSERT_TRUE(QtCompressionDialog().Choose(request, options, render));

    CompressOptions fresh;  // a new recording's record, as after a restart
    RenderChoice freshRender;
    PressWhenShown("ok", [](CompressionDialogWindow& shown) {
        EXPECT_EQ(shown.compressors->currentText(), "H.264 (x264)");
        EXPECT_EQ(shown.quality->value(), 85);
        EXPECT_TRUE(shown.keyFrames->isChecked());
        EXPECT_EQ(shown.keyFrameEvery->value(), 90);
        EXPECT_TRUE(shown.renderPath->isChecked());
        EXPECT_TRUE(shown.easeInOut->isChecked());
        EXPECT_FALSE(shown.smoothMotion->isChecked());
        EXPECT_EQ(shown.outputSize->currentText(), "1920×1080");
        EXPECT_EQ(shown.outputFormat->currentText(), "MP4");
    });
    ASSERT_TRUE(QtCompressionDialog().Choose(request, fresh, freshRender));
    EXPECT_EQ(fresh.fccHandler, FourCC("H264"));
    // Smooth motion was unticked and easing ticked, the reverse of a first opening, so defaults
    // could not pass for remembered values.
    EXPECT_EQ(freshRender, (RenderChoice{true, false, true, 1920, 1080, true}));

    // A live recording confirmed (the render unticked) leaves the render's choice as it was:
    // the next render opens on it.
    CompressOptions live;
    RenderChoice liveRender;
    // Only the path is unticked; the other widgets keep what they opened on.
    PressWhenShown("ok", [](CompressionDialogWindow& shown) { shown.renderPath->setChecked(false); });
    ASSERT_TRUE(QtCompressionDialog().Choose(request, live, liveRender));
    EXPECT_FALSE(liveRender.renderPath);
    CompressOptions next;
    RenderChoice nextRender;
    PressWhenShown("ok", [](CompressionDialogWindow& shown) {
        EXPECT_FALSE(shown.renderPath->isChecked());  // as last confirmed
        // Ticking the path again must bring back the motion, size and format of the last render,
        // not of the live recording confirmed in between.
        shown.renderPath->setChecked(true);
        EXPECT_FALSE(shown.smoothMotion->isChecked());
        EXPECT_TRUE(shown.easeInOut->isChecked());
        EXPECT_EQ(shown.outputSize->currentText(), "1920×1080");
        EXPECT_EQ(shown.outputFormat->currentText(), "MP4");
    });
    ASSERT_TRUE(QtCompressionDialog().Choose(request, next, nextRender));
    EXPECT_EQ(nextRender, (RenderChoice{true, false, true, 1920, 1080, true}));
    // Leaves nothing for later tests or runs to open on. A failed ASSERT above returns before this
    // line, which is one more reason for the removal at the start.
    QSettings(QStringLiteral("dovavev"), QStringLiteral("dovavev")).remove(QStringLiteral("compression"));
}

}  // namespace
}  // namespace dovavev::qt
