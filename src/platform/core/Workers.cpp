/*
 * Splits index ranges over a TBB arena that is built on first need and kept until the thread count
 * is set again.
 */
#include "platform/core/Workers.h"

#include <algorithm>
#include <memory>

#include <tbb/blocked_range.h>
#include <tbb/info.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

namespace cb::workers {

namespace {

int gThreads = 0;  // as asked; 0 is every core
std::unique_ptr<tbb::task_arena> gArena;

int wanted() { return gThreads > 0 ? gThreads : cores(); }

}  // namespace

void setThreads(int threads) {
  gThreads = std::max(0, threads);
  // Drops the arena so that the next parallel loop builds one of the new size.
  gArena.reset();
}

int threads() { return wanted(); }

int cores() { return std::max(1, tbb::info::default_concurrency()); }

void parallelFor(int count, int grain, const std::function<void(int, int)>& body) {
  if (count <= 0) return;
  grain = std::max(1, grain);
  const int n = wanted();
  // Too little to share out: one call covers the whole range without creating an arena.
  if (n == 1 || count <= grain) {
    body(0, count);
    return;
  }
  if (!gArena) gArena = std::make_unique<tbb::task_arena>(n);
  gArena->execute([&] {
    tbb::parallel_for(tbb::blocked_range<int>(0, count, std::size_t(grain)),
                      [&](const tbb::blocked_range<int>& r) { body(r.begin(), r.end()); });
  });
}

}  // namespace cb::workers
