// Constraint stores: constraints that relate groups of netlist objects.
//
// Model
// -----
// A constraint has a type, an optional text, an optional integer, a map of
// named values (each possibly unset) and an ordered list of slots. A slot has
// a name and an ordered set of targets: the netlist objects the constraint
// relates in that role. A target is a variant of object pointers; two targets
// are equal when kind (the variant's index) and address are equal, and they
// are ordered by kind first, then by address.
//
// A store (CDB_CONSTRAINTS_T) keeps the ids of its constraints in its own
// order and a depot (CDB_CONSTRAINTS_DEPOT) with the records by id and, for
// every target, the set of (constraint id, slot index) pairs that hold it:
//
//     depot.m_constraints           id -> record { type, text, int, values, slots[ {name, targets} ] }
//     depot.m_target_to_constraints target -> { (id, slot), ... }
//
// Invariant: a target is in the targets of slot s of constraint c exactly
// when (c, s) is in the target's pair set; a target without pairs has no
// entry in the map. Every operation below keeps it.
//
// A handle (CDB_CONSTRAINT_T) names one constraint of a depot by id; it stays
// usable as long as the depot and the constraint exist.
//
// Usage
// -----
//     STORE store;
//     STORE::CONSTRAINT c = store.create_constraint(type, {"from", "to"});
//     c.set_value("delay", 3);
//     c.add_target(0, TARGET(source_atom));
//     c.add_target(1, TARGET(sink_iterm));
//     for (const auto& [handle, slot] : store.constraints_with_target(TARGET(source_atom))) ...;
//     store.dump(std::cout, CDB_CONSTRAINTS_DETAIL::SIMPLE_TARGET_PRINTER(),
//                CDB_CONSTRAINTS_DETAIL::SIMPLE_VALUE_PRINTER());
//
// Errors: a null target is the internal error "nullptr detected!"; an unknown
// constraint id throws std::out_of_range ("map::at"), a slot index out of
// range std::out_of_range from the slot vector; a depot found inconsistent
// while a target is removed is an internal error naming the failed check.
//
// Threads: nothing locks; a store is used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <boost/functional/hash.hpp>
#include <boost/optional.hpp>
#include <boost/range/adaptor/transformed.hpp>
#include <boost/range/iterator_range.hpp>
#include <boost/variant.hpp>

#include "platform/msg/msg_internal_error.h"

namespace CDB_CONSTRAINTS_DETAIL {

inline constexpr const char* MODULE_TAG = "CDB_ATOM";
inline constexpr const char* SOURCE_UNIT = "h/cdb_constraints";

// The address a target points at, whatever its kind.
struct TARGET_ADDRESS : boost::static_visitor<const void*> {
    template <typename T>
    const void* operator()(T* pointer) const {
        return static_cast<const void*>(pointer);
    }
};

template <typename TARGET>
const void* target_address(const TARGET& target) {
    return boost::apply_visitor(TARGET_ADDRESS(), target);
}

// Kind first, then address (a total order, also across unrelated objects).
struct TARGET_LESS {
    template <typename TARGET>
    bool operator()(const TARGET& a, const TARGET& b) const {
        if (a.which() != b.which()) return a.which() < b.which();
        return std::less<const void*>()(target_address(a), target_address(b));
    }
};

// A (constraint id, slot index) pair hashes as 7 * id + slot.
struct PAIR_HASH {
    std::size_t operator()(const std::pair<std::int32_t, std::int32_t>& pair) const noexcept {
        return static_cast<std::size_t>(7 * static_cast<std::int64_t>(pair.first) + pair.second);
    }
};

// Writes a target as its address followed by a blank.
struct SIMPLE_TARGET_PRINTER {
    template <typename TARGET>
    void operator()(std::ostream& os, const TARGET& target) const {
        os << target_address(target) << " ";
    }
};

// Writes an optional value: nothing on a stream in a failed state, "--" when
// unset, else a blank and the value (a float as a double, a bool as 1 or 0).
struct SIMPLE_VALUE_PRINTER {
    template <typename VALUE>
    void operator()(std::ostream& os, const boost::optional<VALUE>& value) const {
        if (!os.good()) return;
        if (!value) {
            os << "--";
            return;
        }
        os << " ";
        boost::apply_visitor(WRITE{os}, *value);
    }

  private:
    struct WRITE : boost::static_visitor<void> {
        std::ostream& os;
        explicit WRITE(std::ostream& stream) : os(stream) {}
        void operator()(const std::string& text) const { os << text; }
        void operator()(std::int32_t number) const { os << number; }
        void operator()(float number) const { os << static_cast<double>(number); }
        void operator()(bool flag) const { os << (flag ? 1 : 0); }
    };
};

}  // namespace CDB_CONSTRAINTS_DETAIL

// One constraint's record.
template <typename TARGET, typename TYPE, typename VALUE_NAME, typename VALUE, typename SLOT_NAME>
struct CDB_CONSTRAINT_RECORD {
    struct SLOT {
        SLOT_NAME name;
        std::set<TARGET, CDB_CONSTRAINTS_DETAIL::TARGET_LESS> targets;
    };

    TYPE type;
    boost::optional<std::string> text;
    boost::optional<std::int32_t> number;
    std::map<VALUE_NAME, boost::optional<VALUE>> values;
    std::vector<SLOT> slot_list;
};

template <typename TARGET, typename TYPE, typename VALUE_NAME, typename VALUE, typename SLOT_NAME, typename SOBJ>
class CDB_CONSTRAINTS_DEPOT {
  public:
    using PAIR = std::pair<std::int32_t, std::int32_t>;  // constraint id, slot index
    using PAIR_SET = std::unordered_set<PAIR, CDB_CONSTRAINTS_DETAIL::PAIR_HASH>;
    using PAIR_RANGE = boost::iterator_range<typename PAIR_SET::const_iterator>;
    using RECORD = CDB_CONSTRAINT_RECORD<TARGET, TYPE, VALUE_NAME, VALUE, SLOT_NAME>;

    // The pairs of `target` in hash-set order; empty when it is in no constraint.
    PAIR_RANGE constraints_with_target(const TARGET& target) const {
        const auto it = m_target_to_constraints.find(target);
        const PAIR_SET& pairs = it == m_target_to_constraints.end() ? m_empty : it->second;
        return PAIR_RANGE(pairs.begin(), pairs.end());
    }
    bool has_target(const TARGET& target) const {
        return !m_target_to_constraints.empty() && m_target_to_constraints.count(target) != 0;
    }

    // Adds `target` to slot `slot` of constraint `id` (once: a target already
    // there stays there once).
    void add_target(std::int32_t id, std::int32_t slot, const TARGET& target) {
        if (CDB_CONSTRAINTS_DETAIL::target_address(target) == nullptr) {
            MSG_INTERNAL_ERROR::report("nullptr detected!", CDB_CONSTRAINTS_DETAIL::MODULE_TAG,
                                       CDB_CONSTRAINTS_DETAIL::SOURCE_UNIT, __LINE__);
        }
        RECORD& record = m_constraints.at(id);
        record.slot_list.at(static_cast<std::size_t>(slot)).targets.insert(target);
        m_target_to_constraints[target].insert(PAIR(id, slot));
    }

    // Takes `target` out of slot `slot` of constraint `id`, where it must be.
    void remove_target(std::int32_t id, std::int32_t slot, const TARGET& target) {
        RECORD& record = m_constraints.at(id);
        auto& targets = record.slot_list.at(static_cast<std::size_t>(slot)).targets;
        const auto itr = targets.find(target);
        if (itr == targets.end()) fail("itr!=targets.end()", __LINE__);
        targets.erase(itr);
        const auto itr2 = m_target_to_constraints.find(target);
        if (itr2 == m_target_to_constraints.end()) fail("itr2!=m_target_to_constraints.end()", __LINE__);
        const std::size_t erased = itr2->second.erase(PAIR(id, slot));
        if (erased != 1) fail("erased==1", __LINE__);
        if (itr2->second.empty()) m_target_to_constraints.erase(itr2);
    }

    // The record of constraint `id`; std::out_of_range ("map::at") when unknown.
    RECORD& get_record(std::int32_t id) { return m_constraints.at(id); }
    const RECORD& get_record(std::int32_t id) const { return m_constraints.at(id); }
    bool has_record(std::int32_t id) const { return m_constraints.count(id) != 0; }
    // A new, empty record under `id`, which must be free.
    RECORD& create_record(std::int32_t id, TYPE type) {
        RECORD& record = m_constraints[id];
        record.type = type;
        return record;
    }

    // The number of targets that are in at least one constraint.
    std::size_t get_target_count() const { return m_target_to_constraints.size(); }

  private:
    [[noreturn]] static void fail(const char* text, int line) {
        MSG_INTERNAL_ERROR::report(text, CDB_CONSTRAINTS_DETAIL::MODULE_TAG, CDB_CONSTRAINTS_DETAIL::SOURCE_UNIT, line);
    }

    PAIR_SET m_empty;
    std::map<std::int32_t, RECORD> m_constraints;
    std::unordered_map<TARGET, PAIR_SET, boost::hash<TARGET>> m_target_to_constraints;
};

// A handle on one constraint of a depot.
template <typename TARGET, typename TYPE, typename VALUE_NAME, typename VALUE, typename SLOT_NAME, typename SOBJ,
          bool IS_CONST>
class CDB_CONSTRAINT_T {
  public:
    using DEPOT = CDB_CONSTRAINTS_DEPOT<TARGET, TYPE, VALUE_NAME, VALUE, SLOT_NAME, SOBJ>;
    using RECORD = typename DEPOT::RECORD;

    CDB_CONSTRAINT_T(DEPOT* depot, std::int32_t id) : m_depot(depot), m_id(id) {}

    std::int32_t get_id() const { return m_id; }
    DEPOT* get_depot() const { return m_depot; }
    const RECORD& get_record() const { return m_depot->get_record(m_id); }

    TYPE get_type() const { return get_record().type; }
    const boost::optional<std::string>& get_text() const { return get_record().text; }
    const boost::optional<std::int32_t>& get_number() const { return get_record().number; }
    void set_text(std::string text) { record().text = std::move(text); }
    void set_number(std::int32_t number) { record().number = number; }
    // Sets (or, with an empty optional, unsets) the value `name`.
    void set_value(const VALUE_NAME& name, boost::optional<VALUE> value) { record().values[name] = std::move(value); }

    std::size_t get_slot_count() const { return get_record().slot_list.size(); }
    const SLOT_NAME& get_slot_name(std::int32_t slot) const {
        return get_record().slot_list.at(static_cast<std::size_t>(slot)).name;
    }
    const auto& get_targets(std::int32_t slot) const {
        return get_record().slot_list.at(static_cast<std::size_t>(slot)).targets;
    }
    void add_target(std::int32_t slot, const TARGET& target) { m_depot->add_target(m_id, slot, target); }

    bool operator==(const CDB_CONSTRAINT_T& other) const { return m_depot == other.m_depot && m_id == other.m_id; }

  private:
    RECORD& record() {
        static_assert(!IS_CONST, "a const handle cannot change its constraint");
        return m_depot->get_record(m_id);
    }

    DEPOT* m_depot;
    std::int32_t m_id;
};

template <typename TARGET, typename TYPE, typename VALUE_NAME, typename VALUE, typename SLOT_NAME, typename SOBJ>
class CDB_CONSTRAINTS_T {
  public:
    using TARGET_TYPE = TARGET;
    using DEPOT = CDB_CONSTRAINTS_DEPOT<TARGET, TYPE, VALUE_NAME, VALUE, SLOT_NAME, SOBJ>;
    using CONSTRAINT = CDB_CONSTRAINT_T<TARGET, TYPE, VALUE_NAME, VALUE, SLOT_NAME, SOBJ, false>;
    using HANDLE_AND_SLOT = std::pair<CONSTRAINT, std::int32_t>;

    CDB_CONSTRAINTS_T() = default;
    CDB_CONSTRAINTS_T(const CDB_CONSTRAINTS_T&) = delete;
    CDB_CONSTRAINTS_T& operator=(const CDB_CONSTRAINTS_T&) = delete;

    DEPOT& get_depot() { return m_depot; }
    const DEPOT& get_depot() const { return m_depot; }
    // The constraint ids in the store's order (the order of the dump).
    const std::vector<std::int32_t>& get_constraint_ids() const { return m_ids; }

    // A new constraint of `type` with one empty slot per name, appended to
    // the store's order.
    CONSTRAINT create_constraint(TYPE type, const std::vector<SLOT_NAME>& slot_names) {
        while (m_depot.has_record(m_next_id)) ++m_next_id;
        const std::int32_t id = m_next_id++;
        auto& record = m_depot.create_record(id, type);
        for (const SLOT_NAME& name : slot_names) record.slot_list.push_back({name, {}});
        m_ids.push_back(id);
        return CONSTRAINT(&m_depot, id);
    }

    // The constraints and slots that hold `target`, as (handle, slot index)
    // pairs in the depot's order.
    auto constraints_with_target(const TARGET& target) {
        return m_depot.constraints_with_target(target) | boost::adaptors::transformed(TO_HANDLE{&m_depot});
    }

    // Writes every constraint, in the store's order, as two lines (see below).
    template <typename TARGET_PRINTER, typename VALUE_PRINTER>
    void dump(std::ostream& os, const TARGET_PRINTER& print_target, const VALUE_PRINTER& print_value) const {
        for (const std::int32_t id : m_ids) {
            const auto& record = m_depot.get_record(id);
            // "### [ text][: number]"
            os << "### ";
            if (record.text) os << " " << *record.text;
            if (record.number) os << ": " << *record.number;
            os << std::endl;
            // "<type>  [name] { value }  ... [slot] { target target  }"
            os << record.type << " ";
            for (const auto& [name, value] : record.values) {
                os << " [" << name << "] { ";
                print_value(os, value);
                os << " } ";
            }
            for (const auto& slot : record.slot_list) {
                os << " [" << slot.name << "] { ";
                for (const TARGET& target : slot.targets) print_target(os, target);
                os << " }";
            }
            os << std::endl;
        }
    }

  private:
    struct TO_HANDLE {
        DEPOT* depot = nullptr;
        HANDLE_AND_SLOT operator()(const typename DEPOT::PAIR& pair) const {
            return HANDLE_AND_SLOT(CONSTRAINT(depot, pair.first), pair.second);
        }
    };

    std::vector<std::int32_t> m_ids;
    DEPOT m_depot;
    std::int32_t m_next_id = 0;
};
