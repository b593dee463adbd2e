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
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ddb/asmmdb/asmmdb_type_bounds.h"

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
};

class ASMMDB_ITYPE_SECTOR_SETTABLE : public ASMMDB_ITYPE_SECTOR {
  public:
    virtual void set_device(const ASMMDB_ITYPE_DEVICE* device) = 0;
    // Copies the device bounds of this sector's module from the device's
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
    void set_device(const ASMMDB_ITYPE_DEVICE* device) override { m_device = device; }
    void close() override;

    void set_module(ASMMDB_SYMBOL module) { m_module = module; }
    bool is_badd_major() const { return m_badd_major; }
    const ASMMDB_ITYPE_DEVICE* get_device() const { return m_device; }

  private:
    // The linear offset of (data, address) in this sector's order, both
    // checked against the SOF bound's widths.
    std::uint32_t linear_offset(std::int64_t data, std::int64_t add, std::uint32_t data_width,
                                std::uint32_t add_width) const;

    const ASMMDB_ITYPE_DEVICE* m_device = nullptr;
    bool m_badd_major = false;
    std::string m_json;
    ASMMDB_TYPE_DBOUNDS m_bounds;
    ASMMDB_TYPE_DBOUNDS m_sof_bounds;
    ASMMDB_SYMBOL m_module;
};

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
