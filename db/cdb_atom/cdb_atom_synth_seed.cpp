// Synthesis seeds and walk orders (see cdb_atom_synth_seed.h), a netlist's
// synthesis information, and the renumbering of a netlist's atom ids.
#include "db/cdb_atom/cdb_atom_synth_seed.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <utility>

#include "db/cdb_atom/cdb_atom_check.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_atom_netlist_synth_info.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "ktl/ktl_hash_lite_sys.h"
#include "platform/cfg/cfg.h"
#include "platform/fac/kcu_facade_util.h"
#include "platform/hdb/hdb_option.h"
#include "platform/ksym/ksym.h"
#include "platform/mem/mem_initializer.h"

#define CDB_ATOM_SOURCE_UNIT "db/cdb_atom/cdb_atom_synth_seed"

namespace {

MEM_INITIALIZER s_mem_initializer("CDB_ATOM");

bool s_synthesis_is_running_in_parallel = false;

// The seed in force and whether the project's settings were consulted.
unsigned int s_synth_seed = 1;
bool s_synth_seed_looked_up = false;

// The byte generator's state table and indices.
unsigned char s_rand_table[256] = {};
unsigned char s_rand_x = 0;
unsigned char s_rand_y = 0;

unsigned int using_seed(unsigned int seed) {
    msg_vdebug_impl(MSG_D_LEVEL_2, "Using synthesis seed %d", static_cast<int>(seed));
    return seed;
}

unsigned int gcd(unsigned int a, unsigned int b) {
    while (b != 0) {
        const unsigned int r = a % b;
        a = b;
        b = r;
    }
    return a;
}

// The dynamic atoms' parameter that names the atom id of their complement.
CDB_ATOM_NODE::CGA_PARAM_SYMBOL complement_io_id_param() {
    static const CDB_ATOM_NODE::CGA_PARAM_SYMBOL s_param(
        KSYM::use(KSYM::use_namespace(ksym_get_debug_string(KSYM_NAMESPACE_CGA_PARAM)), "INT_COMPLEMENT_IO_ID"));
    return s_param;
}

}  // namespace

// ---------------------------------------------------------------- parallel synthesis
bool cdb_atom_synthesis_is_running_in_parallel() { return s_synthesis_is_running_in_parallel; }
void cdb_atom_set_synthesis_running_in_parallel() { s_synthesis_is_running_in_parallel = true; }
void cdb_atom_clear_synthesis_running_in_parallel() { s_synthesis_is_running_in_parallel = false; }

// ---------------------------------------------------------------- the seed
unsigned int cdb_atom_get_synth_seed() {
    const bool scramble = cfg_is_on("cdb_atom_scramble_synth_seed", true);
    if (s_synthesis_is_running_in_parallel) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "Parallel synthesis is using seed 1");
        return 1;
    }
    if (s_synth_seed_looked_up) return s_synth_seed;

    const KCU_FACADE* const facade = KCU_FACADE_UTIL::get_instance().get_facade();
    if (facade == nullptr) return using_seed(s_synth_seed);

    s_synth_seed_looked_up = true;
    const HDB_DERIVED_OPTION<int>* const option =
        HDB_DERIVED_OPTION<int>::get_single_option(facade->get_option_interface(), ACF_VARIABLE_SYNTHESIS_SEED, true);
    if (option == nullptr) return using_seed(s_synth_seed);
    const int value = option->get_value();
    if (value < 1) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "WARNING: Ignoring synthesis seed with value %d", value);
        return using_seed(s_synth_seed);
    }

    s_synth_seed = static_cast<unsigned int>(value);
    if (value == 1 || !scramble) return using_seed(s_synth_seed);

    char key[64];
    std::snprintf(key, sizeof(key), "synthesis seed %d/%d/%d/%d", value, value, value, value);
    cdb_atom_rand_byte(true, key);
    s_synth_seed = cdb_atom_rand_number();
    msg_vdebug_impl(MSG_D_LEVEL_2, "Using scrambled synthesis seed %d based on original seed %d",
                    static_cast<int>(s_synth_seed), value);
    return using_seed(s_synth_seed);
}

// ---------------------------------------------------------------- the byte generator
int cdb_atom_rand_byte(bool reseed, const char* key) {
    CDB_ATOM_CHECK(!s_synthesis_is_running_in_parallel, "These statics won't work right with multithreading");
    unsigned char* const table = s_rand_table;
    if (reseed) {
        CDB_ATOM_CHECK(key != nullptr, "seed");
        const std::size_t length = std::min<std::size_t>(std::strlen(key), 256);
        CDB_ATOM_CHECK(length > 0, "key_length > 0");
        for (int i = 0; i < 256; ++i) table[i] = static_cast<unsigned char>(i);
        unsigned int j = 1;
        for (unsigned int i = 0; i < 256; ++i) {
            const unsigned int p = (i + 2) % 256;
            const unsigned int t = table[p];
            j = ((j + t) % 256) ^ static_cast<unsigned char>(key[i % length]);
            std::swap(table[p], table[j]);
        }
        s_rand_x = 1;
        s_rand_y = static_cast<unsigned char>(j);
        return 0;
    }
    s_rand_x = static_cast<unsigned char>(s_rand_x + 1);
    const unsigned char a = table[s_rand_x];
    s_rand_y = static_cast<unsigned char>(s_rand_y + a);
    std::swap(table[s_rand_x], table[s_rand_y]);
    return table[static_cast<unsigned char>(a + table[s_rand_x])];
}

unsigned int cdb_atom_rand_number() {
    unsigned int number = 0;
    for (int i = 0; i < 4; ++i) number = number * 256u + static_cast<unsigned int>(cdb_atom_rand_byte(false, nullptr));
    return number;
}

// ---------------------------------------------------------------- walk orders
bool cdb_atom_check_coprime(unsigned int a, unsigned int b) { return gcd(a, b) == 1; }

unsigned int cdb_atom_find_first_coprime_number(unsigned int n, unsigned int seed) {
    if (n < 3) return 1;
    unsigned int max_multiplier = n;
    if (n > 65535) {
        // Keeps (index + 1) * multiplier below 2^32 for every index below n.
        max_multiplier = 0xFFFFFFFFu / n;
        msg_vdebug_impl(MSG_D_LEVEL_2, "Modifying max multiplier from %d to %d because %d >= %d", static_cast<int>(n),
                        static_cast<int>(max_multiplier), static_cast<int>(n), 65536);
    }
    if (max_multiplier <= seed) seed %= max_multiplier;
    unsigned int s = seed == 0 ? 1 : seed;
    while (s == 0 || !cdb_atom_check_coprime(n, s)) s = (s + 1) % max_multiplier;
    CDB_ATOM_CHECK(s < max_multiplier, "s < max_multiplier");
    return s;
}

unsigned int cdb_atom_get_seeded_index(unsigned int index, unsigned int n) {
    if (s_synthesis_is_running_in_parallel) return index;
    static unsigned int s_seed = 1;
    s_seed = cdb_atom_get_synth_seed();
    // One multiplier per array length, kept until exit.
    static KTL_HASH_LITE<unsigned int, unsigned int> s_multipliers;
    if (s_seed == 1 || n < 2) return index;

    unsigned int multiplier = 0;
    const auto found = s_multipliers.find(n);
    if (found != s_multipliers.end()) {
        multiplier = found->second;
    } else {
        multiplier = cdb_atom_find_first_coprime_number(n, s_seed);
        msg_vdebug_impl(MSG_D_LEVEL_2, "Using multiplier %d for array of length %d", static_cast<int>(multiplier),
                        static_cast<int>(n));
        s_multipliers.insert_impl(n, multiplier);
    }
    CDB_ATOM_CHECK(multiplier > 0 && multiplier < n, "multiplier > 0 && multiplier < n");
    return ((index + 1) * multiplier) % n;
}

// ---------------------------------------------------------------- synthesis information
void CDB_ATOM_NETLIST::prepare_synthesis_info(bool is_partition, int partition_id, int debug_counter_start_at) {
    if (m_synth_info != nullptr) return;
    m_synth_info = new CDB_ATOM_NETLIST_SYNTH_INFO(this, is_partition, partition_id, debug_counter_start_at);
}

// ---------------------------------------------------------------- id renumbering
void CDB_ATOM_NETLIST::reindex_ids(unsigned int new_start_id,
                                   const std::function<void(unsigned int, unsigned int)>& callback) {
    // Everything that could stop the renumbering halfway is checked before
    // the first change: every entry is an atom with a valid id at its own
    // place in the id map; the new ids fit below the invalid id; and none of
    // them is held in a shared id map by an atom of another netlist.
    const std::uint64_t count = m_node_list.size();
    for (NODE_LIST_ITERATOR pos = m_node_list.begin(); pos != m_node_list.end(); ++pos) {
        const CDB_ATOM_NODE* const node = *pos;
        CDB_ATOM_CHECK(node && !node->has_invalid_id(), "node && !node->has_invalid_id()");
        if (m_id_atom_map) {
            const auto map_it = m_id_atom_map->find(node->get_id());
            CDB_ATOM_CHECK(map_it != m_id_atom_map->end(), "map_it != m_id_atom_map->end()");
            CDB_ATOM_CHECK(map_it->second != m_node_list.end(), "it != m_node_list.end()");
            CDB_ATOM_CHECK(*map_it->second == node, "*it == node");
        } else {
            // Without a map of its own the netlist could not update the id
            // maps of the atoms' owners, which would keep the old ids.
            CDB_ATOM_CHECK(!node->get_parent_netlist(), "!node->get_parent_netlist()");
        }
    }
    CDB_ATOM_CHECK(static_cast<std::uint64_t>(new_start_id) + count <= CDB_ATOM_INVALID_ID, "!is_invalid_id(new_id)");
    if (m_id_atom_map) {
        for (std::uint64_t k = 0; k < count; ++k) {
            const auto map_it = m_id_atom_map->find(static_cast<CDB_ATOM_ID>(new_start_id + k));
            if (map_it == m_id_atom_map->end()) continue;
            CDB_ATOM_CHECK((*map_it->second)->get_parent_netlist() == this, "!atom_id_is_already_in_map");
        }
    }

    {
        CDB_ATOM_ALLOW_ID_MANIPULATION allow;
        CDB_ATOM_NODE::reset_next_id(new_start_id);
    }

    // Every pair is reported before the first atom changes.
    std::unordered_map<CDB_ATOM_ID, CDB_ATOM_ID> old_to_new;
    old_to_new.max_load_factor(1.0f);
    CDB_ATOM_ID new_id = new_start_id;
    for (const CDB_ATOM_NODE* const node : m_node_list) {
        callback(node->get_id(), new_id);
        old_to_new.emplace(node->get_id(), new_id);
        ++new_id;
    }
    if (m_id_atom_map) {
        for (const CDB_ATOM_NODE* const node : m_node_list) m_id_atom_map->erase(node->get_id());
    }

    CDB_ATOM_ID assigned = new_start_id;
    for (NODE_LIST_ITERATOR pos = m_node_list.begin(); pos != m_node_list.end(); ++pos) {
        (*pos)->set_id_internal(assigned++, false);
        if (m_id_atom_map) insert_into_id_atom_map(pos);
    }

    const CDB_ATOM_NODE::CGA_PARAM_SYMBOL complement = complement_io_id_param();
    for (CDB_ATOM_NODE* const node : m_node_list) {
        if (!node->is_dynamic() || node->get_basic_type() != CDB_ATOM_BASIC_DYNAMIC_ENUM) continue;
        const int old_complement = node->get_int_parameter_value(complement);
        if (old_complement <= 0) continue;
        const auto found = old_to_new.find(static_cast<CDB_ATOM_ID>(old_complement));
        node->set_int_parameter_value(complement, found != old_to_new.end() ? static_cast<int>(found->second) : 0);
    }

    CDB_ATOM_CHECK(assigned == new_id, "new_id == new_start_id");

    // The counter goes just above the new ids, and above every id that other
    // netlists of the hierarchy still hold in the shared map.
    CDB_ATOM_ID next_id = new_id;
    if (m_id_atom_map) {
        for (const auto& entry : *m_id_atom_map) next_id = std::max(next_id, entry.first + 1);
    }
    {
        CDB_ATOM_ALLOW_ID_MANIPULATION allow;
        CDB_ATOM_NODE::reset_next_id(next_id);
    }
    // A counter the settings keep from being reset must still not hand out
    // an id that is in use; raising it reuses none.
    if (CDB_ATOM_NODE::get_next_id() < next_id) CDB_ATOM_NODE::raise_next_id(next_id);

    sanity_check(0);
}
