/*
 * A scripted video library that writes no file: its methods note what they were given and return
 * fixed handles or a chosen failure. Tests set failStep, takenNames and the callbacks before the
 * code under test runs, then inspect the records. Frame writes do not go into calls; their
 * indices, flags and bytes have lists of their own.
 */
#include "tests/support/fake_video_library.h"

#include <algorithm>
#include <cstring>

namespace dovavev::testing {

namespace {
// The handles differ so that StreamRelease can tell the plain stream from the compressed one.
constexpr Handle kFile = 11;
constexpr Handle kStream = 22;
constexpr Handle kCompressed = 33;
constexpr std::int32_t kFailure = -2147205005;  // any result other than 0 is a failure
}  // namespace

std::int32_t FakeVideoLibrary::FileOpen(Handle* file, const std::string& name, std::uint32_t mode) {
    calls.push_back("FileOpen");
    triedNames.push_back(name);
    openMode = mode;
    // A taken name is answered before fileName changes and before failStep is considered. A
    // failure at step 1, in contrast, leaves the new fileName behind but no handle.
    if (std::find(takenNames.begin(), takenNames.end(), name) != takenNames.end()) return kFileExists;
    fileName = name;
    if (failStep == 1) return kFailure;
    *file = kFile;
    return 0;
}

std::int32_t FakeVideoLibrary::FileCreateStream(Handle, Handle* stream, const StreamInfo& streamInfo) {
    calls.push_back("FileCreateStream");
    info = streamInfo;
    if (failStep == 2) return kFailure;
    *stream = kStream;
    return 0;
}

std::int32_t FakeVideoLibrary::SaveOptions(std::uint32_t flags, std::int32_t, const Handle*,
                                           CompressOptions* const* options, RenderChoice* render) {
    calls.push_back("SaveOptions");
    dialogFlags = flags;
    if (dialogResult == 1) {
        // Set before the callback, so onDialog can replace it. With any dialogResult other than 1
        // the options stay untouched.
        options[0]->fccHandler = kFullFrames;
        // Gives the callback a valid reference when the caller passed no render choice.
        RenderChoice ignored;
        if (onDialog) onDialog(*options[0], render ? *render : ignored);
    }
    return dialogResult;
}

std::int32_t FakeVideoLibrary::SaveOptionsFree(std::int32_t, CompressOptions* const*) {
    calls.push_back("SaveOptionsFree");
    return 0;
}

std::int32_t FakeVideoLibrary::MakeCompressedStream(Handle* compressed, Handle, const CompressOptions&) {
    calls.push_back("MakeCompressedStream");
    if (failStep == 4) return kFailure;
    *compressed = kCompressed;
    return 0;
}

std::int32_t FakeVideoLibrary::StreamSetFormat(Handle, std::int32_t, const void* block, std::int32_t size) {
    calls.push_back("StreamSetFormat");
    // Copies at most the 40 bytes that format holds, and does so even when step 6 is about to
    // fail.
    std::memcpy(format.data(), block, std::min<std::size_t>(format.size(), static_cast<std::size_t>(size)));
    return failStep == 6 ? kFailure : 0;
}

std::int32_t FakeVideoLibrary::StreamWrite(Handle, std::int32_t start, std::int32_t, const void* buffer,
                                           std::int32_t size, std::uint32_t flags) {
    // Runs before the failure check, so the callback also sees the write that fails, though that
    // write leaves no record.
    if (onWrite) onWrite(start);
    if (failStep == 8 && start == failingWrite) return kFailure;
    writtenIndices.push_back(start);
    writtenFlags.push_back(flags);
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    // The bytes are copied, so the caller may reuse its buffer for the next frame.
    frames.emplace_back(bytes, bytes + size);
    return 0;
}

// The fake takes no encoder's pixels: every frame is drawn as blue-green-red bytes.
std::int32_t FakeVideoLibrary::StreamWriteDrawn(Handle stream, std::int32_t start, FrameDrawing& draw,
                                                std::int32_t size, std::uint32_t flags) {
    // The drawing must fit in size bytes. Passing it on to StreamWrite gives drawn frames the same
    // callback, failure and records as ready-made ones.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    draw.DrawBgr(bytes.data());
    return StreamWrite(stream, start, 1, bytes.data(), size, flags);
}

std::int32_t FakeVideoLibrary::StreamWaitFor(Handle, WriterPoint point, std::uint32_t milliseconds) {
    // Only waits for the drained point are noted; other waits leave no trace in calls.
    if (point == WriterPoint::kDrained) calls.push_back("StreamWaitFor drained");
    return onWait ? onWait(point, milliseconds) : 0;
}

std::uint32_t FakeVideoLibrary::StreamRelease(Handle stream) {
    // Any handle other than kStream counts as compressed.
    calls.push_back(stream == kStream ? "StreamRelease plain" : "StreamRelease compressed");
    return 0;
}

std::int32_t FakeVideoLibrary::FileRename(Handle, const std::string& name) {
    calls.push_back("FileRename");
    triedNames.push_back(name);
    // A refused rename keeps the previous fileName, yet the attempt stays in triedNames beside
    // those of FileOpen.
    if (std::find(takenNames.begin(), takenNames.end(), name) != takenNames.end()) return kFileExists;
    fileName = name;
    return 0;
}

std::uint32_t FakeVideoLibrary::FileRelease(Handle) {
    calls.push_back("FileRelease");
    return 0;
}

}  // namespace dovavev::testing
