#pragma once

#include <QSocketNotifier>
#include <memory>

namespace dovavev {
class Form1;
}

namespace dovavev::qt {

// A request to end from outside (a terminal's Ctrl+C, a logout, kill: SIGINT, SIGHUP,
// SIGTERM) ends the program as Exit does, so that a recording under way is finished first.
// The signal handler only writes a byte; the window's thread does the rest when its event
// loop reads it. The notifier keeps listening while it lives.
std::unique_ptr<QSocketNotifier> EndOnSignals(Form1& form);

// Whether a signal to end has come: long work on another thread gives up at once.
bool EndAsked();
// The signal that ended the program, or 0: it ends with 128 + it, as a command killed does.
int EndSignal();

}  // namespace dovavev::qt
