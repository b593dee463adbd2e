// Block chains and the store's address range: the range's free lists and
// runs of pages; heap blocks below 2 MiB and huge-page blocks from it for
// the block arrays.
#include "ddb/dcalc/dcalc_block_chain.h"

#include <sys/mman.h>

#include <bit>
#include <cstdint>
#include <map>
#include <mutex>
#include <new>

#include "ddb/dcalc/dcalc_check.h"
#include "platform/mem/mem_huge_pages.h"

#define DCALC_SOURCE_UNIT "ddb/dcalc/dcalc_block_chain"

#if defined(__SANITIZE_ADDRESS__)
#define DCALC_STORE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DCALC_STORE_ASAN 1
#endif
#endif
#if defined(DCALC_STORE_ASAN)
#include <sanitizer/asan_interface.h>
#endif

unsigned char* g_dcalc_store_base = nullptr;

namespace {

std::size_t round_up(std::size_t bytes, std::size_t unit) { return (bytes + unit - 1) / unit * unit; }

// Room handed back is poisoned for the address sanitizer, as the heap's is.
void poison(void* room, std::size_t bytes) {
#if defined(DCALC_STORE_ASAN)
    ASAN_POISON_MEMORY_REGION(room, bytes);
#else
    (void)room;
    (void)bytes;
#endif
}
void unpoison(void* room, std::size_t bytes) {
#if defined(DCALC_STORE_ASAN)
    ASAN_UNPOISON_MEMORY_REGION(room, bytes);
#else
    (void)room;
    (void)bytes;
#endif
}

constexpr std::size_t RUN_UNIT = 64 * 1024;    // runs are multiples of it
constexpr std::size_t COMMIT_STEP = 64 << 20;  // pages made usable at a time
constexpr std::size_t SMALL_CLASSES = 12;      // 16 bytes to DCALC_STORE_SMALL
static_assert(std::size_t{16} << (SMALL_CLASSES - 1) == DCALC_STORE_SMALL);

std::size_t small_class(std::size_t bytes) {
    return bytes <= 16 ? 0 : static_cast<std::size_t>(std::bit_width(bytes - 1)) - 4;
}

// The range: its reserved addresses, the offset up to which they have been
// handed out (`m_next`) or made usable (`m_usable`), the runs given back by
// size, and per small class a list of free pieces (linked through their
// first bytes) and the rest of the run being cut into pieces.
class STORE_RANGE {
  public:
    void* allocate(std::size_t bytes) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_base == nullptr) reserve();
        if (bytes > DCALC_STORE_SMALL) {
            const std::size_t size = run_size(bytes);
            void* room = m_base + take_run(size);
            unpoison(room, size);
            return room;
        }
        const std::size_t c = small_class(bytes);
        const std::size_t size = std::size_t{16} << c;
        void* room = nullptr;
        if (m_free[c] != nullptr) {
            room = m_free[c];
            unpoison(room, size);
            m_free[c] = *static_cast<void**>(room);
        } else {
            if (m_cut_left < size) {
                m_cut = m_base + take_run(RUN_UNIT);
                m_cut_left = RUN_UNIT;
                unpoison(m_cut, RUN_UNIT);
            }
            room = m_cut;
            m_cut += size;
            m_cut_left -= size;
        }
        return room;
    }

    void free(void* room, std::size_t bytes) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (bytes > DCALC_STORE_SMALL) {
            const std::size_t size = run_size(bytes);
            // Small runs are kept with their pages up to a bound, as the
            // heap keeps freed blocks: a store made and dropped again and
            // again (small reads) then takes no page faults. The pages of
            // the others go back to the system and read as zero when used
            // again.
            const bool warm = size < DCALC_HUGE_BLOCK && m_warm_bytes + size <= WARM_BYTES;
            if (warm)
                m_warm_bytes += size;
            else
                madvise(room, size, MADV_DONTNEED);
            poison(room, size);
            m_runs.emplace(size, RUN{static_cast<std::size_t>(static_cast<unsigned char*>(room) - m_base), warm});
            return;
        }
        const std::size_t c = small_class(bytes);
        *static_cast<void**>(room) = m_free[c];
        m_free[c] = room;
        poison(static_cast<unsigned char*>(room) + sizeof(void*), (std::size_t{16} << c) - sizeof(void*));
    }

  private:
    static std::size_t run_size(std::size_t bytes) {
        return bytes >= DCALC_HUGE_BLOCK ? round_up(bytes, DCALC_HUGE_BLOCK) : round_up(bytes, RUN_UNIT);
    }

    // The whole range when the process may have it; under a limit on its
    // address space (ulimit -v) the largest half, quarter, ... down to 256 MiB
    // that fits, so that a limited process still reads what fits its limit.
    void reserve() {
        void* mapped = MAP_FAILED;
        for (m_range = DCALC_STORE_RANGE;; m_range /= 2) {
            mapped = mmap(nullptr, m_range + DCALC_HUGE_BLOCK, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                          -1, 0);
            if (mapped != MAP_FAILED) break;
            if (m_range <= (std::size_t(256) << 20)) throw std::bad_alloc();
        }
        m_base = reinterpret_cast<unsigned char*>(round_up(reinterpret_cast<std::uintptr_t>(mapped), DCALC_HUGE_BLOCK));
        m_next = RUN_UNIT;  // offset 0 is the null reference
        g_dcalc_store_base = m_base;
    }

    // The offset of a run of `size` bytes (at a multiple of 2 MiB from that
    // size on): a run given back, split, else new addresses.
    std::size_t take_run(std::size_t size) {
        const std::size_t align = size >= DCALC_HUGE_BLOCK ? DCALC_HUGE_BLOCK : RUN_UNIT;
        for (auto it = m_runs.lower_bound(size); it != m_runs.end(); ++it) {
            const std::size_t offset = it->second.m_offset;
            const std::size_t length = it->first;
            const bool warm = it->second.m_warm;
            const std::size_t start = round_up(offset, align);
            if (start + size > offset + length) continue;
            m_runs.erase(it);
            if (warm) m_warm_bytes -= size;  // the pieces left stay warm
            if (start != offset) m_runs.emplace(start - offset, RUN{offset, warm});
            if (start + size != offset + length)
                m_runs.emplace(offset + length - start - size, RUN{start + size, warm});
            if (size >= DCALC_HUGE_BLOCK) advise_again(m_base + start, size);
            return start;
        }
        const std::size_t start = round_up(m_next, align);
        if (start + size > m_range) throw std::bad_alloc();
        if (start + size > m_usable) {
            const std::size_t usable = std::min(m_range, round_up(start + size, COMMIT_STEP));
            if (mprotect(m_base + m_usable, usable - m_usable, PROT_READ | PROT_WRITE) != 0) throw std::bad_alloc();
            m_usable = usable;
        }
        if (start != m_next) m_runs.emplace(start - m_next, RUN{m_next, false});
        m_next = start + size;
        return start;
    }

    // A run of DCALC_HUGE_BLOCK bytes or more taken again (its pages went
    // back to the system when it was freed) is advised for huge pages while
    // the system's free lists hold huge pages enough for it, beside
    // HUGE_RESERVE for the rest of the system: a store that grows by moving
    // into larger runs, or one made and dropped again and again (reads one
    // after another in a session), then takes one page fault per 2 MiB where
    // it took 512, in the memory it has just given back. A new run keeps
    // 4 KiB pages: a first read into a fresh store takes huge pages that the
    // system must first make ready (compact, reclaim from the page cache);
    // advising new runs, always or only while the free lists held enough,
    // left whole runs of a large first read (a 400,000-instance block linked
    // in tclsh8.6) no faster, quiet or beside a build, and made its
    // parasitics read 30 to 40 % slower when always given. The free lists
    // are read again once half of what they held then has been advised, and
    // at most once per HUGE_ASK_STEP bytes of runs taken again.
    void advise_again(void* room, std::size_t size) {
        m_huge_taken += size;
        if (size > m_huge_room && m_huge_taken >= m_huge_ask_at) {
            const std::size_t free = mem_free_huge_page_bytes();
            m_huge_room = free > HUGE_RESERVE ? (free - HUGE_RESERVE) / 2 : 0;
            m_huge_ask_at = m_huge_taken + HUGE_ASK_STEP;
        }
        if (size <= m_huge_room) {
            m_huge_room -= size;
            madvise(room, size, MADV_HUGEPAGE);
            m_advised = true;
        } else if (m_advised) {
            madvise(room, size, MADV_NOHUGEPAGE);  // advised when it was taken before
        }
    }

    std::mutex m_mutex;
    unsigned char* m_base = nullptr;
    std::size_t m_range = 0;  // the addresses reserved at m_base
    std::size_t m_next = 0;
    std::size_t m_usable = 0;
    // The runs given back, by size: where each starts and whether its pages
    // were kept (`m_warm_bytes` in all, at most WARM_BYTES).
    struct RUN {
        std::size_t m_offset;
        bool m_warm;
    };
    static constexpr std::size_t WARM_BYTES = 8 << 20;
    // What may still be advised for huge pages before the free lists are
    // read again, and the bytes of runs taken again (`m_huge_taken`) from
    // which they may be read again.
    static constexpr std::size_t HUGE_RESERVE = std::size_t(256) << 20;
    static constexpr std::size_t HUGE_ASK_STEP = std::size_t(64) << 20;
    std::size_t m_huge_room = 0;
    std::size_t m_huge_taken = 0;  // bytes of runs taken again, in all
    std::size_t m_huge_ask_at = 0;
    bool m_advised = false;  // whether a run was ever advised
    std::multimap<std::size_t, RUN> m_runs;
    std::size_t m_warm_bytes = 0;
    void* m_free[SMALL_CLASSES] = {};
    unsigned char* m_cut = nullptr;
    std::size_t m_cut_left = 0;
};

// Never destroyed: stores that static objects own may go after it.
STORE_RANGE& store_range() {
    static STORE_RANGE* const s_range = new STORE_RANGE();
    return *s_range;
}

}  // namespace

void* dcalc_store_allocate(std::size_t bytes) { return store_range().allocate(bytes); }

void dcalc_store_free(void* room, std::size_t bytes) {
    if (room != nullptr) store_range().free(room, bytes);
}

void dcalc_store_reference_failed() { DCALC_FAIL("the referenced object lies outside the store's range"); }

void* dcalc_allocate_block(std::size_t bytes) { return mem_allocate_large(bytes, DCALC_HUGE_BLOCK); }

void dcalc_free_block(void* block, std::size_t bytes) { mem_free_large(block, bytes, DCALC_HUGE_BLOCK); }

DCALC_BLOCK_CHAIN::DCALC_BLOCK_CHAIN(std::size_t first_block) : m_block_size(first_block) {}

DCALC_BLOCK_CHAIN::~DCALC_BLOCK_CHAIN() {
    for (const BLOCK& block : m_blocks) dcalc_store_free(block.m_data, block.m_bytes);
}

void* DCALC_BLOCK_CHAIN::own_block(std::size_t bytes) {
    m_blocks.reserve(m_blocks.size() + 1);  // so that a made block is always listed
    void* data = dcalc_store_allocate(bytes);
    m_blocks.push_back({data, bytes});
    return data;
}

void* DCALC_BLOCK_CHAIN::allocate(std::size_t bytes, std::size_t align) {
    if (bytes > m_block_size / 4) return own_block(bytes);
    const std::size_t skip = static_cast<std::size_t>(-reinterpret_cast<std::uintptr_t>(m_next)) & (align - 1);
    if (m_next == nullptr || skip + bytes > m_left) {
        m_next = static_cast<unsigned char*>(own_block(m_block_size));
        m_left = m_block_size;
        if (m_block_size < DCALC_HUGE_BLOCK) m_block_size *= 2;
    } else {
        m_next += skip;
        m_left -= skip;
    }
    void* room = m_next;
    m_next += bytes;
    m_left -= bytes;
    return room;
}
