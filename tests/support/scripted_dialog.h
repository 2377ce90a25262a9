#pragma once

#include "record/compression_dialog.h"

namespace dovavev::testing {

// A compression dialog that answers as a user would who confirms the options given, or who
// cancels; it keeps what it was last asked.
class ScriptedDialog : public record::CompressionDialog {
  public:
    bool Choose(const record::DialogRequest& asked, CompressOptions& options, RenderChoice& render) override {
        ++opened;
        request = asked;
        if (!confirm) return false;
        options = chosen;
        render = chosenRender;
        return true;
    }

    CompressOptions chosen{};     // full frames
    RenderChoice chosenRender{};  // the live run filmed
    bool confirm = true;
    int opened = 0;
    record::DialogRequest request;
};

}  // namespace dovavev::testing
