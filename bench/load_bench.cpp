/*
 * Compares QtPictureDecoder with a bare QImage load on the same two files, one JPEG and one PNG.
 * MakePicture draws a file on first need and both benchmarks read it from the temporary folder.
 * main sets up an offscreen Qt application before it hands over to the benchmark library.
 */
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <filesystem>

#include "window/qt_platform.h"

// Loading a 3000 x 2400 picture through our decoder against Qt's plain decode of the file.
namespace dovavev::bench {
namespace {

// A file already there is reused as it is, so after a change to the drawing the old files must be
// deleted for it to take effect.
std::string MakePicture(const char* name) {
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    if (!std::filesystem::exists(path)) {
        QImage image(3000, 2400, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, 3000, 2400);
        gradient.setColorAt(0, QColor(20, 60, 140));
        gradient.setColorAt(1, QColor(240, 200, 90));
        painter.fillRect(image.rect(), gradient);
        // The multipliers scatter the ellipses over the picture: i = 50 draws at x = 4850 % 3000 =
        // 1850 and y = 3050 % 2400 = 650, 90 wide and 80 high.
        for (int i = 0; i < 300; ++i)
            painter.drawEllipse((i * 97) % 3000, (i * 61) % 2400, 40 + i % 90, 30 + i % 70);
        painter.end();
        // With no format given, Qt takes it from the file name's suffix, so the one function
        // writes both the JPEG and the PNG.
        image.save(QString::fromStdString(path), nullptr, 90);
    }
    return path;
}

void OurDecoder(benchmark::State& state, const char* name) {
    const std::string path = MakePicture(name);
    qt::QtPictureDecoder decoder;
    for (auto _ : state) {
        std::optional<Picture> picture = decoder.Decode(path);
        if (!picture) state.SkipWithError("not decoded");
        benchmark::DoNotOptimize(picture->pixels.data());
    }
}

void QtPlainDecode(benchmark::State& state, const char* name) {
    const QString path = QString::fromStdString(MakePicture(name));
    for (auto _ : state) {
        QImage image(path);
        benchmark::DoNotOptimize(image.constBits());
    }
}

BENCHMARK_CAPTURE(OurDecoder, jpeg, "dovavev-3000x2400.jpg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(QtPlainDecode, jpeg, "dovavev-3000x2400.jpg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OurDecoder, png, "dovavev-3000x2400.png")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(QtPlainDecode, png, "dovavev-3000x2400.png")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dovavev::bench

int main(int argc, char** argv) {
    // Must be set before the application is constructed, since Qt picks its platform plugin there;
    // offscreen lets the benchmark run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
