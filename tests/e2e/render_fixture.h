#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <string>

// `dovavev render` run as a user runs it, in a folder of its own.
namespace dovavev::testing {

constexpr int kFrames = 22;  // 40 steps and the arrival at 20 ms: 820 ms of run, frames at 0 to 840 ms

// A sound of `seconds` written with ffmpeg: a tone, as a .wav file.
inline void WriteTone(const QString& path, double seconds) {
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                            QString("sine=frequency=440:sample_rate=44100:duration=%1").arg(seconds), path});
    ASSERT_TRUE(ffmpeg.waitForFinished(60000));
    ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
}

class RenderCommandTest : public ::testing::Test {
  protected:
    RenderCommandTest() {
        // Every pixel tells where it stands: blue = x, green = y (both below 256 here).
        QImage picture(1200, 900, QImage::Format_RGB32);
        for (int y = 0; y < 900; ++y) {
            for (int x = 0; x < 1200; ++x) picture.setPixel(x, y, qRgb(40, y % 256, x % 256));
        }
        picture.save(Path("scene.png"));
        Write("path.txt", "0,0,10\n-600,0,10\n");
    }

    QString Path(const QString& name) const { return QDir(folder.path()).filePath(name); }
    void Write(const QString& name, const QByteArray& text) const {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // A picture of one colour, `width` x `height`.
    void WritePlain(const QString& name, QRgb colour, int width = 900, int height = 700) const {
        QImage plain(width, height, QImage::Format_RGB32);
        plain.fill(colour);
        ASSERT_TRUE(plain.save(Path(name)));
    }
    QStringList Files() const { return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden); }

    struct Run {
        int exitCode;
        std::string errors;
    };
    Run Render(const QStringList& arguments, const QByteArray& input = {}) {
        QProcess program;
        program.setWorkingDirectory(folder.path());
        program.start(DOVAVEV_PROGRAM, QStringList{"render"} + arguments);
        program.write(input);
        program.closeWriteChannel();
        EXPECT_TRUE(program.waitForFinished(120000));
        return {program.exitCode(), program.readAllStandardError().toStdString()};
    }

    // Starts a render of a path minutes long (long.txt) with `arguments` after it, and waits
    // until a tenth of its frames are done; what it said by then.
    QByteArray StartLongRender(QProcess& program, const QStringList& arguments) {
        Write("long.txt", "0,0,1\n-15000,-9000,1\n");
        program.setWorkingDirectory(folder.path());
        program.setReadChannel(QProcess::StandardError);
        program.start(DOVAVEV_PROGRAM,
                      QStringList{"render", "scene.png", "long.txt", "--size", "320x240"} + arguments);
        QByteArray said;
        while (!said.contains("10%") && program.waitForReadyRead(60000))
            said += program.readAllStandardError();
        return said;
    }

    QTemporaryDir folder;
};

}  // namespace dovavev::testing
