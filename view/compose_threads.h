#pragma once

#include <functional>

// The threads a frame is composed on: its rows in bands, one band a thread, the calling
// thread among them. Every band draws the same bytes whichever thread draws it, so a frame
// is the same with one thread or many.
namespace dovavev::view {

// How many threads compose a frame: 1 draws on the caller's alone. At first as many as the
// machine has cores: a frame's composing comes in bursts between an encoder's, which it
// leaves its threads for the rest of the time.
int ComposerThreads();
void SetComposerThreads(int threads);

// Runs `work(part)` for every part in [0, parts) on the composer's threads and returns when
// all are done. A part may itself run parts: a thread that waits takes waiting parts on.
void InParallel(int parts, const std::function<void(int part)>& work);

// Draws rows [0, rows) in bands, `draw(first, end)` each, on the composer's threads.
void InBands(int rows, const std::function<void(int first, int end)>& draw);

}  // namespace dovavev::view
