// Devices of the assembler device model: sector ids, device information and
// the sector plan's tiling of the die.
//
// A sector id (ASMMDB_TYPE_SECTOR_ID) names one sector: its kind (a
// SECTOR_TYPE), two grid coordinates and a dunmist type that tells apart
// several sectors registered at one grid position. The device information
// (ASMMDB_TYPE_DEVICE_INFO) holds a device's names and one set of data
// bounds per module of its plan, each grown to the widest width the builder
// adds. The sector plan (ASMMDB_TYPE_SECTOR_PLAN) records, per sector kind,
// the grid of positions: which module sits where (by dunmist type), the
// instance names of the sectors, and which block instances (by uid) lie in
// which sector.
//
//     std::unique_ptr<ASMMDB_TYPE_SECTOR_PLAN> plan(db_asmm_create_type_sector_plan({core}));
//     plan->set_bounds(ASMMDB_ITYPE_SECTOR_ID::CORE, 2, 1);
//     plan->set_sector_id_module_map(ASMMDB_ITYPE_SECTOR_ID::CORE, 1, 0, core, ASMMDB_SYMBOL());
//     plan->get_index(ASMMDB_ITYPE_SECTOR_ID::CORE, 1, 0, ASMMDB_SYMBOL());   // 0
//
// Grid accesses are checked (std::out_of_range for a kind, coordinate or
// index outside what set_bounds gave); lookups that find nothing answer -1,
// the null symbol, null or k_core_0_0. Counts and grid sizes from the
// device description are refused above 65,535.
#pragma once

#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ddb/asmmdb/asmmdb_type_bounds.h"
#include "ddb/asmmdb/asmmdb_type_factory.h"

class ASMMDB_TYPE_SECTOR_ID final : public ASMMDB_ITYPE_SECTOR_ID {
  public:
    // The default id: (MAX_TYPE, -1, -1, null).
    ASMMDB_TYPE_SECTOR_ID() = default;
    ASMMDB_TYPE_SECTOR_ID(SECTOR_TYPE type, std::int32_t x0, std::int32_t x1,
                          ASMMDB_SYMBOL dunmist_type = ASMMDB_SYMBOL())
        : m_type(type), m_x0(x0), m_x1(x1), m_dunmist_type(dunmist_type) {}
    // A copy of any sector id's four fields.
    explicit ASMMDB_TYPE_SECTOR_ID(const ASMMDB_ITYPE_SECTOR_ID& other)
        : ASMMDB_TYPE_SECTOR_ID(other.get_type(), other.get_x0(), other.get_x1(), other.get_dunmist_type()) {}
    ASMMDB_TYPE_SECTOR_ID(const ASMMDB_TYPE_SECTOR_ID&) = default;
    ASMMDB_TYPE_SECTOR_ID& operator=(const ASMMDB_TYPE_SECTOR_ID&) = default;

    SECTOR_TYPE get_type() const override { return m_type; }
    std::int32_t get_x0() const override { return m_x0; }
    std::int32_t get_x1() const override { return m_x1; }
    ASMMDB_SYMBOL get_dunmist_type() const override { return m_dunmist_type; }
    const char* get_sector_type_name() const override;

    // The four fields equal, read through the other id's getters.
    bool operator==(const ASMMDB_ITYPE_SECTOR_ID& other) const;

  private:
    SECTOR_TYPE m_type = MAX_TYPE;
    std::int32_t m_x0 = -1;
    std::int32_t m_x1 = -1;
    ASMMDB_SYMBOL m_dunmist_type;
};

// One block instance's place: its sector, block name, name space and index.
struct ASMMDB_SECTOR_BLOCK_ID {
    ASMMDB_SECTOR_BLOCK_ID(const ASMMDB_TYPE_SECTOR_ID& sector_id, IASMMDB::NSPACE_TYPE nspace,
                           ASMMDB_SYMBOL block_name, std::int32_t block_index)
        : m_sector_id(sector_id), m_block_name(block_name), m_nspace(nspace), m_block_index(block_index) {}

    ASMMDB_TYPE_SECTOR_ID m_sector_id;
    ASMMDB_SYMBOL m_block_name;
    IASMMDB::NSPACE_TYPE m_nspace;
    std::int32_t m_block_index;
};

// One placed instance of a block type in a sector type: where its bits lie
// in each name space of the sector. Kinds differ by the name spaces they
// cover; an empty block (a zero width, or an undefined type) is a
// placeholder that keeps the table's indexes in input order.
class ASMMDB_ITYPE_PBLOCK {
  public:
    virtual ~ASMMDB_ITYPE_PBLOCK() = default;
    // The instance's uid.
    virtual ASMMDB_SYMBOL get_name() const = 0;
    // The block type's name.
    virtual ASMMDB_SYMBOL get_type() const = 0;
    virtual const ASMMDB_NSPACE_SET& get_nspaces() const = 0;
    virtual const ASMMDB_ITYPE_BBOUND& get_bbound(IASMMDB::NSPACE_TYPE nspace) const = 0;
    // The data position of address bit `abit` (the borrowed kind: of its
    // record `abit_index`) in `sector`.
    virtual ASMMDB_TYPE_DPOS get_bit_dpos(const ASMMDB_ITYPE_SECTOR& sector, const ASMMDB_ITYPE_ABIT& abit,
                                          int abit_index) const = 0;
    virtual bool is_spare_row() const = 0;
    virtual bool is_dpos_within_block(const ASMMDB_ITYPE_SECTOR& sector, ASMMDB_TYPE_DPOS pos) const = 0;
    virtual bool is_empty() const = 0;
};

// ---------------------------------------------------------------- physical blocks

// One CFF bit a block keeps in another block's chain; the two tags pass
// through unread.
struct ASMMDB_BORROWED_CFF_BIT {
    ASMMDB_SYMBOL bit;
    ASMMDB_SYMBOL first_tag;
    std::int32_t position = -1;
    ASMMDB_SYMBOL second_tag;
};

// The base of every kind: uid, type and the empty mark.
class ASMMDB_TYPE_PBLOCK : public ASMMDB_ITYPE_PBLOCK {
  public:
    ASMMDB_SYMBOL get_name() const override { return m_name; }
    ASMMDB_SYMBOL get_type() const override { return m_type; }
    bool is_spare_row() const override { return false; }
    bool is_empty() const override { return m_empty; }
    // True for ASMMDB_TYPE_PBLOCK_CRAM: the table's scans test those blocks
    // directly, without a call through the interface.
    bool is_cram_kind() const { return m_cram_kind; }

    // Deletes a block, or only ends it when it lies in a table's pool.
    struct DELETER {
        void operator()(ASMMDB_TYPE_PBLOCK* pblock) const {
            if (pblock->m_pooled)
                pblock->~ASMMDB_TYPE_PBLOCK();
            else
                delete pblock;
        }
    };

  protected:
    ASMMDB_TYPE_PBLOCK(ASMMDB_SYMBOL name, ASMMDB_SYMBOL type) : m_name(name), m_type(type) {}

    ASMMDB_SYMBOL m_name;
    ASMMDB_SYMBOL m_type;
    bool m_empty = false;
    bool m_cram_kind = false;

  private:
    friend class ASMMDB_TYPE_PBLOCKS;
    // Made in a table's pool: the table's chunks hold its room.
    bool m_pooled = false;
};

// One array place: the starts (with their SOF offsets) and the ends just
// past them (start + width in 32-bit arithmetic), in this order.
struct ASMMDB_PBLOCK_PLACE {
    std::uint32_t m_data_start = 0;
    std::uint32_t m_data_end = 0;
    std::uint32_t m_add_start = 0;
    std::uint32_t m_add_end = 0;
};

// Room for the block tables' arrays and pools, from the room this thread's
// ended tables gave back (up to a bound, in pieces of at least a page): a
// plan built again and again reuses pages it has already touched instead of
// taking fresh ones from the system and faulting each one in.
void* asmmdb_pblocks_room_take(std::size_t bytes);
void asmmdb_pblocks_room_give(void* room, std::size_t bytes) noexcept;

template <typename T>
struct ASMMDB_PBLOCKS_ALLOCATOR {
    using value_type = T;
    ASMMDB_PBLOCKS_ALLOCATOR() = default;
    template <typename U>
    ASMMDB_PBLOCKS_ALLOCATOR(const ASMMDB_PBLOCKS_ALLOCATOR<U>&)
    noexcept {}
    T* allocate(std::size_t count) {
        if (count > std::size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(asmmdb_pblocks_room_take(count * sizeof(T)));
    }
    void deallocate(T* room, std::size_t count) noexcept { asmmdb_pblocks_room_give(room, count * sizeof(T)); }
    template <typename U>
    bool operator==(const ASMMDB_PBLOCKS_ALLOCATOR<U>&) const noexcept {
        return true;
    }
    template <typename U>
    bool operator!=(const ASMMDB_PBLOCKS_ALLOCATOR<U>&) const noexcept {
        return false;
    }
};
template <typename T>
using ASMMDB_PBLOCKS_VECTOR = std::vector<T, ASMMDB_PBLOCKS_ALLOCATOR<T>>;

// A table's array of one plain item per block, in the same room: what the
// table needs of a std::vector, but a growth copies the items as bytes (a
// vector with an allocator of its own copies them one by one).
template <typename T>
class ASMMDB_PBLOCKS_ARRAY {
    static_assert(std::is_trivially_copyable_v<T>, "items are copied as bytes");

  public:
    ASMMDB_PBLOCKS_ARRAY() = default;
    ASMMDB_PBLOCKS_ARRAY(ASMMDB_PBLOCKS_ARRAY&& other)
    noexcept
        : m_items(std::exchange(other.m_items, nullptr)),
          m_size(std::exchange(other.m_size, 0)),
          m_capacity(std::exchange(other.m_capacity, 0)) {}
    ASMMDB_PBLOCKS_ARRAY& operator=(ASMMDB_PBLOCKS_ARRAY&& other) noexcept {
        if (this != &other) {
            asmmdb_pblocks_room_give(m_items, m_capacity * sizeof(T));
            m_items = std::exchange(other.m_items, nullptr);
            m_size = std::exchange(other.m_size, 0);
            m_capacity = std::exchange(other.m_capacity, 0);
        }
        return *this;
    }
    ~ASMMDB_PBLOCKS_ARRAY() { asmmdb_pblocks_room_give(m_items, m_capacity * sizeof(T)); }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    T* data() { return m_items; }
    const T* data() const { return m_items; }
    const T* begin() const { return m_items; }
    const T* end() const { return m_items + m_size; }
    T& operator[](std::size_t index) { return m_items[index]; }
    const T& operator[](std::size_t index) const { return m_items[index]; }
    // std::out_of_range outside the array.
    const T& at(std::size_t index) const {
        if (index >= m_size) throw std::out_of_range("ASMMDB_PBLOCKS_ARRAY::at");
        return m_items[index];
    }
    const T& back() const { return m_items[m_size - 1]; }
    void push_back(T item) {
        if (m_size == m_capacity) [[unlikely]]
            grow();
        m_items[m_size++] = item;
    }
    void clear() { m_size = 0; }

  private:
    void grow() {
        std::size_t const capacity = m_capacity == 0 ? 16 : 2 * m_capacity;
        if (capacity > std::size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
        T* const items = static_cast<T*>(asmmdb_pblocks_room_take(capacity * sizeof(T)));
        if (m_size != 0) std::memcpy(static_cast<void*>(items), m_items, m_size * sizeof(T));
        asmmdb_pblocks_room_give(m_items, m_capacity * sizeof(T));
        m_items = items;
        m_capacity = capacity;
    }

    T* m_items = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

// A table's name map: block index by uid's symbol index. Open addressing
// with linear probing over (key, index) slots, at most three quarters full,
// a free slot holding the key k_FREE (a uid of that symbol index is kept
// beside the slots). A slot is 8 bytes with no status array, and an insert
// or a look-up reads one slot, seldom two.
class ASMMDB_PBLOCK_NAMES {
  public:
    // The index stored for `key`, -1 when there is none.
    int find(std::uint32_t key) const {
        if (key == k_FREE) return m_free_key_index;
        if (m_slots.empty()) return -1;
        for (std::uint32_t slot = home(key);; slot = (slot + 1) & m_mask) {
            const SLOT& at = m_slots[slot];
            if (at.m_key == key) return at.m_index;
            if (at.m_key == k_FREE) return -1;
        }
    }
    // Stores `index` for `key` unless the key is there: whether it was stored.
    bool insert(std::uint32_t key, int index) {
        if (key == k_FREE) {
            if (m_free_key_index != -1) return false;
            m_free_key_index = index;
            return true;
        }
        if (4 * (std::size_t(m_count) + 1) > 3 * m_slots.size()) grow();
        for (std::uint32_t slot = home(key);; slot = (slot + 1) & m_mask) {
            SLOT& at = m_slots[slot];
            if (at.m_key == key) return false;
            if (at.m_key == k_FREE) {
                at = SLOT{key, index};
                ++m_count;
                return true;
            }
        }
    }
    // The slots' count (a power of two, or 0 before the first insert).
    std::size_t get_nslots() const { return m_slots.size(); }

  private:
    static constexpr std::uint32_t k_FREE = ~std::uint32_t(0);
    struct SLOT {
        std::uint32_t m_key;
        std::int32_t m_index;
    };
    // KTL::DENSE_HASH's home slot: a table's uids are mostly interned in a
    // row, so their homes step through the slots evenly, and a walk over the
    // blocks in order reads the slots in order too.
    std::uint32_t home(std::uint32_t key) const { return (key * 37u) & m_mask; }
    void grow();

    ASMMDB_PBLOCKS_VECTOR<SLOT> m_slots;
    std::uint32_t m_mask = 0;
    std::uint32_t m_count = 0;
    int m_free_key_index = -1;
};

// A table's blocks in index order, in one array of plain pointers, which a
// growth moves as bytes. Owns the blocks, and ends them in index order.
class ASMMDB_PBLOCK_ENTRIES {
  public:
    ASMMDB_PBLOCK_ENTRIES() = default;
    ASMMDB_PBLOCK_ENTRIES(ASMMDB_PBLOCK_ENTRIES&&) noexcept = default;
    ASMMDB_PBLOCK_ENTRIES& operator=(ASMMDB_PBLOCK_ENTRIES&& other) noexcept {
        if (this != &other) {
            clear();
            m_pblocks = std::move(other.m_pblocks);
        }
        return *this;
    }
    ~ASMMDB_PBLOCK_ENTRIES() { clear(); }

    std::size_t size() const { return m_pblocks.size(); }
    bool empty() const { return m_pblocks.empty(); }
    ASMMDB_TYPE_PBLOCK* operator[](std::size_t index) const { return m_pblocks[index]; }
    // std::out_of_range outside the table.
    ASMMDB_TYPE_PBLOCK* at(std::size_t index) const { return m_pblocks.at(index); }
    ASMMDB_TYPE_PBLOCK* back() const { return m_pblocks.back(); }
    // Takes `owned`'s block once it is stored.
    void push_back(std::unique_ptr<ASMMDB_TYPE_PBLOCK, ASMMDB_TYPE_PBLOCK::DELETER>& owned) {
        m_pblocks.push_back(owned.get());
        owned.release();
    }
    // Ends every block, in index order.
    void clear() noexcept {
        for (ASMMDB_TYPE_PBLOCK* const pblock : m_pblocks) ASMMDB_TYPE_PBLOCK::DELETER()(pblock);
        m_pblocks.clear();
    }

  private:
    ASMMDB_PBLOCKS_ARRAY<ASMMDB_TYPE_PBLOCK*> m_pblocks;
};

// A table's copy of its CRAM blocks' CRAM and HIPI places, one entry per
// block of the table (empty for the other kinds), read by its scans by
// position. The blocks keep it up to date.
struct ASMMDB_PBLOCK_PLACES {
    ASMMDB_PBLOCKS_ARRAY<ASMMDB_PBLOCK_PLACE> m_cram;
    ASMMDB_PBLOCKS_ARRAY<ASMMDB_PBLOCK_PLACE> m_hipi;
};

// A block of the CRAM array, with the HIPI bits of the same place.
class ASMMDB_TYPE_PBLOCK_CRAM final : public ASMMDB_TYPE_PBLOCK {
  public:
    ASMMDB_TYPE_PBLOCK_CRAM(ASMMDB_SYMBOL name, ASMMDB_SYMBOL type, std::uint32_t data_start, std::uint32_t add_start,
                            std::uint32_t cram_data_width, std::uint32_t cram_add_width, std::uint32_t hipi_data_width,
                            std::uint32_t hipi_add_width, bool spare_row);
    // A copy would share the table's entry of the original.
    ASMMDB_TYPE_PBLOCK_CRAM(const ASMMDB_TYPE_PBLOCK_CRAM&) = delete;
    ASMMDB_TYPE_PBLOCK_CRAM& operator=(const ASMMDB_TYPE_PBLOCK_CRAM&) = delete;
    const ASMMDB_NSPACE_SET& get_nspaces() const override;
    const ASMMDB_ITYPE_BBOUND& get_bbound(IASMMDB::NSPACE_TYPE nspace) const override;
    // Inline (defined after ASMMDB_TYPE_SECTOR): a caller holding this final
    // class gets the arithmetic in its own loop, without a call per bit.
    inline ASMMDB_TYPE_DPOS get_bit_dpos(const ASMMDB_ITYPE_SECTOR& sector, const ASMMDB_ITYPE_ABIT& abit,
                                         int abit_index) const override;
    // The same for the model's own sector and bit record, both final
    // classes: their types are known here, so the fast path checks only the
    // bit's space and size and the sector's widths.
    inline ASMMDB_TYPE_DPOS get_bit_dpos(const ASMMDB_TYPE_SECTOR& sector, const ASMMDB_TYPE_ABIT& abit,
                                         int abit_index) const;
    bool is_spare_row() const override { return m_spare_row; }
    bool is_dpos_within_block(const ASMMDB_ITYPE_SECTOR& sector, ASMMDB_TYPE_DPOS pos) const override;
    // Moves the CRAM place by SOF offsets (and the table's copy with it).
    void addto_sof_offset(std::int32_t data, std::int32_t add);
    const ASMMDB_TYPE_BBOUND_2D& get_cram() const { return m_cram; }
    const ASMMDB_TYPE_BBOUND_2D& get_hipi() const { return m_hipi; }

  private:
    friend class ASMMDB_TYPE_PBLOCKS;
    // get_bit_dpos by the general path, which also gives every refusal; kept
    // out of the callers' loops.
    [[gnu::noinline]] ASMMDB_TYPE_DPOS general_bit_dpos(const ASMMDB_ITYPE_SECTOR& sector,
                                                        const ASMMDB_ITYPE_ABIT& abit) const;
    // The general path's refusal of a bit of the model's own sector and bit
    // record that the fast path does not place: the fast path places every
    // CRAM and HIPI bit the sector's widths admit, so the general path
    // refuses all the others. It never returns, so a caller's loop over the
    // bits holds no call that may write memory: what the loop reads before
    // its checks (the bit table's extent) is read once, not once per bit.
    [[noreturn, gnu::noinline, gnu::cold]] void refuse_bit_dpos(const ASMMDB_TYPE_SECTOR& sector,
                                                                const ASMMDB_TYPE_ABIT& abit) const;

  public:
    // First, with m_place_index, in the base's tail padding: the record
    // keeps its size with the two starts.
    bool m_spare_row;

  private:
    std::uint32_t m_place_index = 0;
    // Only through addto_sof_offset, so the table's copy and the two starts
    // stay right.
    ASMMDB_TYPE_BBOUND_2D m_cram;
    ASMMDB_TYPE_BBOUND_2D m_hipi;
    // The table's copy and this block's entry in it (m_place_index); null
    // outside a table.
    ASMMDB_PBLOCK_PLACES* m_places = nullptr;
    // The CRAM place's starts with their SOF offsets: get_bit_dpos adds each
    // to a bit's coordinate straight from memory.
    std::uint32_t m_cram_data_start = 0;
    std::uint32_t m_cram_add_start = 0;
    void set_cram_starts() {
        m_cram_data_start = m_cram.get_data_start();
        m_cram_add_start = m_cram.get_add_start();
    }
};
static_assert(sizeof(ASMMDB_TYPE_PBLOCK_CRAM) <= 104, "a CRAM block keeps its record size");

// A block with CRAM and embedded-RAM bits (and HIPI bits at the CRAM place).
class ASMMDB_TYPE_PBLOCK_CRAM_ERAM final : public ASMMDB_TYPE_PBLOCK {
  public:
    ASMMDB_TYPE_PBLOCK_CRAM_ERAM(ASMMDB_SYMBOL name, ASMMDB_SYMBOL type, std::uint32_t cram_data_start,
                                 std::uint32_t cram_add_start, std::uint32_t cram_data_width,
                                 std::uint32_t cram_add_width, std::uint32_t eram_data_start,
                                 std::uint32_t eram_add_start, std::uint32_t eram_data_width,
                                 std::uint32_t eram_add_width, std::uint32_t hipi_data_width,
                                 std::uint32_t hipi_add_width, bool spare_row);
    const ASMMDB_NSPACE_SET& get_nspaces() const override;
    const ASMMDB_ITYPE_BBOUND& get_bbound(IASMMDB::NSPACE_TYPE nspace) const override;
    ASMMDB_TYPE_DPOS get_bit_dpos(const ASMMDB_ITYPE_SECTOR& sector, const ASMMDB_ITYPE_ABIT& abit,
                                  int abit_index) const override;
    bool is_spare_row() const override { return m_spare_row; }
    bool is_dpos_within_block(const ASMMDB_ITYPE_SECTOR& sector, ASMMDB_TYPE_DPOS pos) const override;
    void addto_sof_offset(std::int32_t data, std::int32_t add);

    ASMMDB_TYPE_BBOUND_2D m_cram;
    ASMMDB_TYPE_BBOUND_2D m_eram;
    ASMMDB_TYPE_BBOUND_2D m_hipi;
    bool m_spare_row;
};

// A block of one array space: ERAM, PLMM, PLMM2 or MMR.
template <IASMMDB::NSPACE_TYPE NSPACE>
class ASMMDB_TYPE_PBLOCK_GRID final : public ASMMDB_TYPE_PBLOCK {
  public:
    ASMMDB_TYPE_PBLOCK_GRID(ASMMDB_SYMBOL name, ASMMDB_SYMBOL type, std::uint32_t data_start, std::uint32_t add_start,
                            std::uint32_t data_width, std::uint32_t add_width, bool spare_row);
    const ASMMDB_NSPACE_SET& get_nspaces() const override;
    const ASMMDB_ITYPE_BBOUND& get_bbound(IASMMDB::NSPACE_TYPE nspace) const override;
    ASMMDB_TYPE_DPOS get_bit_dpos(const ASMMDB_ITYPE_SECTOR& sector, const ASMMDB_ITYPE_ABIT& abit,
                                  int abit_index) const override;
    bool is_spare_row() const override { return m_spare_row; }
    bool is_dpos_within_block(const ASMMDB_ITYPE_SECTOR& sector, ASMMDB_TYPE_DPOS pos) const override;
    void addto_sof_offset(std::int32_t data, std::int32_t add);

    ASMMDB_TYPE_BBOUND_2D m_grid;
    bool m_spare_row;
};
using ASMMDB_TYPE_PBLOCK_ERAM = ASMMDB_TYPE_PBLOCK_GRID<IASMMDB::ERAM>;
using ASMMDB_TYPE_PBLOCK_PLMM = ASMMDB_TYPE_PBLOCK_GRID<IASMMDB::PLMM>;
using ASMMDB_TYPE_PBLOCK_PLMM2 = ASMMDB_TYPE_PBLOCK_GRID<IASMMDB::PLMM2>;
using ASMMDB_TYPE_PBLOCK_MMR = ASMMDB_TYPE_PBLOCK_GRID<IASMMDB::MMR>;

class ASMMDB_TYPE_PBLOCK_CFF final : public ASMMDB_TYPE_PBLOCK {
  public:
    ASMMDB_TYPE_PBLOCK_CFF(ASMMDB_SYMBOL name, ASMMDB_SYMBOL type, const std::vector<int>& segment_ends,
                           const std::vector<int>& segment_widths);
    const ASMMDB_NSPACE_SET& get_nspaces() const override;
    const ASMMDB_ITYPE_BBOUND& get_bbound(IASMMDB::NSPACE_TYPE nspace) const override;
    ASMMDB_TYPE_DPOS get_bit_dpos(const ASMMDB_ITYPE_SECTOR& sector, const ASMMDB_ITYPE_ABIT& abit,
                                  int abit_index) const override;
    bool is_dpos_within_block(const ASMMDB_ITYPE_SECTOR& sector, ASMMDB_TYPE_DPOS pos) const override;

    ASMMDB_TYPE_BBOUND_1D m_cff;
};

class ASMMDB_TYPE_PBLOCK_CFF_MCU final : public ASMMDB_TYPE_PBLOCK {
  public:
    ASMMDB_TYPE_PBLOCK_CFF_MCU(ASMMDB_SYMBOL name, ASMMDB_SYMBOL type, const std::vector<int>& cff_ends,
                               const std::vector<int>& cff_widths, const std::vector<int>& mcu_ends,
                               const std::vector<int>& mcu_widths);
    const ASMMDB_NSPACE_SET& get_nspaces() const override;
    const ASMMDB_ITYPE_BBOUND& get_bbound(IASMMDB::NSPACE_TYPE nspace) const override;
    ASMMDB_TYPE_DPOS get_bit_dpos(const ASMMDB_ITYPE_SECTOR& sector, const ASMMDB_ITYPE_ABIT& abit,
                                  int abit_index) const override;
    bool is_dpos_within_block(const ASMMDB_ITYPE_SECTOR& sector, ASMMDB_TYPE_DPOS pos) const override;

    ASMMDB_TYPE_BBOUND_1D m_cff;
    ASMMDB_TYPE_BBOUND_1D m_mcu;
};

class ASMMDB_TYPE_PBLOCK_OPTION final : public ASMMDB_TYPE_PBLOCK {
  public:
    ASMMDB_TYPE_PBLOCK_OPTION(ASMMDB_SYMBOL name, ASMMDB_SYMBOL type, std::uint32_t width);
    const ASMMDB_NSPACE_SET& get_nspaces() const override;
    const ASMMDB_ITYPE_BBOUND& get_bbound(IASMMDB::NSPACE_TYPE nspace) const override;
    ASMMDB_TYPE_DPOS get_bit_dpos(const ASMMDB_ITYPE_SECTOR& sector, const ASMMDB_ITYPE_ABIT& abit,
                                  int abit_index) const override;
    bool is_dpos_within_block(const ASMMDB_ITYPE_SECTOR& sector, ASMMDB_TYPE_DPOS pos) const override;

    ASMMDB_TYPE_BBOUND_1D m_option;
};

class ASMMDB_TYPE_PBLOCK_IOCSR final : public ASMMDB_TYPE_PBLOCK {
  public:
    ASMMDB_TYPE_PBLOCK_IOCSR(ASMMDB_SYMBOL name, ASMMDB_SYMBOL type, const std::vector<int>& segment_starts,
                             const std::vector<int>& segment_widths, const std::vector<int>& global_segments);
    const ASMMDB_NSPACE_SET& get_nspaces() const override;
    const ASMMDB_ITYPE_BBOUND& get_bbound(IASMMDB::NSPACE_TYPE nspace) const override;
    ASMMDB_TYPE_DPOS get_bit_dpos(const ASMMDB_ITYPE_SECTOR& sector, const ASMMDB_ITYPE_ABIT& abit,
                                  int abit_index) const override;
    bool is_dpos_within_block(const ASMMDB_ITYPE_SECTOR& sector, ASMMDB_TYPE_DPOS pos) const override;

    ASMMDB_TYPE_BBOUND_1D m_iocsr;
    std::vector<int> m_global_segments;
};

// The bead-bus chain with its two optional sub-chains.
class ASMMDB_TYPE_PBLOCK_BEADBUS final : public ASMMDB_TYPE_PBLOCK {
  public:
    struct CHAIN {
        std::vector<int> m_starts, m_widths, m_ends, m_global_segments;
    };
    // `main` has no ends (they follow from starts and widths).
    ASMMDB_TYPE_PBLOCK_BEADBUS(ASMMDB_SYMBOL name, ASMMDB_SYMBOL type, const CHAIN& main, const CHAIN& chain0,
                               const CHAIN& chain1);
    const ASMMDB_NSPACE_SET& get_nspaces() const override;
    const ASMMDB_ITYPE_BBOUND& get_bbound(IASMMDB::NSPACE_TYPE nspace) const override;
    ASMMDB_TYPE_DPOS get_bit_dpos(const ASMMDB_ITYPE_SECTOR& sector, const ASMMDB_ITYPE_ABIT& abit,
                                  int abit_index) const override;
    bool is_dpos_within_block(const ASMMDB_ITYPE_SECTOR& sector, ASMMDB_TYPE_DPOS pos) const override;

    ASMMDB_TYPE_BBOUND_1D m_beadbus;
    ASMMDB_TYPE_BBOUND_1D m_beadbus0;
    ASMMDB_TYPE_BBOUND_1D m_beadbus1;
    std::vector<int> m_global_segments;
    std::vector<int> m_global_segments0;
    std::vector<int> m_global_segments1;
};

// The CFF bits a block keeps in other blocks' chains, one record per
// address bit of its type; never found by data position.
class ASMMDB_TYPE_PBLOCK_BORROWED_CFF final : public ASMMDB_TYPE_PBLOCK {
  public:
    ASMMDB_TYPE_PBLOCK_BORROWED_CFF(ASMMDB_SYMBOL name, ASMMDB_SYMBOL type, std::size_t nabits)
        : ASMMDB_TYPE_PBLOCK(name, type), m_bits(nabits) {}
    const ASMMDB_NSPACE_SET& get_nspaces() const override;
    const ASMMDB_ITYPE_BBOUND& get_bbound(IASMMDB::NSPACE_TYPE nspace) const override;
    ASMMDB_TYPE_DPOS get_bit_dpos(const ASMMDB_ITYPE_SECTOR& sector, const ASMMDB_ITYPE_ABIT& abit,
                                  int abit_index) const override;
    bool is_dpos_within_block(const ASMMDB_ITYPE_SECTOR&, ASMMDB_TYPE_DPOS) const override { return false; }
    void add_borrowed_cff_bit(int index, ASMMDB_SYMBOL bit, std::int32_t position, ASMMDB_SYMBOL first_tag,
                              ASMMDB_SYMBOL second_tag);

    std::vector<ASMMDB_BORROWED_CFF_BIT> m_bits;
    ASMMDB_TYPE_BBOUND m_cff;
};

// Placement statistics of a table's blocks, for its debug dump.
class ASMMDB_TYPE_PBLOCKS_STATISTICS {
  public:
    struct VALUE {
        VALUE(const char* label, std::int32_t start) : m_label(label), m_value(start) {}
        virtual ~VALUE() = default;
        virtual void add(ASMMDB_SYMBOL uid, ASMMDB_SYMBOL type, std::int32_t value) = 0;
        std::string m_label;
        ASMMDB_SYMBOL m_uid;
        ASMMDB_SYMBOL m_type;
        std::int32_t m_value;
    };
    // The first block of the largest value.
    struct MAX_VALUE final : VALUE {
        explicit MAX_VALUE(const char* label) : VALUE(label, INT32_MIN) {}
        void add(ASMMDB_SYMBOL uid, ASMMDB_SYMBOL type, std::int32_t value) override;
    };
    // The first block of the smallest value.
    struct MIN_VALUE final : VALUE {
        explicit MIN_VALUE(const char* label) : VALUE(label, INT32_MAX) {}
        void add(ASMMDB_SYMBOL uid, ASMMDB_SYMBOL type, std::int32_t value) override;
    };

    void add_cram(ASMMDB_SYMBOL uid, ASMMDB_SYMBOL type, std::int32_t bdata, std::int32_t badd);
    void add_cff(ASMMDB_SYMBOL uid, ASMMDB_SYMBOL type, std::int32_t end);
    void add_iocsr(ASMMDB_SYMBOL uid, ASMMDB_SYMBOL type, std::int32_t start);
    void add_beadbus(ASMMDB_SYMBOL uid, ASMMDB_SYMBOL type, std::int32_t start);
    // The counters, then "<label> = <value> ( uid = <uid> type = <type>)" per record.
    std::ostream& write_debug(std::ostream& os) const;

    std::int32_t n_cff = 0;
    std::int32_t n_cram = 0;
    std::int32_t n_iocsr = 0;
    std::int32_t n_beadbus = 0;
    MAX_VALUE max_cff{"max_cff"};
    MAX_VALUE max_cram_bdata{"max_cram_bdata"};
    MAX_VALUE max_cram_badd{"max_cram_badd"};
    MAX_VALUE max_iocsr{"max_iocsr"};
    MAX_VALUE max_beadbus{"max_beadbus"};
    MIN_VALUE min_cff{"min_cff"};
    MIN_VALUE min_cram_bdata{"min_cram_bdata"};
    MIN_VALUE min_cram_badd{"min_cram_badd"};
    MIN_VALUE min_iocsr{"min_iocsr"};
    MIN_VALUE min_beadbus{"min_beadbus"};
};

class ASMMDB_ITYPE_PBLOCKS {
  public:
    virtual ~ASMMDB_ITYPE_PBLOCKS() = default;
    virtual int get_nindex() const = 0;
    // {index} of a uid in the table's name map, else the plan's indexes of it.
    virtual std::vector<int> get_index(ASMMDB_SYMBOL uid) const = 0;
    // Block `index`; std::out_of_range outside the table.
    virtual const ASMMDB_ITYPE_PBLOCK* get(int index) const = 0;
    // The first block (in input order) holding the position; ~0 for none.
    virtual std::uint32_t get_pblock_index(const ASMMDB_ITYPE_SECTOR& sector, ASMMDB_TYPE_DPOS pos) const = 0;
    // The address bit at the position, or the null symbol.
    virtual ASMMDB_SYMBOL get_bitname_dpos(const ASMMDB_ITYPE_SECTOR& sector, ASMMDB_TYPE_DPOS pos) const = 0;
};

// The physical blocks of one sector type, owned, in input order.
class ASMMDB_TYPE_PBLOCKS final : public ASMMDB_ITYPE_PBLOCKS {
  public:
    // Reads asm_debug_undefined_pblocks.
    ASMMDB_TYPE_PBLOCKS();
    ~ASMMDB_TYPE_PBLOCKS() override;
    ASMMDB_TYPE_PBLOCKS(ASMMDB_TYPE_PBLOCKS&&) noexcept;
    ASMMDB_TYPE_PBLOCKS& operator=(ASMMDB_TYPE_PBLOCKS&&) noexcept;

    int get_nindex() const override { return int(m_pblocks.size()); }
    std::vector<int> get_index(ASMMDB_SYMBOL uid) const override;
    // The uid's index in the table's name map, -1 when it is not there.
    int get_named_index(ASMMDB_SYMBOL uid) const { return m_index.find(uid.get_index()); }
    // The name map's slots (for its share of the table's memory).
    std::size_t get_name_slots() const { return m_index.get_nslots(); }
    const ASMMDB_ITYPE_PBLOCK* get(int index) const override;
    // Block `index`'s type as the add found it in `factory`'s block types;
    // null when it was not kept or the table was bound to another factory.
    const ASMMDB_ITYPE_BLOCK* get_kept_type(int index, const ASMMDB_ITYPE_FACTORY* factory) const {
        return factory == m_kept_types_factory ? m_kept_types[std::size_t(index)] : nullptr;
    }
    std::uint32_t get_pblock_index(const ASMMDB_ITYPE_SECTOR& sector, ASMMDB_TYPE_DPOS pos) const override;
    ASMMDB_SYMBOL get_bitname_dpos(const ASMMDB_ITYPE_SECTOR& sector, ASMMDB_TYPE_DPOS pos) const override;
    // Block `index` (below get_nindex()) when it is a CRAM block, else null.
    const ASMMDB_TYPE_PBLOCK_CRAM* get_cram(int index) const {
        return m_cram_kinds[std::size_t(index)] != 0
                   ? static_cast<const ASMMDB_TYPE_PBLOCK_CRAM*>(m_pblocks[std::size_t(index)])
                   : nullptr;
    }
    // The CRAM and HIPI places of block `index` when it is a CRAM block,
    // else null (also for an index outside the table).
    const ASMMDB_PBLOCK_PLACE* get_cram_places(int index, const ASMMDB_PBLOCK_PLACE*& hipi) const {
        if (index < 0 || std::size_t(index) >= m_cram_kinds.size() || m_cram_kinds[std::size_t(index)] == 0)
            return nullptr;
        hipi = &m_places->m_hipi[std::size_t(index)];
        return &m_places->m_cram[std::size_t(index)];
    }

    // Binds the table to its device; a device of another family than
    // wyvernel may repeat uids, which then stay out of the name map.
    void set_device(const ASMMDB_ITYPE_DEVICE* device);
    void add_cram(ASMMDB_SYMBOL uid, ASMMDB_SYMBOL type, std::int32_t data_start, std::int32_t add_start,
                  std::int32_t spare);
    void add_eram(ASMMDB_SYMBOL uid, ASMMDB_SYMBOL type, std::int32_t cram_data_start, std::int32_t cram_add_start,
                  std::int32_t eram_data_start, std::int32_t eram_add_start, std::int32_t spare);
    void add_eram(ASMMDB_SYMBOL uid, ASMMDB_SYMBOL type, std::int32_t data_start, std::int32_t add_start,
                  std::int32_t spare);
    void add_plmm(ASMMDB_SYMBOL uid, ASMMDB_SYMBOL type, std::int32_t data_start, std::int32_t add_start,
                  std::int32_t spare);
    void add_plmm2(ASMMDB_SYMBOL uid, ASMMDB_SYMBOL type, std::int32_t data_start, std::int32_t add_start,
                   std::int32_t spare);
    void add_mmr(ASMMDB_SYMBOL uid, ASMMDB_SYMBOL type, std::int32_t data_start, std::int32_t add_start,
                 std::int32_t spare);
    void add_cff(ASMMDB_SYMBOL uid, ASMMDB_SYMBOL type, std::vector<int> segment_ends);
    void add_iocsr(ASMMDB_SYMBOL uid, ASMMDB_SYMBOL type, const std::vector<int>& segment_starts,
                   const std::vector<int>& global_segments);
    void add_beadbus(ASMMDB_SYMBOL uid, ASMMDB_SYMBOL type, const std::vector<int>& starts,
                     const std::vector<int>& global_segments, const std::vector<int>& starts0,
                     const std::vector<int>& global_segments0, const std::vector<int>& starts1,
                     const std::vector<int>& global_segments1);
    void add_mcu(ASMMDB_SYMBOL uid, ASMMDB_SYMBOL type, const std::vector<int>& cff_segment_ends,
                 const std::vector<int>& mcu_segment_ends);
    void add_option(ASMMDB_SYMBOL uid, ASMMDB_SYMBOL type);
    void add_borrowed(ASMMDB_SYMBOL uid, ASMMDB_SYMBOL type, ASMMDB_SYMBOL bit, std::int32_t position,
                      ASMMDB_SYMBOL first_tag, ASMMDB_SYMBOL second_tag);
    std::ostream& write_debug(std::ostream& os) const { return m_statistics.write_debug(os); }
    void close() { m_closed = true; }
    bool is_closed() const { return m_closed; }
    ASMMDB_TYPE_PBLOCK& get_settable(int index);
    const ASMMDB_TYPE_PBLOCKS_STATISTICS& get_statistics() const { return m_statistics; }

    // Writes `text` to the level-2 debug stream while the process has
    // written at most 100 such lines (always with asm_debug_undefined_pblocks).
    void print_limited_warning_message(const std::string& text) const;
    // Test-only: the process's count of limited warnings starts again.
    static void reset_limited_warnings();

  private:
    // The device's factory (the table is bound to a device).
    const ASMMDB_ITYPE_FACTORY* type_factory() const;
    // Adds come in runs of one type: the last type found answers again,
    // inline, when the device's factory is fixed (a factory never replaces a
    // type it holds).
    const ASMMDB_ITYPE_BLOCK* find_type(ASMMDB_SYMBOL type) const {
        if (m_fixed_factory != nullptr && type == m_found_type_name && m_fixed_factory == m_found_type_factory)
            return m_found_type;
        return look_up_type(type);
    }
    // find_type without the last type's answer.
    const ASMMDB_ITYPE_BLOCK* look_up_type(ASMMDB_SYMBOL type) const;
    const ASMMDB_ITYPE_BBOUND& type_bound(const ASMMDB_ITYPE_BLOCK& block, IASMMDB::NSPACE_TYPE nspace) const;
    std::string name_of(ASMMDB_SYMBOL symbol) const;
    void warn(const char* prefix, ASMMDB_SYMBOL type, ASMMDB_SYMBOL uid) const;
    // Takes `pblock`; `block_type`, when given, is its type as find_type
    // gave it (kept for the lookups by uid).
    void append(ASMMDB_TYPE_PBLOCK* pblock, const ASMMDB_ITYPE_BLOCK* block_type = nullptr);
    // append for a CRAM block of the pool (inline in add_cram).
    void append_cram(ASMMDB_TYPE_PBLOCK_CRAM* cram, const ASMMDB_ITYPE_BLOCK* block_type);
    // The checks of append, in its order, before a block of index size()
    // named `uid` is taken.
    void check_append(ASMMDB_SYMBOL uid);
    // What m_kept_types keeps of `block_type`.
    const ASMMDB_ITYPE_BLOCK* kept_type(const ASMMDB_ITYPE_BLOCK* block_type);

    const ASMMDB_ITYPE_DEVICE* m_device = nullptr;
    // The factory of a device of the model's own class, which never changes
    // it; null for other devices, which are asked each time.
    const ASMMDB_ITYPE_FACTORY* m_fixed_factory = nullptr;
    ASMMDB_TYPE_PBLOCKS_STATISTICS m_statistics;
    // Room for one CRAM block of the pool.
    struct CRAM_ROOM {
        alignas(ASMMDB_TYPE_PBLOCK_CRAM) unsigned char m_bytes[sizeof(ASMMDB_TYPE_PBLOCK_CRAM)];
    };
    // A CRAM block made in the pool: the table's most numerous kind, made
    // without a heap allocation each and laid out side by side for the scans.
    ASMMDB_TYPE_PBLOCK_CRAM* make_cram(ASMMDB_SYMBOL uid, ASMMDB_SYMBOL type, std::uint32_t data_start,
                                       std::uint32_t add_start, std::uint32_t cram_data_width,
                                       std::uint32_t cram_add_width, std::uint32_t hipi_data_width,
                                       std::uint32_t hipi_add_width, bool spare_row);

    // Block index by uid's symbol index: only looked up, never walked.
    ASMMDB_PBLOCK_NAMES m_index;
    ASMMDB_PBLOCK_ENTRIES m_pblocks;
    // Gives a chunk of `m_count` rooms back.
    struct CHUNK_GIVER {
        std::size_t m_count = 0;
        void operator()(CRAM_ROOM* rooms) const noexcept {
            asmmdb_pblocks_room_give(rooms, m_count * sizeof(CRAM_ROOM));
        }
    };
    // The pool's chunks, each twice its predecessor's size, and the rooms
    // used in the last. Declared after the blocks: a move assignment ends the
    // old blocks before it frees their room.
    ASMMDB_PBLOCKS_VECTOR<std::unique_ptr<CRAM_ROOM[], CHUNK_GIVER>> m_cram_chunks;
    // The CRAM blocks' places side by side (on the heap: the blocks point
    // at it, and a move of the table keeps it where it is).
    std::unique_ptr<ASMMDB_PBLOCK_PLACES> m_places;
    std::size_t m_cram_chunk_size = 0;
    std::size_t m_cram_chunk_used = 0;
    // Each block's is_cram_kind, beside the blocks: a scan reads only the
    // CRAM blocks' bounds, not a mark inside every block.
    ASMMDB_PBLOCKS_ARRAY<char> m_cram_kinds;
    // The indexes of the blocks of the other kinds, ascending: the scans
    // test the CRAM blocks between two of them in one run.
    ASMMDB_PBLOCKS_ARRAY<std::uint32_t> m_other_kinds;
    // The types the adds found, and the factory they came from (types are
    // never replaced in a factory, so the pointers stay valid).
    ASMMDB_PBLOCKS_ARRAY<const ASMMDB_ITYPE_BLOCK*> m_kept_types;
    const ASMMDB_ITYPE_FACTORY* m_kept_types_factory = nullptr;
    // The type find_type found last, its name and its factory.
    mutable ASMMDB_SYMBOL m_found_type_name;
    mutable const ASMMDB_ITYPE_FACTORY* m_found_type_factory = nullptr;
    mutable const ASMMDB_ITYPE_BLOCK* m_found_type = nullptr;
    bool m_closed = false;
    bool m_unique_names = true;
    bool m_debug_undefined = false;
    std::int32_t m_warning_limit = 100;
};

// Infers a sector's extent in each name space from its placed blocks and
// checks it against the declared bounds: wider is fatal, narrower or not
// starting at 0 a warning on the level-0 debug stream. This base form widens
// the inferred CRAM data by the 32 CRC positions; the plans use the newer
// form without that.
class ASMMDB_TYPE_COMPUTE_BOUNDS {
  public:
    virtual void verify_dbounds(const ASMMDB_TYPE_PBLOCKS& pblocks, const ASMMDB_ITYPE_DBOUNDS& declared) const;
    virtual ~ASMMDB_TYPE_COMPUTE_BOUNDS() = default;

    // The hull of the non-empty blocks in every name space (an IOCSR block of
    // type soc_sdm is left out; with `sof`, spare rows too, and the starts take
    // their SOF offsets).
    ASMMDB_TYPE_DBOUNDS process_pblocks(const ASMMDB_TYPE_PBLOCKS& pblocks, bool sof) const;
    ASMMDB_TYPE_DBOUND process_pblocks(IASMMDB::NSPACE_TYPE nspace, const ASMMDB_TYPE_PBLOCKS& pblocks, bool sof) const;
    void verify_dbound(const std::string& section, const ASMMDB_ITYPE_DBOUND& inferred,
                       const ASMMDB_ITYPE_DBOUND& declared) const;
    void verify_width(const std::string& section, const char* field, std::uint32_t inferred,
                      std::uint32_t declared) const;
    void verify_start(const std::string& section, const char* field, std::uint32_t inferred) const;

  protected:
    // What process_pblocks adds to `bounds` for a non-empty block of a kind
    // other than CRAM.
    void add_other_pblock(const ASMMDB_ITYPE_PBLOCK& pblock, ASMMDB_TYPE_DBOUNDS& bounds, bool sof) const;
    // The comparison of every declared name space with `inferred`.
    void verify_all(const ASMMDB_TYPE_DBOUNDS& inferred, const ASMMDB_ITYPE_DBOUNDS& declared) const;
};

class ASMMDB_TYPE_COMPUTE_BOUNDS_NEW final : public ASMMDB_TYPE_COMPUTE_BOUNDS {
  public:
    void verify_dbounds(const ASMMDB_TYPE_PBLOCKS& pblocks, const ASMMDB_ITYPE_DBOUNDS& declared) const override;
};

// One sector type (module) of a plan: its bounds and the arithmetic between
// places in a name space and data positions. Two-dimensional spaces are a
// grid of data index by address index; in a badd-major sector the data index
// varies fastest (offset = data + address * data width), otherwise the
// address index (offset = data * address width + address).
class ASMMDB_ITYPE_SECTOR {
  public:
    virtual ~ASMMDB_ITYPE_SECTOR() = default;
    virtual ASMMDB_SYMBOL get_module() const = 0;
    // The device bounds of this sector type.
    virtual const ASMMDB_ITYPE_DBOUNDS& get_bounds() const = 0;
    // The position of (data, address) of a two-dimensional space, checked
    // against the SOF bound of the space.
    virtual ASMMDB_TYPE_DPOS get_dpos_2D(IASMMDB::NSPACE_TYPE nspace, std::uint32_t data, std::uint32_t add) const = 0;
    // The position of an offset linear in the order `data_fast` gives.
    virtual ASMMDB_TYPE_DPOS get_dpos_2D_offset(IASMMDB::NSPACE_TYPE nspace, bool data_fast,
                                                std::uint32_t offset) const = 0;
    virtual ASMMDB_TYPE_DPOS get_dpos_1D(IASMMDB::NSPACE_TYPE nspace, std::uint32_t offset) const = 0;
    virtual std::string get_json() const = 0;
    // The (data, address) of an offset in this sector's order.
    virtual void convert_offset_to_2d(IASMMDB::NSPACE_TYPE nspace, std::uint32_t offset, std::uint32_t& data,
                                      std::uint32_t& add) const = 0;
    virtual bool is_dpos_within_bound_2d(ASMMDB_TYPE_BBOUND_2D bound, ASMMDB_TYPE_DPOS pos) const = 0;
    virtual bool is_dpos_within_bound_1d(ASMMDB_TYPE_BBOUND_1D bound, ASMMDB_TYPE_DPOS pos) const = 0;
    // The bounds the data positions are checked against, set by close.
    virtual const ASMMDB_ITYPE_DBOUNDS& get_sof_bounds() const = 0;
    virtual const ASMMDB_ITYPE_PBLOCKS& get_pblocks() const = 0;
    // The data position of address bit `bit` of the blocks of `uid`; the
    // value 14 (name space 14, offset 0) when there is none.
    virtual ASMMDB_TYPE_DPOS get_dpos_bitname(ASMMDB_SYMBOL uid, ASMMDB_SYMBOL bit) const = 0;
    // The address bit at a data position, or the null symbol.
    virtual ASMMDB_SYMBOL get_bitname_dpos(ASMMDB_TYPE_DPOS pos) const = 0;
};

class ASMMDB_ITYPE_SECTOR_SETTABLE : public ASMMDB_ITYPE_SECTOR {
  public:
    virtual void set_device(const ASMMDB_ITYPE_DEVICE* device) = 0;
    virtual ASMMDB_TYPE_PBLOCKS& get_settable_pblocks() = 0;
    // Closes the blocks and copies the device bounds of this sector's module from the device's
    // information; the SOF bounds become the same.
    virtual void close() = 0;
};

class ASMMDB_TYPE_SECTOR final : public ASMMDB_ITYPE_SECTOR_SETTABLE {
  public:
    // Takes the registry's badd-major flag, so the device layout is set first.
    ASMMDB_TYPE_SECTOR();

    ASMMDB_SYMBOL get_module() const override { return m_module; }
    const ASMMDB_ITYPE_DBOUNDS& get_bounds() const override { return m_bounds; }
    ASMMDB_TYPE_DPOS get_dpos_2D(IASMMDB::NSPACE_TYPE nspace, std::uint32_t data, std::uint32_t add) const override;
    ASMMDB_TYPE_DPOS get_dpos_2D_offset(IASMMDB::NSPACE_TYPE nspace, bool data_fast,
                                        std::uint32_t offset) const override;
    ASMMDB_TYPE_DPOS get_dpos_1D(IASMMDB::NSPACE_TYPE nspace, std::uint32_t offset) const override {
        return ASMMDB_TYPE_DPOS::make(nspace, offset);
    }
    std::string get_json() const override { return m_json; }
    void convert_offset_to_2d(IASMMDB::NSPACE_TYPE nspace, std::uint32_t offset, std::uint32_t& data,
                              std::uint32_t& add) const override;
    bool is_dpos_within_bound_2d(ASMMDB_TYPE_BBOUND_2D bound, ASMMDB_TYPE_DPOS pos) const override;
    bool is_dpos_within_bound_1d(ASMMDB_TYPE_BBOUND_1D bound, ASMMDB_TYPE_DPOS pos) const override;
    const ASMMDB_ITYPE_DBOUNDS& get_sof_bounds() const override { return m_sof_bounds; }
    const ASMMDB_ITYPE_PBLOCKS& get_pblocks() const override { return m_pblocks; }
    ASMMDB_TYPE_DPOS get_dpos_bitname(ASMMDB_SYMBOL uid, ASMMDB_SYMBOL bit) const override;
    ASMMDB_SYMBOL get_bitname_dpos(ASMMDB_TYPE_DPOS pos) const override {
        return m_pblocks.get_bitname_dpos(*this, pos);
    }
    void set_device(const ASMMDB_ITYPE_DEVICE* device) override { m_device = device; }
    ASMMDB_TYPE_PBLOCKS& get_settable_pblocks() override { return m_pblocks; }
    void close() override;

    void set_module(ASMMDB_SYMBOL module) { m_module = module; }
    // Takes the bound computation close runs.
    void set_compute_bounds(ASMMDB_TYPE_COMPUTE_BOUNDS* compute_bounds) { m_compute_bounds.reset(compute_bounds); }
    bool is_badd_major() const { return m_badd_major; }
    const ASMMDB_ITYPE_DEVICE* get_device() const { return m_device; }

  private:
    friend class ASMMDB_TYPE_PBLOCK_CRAM;
    // get_dpos_2D of an array space whose SOF widths close copied, when
    // (data, address) lies within them: true with the position in `result`;
    // false (nothing refused) otherwise, and get_dpos_2D then gives the answer.
    // `nspace` is below k_SOF_SPACES.
    bool array_dpos(IASMMDB::NSPACE_TYPE nspace, std::uint32_t data, std::uint32_t add,
                    ASMMDB_TYPE_DPOS& result) const {
        const ARRAY_PLACE& array = m_arrays[nspace];
        if (data >= array.m_data_limit || add >= array.m_add_limit) [[unlikely]]
            return false;
        result = ASMMDB_TYPE_DPOS::make(nspace, data * array.m_data_step + add * array.m_add_step);
        return true;
    }
    bool block_dpos_bitname(int q, ASMMDB_SYMBOL uid, ASMMDB_SYMBOL bit, ASMMDB_TYPE_DPOS& result) const;
    // The same for a CRAM block of type `block` at the two places.
    bool cram_dpos_bitname(const ASMMDB_ITYPE_BLOCK& block, const ASMMDB_PBLOCK_PLACE& cram,
                           const ASMMDB_PBLOCK_PLACE& hipi, ASMMDB_SYMBOL bit, ASMMDB_TYPE_DPOS& result) const;
    template <typename PBLOCK>
    static bool pblock_dpos_bitname(const ASMMDB_TYPE_SECTOR& sector, int q, const PBLOCK& pblock, ASMMDB_SYMBOL bit,
                                    ASMMDB_TYPE_DPOS& result);
    // The linear offset of (data, address) in this sector's order, both
    // checked against the SOF bound's widths.
    std::uint32_t linear_offset(std::int64_t data, std::int64_t add, std::uint32_t data_width,
                                std::uint32_t add_width) const;

    const ASMMDB_ITYPE_DEVICE* m_device = nullptr;
    bool m_badd_major = false;
    std::string m_json;
    ASMMDB_TYPE_PBLOCKS m_pblocks;
    std::unique_ptr<ASMMDB_TYPE_COMPUTE_BOUNDS> m_compute_bounds;
    ASMMDB_TYPE_DBOUNDS m_bounds;
    ASMMDB_TYPE_DBOUNDS m_sof_bounds;
    // The SOF bounds' array spaces (a bit per name space) and their widths,
    // as close set them.
    static constexpr std::uint32_t k_SOF_SPACES = 14;
    std::uint32_t m_sof_arrays = 0;
    std::uint32_t m_sof_widths[k_SOF_SPACES] = {};
    std::uint32_t m_sof_add_widths[k_SOF_SPACES] = {};
    // What array_dpos reads of one name space, set by close: the limits
    // below which a coordinate is inside the SOF width and not negative as
    // an int32 (0 for a space that is not an array of the SOF bounds, so
    // nothing passes), and the offset's step per data and per address index.
    // Each is read as a 32-bit operand of its compare or multiply, with no
    // instruction of its own.
    struct ARRAY_PLACE {
        std::uint32_t m_data_limit = 0;
        std::uint32_t m_add_limit = 0;
        std::uint32_t m_data_step = 0;
        std::uint32_t m_add_step = 0;
    };
    ARRAY_PLACE m_arrays[k_SOF_SPACES];
    ASMMDB_SYMBOL m_module;
};

ASMMDB_TYPE_DPOS ASMMDB_TYPE_PBLOCK_CRAM::get_bit_dpos(const ASMMDB_ITYPE_SECTOR& sector, const ASMMDB_ITYPE_ABIT& abit,
                                                       int abit_index) const {
    // Every CRAM bit of a sector comes through here: a bit of the model's
    // own bit records in the model's sector takes the fast path below;
    // anything else (and every refusal) takes the general path. Only the type
    // records' addresses are compared here (the general path compares their
    // names too).
    if (&typeid(sector) == &typeid(ASMMDB_TYPE_SECTOR) && &typeid(abit) == &typeid(ASMMDB_TYPE_ABIT)) [[likely]]
        return get_bit_dpos(static_cast<const ASMMDB_TYPE_SECTOR&>(sector), static_cast<const ASMMDB_TYPE_ABIT&>(abit),
                            abit_index);
    return general_bit_dpos(sector, abit);
}

ASMMDB_TYPE_DPOS ASMMDB_TYPE_PBLOCK_CRAM::get_bit_dpos(const ASMMDB_TYPE_SECTOR& sector, const ASMMDB_TYPE_ABIT& abit,
                                                       int) const {
    // A CRAM or HIPI bit inside the closed sector's widths is worked out
    // directly. A bit's space picks its own branch, so each reads fixed
    // fields of this block and of the sector; a CRAM bit, the common case, is
    // laid out straight through.
    const ASMMDB_TYPE_BPOS& pos = abit.m_bpos;
    if (pos.m_size == 2) [[likely]] {
        ASMMDB_TYPE_DPOS result;
        if (abit.m_nspace == IASMMDB::CRAM) [[likely]] {
            if (sector.array_dpos(IASMMDB::CRAM, std::uint32_t(pos.m_a) + m_cram_data_start,
                                  std::uint32_t(pos.m_b) + m_cram_add_start, result))
                return result;
        } else if (abit.m_nspace == IASMMDB::HIPI) {
            if (sector.array_dpos(IASMMDB::HIPI, std::uint32_t(pos.m_a) + m_hipi.get_data_start(),
                                  std::uint32_t(pos.m_b) + m_hipi.get_add_start(), result))
                return result;
        }
    }
    refuse_bit_dpos(sector, abit);
}

// The sectors of a plan, one per module.
class ASMMDB_TYPE_SECTORS {
  public:
    // One sector.
    ASMMDB_TYPE_SECTORS() : m_sectors(1) {}
    explicit ASMMDB_TYPE_SECTORS(std::size_t count) : m_sectors(count) {}

    int get_nindex() const { return int(m_sectors.size()); }
    // 0 and the first sector whatever the name: modules are looked up
    // through the plan's get_index.
    int get_index(ASMMDB_SYMBOL) const { return 0; }
    const ASMMDB_TYPE_SECTOR& get(int index) const { return m_sectors.at(std::size_t(index)); }
    const ASMMDB_TYPE_SECTOR* get_by_name(ASMMDB_SYMBOL) const {
        return m_sectors.empty() ? nullptr : &m_sectors.front();
    }
    ASMMDB_TYPE_SECTOR& get_settable(int index) { return m_sectors.at(std::size_t(index)); }
    void set_module(int index, ASMMDB_SYMBOL module) { get_settable(index).set_module(module); }
    void set_compute_bounds(int index, ASMMDB_TYPE_COMPUTE_BOUNDS* compute_bounds) {
        get_settable(index).set_compute_bounds(compute_bounds);
    }

  private:
    std::vector<ASMMDB_TYPE_SECTOR> m_sectors;
};

class ASMMDB_ITYPE_DEVICE_INFO {
  public:
    virtual ~ASMMDB_ITYPE_DEVICE_INFO() = default;
    virtual ASMMDB_SYMBOL get_name() const = 0;
    virtual ASMMDB_SYMBOL get_family() const = 0;
    virtual ASMMDB_SYMBOL get_icd_device() const = 0;
    virtual ASMMDB_SYMBOL get_icd_version() const = 0;
    // Bound set `index` (one per module of the plan); std::out_of_range outside.
    virtual const ASMMDB_ITYPE_DBOUNDS& get_dbounds(std::int32_t index) const = 0;
};

class ASMMDB_ITYPE_DEVICE_INFO_SETTABLE : public ASMMDB_ITYPE_DEVICE_INFO {
  public:
    // Grows the bound of `nspace` in the first bound set (the sector kind and
    // coordinates are not consulted: the form for single-sector devices).
    virtual void add_dbound(ASMMDB_ITYPE_SECTOR_ID::SECTOR_TYPE type, std::int32_t x0, std::int32_t x1,
                            IASMMDB::NSPACE_TYPE nspace, std::uint32_t width, std::uint32_t add_width) = 0;
    // Grows the bound of `nspace` in bound set `index`; a chain space's
    // subsections become `subsections`.
    virtual void add_dbound(std::int32_t index, IASMMDB::NSPACE_TYPE nspace, std::uint32_t width,
                            std::uint32_t add_width, const std::vector<int>& subsections) = 0;
};

class ASMMDB_TYPE_DEVICE_INFO final : public ASMMDB_ITYPE_DEVICE_INFO_SETTABLE {
  public:
    // Null names and no bound sets.
    ASMMDB_TYPE_DEVICE_INFO() = default;
    ASMMDB_TYPE_DEVICE_INFO(ASMMDB_SYMBOL name, ASMMDB_SYMBOL family, ASMMDB_SYMBOL icd_device,
                            ASMMDB_SYMBOL icd_version, std::int32_t count);

    ASMMDB_SYMBOL get_name() const override { return m_name; }
    ASMMDB_SYMBOL get_family() const override { return m_family; }
    ASMMDB_SYMBOL get_icd_device() const override { return m_icd_device; }
    ASMMDB_SYMBOL get_icd_version() const override { return m_icd_version; }
    const ASMMDB_ITYPE_DBOUNDS& get_dbounds(std::int32_t index) const override;
    void add_dbound(ASMMDB_ITYPE_SECTOR_ID::SECTOR_TYPE type, std::int32_t x0, std::int32_t x1,
                    IASMMDB::NSPACE_TYPE nspace, std::uint32_t width, std::uint32_t add_width) override;
    void add_dbound(std::int32_t index, IASMMDB::NSPACE_TYPE nspace, std::uint32_t width, std::uint32_t add_width,
                    const std::vector<int>& subsections) override;

  private:
    ASMMDB_SYMBOL m_name;
    ASMMDB_SYMBOL m_family;
    ASMMDB_SYMBOL m_icd_device;
    ASMMDB_SYMBOL m_icd_version;
    std::vector<ASMMDB_TYPE_DBOUNDS> m_dbounds;
};

// The tiling of a device's die into sectors. Built by the device-description
// builder; read afterwards.
class ASMMDB_TYPE_SECTOR_PLAN {
  public:
    using SECTOR_TYPE = ASMMDB_ITYPE_SECTOR_ID::SECTOR_TYPE;
    using SECTOR_IDS = std::vector<std::unique_ptr<ASMMDB_TYPE_SECTOR_ID>>;
    // What lookups answer when they find nothing: (CORE, 0, 0, null).
    static const ASMMDB_TYPE_SECTOR_ID k_core_0_0;

    // One sector per module, in this order.
    explicit ASMMDB_TYPE_SECTOR_PLAN(const std::vector<ASMMDB_SYMBOL>& modules);

    const std::vector<ASMMDB_SYMBOL>& get_modules() const { return m_modules; }
    const ASMMDB_TYPE_SECTORS& get_sector_types() const { return m_sectors; }
    ASMMDB_TYPE_SECTORS& get_settable_sector_types() { return m_sectors; }
    // Sector `index`; std::out_of_range outside the plan.
    const ASMMDB_TYPE_SECTOR& get(std::int32_t index) const { return m_sectors.get(index); }
    // The sector get_index gives for that grid position (a range error for -1).
    const ASMMDB_TYPE_SECTOR& get(SECTOR_TYPE type, std::int32_t x0, std::int32_t x1,
                                  ASMMDB_SYMBOL dunmist_type) const {
        return get(get_index(type, x0, x1, dunmist_type));
    }
    const ASMMDB_TYPE_SECTOR& get(std::int32_t x0, std::int32_t x1) const {
        return get(ASMMDB_ITYPE_SECTOR_ID::CORE, x0, x1, ASMMDB_SYMBOL());
    }
    // The (nx0, nx1) grid of `type`; std::out_of_range for MAX_TYPE and above.
    std::pair<std::int32_t, std::int32_t> get_bounds(SECTOR_TYPE type) const;
    // The position of `module` in the plan, -1 for a module it does not list.
    std::int32_t get_index(ASMMDB_SYMBOL module) const;
    // The module position registered at a grid position for `dunmist_type`;
    // with no dunmist type asked and one registered, that one; else -1.
    std::int32_t get_index(SECTOR_TYPE type, std::int32_t x0, std::int32_t x1, ASMMDB_SYMBOL dunmist_type) const;
    std::set<SECTOR_TYPE> get_sector_set() const { return m_sector_set; }
    // The uid's block name and sector id: its first entry of kind `type`
    // with both coordinates non-zero, else its first entry (the coordinates
    // asked take no part). An unknown uid gives the uid itself and
    // k_core_0_0, an empty list the null symbol and k_core_0_0.
    ASMMDB_SYMBOL get_block_id(ASMMDB_SYMBOL uid, SECTOR_TYPE type, std::int32_t x0, std::int32_t x1) const;
    const ASMMDB_TYPE_SECTOR_ID& get_sector_id(ASMMDB_SYMBOL uid, SECTOR_TYPE type, std::int32_t x0,
                                               std::int32_t x1) const;
    // The block index of each of the uid's entries, in registration order.
    std::vector<std::int32_t> get_block_index(ASMMDB_SYMBOL uid) const;
    // The first uid (in the uid map's order) with an entry of this sector id,
    // block name and block index (the name space is not compared); null if none.
    ASMMDB_SYMBOL get_uid(const ASMMDB_ITYPE_SECTOR_ID& sector_id, ASMMDB_SYMBOL block_name,
                          std::int32_t block_index) const;
    const ASMMDB_TYPE_SECTOR_ID& get_sector_id_from_instance(ASMMDB_SYMBOL instance_name) const;
    ASMMDB_SYMBOL get_sector_instance_name(SECTOR_TYPE type, std::int32_t x0, std::int32_t x1,
                                           ASMMDB_SYMBOL dunmist_type) const;
    // The module's sector ids, or null when it has none.
    const SECTOR_IDS* get_sector_ids(ASMMDB_SYMBOL module) const;
    const std::vector<ASMMDB_SYMBOL>& get_dunmist_types(SECTOR_TYPE type, std::int32_t x0, std::int32_t x1) const;

    // Gives `type` fresh nx0 by nx1 grids (replacing earlier ones).
    void set_bounds(SECTOR_TYPE type, std::int32_t nx0, std::int32_t nx1);
    void set_sector_id_module_map(SECTOR_TYPE type, std::int32_t x0, std::int32_t x1, ASMMDB_SYMBOL module,
                                  ASMMDB_SYMBOL dunmist_type);
    void set_sector_instances(SECTOR_TYPE type, std::int32_t x0, std::int32_t x1, ASMMDB_SYMBOL instance_name,
                              ASMMDB_SYMBOL dunmist_type);
    void set_uidmap(ASMMDB_SYMBOL uid, IASMMDB::NSPACE_TYPE nspace, std::int32_t block_index, ASMMDB_SYMBOL block_name,
                    SECTOR_TYPE type, std::int32_t x0, std::int32_t x1, ASMMDB_SYMBOL dunmist_type);
    // Capacity hints for the uid map and the instance map.
    void set_block_ninstances(std::int32_t count);
    void set_ninstances(std::int32_t count);

  private:
    template <typename VALUE>
    using GRID = std::vector<std::vector<VALUE>>;
    using SYMBOL_MAP = std::unordered_map<std::uint32_t, std::int32_t>;
    using NAME_MAP = std::unordered_map<std::uint32_t, ASMMDB_SYMBOL>;

    const SYMBOL_MAP& position_index(SECTOR_TYPE type, std::int32_t x0, std::int32_t x1) const;
    const ASMMDB_SECTOR_BLOCK_ID* choose_block(ASMMDB_SYMBOL uid, SECTOR_TYPE type, bool& known) const;

    std::vector<ASMMDB_SYMBOL> m_modules;
    std::vector<std::pair<std::int32_t, std::int32_t>> m_grid_sizes;
    ASMMDB_TYPE_SECTORS m_sectors;
    std::vector<GRID<SYMBOL_MAP>> m_position_index;
    std::vector<GRID<std::vector<ASMMDB_SYMBOL>>> m_dunmist_types;
    SYMBOL_MAP m_module_map;
    std::vector<GRID<NAME_MAP>> m_instance_names;
    std::unordered_map<std::uint32_t, ASMMDB_TYPE_SECTOR_ID> m_instance_map;
    std::set<SECTOR_TYPE> m_sector_set;
    std::unordered_map<std::uint32_t, SECTOR_IDS> m_module_sector_ids;
    std::unordered_map<std::uint32_t, std::vector<ASMMDB_SECTOR_BLOCK_ID>> m_uid_map;
};

class ASMMDB_ITYPE_DEVICE {
  public:
    virtual ~ASMMDB_ITYPE_DEVICE() = default;
    // The information's name.
    virtual ASMMDB_SYMBOL get_name() const = 0;
    virtual ASMMDB_ITYPE_FACTORY* get_type_factory() const = 0;
    virtual const ASMMDB_ITYPE_DEVICE_INFO* get_info() const = 0;
    // The sector plan, null until one is given.
    virtual const ASMMDB_TYPE_SECTOR_PLAN* get_plan() const = 0;
};

class ASMMDB_ITYPE_DEVICE_SETTABLE : public ASMMDB_ITYPE_DEVICE {
  public:
    // Takes `plan`, deleting the previous one, and binds its sectors to this device.
    virtual void set_settable_plan(ASMMDB_TYPE_SECTOR_PLAN* plan) = 0;
    virtual ASMMDB_TYPE_SECTOR_PLAN* get_settable_plan() = 0;
};

// A device: its information (owned), the factory it belongs to (not owned)
// and its sector plan (owned).
class ASMMDB_TYPE_DEVICE final : public ASMMDB_ITYPE_DEVICE_SETTABLE {
  public:
    // No information, factory or plan.
    ASMMDB_TYPE_DEVICE();
    ASMMDB_TYPE_DEVICE(ASMMDB_ITYPE_FACTORY* factory, ASMMDB_ITYPE_DEVICE_INFO_SETTABLE* info);
    ~ASMMDB_TYPE_DEVICE() override;
    ASMMDB_TYPE_DEVICE(const ASMMDB_TYPE_DEVICE&) = delete;
    ASMMDB_TYPE_DEVICE& operator=(const ASMMDB_TYPE_DEVICE&) = delete;

    ASMMDB_SYMBOL get_name() const override;
    ASMMDB_ITYPE_FACTORY* get_type_factory() const override { return m_type_factory; }
    const ASMMDB_ITYPE_DEVICE_INFO* get_info() const override { return m_info.get(); }
    const ASMMDB_TYPE_SECTOR_PLAN* get_plan() const override { return m_plan.get(); }
    void set_settable_plan(ASMMDB_TYPE_SECTOR_PLAN* plan) override;
    ASMMDB_TYPE_SECTOR_PLAN* get_settable_plan() override { return m_plan.get(); }

  private:
    std::unique_ptr<ASMMDB_ITYPE_DEVICE_INFO_SETTABLE> m_info;
    ASMMDB_ITYPE_FACTORY* m_type_factory = nullptr;
    std::unique_ptr<ASMMDB_TYPE_SECTOR_PLAN> m_plan;
};

// "Name = <device>\n", then per sector "sector type: <module>\n",
// "PBLOCKS:\n" with the blocks' statistics, "Device Bounds:\n" and
// "Sof Bounds:\n" with the sector's bounds, each followed by "\n".
std::ostream& operator<<(std::ostream& os, const ASMMDB_ITYPE_DEVICE& device);

// A new sector id (type, x0, x1, null); the caller owns it.
ASMMDB_ITYPE_SECTOR_ID* create_sector_id(ASMMDB_ITYPE_SECTOR_ID::SECTOR_TYPE type, std::int32_t x0, std::int32_t x1);
// A new device information with `count` empty bound sets (refused outside 0 to 65,535).
ASMMDB_TYPE_DEVICE_INFO* db_asmm_create_type_device_info(ASMMDB_SYMBOL name, ASMMDB_SYMBOL family,
                                                         ASMMDB_SYMBOL icd_device, ASMMDB_SYMBOL icd_version,
                                                         std::int32_t count);
ASMMDB_TYPE_SECTOR_PLAN* db_asmm_create_type_sector_plan(const std::vector<ASMMDB_SYMBOL>& modules);
// A new device of `factory` owning `info`, without a plan.
ASMMDB_ITYPE_DEVICE_SETTABLE* db_asmm_create_type_device(ASMMDB_ITYPE_FACTORY* factory,
                                                         ASMMDB_ITYPE_DEVICE_INFO_SETTABLE* info);
