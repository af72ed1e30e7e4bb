/*
 * Counts calls to the replaced operator new. The array form goes through the scalar one, so each
 * request counts once, and deletes never lower the total: measure a stretch of code by the
 * difference of two readings.
 */
#include "AllocationCount.h"

#include <stdlib.h>

#include <atomic>
#include <new>

// GCC takes the replaced pair for mismatched where it inlines them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

std::atomic<long long> g_allocations{0};

}  // namespace

void* operator new(size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like exhaustion here, so an empty request asks
    // for one byte.
    if (void* p = malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { free(p); }
void operator delete[](void* p) noexcept { free(p); }
void operator delete(void* p, size_t) noexcept { free(p); }
void operator delete[](void* p, size_t) noexcept { free(p); }

namespace benchscene {

long long Allocations() { return g_allocations.load(std::memory_order_relaxed); }

}  // namespace benchscene
