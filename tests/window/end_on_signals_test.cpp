#include "window/end_on_signals.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "tests/record/avi_reader.h"

namespace dovavev::qt {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct SignalCase {
    int signal;
    const char* name;
    const char* mode;  // "record" films the live run, "render" renders the path frame by frame
};

class EndOnSignalsTest : public ::testing::TestWithParam<SignalCase> {};

// The helper program in `mode`, in `folder`, its standard output into the pipe `output`
// (whose writing end is closed here).
pid_t StartHelper(const char* mode, const QTemporaryDir& folder, int output[2]) {
    const pid_t child = fork();
    if (child == 0) {
        dup2(output[1], STDOUT_FILENO);
        if (chdir(folder.path().toLocal8Bit().constData()) != 0) _exit(2);
        setenv("XDG_STATE_HOME", (folder.path() + "/state").toLocal8Bit().constData(), 1);
        execl(RECORD_UNTIL_SIGNAL, RECORD_UNTIL_SIGNAL, mode, nullptr);
        _exit(3);
    }
    close(output[1]);
    return child;
}

// A program recording or rendering in a child process gets the signal: it ends as Exit does,
// finishing the file with every frame it wrote.
TEST_P(EndOnSignalsTest, DuringARecordingEndsTheProgramAsExitDoes) {
    QTemporaryDir folder;
    const fs::path video = fs::path(folder.path().toStdString()) / "2024-5-6-90730.avi";
    int output[2];
    ASSERT_EQ(pipe(output), 0);
    const pid_t child = StartHelper(GetParam().mode, folder, output);
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    auto written = [&] {
        std::error_code error;
        const auto size = fs::file_size(video, error);
        return error ? 0 : size;
    };
    while (written() < 4 * 746496 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    kill(child, GetParam().signal);
    int status = 0;
    waitpid(child, &status, 0);
    char said[16] = {};
    [[maybe_unused]] const ssize_t read = ::read(output[0], said, sizeof said - 1);
    close(output[0]);

    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_STREQ(said, "ended\n");
    EXPECT_FALSE(testing::RiffChunk(video.string(), "idx1").empty());
    const testing::DecodedVideo decoded = testing::DecodeVideo(video.string());
    EXPECT_GE(decoded.frames.size(), 4u);
    EXPECT_EQ(decoded.frames.size(), decoded.keyFrames.size());
    // The list, never saved, is kept where the user's lists are.
    std::vector<fs::path> kept;
    for (const auto& entry :
         fs::directory_iterator(fs::path(folder.path().toStdString()) / "state" / "dovavev")) {
        kept.push_back(entry.path());
    }
    ASSERT_EQ(kept.size(), 1u);
    std::ifstream file(kept[0], std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "#dovavev frame=576x432\r\n0,0,1\r\n-9000,-9000,1\r\n");
}

// A whole picture loading when the signal comes: the load is given up and the program ends
// at once, whatever the reader's own pace.
TEST(EndOnSignalsWhileLoadingTest, AWholePictureLoadingIsGivenUpAndTheProgramEnds) {
    QTemporaryDir folder;
    std::ofstream(folder.filePath("big.jpg").toStdString()) << "read by the test's own reader";
    int output[2];
    ASSERT_EQ(pipe(output), 0);
    const pid_t child = StartHelper("whole", folder, output);
    std::string said;
    char bytes[64];
    while (said.find("loading\n") == std::string::npos) {
        const ssize_t got = ::read(output[0], bytes, sizeof bytes);
        if (got <= 0) break;
        said.append(bytes, static_cast<std::size_t>(got));
    }
    ASSERT_NE(said.find("loading"), std::string::npos) << said;
    kill(child, SIGTERM);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (waitpid(child, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    if (waitpid(child, &status, WNOHANG) == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "still loading 10 s after the signal";
    }
    for (ssize_t got; (got = ::read(output[0], bytes, sizeof bytes)) > 0;)
        said.append(bytes, static_cast<std::size_t>(got));
    close(output[0]);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(said.find("ended\n"), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(Signals, EndOnSignalsTest,
                         ::testing::Values(SignalCase{SIGTERM, "SIGTERM", "record"},
                                           SignalCase{SIGINT, "SIGINT", "record"},
                                           SignalCase{SIGHUP, "SIGHUP", "record"},
                                           SignalCase{SIGTERM, "SIGTERMWhileRendering", "render"}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace dovavev::qt
