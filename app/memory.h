#pragma once

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace dovavev {

// One arena for every thread's allocations: a show's pictures are made on the thread that
// reads ahead and let go of on the one that renders, and glibc's arenas a thread would keep
// what each once held; with one, what a picture let go of holds the next. Measured on a show
// of whole pictures: 106, 122 and 127 MB for 3, 30 and 300 shots (174 MB at 300 with an arena
// a thread), in the same time.
inline void KeepOneMemoryArena() {
#ifdef __GLIBC__
    mallopt(M_ARENA_MAX, 1);
#endif
}

}  // namespace dovavev
