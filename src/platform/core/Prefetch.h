#pragma once
// Asking for memory before it is read. The battle's loops over every unit (components, agents,
// colliders, particle systems) visit thousands of objects, each where it was allocated: what
// they wait on is memory, not work. A loop at item i asks for the item some places ahead, so
// that it has come in by the time the loop gets there. It changes no result.
//
// A helper that does nothing but ask for memory has, to the compiler, no effect: unless it is
// inlined, its calls are dropped. So these are always inlined, and so must be any helper of a
// loop's own that only calls them ([[gnu::always_inline]]).

#include <cstddef>
#include <cstdint>

namespace cb {

namespace detail {
constexpr std::uintptr_t kCacheLine = 64;
inline const char* firstLine(const void* p) {
  return reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(p) & ~(kCacheLine - 1));
}
}  // namespace detail

/// Asks for every cache line of the `bytes` bytes at `p`, to be read.
[[gnu::always_inline]] inline void prefetch(const void* p, std::size_t bytes = 1) {
  const char* end = static_cast<const char*>(p) + bytes;
  for (const char* c = detail::firstLine(p); c < end; c += detail::kCacheLine) __builtin_prefetch(c);
}

/// Asks for every cache line of the `bytes` bytes at `p`, to be written.
[[gnu::always_inline]] inline void prefetchForWrite(const void* p, std::size_t bytes = 1) {
  const char* end = static_cast<const char*>(p) + bytes;
  for (const char* c = detail::firstLine(p); c < end; c += detail::kCacheLine) __builtin_prefetch(c, 1);
}

}  // namespace cb
