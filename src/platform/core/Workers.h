#pragma once
// Workers: the threads the engine layer spreads its heavy steps over (the
// crowd's step, for one). Game components never run on them.
//
// A parallel loop hands out ranges of [0, count) to the workers; the work done
// for an index must read only what no other index writes in the same loop, so
// that the outcome is the same with 1 thread or all of them.

#include <functional>

namespace cb::workers {

/// Threads to use from now on; 0 (the default) uses every core.
void setThreads(int threads);
/// Threads in use (at least 1).
int threads();
/// Every core of the machine.
int cores();

/// Calls `body(begin, end)` on ranges that cover [0, count) once, about `grain` indices each,
/// on the workers, and returns when all are done. Runs on the calling thread alone with 1 thread.
void parallelFor(int count, int grain, const std::function<void(int, int)>& body);

}  // namespace cb::workers
