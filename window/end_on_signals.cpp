/*
 * Turns SIGTERM, SIGINT and SIGHUP into an orderly end through a pipe: the handler records the
 * signal and writes a byte, and the notifier, woken in the event loop, empties the pipe and calls
 * form.End.
 */
#include "window/end_on_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>

#include "app/form.h"

namespace dovavev::qt {

namespace {

int signalPipe[2] = {-1, -1};
std::atomic<int> endSignal = 0;

void NoteSignal(int signal) {
    endSignal = signal;
    const char note = 1;
    [[maybe_unused]] const ssize_t written = write(signalPipe[1], &note, 1);
}

}  // namespace

std::unique_ptr<QSocketNotifier> EndOnSignals(Form1& form) {
    // Made once and kept. Non-blocking, so that a full pipe cannot stall the handler and the
    // draining loop ends.
    if (signalPipe[0] < 0 && pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return nullptr;
    struct sigaction action = {};
    action.sa_handler = NoteSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
    auto notifier = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [&form] {
        char note;
        while (read(signalPipe[0], &note, 1) > 0) {
        }
        form.End(true);
    });
    return notifier;
}

bool EndAsked() { return endSignal != 0; }

int EndSignal() { return endSignal; }

}  // namespace dovavev::qt
