#include "platform/mem/mem_huge_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include <tbb/parallel_for.h>

namespace {

constexpr std::uintptr_t HUGE_PAGE = std::uintptr_t(2) << 20;
constexpr std::size_t PREFAULT_MIN = std::size_t(16) << 20;

}  // namespace

void mem_advise_huge_pages(const void* data, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    if (data == nullptr || bytes < 2 * HUGE_PAGE) return;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
    const std::uintptr_t last = (start + bytes) & ~(HUGE_PAGE - 1);
    // The result is not looked at: without the advice the block still serves.
    if (last > first) (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

void* mem_map_huge_pages(std::size_t bytes, bool aligned) noexcept {
    if (bytes == 0) return nullptr;
    const std::size_t extra = aligned ? HUGE_PAGE : 0;
    if (bytes > SIZE_MAX - extra) return nullptr;
    void* const mapped = ::mmap(nullptr, bytes + extra, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t first = aligned ? (start + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1) : start;
    if (first != start) (void)::munmap(mapped, first - start);
    const std::uintptr_t tail = first + bytes;
    const std::uintptr_t end = start + bytes + extra;
    if (tail != end) (void)::munmap(reinterpret_cast<void*>(tail), end - tail);
    void* const block = reinterpret_cast<void*>(first);
#ifdef MADV_HUGEPAGE
    // Only advice: plain pages serve as well.
    (void)::madvise(block, bytes, MADV_HUGEPAGE);
#endif
    return block;
}

void mem_unmap_pages(void* data, std::size_t bytes) noexcept {
    if (data != nullptr && bytes != 0) (void)::munmap(data, bytes);
}

int mem_populate_pages(const void* data, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = start / page * page;
    const std::uintptr_t last = (start + bytes + page - 1) / page * page;
    if (data == nullptr || last <= first) return 0;
    int result = 0;
    do {
        result = ::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
    } while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
#else
    (void)data;
    (void)bytes;
    return ENOSYS;
#endif
}

void mem_prefault_pages(const void* data, std::size_t bytes, unsigned threads) {
#ifdef MADV_POPULATE_WRITE
    if (data == nullptr || bytes < PREFAULT_MIN) return;
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    // Whole pages only: a page the block shares with its neighbours is left
    // to be faulted in as it is written.
    const std::uintptr_t first = (start + page - 1) / page * page;
    const std::uintptr_t last = (start + bytes) / page * page;
    if (last <= first) return;
    // Pieces of a whole number of huge pages each.
    const std::size_t pieces = std::max<std::size_t>(1, std::min<std::size_t>(threads, (last - first) / PREFAULT_MIN));
    const std::uintptr_t piece = ((last - first) / pieces + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
    // The result is not looked at: a page left out is faulted in when written.
    auto work = [first, last, piece](std::size_t i) {
        const std::uintptr_t begin = first + i * piece;
        const std::uintptr_t end = std::min(last, begin + piece);
        if (end > begin) (void)mem_populate_pages(reinterpret_cast<const void*>(begin), end - begin);
    };
    tbb::parallel_for(std::size_t(0), pieces, work);
#else
    (void)data;
    (void)bytes;
    (void)threads;
#endif
}
