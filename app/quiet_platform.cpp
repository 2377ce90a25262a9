/*
 * Supplies a form with services that do nothing: the small classes give empty, false or refused
 * answers, and virtual time takes the place of the clock, the event pump and the timers. Nothing
 * holds one object of each, and PlatformOf turns that bundle into the Platform that platform()
 * hands out.
 */
#include "app/quiet_platform.h"

namespace dovavev {

namespace {

class NoMessages : public MessageBox {
  public:
    void Show(const std::string&, int, const std::string&) override {}
};

class NoLauncher : public Launcher {
  public:
    void Start(const std::string&, const std::vector<std::string>&) override {}
    bool CanOpen(const std::string&) override { return false; }
};

class NoPictures : public PictureDecoder {
  public:
    std::optional<Picture> Decode(const std::string&) override { return std::nullopt; }
};

class NoFiles : public FileSystem {
  public:
    std::vector<std::string> Drives() override { return {"/"}; }
    std::string CurrentDirectory() override { return "/"; }
    std::vector<std::string> Subfolders(const std::string&) override { return {}; }
    std::vector<std::string> Files(const std::string&) override { return {}; }
    bool IsFile(const std::string&) override { return false; }
    std::string ProgramFolder() override { return "/"; }
};

class NoDateTime : public DateTimeText {
  public:
    std::string Date() override { return ""; }
    std::string Time() override { return ""; }
};

class NoEnd : public Application {
  public:
    void Quit() override {}
};

class NoProgress : public ProgressReport {
  public:
    void Begin(int) override {}
    bool Update(int) override { return true; }
    void End() override {}
};

// Every call fails: a form that nobody sees records nothing.
class NoVideo : public record::VideoLibrary {
  public:
    static constexpr std::int32_t kRefused = -38;  // not implemented

    void FileInit() override {}
    // The handle is left as the caller set it, so one that starts at 0 still reads as not made.
    std::int32_t FileOpen(record::Handle*, const std::string&, std::uint32_t) override { return kRefused; }
    std::int32_t FileCreateStream(record::Handle, record::Handle*, const record::StreamInfo&) override {
        return kRefused;
    }
    // Answers 0 rather than an error: 1 would mean that the user confirmed the dialog, so this
    // reads as a dialog closed without a choice.
    std::int32_t SaveOptions(std::uint32_t, std::int32_t, const record::Handle*,
                             record::CompressOptions* const*) override {
        return 0;
    }
    std::int32_t SaveOptionsFree(std::int32_t, record::CompressOptions* const*) override { return 0; }
    std::int32_t MakeCompressedStream(record::Handle*, record::Handle,
                                      const record::CompressOptions&) override {
        return kRefused;
    }
    std::int32_t StreamSetFormat(record::Handle, std::int32_t, const void*, std::int32_t) override {
        return kRefused;
    }
    std::int32_t StreamWrite(record::Handle, std::int32_t, std::int32_t, const void*, std::int32_t,
                             std::uint32_t) override {
        return kRefused;
    }
    std::int32_t StreamWaitFor(record::Handle, record::WriterPoint, std::uint32_t) override {
        return kRefused;
    }
    std::uint32_t StreamRelease(record::Handle) override { return 0; }
    std::uint32_t FileRelease(record::Handle) override { return 0; }
    void FileExit() override {}
};

}  // namespace

// One VirtualTime stands under three names, so a timer armed through timers comes due on the same
// time that clock reads and pump moves.
struct QuietPlatform::Nothing {
    explicit Nothing(VirtualTime& time) : clock(time), pump(time), timers(time) {}
    VirtualTime& clock;
    VirtualTime& pump;
    VirtualTime& timers;
    NoMessages messages;
    NoLauncher launcher;
    NoPictures decoder;
    NoFiles files;
    NoDateTime dateTime;
    NoEnd application;
    NoProgress progress;
    NoVideo video;
};

// The order of the class's members counts here: time is built before Nothing takes references to
// it, and nothing_ before platform_ is made from it. Destruction runs the other way, so time goes
// last.
QuietPlatform::QuietPlatform()
    : nothing_(std::make_unique<Nothing>(time)),
      platform_(std::make_unique<Platform>(PlatformOf(*nothing_))) {}

// Defined here because unique_ptr needs the complete Nothing to delete it, and the header only
// declares that struct.
QuietPlatform::~QuietPlatform() = default;

}  // namespace dovavev
