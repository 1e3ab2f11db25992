// Counts every allocation of the benchmark process, so a benchmark can report
// allocations per call beside its time, and the bytes held at the peak of a
// call. Include it from exactly one source of a benchmark binary: it replaces
// the global operator new and delete.
#pragma once

#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace bench {
inline std::atomic<std::size_t> g_allocations{0};
// Bytes held through operator new now, and the most held since the last
// reset_peak_bytes().
inline std::atomic<std::size_t> g_live_bytes{0};
inline std::atomic<std::size_t> g_peak_bytes{0};

// Starts a new peak from the bytes held now; returns them.
inline std::size_t reset_peak_bytes() {
  const std::size_t now = g_live_bytes.load(std::memory_order_relaxed);
  g_peak_bytes.store(now, std::memory_order_relaxed);
  return now;
}

inline void note_allocated(void* p) {
  const std::size_t live = g_live_bytes.fetch_add(malloc_usable_size(p), std::memory_order_relaxed) + malloc_usable_size(p);
  std::size_t peak = g_peak_bytes.load(std::memory_order_relaxed);
  while (live > peak && !g_peak_bytes.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
  }
}
}  // namespace bench

// GCC 12 takes the free() below for a mismatch with the inlined operator new.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  bench::g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) {
    bench::note_allocated(p);
    return p;
  }
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  if (p) bench::g_live_bytes.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
#pragma GCC diagnostic pop
