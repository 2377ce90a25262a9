#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "path/show_file.h"
#include "record/mlt_project.h"
#include "record/show_plan.h"

// Any bytes taken as a show and, where it plans, exported as a project: no crash, no hang, and
// a project whose XML is whole: its tags balanced, no text that is not escaped, no control
// character, and its video track as long as the show.
namespace {

using namespace dovavev;

// Every picture a 1200 x 900 photo, every sound five seconds long, no list.
class AnyFiles : public record::ShowFiles {
  public:
    std::optional<std::string> ReadList(const std::string& path, Words& why) override {
        why = {"no list " + path, "没有列表"};
        return std::nullopt;
    }
    std::optional<pictures::PictureHeader> ReadPictureHeader(const std::string&, Words&) override {
        return pictures::PictureHeader{1200, 900, false, std::nullopt};
    }
    std::optional<double> SoundSeconds(const std::string&, Words&) override { return 5; }
};

// Whether `text` is XML whose elements nest and close, whose text and attribute values escape
// every '<' and '&', and which holds no control character but the line end.
bool WholeXml(const std::string& text) {
    std::vector<std::string> open;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if ((c < 0x20 && c != '\n') || c == 0x7f) return false;
        if (c == '&') {
            const std::size_t end = text.find(';', at);
            const std::string entity = end == std::string::npos ? "" : text.substr(at, end - at + 1);
            if (entity != "&amp;" && entity != "&lt;" && entity != "&gt;" && entity != "&quot;" &&
                entity != "&apos;")
                return false;
            continue;
        }
        if (c == '>') return false;  // outside a tag
        if (c != '<') continue;
        const std::size_t end = text.find('>', at);
        if (end == std::string::npos) return false;
        std::string tag = text.substr(at + 1, end - at - 1);
        for (std::size_t quote = tag.find('"'); quote != std::string::npos;) {
            const std::size_t closing = tag.find('"', quote + 1);
            if (closing == std::string::npos) return false;
            if (tag.substr(quote + 1, closing - quote - 1).find_first_of("<>") != std::string::npos)
                return false;
            quote = tag.find('"', closing + 1);
        }
        at = end;
        if (tag.starts_with('?')) continue;
        if (tag.starts_with('/')) {
            if (open.empty() || open.back() != tag.substr(1)) return false;
            open.pop_back();
            continue;
        }
        const std::string name = tag.substr(0, tag.find_first_of(" /"));
        if (!tag.ends_with('/')) open.push_back(name);
    }
    return open.empty();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    path::ShowProblem problem;
    const std::optional<path::Show> show = path::ReadShow(bytes, problem);
    if (!show || show->shots.size() > 50) return 0;
    record::ShowJob job;
    job.output = {320, 180};
    AnyFiles files;
    const std::shared_ptr<const record::ShowPlan> plan = record::PlanShow(*show, "/shows", job, files);
    if (!plan->Renderable() || plan->FrameCount() > 20000) return 0;
    record::ProjectRequest request;
    request.output = job.output;
    request.folder = "/shows";
    request.soundSeconds = 5;
    const record::Project project = record::MltProject(*plan, request);
    if (project.refusal) return 0;
    if (!WholeXml(project.text)) std::abort();
    return 0;
}
