#include <QFile>
#include <QGuiApplication>
#include <cstdio>
#include <string_view>

#include "tests/pictures/bad_pictures.h"
#include "tests/pictures/tricky_pictures.h"

// make_bad_pictures FOLDER [--large]: writes the corpus of broken pictures into FOLDER, and
// the small tricky ones that seed the picture fuzzer; with --large also a 16000 x 9000 PNG
// panorama and a JPEG after 200,000 comment segments.
int main(int argc, char** argv) {
    const bool large = argc == 3 && std::string_view(argv[2]) == "--large";
    if (argc != 2 && !large) {
        std::fprintf(stderr, "usage: make_bad_pictures FOLDER [--large]\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    for (const std::string& name : dovavev::testing::MakeBadPictures(argv[1]))
        std::printf("%s\n", name.c_str());
    dovavev::testing::WriteTrickySeeds(argv[1]);
    if (large) {
        const std::string folder = argv[1];
        dovavev::testing::WriteBigPng(folder + "/panorama-16000x9000.png", 16000, 9000);
        QFile comments(QString::fromStdString(folder + "/after-200000-comments.jpg"));
        if (comments.open(QIODevice::WriteOnly)) comments.write(dovavev::testing::JpegAfterComments(200000));
    }
    return 0;
}
