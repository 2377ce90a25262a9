#pragma once

#include <QDialog>
#include <vector>

#include "record/compression_dialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QSlider;
class QSpinBox;

namespace dovavev::qt {

// "视频压缩": the compressor, its quality, key frames and data rate, what full frames cost,
// and whether to render the whole path frame by frame (and then glide, and ease each leg in
// and out, at the viewport's size or a video size, into AVI or MP4) instead of filming the
// live run.
class CompressionDialogWindow : public QDialog {
  public:
    CompressionDialogWindow(const record::DialogRequest& request, const CompressOptions& options,
                            QWidget* parent, const RenderChoice& render = {});

    // The options and the render choice as the dialog shows them.
    CompressOptions Options() const;
    RenderChoice Render() const;

    QComboBox* compressors = nullptr;
    QLabel* fullFrameRate = nullptr;  // the data rate of full frames at the frame size
    QLabel* qualityTitle = nullptr;
    QSlider* quality = nullptr;
    QLabel* qualityValue = nullptr;
    QCheckBox* keyFrames = nullptr;
    QSpinBox* keyFrameEvery = nullptr;
    QCheckBox* dataRate = nullptr;
    QSpinBox* kilobytesPerSecond = nullptr;
    QCheckBox* renderPath = nullptr;
    QCheckBox* smoothMotion = nullptr;
    QCheckBox* easeInOut = nullptr;
    QComboBox* outputSize = nullptr;    // the rendered frame: the viewport's, or a video size
    QComboBox* outputFormat = nullptr;  // AVI, or MP4 for the compressors it takes

  private:
    int MakeCompressorChoice(const record::DialogRequest& request, const CompressOptions& options);
    void MakeEncoderSettings(const CompressOptions& options);
    void MakeRenderChoices(const RenderChoice& render, const record::DialogRequest& request);
    void MakeRenderOutput(const RenderChoice& render, const record::DialogRequest& request);
    void LayOut();
    void ShowSettingsOf(int index);

    std::vector<const record::Compressor*> offered_;
    std::uint32_t flags_;
};

class QtCompressionDialog : public record::CompressionDialog {
  public:
    void SetParent(QWidget* parent) { parent_ = parent; }
    bool Choose(const record::DialogRequest& request, CompressOptions& options,
                RenderChoice& render) override;
    // The dialog for what can only be rendered (a show has no live run to film): it opens on
    // the user's last choice, with the render ticked for good.
    bool ChooseForRender(const record::DialogRequest& request, CompressOptions& options,
                         RenderChoice& render);

  private:
    // The choice shown in `dialog`, kept for the next time, where the user confirms it.
    static bool Confirmed(CompressionDialogWindow& dialog, CompressOptions& options, RenderChoice& render);

    QWidget* parent_ = nullptr;
};

}  // namespace dovavev::qt
