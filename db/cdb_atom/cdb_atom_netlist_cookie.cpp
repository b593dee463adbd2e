// The largest atom id of a netlist walk and the netlist cookie (see
// cdb_atom_netlist_cookie.h for the recipe).
//
// All cookie arithmetic wraps in unsigned 64 bits: unsigned 32-bit values
// are widened without sign, signed ones (kinds, port types, ids) with sign,
// and v + 1 of an unsigned 32-bit v is formed in 32 bits.
#include "db/cdb_atom/cdb_atom_netlist_cookie.h"

#include <algorithm>
#include <vector>

#include "db/cdb_atom/cdb_atom_check.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "ktl/ktl_hash_lite_sys.h"
#include "platform/cfg/cfg.h"
#include "platform/mem/mem_initializer.h"

#define CDB_ATOM_SOURCE_UNIT "db/cdb_atom/cdb_atom_netlist_utils"

namespace {

MEM_INITIALIZER s_mem_initializer("CDB_ATOM");

// Read at the first cookie computation and kept for the process.
bool ignore_atom_ids() {
    static const bool ignore = cfg_is_on("cdb_netlist_cookie_ignore_atom_ids", false);
    return ignore;
}
bool ignore_name_ids() {
    static const bool ignore = cfg_is_on("cdb_netlist_cookie_ignore_name_ids", false);
    return ignore;
}

std::uint64_t widen(std::uint32_t value) { return value; }
std::uint64_t widen(std::int32_t value) { return static_cast<std::uint64_t>(static_cast<std::int64_t>(value)); }

// An id the dense vector can hold: ids are compared as signed values.
std::int32_t signed_id_of(const CDB_ATOM_NODE* atom) {
    CDB_ATOM_CHECK(atom->get_id() < 0x80000000u, "atom_node->get_id() < 0x80000000u");
    return static_cast<std::int32_t>(atom->get_id());
}

// name(x): the name id itself, or its order of first appearance.
class NAME_NUMBERING {
  public:
    explicit NAME_NUMBERING(bool by_first_appearance) : m_by_first_appearance(by_first_appearance) {}

    std::uint32_t operator()(std::uint32_t name_id) {
        if (!m_by_first_appearance) return name_id;
        return m_ordinals.insert_impl(name_id, m_next).second ? m_next++ : m_ordinals.find(name_id)->second;
    }

  private:
    bool m_by_first_appearance;
    // Hashes a name id as itself; the table is allocated at the first insertion.
    KTL_HASH_LITE<unsigned int, unsigned int> m_ordinals;
    std::uint32_t m_next = 0;
};

}  // namespace

std::int32_t cdb_get_max_atom_id_from_atom_netlist(const CDB_ATOM_NETLIST* netlist, CDB_TRAVERSE traverse) {
    CDB_ATOM_CHECK(netlist != nullptr, "atom_netlist != nullptr");
    std::int32_t max_atom_id = -1;
    std::uint64_t size = 0;
    for (const CDB_ATOM_NODE* atom : netlist->nodes(traverse)) {
        max_atom_id = std::max(max_atom_id, signed_id_of(atom));
        ++size;
    }
    CDB_ATOM_CHECK(size <= static_cast<std::uint64_t>(static_cast<std::int64_t>(max_atom_id) + 1),
                   "size <= (max_atom_id + 1)");
    return max_atom_id;
}

std::uint64_t cdb_get_atom_netlist_cookie(const CDB_ATOM_NETLIST* netlist, CDB_TRAVERSE traverse) {
    const bool by_rank = ignore_atom_ids();
    const bool by_first_appearance = ignore_name_ids();
    const std::int32_t max_atom_id = cdb_get_max_atom_id_from_atom_netlist(netlist, traverse);
    if (max_atom_id == -1) return 0;

    std::vector<const CDB_ATOM_NODE*> atom_node_vector(static_cast<std::size_t>(max_atom_id) + 1, nullptr);
    for (const CDB_ATOM_NODE* atom_node : netlist->nodes(traverse)) {
        const CDB_ATOM_NODE*& slot = atom_node_vector[static_cast<std::size_t>(signed_id_of(atom_node))];
        CDB_ATOM_CHECK(slot == nullptr, "atom_node_vector[atom_node->get_id()] == nullptr");
        slot = atom_node;
    }

    NAME_NUMBERING name(by_first_appearance);
    std::uint64_t cookie = 0;
    std::uint64_t rank = 0;
    for (std::int32_t id = 0; id <= max_atom_id; ++id) {
        const std::uint64_t weight = widen(id) + 1;
        const CDB_ATOM_NODE* const atom = atom_node_vector[static_cast<std::size_t>(id)];
        if (atom == nullptr) {
            if (!by_rank) cookie += weight;
            continue;
        }
        const std::int32_t kind = atom->get_basic_type();
        std::uint64_t h = widen(kind + 1) * widen(static_cast<std::uint32_t>(name(atom->get_instance_name_id()) + 1));
        const std::uint32_t location = atom->get_location_index();
        if (location != 0xFFFFFFFFu) h *= widen(static_cast<std::uint32_t>(location + 1));
        std::uint64_t position = 2;
        for (const CDB_ATOM_OTERM* oterm : atom->coterms()) {
            const std::uint32_t oterm_name = name(oterm->get_instance_name_id());
            h += widen(oterm_name) * widen(static_cast<std::int32_t>(oterm->get_any_usage_as())) * position;
            ++position;
        }
        for (const CDB_ATOM_ITERM* iterm : atom->citerms()) {
            const CDB_ATOM_OTERM* const source = iterm->get_source(traverse);
            const std::uint32_t source_name = name(source != nullptr ? source->get_instance_name_id() : 0u);
            h += widen(static_cast<std::int32_t>(iterm->get_any_usage_as())) * position *
                 widen(static_cast<std::uint32_t>(source_name + 1));
            ++position;
        }
        if (by_rank) {
            ++rank;
            cookie += h * rank;
        } else {
            cookie += h * weight;
        }
    }
    return cookie;
}
