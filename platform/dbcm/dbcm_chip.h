// The configuration model of one chip: the settings of every block instance
// of a device, reached through instance handles, and the constraint solver
// that completes them.
//
// A chip allocates the setting storage of each instance when it is made, so
// writes through handles of distinct instances touch no shared state and may
// run in parallel. A handle is a small value (chip, instance id, intent) that
// copies as three words; its branch is made from the tree when asked for.
// Every copy reads and writes the chip's one model, and a later setting of an
// attribute overwrites the earlier one.
//
//     DBCM_CHIP chip(device);
//     DBCM_INSTANCE lab = chip.get_instance(lab_id);
//     DBCM_INSTANCE cell = lab.get_child_instance(cell_name);
//     cell.set_symbol(mode, value);                         // custom attribute
//     cell.set_bitvec(mask, KTL_BOOL_VECTOR(4, true));      // direct attribute
//     chip.write_heir_debug_file(out, lab_id);
//
// A sparse chip (DBCM_CHIP_KIND_SPARSE) holds a part of the device: the
// instances whose ids it was made with, in that order (get_instance_ids).
// Its handles reach every instance of the device as a full chip's do.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ktl/ktl_bool_vector.h"
#include "platform/dbcm/dbcm_device.h"

class DBCM_CHIP;

class DBCM_INSTANCE {
  public:
    DBCM_INSTANCE() = default;

    // A handle without an intent stands for no instance.
    bool is_valid() const { return m_chip != nullptr && m_intent != nullptr; }
    std::int32_t get_id() const { return m_id; }
    // The instance's branch with absolute values (the tree's get_branch);
    // the empty branch (node -1) for an invalid handle.
    DBCM_BRANCH get_branch() const;
    const DBCM_INTENT* get_intent() const { return m_intent; }
    // The chip the handle writes into; null for an invalid handle.
    DBCM_CHIP* get_chip() const { return m_chip; }

    // The enclosing instance; an invalid handle at a root.
    DBCM_INSTANCE get_parent_instance() const;
    bool has_child_instance(KSYM name) const;
    // The child named `name`; an invalid handle when none.
    DBCM_INSTANCE get_child_instance(KSYM name) const;

    // Whether the attribute exists (of that kind) and holds a value.
    bool custom_attr_exists_and_set(KSYM name) const;
    bool direct_attr_exists_and_set(KSYM name) const;
    // The value set; the null symbol or an empty vector when none.
    KSYM get_symbol(KSYM name) const;
    KTL_BOOL_VECTOR get_bitvec(KSYM name) const;

    // Sets a custom attribute to a legal value; false (nothing set) otherwise.
    bool set_symbol(KSYM name, KSYM value);
    // Sets custom attribute `name` to `value`, which the caller has found the
    // intent's definition of `name` to accept (for a writer that checks each
    // value once for many instances of an intent); false, nothing set, for
    // an invalid handle. Inline, below.
    bool set_accepted_symbol(KSYM name, KSYM value);
    // Removes the value of a custom attribute; false when none was set.
    bool unset_symbol(KSYM name);
    // Sets a custom attribute that the intent has and that holds no value
    // yet to a legal value; false (nothing set) otherwise.
    bool set_symbol_if_valid_and_missing(KSYM name, KSYM value);
    // The same for a caller that has looked up `definition`, the intent's
    // definition of `name` (null when the intent has none), once for many
    // instances of the intent. Inline, below.
    bool set_symbol_if_valid_and_missing(KSYM name, KSYM value, const DBCM_ATTRIBUTE_DEFINITION* definition);
    // The value of a custom attribute that the intent has; the null symbol
    // when it has none or holds no value.
    KSYM get_symbol_if_valid(KSYM name) const;
    // The child named `name`; an invalid handle when none (also for an
    // invalid handle or the null symbol).
    DBCM_INSTANCE get_child_instance_if_valid(KSYM name) const {
        return name.is_null() ? DBCM_INSTANCE() : get_child_instance(name);
    }
    // Sets a direct attribute to a vector of its width; false (nothing set) otherwise.
    bool set_bitvec(KSYM name, const KTL_BOOL_VECTOR& value);
    // The instance's name in its parent; the null symbol for an invalid handle.
    KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> get_name_symbol() const;
    // Clears every setting of this instance (not of its descendants).
    void reset_all();
    // Gives every custom attribute of the intent its default: those without
    // a value, or, with `overwrite`, all of them.
    void populate_with_default_values(bool overwrite);

  private:
    friend class DBCM_CHIP;
    DBCM_INSTANCE(DBCM_CHIP* chip, std::int32_t id, const DBCM_INTENT* intent)
        : m_chip(chip), m_id(id), m_intent(intent) {}
    DBCM_CHIP* m_chip = nullptr;
    std::int32_t m_id = DBCM_TREE::INVALID;
    const DBCM_INTENT* m_intent = nullptr;
};

enum DBCM_CHIP_KIND : int { DBCM_CHIP_KIND_FULL = 0, DBCM_CHIP_KIND_SPARSE = 1 };

class DBCM_CHIP {
  public:
    // `device` must not be null (not owned).
    explicit DBCM_CHIP(const DBCM_DEVICE* device);
    // A sparse chip of the instances `instance_ids` of `device`.
    DBCM_CHIP(const DBCM_DEVICE* device, std::vector<std::int32_t> instance_ids);
    DBCM_CHIP(const DBCM_CHIP&) = delete;
    DBCM_CHIP& operator=(const DBCM_CHIP&) = delete;

    const DBCM_DEVICE* get_device() const { return m_device; }
    DBCM_CHIP_KIND get_kind() const { return m_kind; }
    // The instances a sparse chip was made with, in that order; empty for a full chip.
    const std::vector<std::int32_t>& get_instance_ids() const { return m_instance_ids; }
    // The handle of `instance_id`; invalid outside the device.
    DBCM_INSTANCE get_instance(std::int32_t instance_id);
    // The handle of `instance`, an intent instance of the chip's device (as
    // get_intent_instance answers it; null gives an invalid handle), for a
    // caller that holds it already.
    DBCM_INSTANCE get_instance(const DBCM_INTENT_INSTANCE* instance) {
        if (instance == nullptr) return DBCM_INSTANCE();
        return DBCM_INSTANCE(this, instance->get_id(), instance->get_intent());
    }
    // Writes the instance and its descendants, depth-first in build order,
    // one line per instance ("<name> <type> [<id>]") and one per setting
    // ("  <attribute> = <value>", by attribute name), indented by depth.
    void write_heir_debug_file(std::ostream& out, std::int32_t instance_id) const;

  private:
    friend class DBCM_INSTANCE;
    // The custom settings of one instance, (attribute, value) by attribute
    // in symbol order. An instance holds a few: the first INLINE live in the
    // chip's own record, so most instances allocate nothing; more move to
    // one block of their own.
    class SYMBOL_SETTINGS {
      public:
        using ENTRY = std::pair<KSYM, KSYM>;
        SYMBOL_SETTINGS() = default;
        SYMBOL_SETTINGS(SYMBOL_SETTINGS&& other) noexcept;
        SYMBOL_SETTINGS& operator=(SYMBOL_SETTINGS&& other) noexcept;
        SYMBOL_SETTINGS(const SYMBOL_SETTINGS&) = delete;
        SYMBOL_SETTINGS& operator=(const SYMBOL_SETTINGS&) = delete;
        ~SYMBOL_SETTINGS() = default;

        ENTRY* begin() { return data(); }
        ENTRY* end() { return data() + m_size; }
        const ENTRY* begin() const { return data(); }
        const ENTRY* end() const { return data() + m_size; }
        // Adds (name, value) in attribute order, or with `overwrite`
        // replaces the value; false when the attribute held a value and was
        // kept. Inline for DBCM_INSTANCE's inline set_accepted_symbol.
        bool store(KSYM name, KSYM value, bool overwrite) {
            ENTRY* const first = data();
            ENTRY* const last = first + m_size;
            // A few entries are passed over faster than halved.
            ENTRY* at = first;
            if (m_size <= INLINE) {
                while (at != last && at->first < name) ++at;
            } else {
                at =
                    std::lower_bound(first, last, name, [](const ENTRY& entry, KSYM key) { return entry.first < key; });
            }
            if (at != last && at->first == name) {
                if (overwrite) at->second = value;
                return overwrite;
            }
            if (m_size == m_capacity) {
                insert(at, {name, value});  // the list moves to a larger block
                return true;
            }
            std::move_backward(at, last, last + 1);
            *at = {name, value};
            ++m_size;
            return true;
        }
        // Inserts `entry` before `at` (a position of this list).
        void insert(ENTRY* at, ENTRY entry);
        void erase(ENTRY* at);
        void clear();

      private:
        static constexpr std::uint32_t INLINE = 4;
        ENTRY* data() { return m_heap ? m_heap.get() : m_inline; }
        const ENTRY* data() const { return m_heap ? m_heap.get() : m_inline; }

        std::uint32_t m_size = 0;
        std::uint32_t m_capacity = INLINE;
        ENTRY m_inline[INLINE];
        std::unique_ptr<ENTRY[]> m_heap;  // null while the entries fit inline
    };
    using BITVEC_SETTINGS = std::map<KSYM, KTL_BOOL_VECTOR>;
    // One cache line per instance: the direct settings, which few instances
    // hold, are a map of their own made at the first.
    struct alignas(64) SETTINGS {
        SYMBOL_SETTINGS m_symbols;
        std::unique_ptr<BITVEC_SETTINGS> m_bitvecs;  // null: none
    };
    SETTINGS& settings(std::int32_t id) { return m_settings[static_cast<std::size_t>(id)]; }
    const SETTINGS& settings(std::int32_t id) const { return m_settings[static_cast<std::size_t>(id)]; }

    const DBCM_DEVICE* m_device;
    DBCM_CHIP_KIND m_kind = DBCM_CHIP_KIND_FULL;
    std::vector<std::int32_t> m_instance_ids;
    std::vector<SETTINGS> m_settings;  // by instance id, made with the chip
};

// Handles are made inline: one that a call returns through memory is read
// back in wider loads than the stores that wrote it, and the loads wait.
inline DBCM_INSTANCE DBCM_CHIP::get_instance(std::int32_t instance_id) {
    const DBCM_INTENT_INSTANCE* instance = m_device->get_intent_instance(instance_id);
    if (instance == nullptr) return DBCM_INSTANCE();
    return DBCM_INSTANCE(this, instance_id, instance->get_intent());
}

inline DBCM_INSTANCE DBCM_INSTANCE::get_child_instance(KSYM name) const {
    if (!is_valid()) return DBCM_INSTANCE();
    return m_chip->get_instance(m_chip->get_device()->get_tree()->get_child(m_id, name));
}

inline bool DBCM_INSTANCE::set_symbol_if_valid_and_missing(KSYM name, KSYM value,
                                                           const DBCM_ATTRIBUTE_DEFINITION* definition) {
    if (!is_valid() || definition == nullptr || !definition->accepts(value)) return false;
    return m_chip->settings(m_id).m_symbols.store(name, value, false);
}

inline bool DBCM_INSTANCE::set_accepted_symbol(KSYM name, KSYM value) {
    if (!is_valid()) return false;
    m_chip->settings(m_id).m_symbols.store(name, value, true);
    return true;
}

// The constraint solver of a device. The stand-in's solve answers what the
// test script says: success (the default), or failure with a text.
class DBCM_CONSTRA_SOLVER {
  public:
    virtual ~DBCM_CONSTRA_SOLVER() = default;
    // True on success; otherwise false with `error` set.
    virtual bool solve(const DBCM_INSTANCE& instance, std::string& error, bool verbose);

    // Test API: how every solver answers from now on.
    static void script_success();
    static void script_failure(const std::string& error);
};

// A new solver of `device` (the caller owns it); null without a device.
std::unique_ptr<DBCM_CONSTRA_SOLVER> constra_create_s3_solver(const DBCM_DEVICE* device);

// The rule-based solver of a device. The stand-in completes an instance and
// its descendants by giving every custom attribute without a value its
// default, unless a test scripted the instance (by name) to fail.
//
//     DBCM_RBC_SOLVER::script_failure(name, "no rule");   // that instance fails
//     std::string error;
//     bool ok = get_s3_rbc_solver(device)->solve(instance, error, &trace);
class DBCM_RBC_SOLVER {
  public:
    // True with the settings completed; false with `error` set and nothing
    // changed. With a trace stream, writes a line per instance it completes
    // and the outcome.
    bool solve(DBCM_INSTANCE instance, std::string& error, std::ostream* trace) const;

    // Test API: the instance named `name` fails with `error` from now on;
    // clear_script makes every instance pass again.
    static void script_failure(KSYM name, const std::string& error);
    static void clear_script();
};

// The solver of `device`, owned by the configuration model; null without a device.
const DBCM_RBC_SOLVER* get_s3_rbc_solver(const DBCM_DEVICE* device);
