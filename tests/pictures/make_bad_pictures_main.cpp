#include <QGuiApplication>
#include <cstdio>

#include "tests/pictures/bad_pictures.h"
#include "tests/pictures/tricky_pictures.h"

// make_bad_pictures FOLDER: writes the corpus of broken pictures into FOLDER, and the small
// tricky ones that seed the picture fuzzer.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_bad_pictures FOLDER\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    for (const std::string& name : dovavev::testing::MakeBadPictures(argv[1]))
        std::printf("%s\n", name.c_str());
    dovavev::testing::WriteTrickySeeds(argv[1]);
    return 0;
}
