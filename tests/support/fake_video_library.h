#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/video_library.h"

namespace dovavev::testing {

// A video library that records every call in order, keeps what was written, and fails the
// step it is told to.
class FakeVideoLibrary : public VideoLibrary {
  public:
    void FileInit() override { calls.push_back("FileInit"); }
    std::int32_t FileOpen(Handle* file, const std::string& name, std::uint32_t mode) override;
    std::int32_t FileRename(Handle file, const std::string& name) override;
    std::int32_t FileCreateStream(Handle file, Handle* stream, const StreamInfo& info) override;
    std::int32_t SaveOptions(std::uint32_t flags, std::int32_t count, const Handle* streams,
                             CompressOptions* const* options, RenderChoice* render) override;
    std::int32_t SaveOptionsFree(std::int32_t count, CompressOptions* const* options) override;
    std::int32_t MakeCompressedStream(Handle* compressed, Handle source,
                                      const CompressOptions& options) override;
    std::int32_t StreamSetFormat(Handle stream, std::int32_t position, const void* format,
                                 std::int32_t size) override;
    std::int32_t StreamWrite(Handle stream, std::int32_t start, std::int32_t samples, const void* buffer,
                             std::int32_t size, std::uint32_t flags) override;
    std::int32_t StreamWriteDrawn(Handle stream, std::int32_t start, FrameDrawing& draw, std::int32_t size,
                                  std::uint32_t flags) override;
    std::int32_t StreamWaitFor(Handle stream, WriterPoint point, std::uint32_t milliseconds) override;
    std::uint32_t StreamRelease(Handle stream) override;
    std::uint32_t FileRelease(Handle file) override;
    void FileExit() override { calls.push_back("FileExit"); }

    int failStep = 0;      // 1, 2, 4, 6 or 8: that step's call fails
    int failingWrite = 0;  // with step 8, the index of the write that fails
    std::int32_t dialogResult = 1;
    // Fills the options and the render choice a confirmed dialog gives.
    std::function<void(CompressOptions&, RenderChoice&)> onDialog;
    std::function<void(std::int32_t)> onWrite;  // runs inside each write, with its index
    std::vector<std::string> takenNames;        // FileOpen answers kFileExists for these
    // Answers a wait for the writer in place of "reached at once", as a slow or failing
    // writer would.
    std::function<std::int32_t(WriterPoint, std::uint32_t)> onWait;

    std::vector<std::string> calls;
    std::string fileName;                 // the name opened
    std::vector<std::string> triedNames;  // every name FileOpen was given
    std::uint32_t openMode = 0;
    std::uint32_t dialogFlags = 0;
    StreamInfo info;
    std::array<std::uint8_t, 40> format{};
    std::vector<std::int32_t> writtenIndices;
    std::vector<std::uint32_t> writtenFlags;
    std::vector<std::vector<std::uint8_t>> frames;
};

}  // namespace dovavev::testing
