#include "platform/mem/mem_huge_pages.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <limits>
#include <new>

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

namespace {

// `bytes` rounded up to whole huge pages; 0 past the size's range.
std::size_t whole_huge_pages(std::size_t bytes) {
    return bytes > SIZE_MAX - HUGE_PAGE ? 0 : (bytes + HUGE_PAGE - 1) & ~std::size_t(HUGE_PAGE - 1);
}

}  // namespace

void* mem_allocate_large(std::size_t bytes, std::size_t huge_from) {
    if (bytes < huge_from) return ::operator new(bytes);
    void* const room = mem_map_huge_pages(whole_huge_pages(bytes), true);
    if (room == nullptr) throw std::bad_alloc();
    return room;
}

void mem_free_large(void* room, std::size_t bytes, std::size_t huge_from) noexcept {
    if (room == nullptr) return;
    if (bytes < huge_from)
        ::operator delete(room);
    else
        mem_unmap_pages(room, whole_huge_pages(bytes));
}

namespace {

// The next word of `text` (empty at its end), taken off its front.
std::string_view next_word(std::string_view& text) {
    const std::size_t start = std::min(text.find_first_not_of(" \t"), text.size());
    const std::size_t end = std::min(text.find_first_of(" \t", start), text.size());
    const std::string_view word = text.substr(start, end - start);
    text.remove_prefix(end);
    return word;
}

}  // namespace

// Each line: "Node 0, zone   Normal", then the numbers of free blocks of 1,
// 2, 4, ... pages. What follows a word that is no number is passed over. Any
// page size serves: a block counts once it is a huge page or more, and sizes
// past the range of std::size_t stay at its largest.
std::size_t mem_buddy_info_huge_page_bytes(std::string_view text, std::size_t page_bytes) noexcept {
    if (page_bytes == 0) return 0;
    constexpr std::size_t MOST = std::numeric_limits<std::size_t>::max();
    const int room = std::countl_zero(page_bytes);  // doublings page_bytes takes without overflow
    std::size_t total = 0;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        const std::size_t zone = line.find("zone");
        if (zone == std::string_view::npos) continue;
        line.remove_prefix(zone + 4);
        next_word(line);  // the zone's name
        for (int order = 0; order < 48; ++order) {
            const std::string_view word = next_word(line);
            std::size_t count = 0;
            const auto [last, error] = std::from_chars(word.data(), word.data() + word.size(), count);
            if (word.empty() || error != std::errc() || last != word.data() + word.size()) break;
            const std::size_t block = order <= room ? page_bytes << order : MOST;
            if (block < HUGE_PAGE || count == 0) continue;
            const std::size_t bytes = count > MOST / block ? MOST : count * block;
            total = bytes > MOST - total ? MOST : total + bytes;
        }
    }
    return total;
}

std::size_t mem_free_huge_page_bytes() noexcept {
    const int fd = ::open("/proc/buddyinfo", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    // A few lines a memory zone; more than the buffer holds is not read.
    char buffer[16 * 1024];
    std::size_t length = 0;
    while (length < sizeof(buffer)) {
        const ssize_t got = ::read(fd, buffer + length, sizeof(buffer) - length);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        length += static_cast<std::size_t>(got);
    }
    (void)::close(fd);
    return mem_buddy_info_huge_page_bytes(std::string_view(buffer, length),
                                          static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)));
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
