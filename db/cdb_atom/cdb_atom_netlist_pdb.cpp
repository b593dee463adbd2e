// The stored forms of the netlist, the hierarchy record and the placement
// region, and the read guard of netlists.
//
// The netlist stores its own members only; the atoms it lists are stored by
// their own serialisers where the service reaches them. Nothing is rebuilt
// after reading: lists, counters and links are what was stored.
//
// Read guard. A netlist read from an archive is a graph of links that its
// destructor trusts (every listed atom names the netlist, every terminal
// sits in one slot of its atom, every fanout list is consistent). A damaged
// archive can hold links that break that trust, and a read that fails half
// way leaves atoms and terminals constructed but not read, and objects that
// only links reach. So the netlist serialiser attaches a guard to a reading
// segment. After the last record, before the trait values are handed out,
// the guard checks the structure of every netlist read; a netlist that fails
// the check, and every netlist of a read that failed, is taken apart before
// anyone destroys it: every link is cut and every atom, terminal and further
// netlist the read made is destroyed, leaving the first netlist read (the
// root, which the service releases) empty.
#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include <tbb/blocked_range.h>
#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_for.h>

#include "db/cdb_atom/cdb_atom_blackbox.h"
#include "db/cdb_atom/cdb_atom_check.h"
#include "db/cdb_atom/cdb_atom_hierarchy.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_atom_pdb.h"
#include "platform/mem/mem_initializer.h"
#include "platform/pdb/pdb_errc.h"
#include "platform/pdb/pdb_stl.h"
#include "platform/pdb/pdb_thunk.h"

#define CDB_ATOM_SOURCE_UNIT "db/cdb_atom/cdb_atom_netlist_pdb"

namespace {

MEM_INITIALIZER s_mem_initializer("CDB_ATOM");

using CDB_SEGMENT = PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>;
using ANY_SEGMENT = PDB_SEGMENT_TEMPLATE<PDB_ANY_SEG_BASE>;

using REGISTER_IDS = std::vector<std::uint32_t>;
using REGISTER_VALUES = std::vector<std::pair<std::uint32_t, std::string>>;
using REGISTER_PAIRS = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// A set of addresses (or ids): open addressing, linear probing, at most half full.
class CDB_ATOM_PDB_KEY_SET {
  public:
    explicit CDB_ATOM_PDB_KEY_SET(std::size_t expected) {
        std::size_t capacity = 16;
        while (capacity < 2 * expected + 2) capacity *= 2;
        rehash(capacity);
    }
    // Whether `key` (not 0) was new.
    bool insert(std::uint64_t key) {
        std::size_t i = slot(key);
        while (m_slots[i] != 0) {
            if (m_slots[i] == key) return false;
            i = (i + 1) & m_mask;
        }
        m_slots[i] = key;
        if (++m_size * 2 > m_slots.size()) rehash(m_slots.size() * 2);
        return true;
    }
    bool contains(std::uint64_t key) const {
        std::size_t i = slot(key);
        while (m_slots[i] != 0) {
            if (m_slots[i] == key) return true;
            i = (i + 1) & m_mask;
        }
        return false;
    }
    // A hint that `key` is looked up or inserted soon.
    void prefetch(const void* p) const { __builtin_prefetch(&m_slots[slot(reinterpret_cast<std::uintptr_t>(p))]); }
    bool insert(const void* p) { return insert(reinterpret_cast<std::uintptr_t>(p)); }
    bool contains(const void* p) const { return contains(reinterpret_cast<std::uintptr_t>(p)); }

  private:
    std::size_t slot(std::uint64_t key) const {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> m_shift);
    }
    void rehash(std::size_t capacity) {
        std::vector<std::uint64_t> old = std::move(m_slots);
        m_slots.assign(capacity, 0);
        m_mask = capacity - 1;
        m_shift = 64 - static_cast<unsigned>(std::countr_zero(capacity));
        for (const std::uint64_t key : old) {
            if (key == 0) continue;
            std::size_t i = slot(key);
            while (m_slots[i] != 0) i = (i + 1) & m_mask;
            m_slots[i] = key;
        }
    }

    std::vector<std::uint64_t> m_slots;
    std::size_t m_mask = 0;
    unsigned m_shift = 64;
    std::size_t m_size = 0;
};

// The key of the guard among a segment's extensions.
const char s_read_guard_key = 0;

}  // namespace

class CDB_ATOM_PDB_READ_GUARD final : public PDB_USER_CLASS_INFO_BASE {
  public:
    // The guard of a reading segment, attached on its first netlist.
    static void watch(PDB_BASE_SEGMENT& segment, CDB_ATOM_NETLIST* netlist) {
        PDB_USER_CLASS_INFO_BASE* info = segment.find_user_class_info(&s_read_guard_key);
        if (info == nullptr) {
            info = new CDB_ATOM_PDB_READ_GUARD(segment.get_chunk_alloc() == nullptr);
            segment.attach_user_class_info(&s_read_guard_key, info);
        }
        static_cast<CDB_ATOM_PDB_READ_GUARD*>(info)->m_netlists.push_back(netlist);
    }

    // The whole stream is read: every netlist must hold together.
    // Plain lists go last: their atoms' virtual marks are set by the check of
    // the netlist that owns them.
    void finalise() override {
        std::vector<CDB_ATOM_NETLIST*> order;
        order.reserve(m_netlists.size());
        for (CDB_ATOM_NETLIST* const netlist : m_netlists) {
            if (netlist->m_own_all_nodes) order.push_back(netlist);
        }
        for (CDB_ATOM_NETLIST* const netlist : m_netlists) {
            if (!netlist->m_own_all_nodes) order.push_back(netlist);
        }
        for (CDB_ATOM_NETLIST* const netlist : order) {
            std::string why;
            if (!check(*netlist, &why)) {
                release();
                pdb_internal_error("the atom netlist read does not hold together: %s", why.c_str());
            }
        }
        m_checked = true;
    }

    // A read that did not complete: take apart what it made.
    ~CDB_ATOM_PDB_READ_GUARD() override {
        if (!m_checked) release();
    }

  private:
    explicit CDB_ATOM_PDB_READ_GUARD(bool heap) : m_heap(heap) {}

    static bool holds(const KTL_SMALL_VECTOR<CDB_ATOM_ITERM*>& slots, const CDB_ATOM_ITERM* term) {
        return std::find(slots.begin(), slots.end(), term) != slots.end();
    }
    static bool holds(const KTL_SMALL_VECTOR<CDB_ATOM_OTERM*>& slots, const CDB_ATOM_OTERM* term) {
        return std::find(slots.begin(), slots.end(), term) != slots.end();
    }
    template <class T>
    static bool has_duplicates(const KTL_SMALL_VECTOR<T*>& slots) {
        const std::size_t n = slots.size();
        if (n <= 16) {
            for (std::size_t i = 0; i < n; ++i) {
                if (slots[i] == nullptr) continue;
                for (std::size_t j = i + 1; j < n; ++j) {
                    if (slots[i] == slots[j]) return true;
                }
            }
            return false;
        }
        std::vector<T*> sorted(slots.begin(), slots.end());
        std::erase(sorted, nullptr);
        std::sort(sorted.begin(), sorted.end());
        return std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
    }
    // The terminal `t` is in a slot of an atom of the netlist (one that the
    // first walk of check has marked).
    static bool owned(const CDB_ATOM_OTERM* t) {
        return t->m_node != nullptr && t->m_node->m_read_guard_mark && holds(t->m_node->m_fanout, t);
    }

    // What the check of the atoms found: the first fault, else the counts of
    // driven inputs and of list members (see check).
    struct LIST_TALLY {
        std::string fault;
        std::size_t driven_count = 0;
        std::size_t listed_count = 0;
        bool listed_not_driven = false;

        bool fail(std::string text) {
            fault = std::move(text);
            return false;
        }
    };
    static std::string atom_name(const CDB_ATOM_NODE* const atom) { return "atom " + std::to_string(atom->m_id); }

    // The slots and input terminals of one atom of the netlist. Each driven
    // input is marked, for the walk of the fanout lists to find.
    static bool check_inputs(const CDB_ATOM_NODE* const atom, LIST_TALLY& tally) {
        if (has_duplicates(atom->m_fanin) || has_duplicates(atom->m_fanout)) {
            return tally.fail(atom_name(atom) + " holds a terminal in two slots");
        }
        if (atom->m_fixed_input_count > atom->m_fanin.size() || atom->m_fixed_output_count > atom->m_fanout.size()) {
            return tally.fail(atom_name(atom) + " has fewer slots than ordered ports");
        }
        for (CDB_ATOM_ITERM* const iterm : atom->m_fanin) {
            if (iterm == nullptr) continue;
            if (iterm->m_node != atom) return tally.fail(atom_name(atom) + " holds an input terminal of another atom");
            if (iterm->m_source_oterm != nullptr) {
                ++tally.driven_count;
                iterm->m_read_guard_mark = true;
            } else if (iterm->m_prev_fanout != nullptr || iterm->m_next_fanout != nullptr) {
                return tally.fail(atom_name(atom) + " has an undriven input in a fanout list");
            }
        }
        return true;
    }

    // The output terminals, fanout lists and port tables of one atom of the
    // netlist (holding `iterms` input slots in all), after check_inputs has
    // passed for every atom. A list member is a driven input of the netlist
    // when it carries the mark, which the walk takes off.
    //
    // Atoms are checked in parallel. In a netlist that holds together every
    // driven input is in exactly one list, so no two walks meet one mark; a
    // member that two walks reach (two lists, or one list twice) fails the
    // source or predecessor test in one of them, so a race on its mark
    // cannot hide a fault.
    static bool check_outputs(const CDB_ATOM_NODE* const atom, const std::size_t iterms, LIST_TALLY& tally) {
        for (const CDB_ATOM_OTERM* const oterm : atom->m_fanout) {
            if (oterm == nullptr) continue;
            if (oterm->m_node != atom) return tally.fail(atom_name(atom) + " holds an output terminal of another atom");
            const CDB_ATOM_ITERM* prev = nullptr;
            std::size_t length = 0;
            std::int64_t non_virtual = 0;
            for (CDB_ATOM_ITERM* member = oterm->m_first_iterm; member != nullptr; member = member->m_next_fanout) {
                if (++length > iterms || member->m_source_oterm != oterm || member->m_prev_fanout != prev) {
                    return tally.fail("the fanout list of an output of " + atom_name(atom) + " is broken");
                }
                if (!member->m_is_virtual) ++non_virtual;
                ++tally.listed_count;
                std::atomic_ref<bool> mark(member->m_read_guard_mark);
                if (mark.load(std::memory_order_relaxed)) {
                    mark.store(false, std::memory_order_relaxed);
                } else {
                    tally.listed_not_driven = true;
                }
                prev = member;
            }
            if (oterm->m_last_iterm != prev) {
                return tally.fail("the fanout list of an output of " + atom_name(atom) + " is broken");
            }
            if (oterm->m_num_non_virtual_fanouts != non_virtual) {
                return tally.fail("an output of " + atom_name(atom) + " counts " +
                                  std::to_string(oterm->m_num_non_virtual_fanouts) + " non-virtual fanouts and has " +
                                  std::to_string(non_virtual));
            }
        }
        if (atom->is_box()) {
            const auto* const box = static_cast<const CDB_ATOM_BLACKBOX*>(atom->cast_to_blackbox());
            if (box->m_input_port_vec.size() != box->m_port_name_vec.size() ||
                box->m_output_port_vec.size() != box->m_port_name_vec.size()) {
                return tally.fail(atom_name(atom) + " has port tables of different lengths");
            }
            for (const CDB_ATOM_ITERM* const t : box->m_input_port_vec) {
                if (t != nullptr && (t->m_node != atom || !holds(atom->m_fanin, t))) {
                    return tally.fail(atom_name(atom) + " has a port terminal it does not hold");
                }
            }
            for (const CDB_ATOM_OTERM* const t : box->m_output_port_vec) {
                if (t != nullptr && (t->m_node != atom || !holds(atom->m_fanout, t))) {
                    return tally.fail(atom_name(atom) + " has a port terminal it does not hold");
                }
            }
        }
        return true;
    }

    // Whether the netlist read holds together; else the first fault in *why.
    //
    // The checks come in a fixed order of precedence: a null atom in the
    // list; the atoms' definitions (which set the virtual flags); each atom
    // once, of this netlist, with a valid id no other atom has; the blackbox list; then atom
    // by atom its slots and inputs before its outputs and lists; then the
    // totals. The atoms are walked twice, not once per check: the first walk
    // does everything that needs no other atom (keeping the first fault of
    // each kind), the second the fanout lists, which need the totals and the
    // marks of the first; the faults found are reported by that precedence.
    static bool check(CDB_ATOM_NETLIST& netlist, std::string* why) {
        const auto fail = [why](std::string text) {
            *why = std::move(text);
            return false;
        };
        // The atom count holds for a plain list of atoms as for an owning netlist.
        const std::size_t count = netlist.m_node_list.size();
        if (netlist.m_num_atoms != count) {
            return fail("it counts " + std::to_string(netlist.m_num_atoms) + " atoms and lists " +
                        std::to_string(count));
        }
        if (!netlist.m_own_all_nodes) {
            // A plain list of atoms that live elsewhere: none may name it as
            // its parent, as nothing would own that atom.
            std::uint64_t non_virtual = 0;
            for (const CDB_ATOM_NODE* const atom : netlist.m_node_list) {
                if (atom == nullptr) return fail("its atom list holds a null atom");
                if (atom->m_netlist == &netlist)
                    return fail("it does not own its atoms, which name it as their parent");
                if (!atom->m_is_virtual) ++non_virtual;
            }
            if (netlist.m_num_non_virtual_atoms != non_virtual) {
                return fail("it counts " + std::to_string(netlist.m_num_non_virtual_atoms) +
                            " non-virtual atoms and has " + std::to_string(non_virtual));
            }
            return true;
        }
        const bool has_vectors =
            netlist.m_inverted_register_vec != nullptr || netlist.m_stuck_at_register_vec != nullptr ||
            netlist.m_merged_register_vec != nullptr || netlist.m_duplicated_register_vec != nullptr;
        if (has_vectors && !netlist.m_in_verification_mode)
            return fail("it holds register records outside verification mode");

        // The first walk. The virtual flags are not stored: they follow from
        // the atom definitions, and the stored non-virtual counters must
        // agree with them, as every later removal of a fanout or an atom
        // counts down. (Every slot holds a terminal the read made, so setting
        // them is safe before the other checks.)
        // Each atom met is marked (the mark tells a second listing of an
        // atom, and which atoms are the netlist's); the second walk takes
        // the marks off again.
        std::vector<CDB_ATOM_NODE*> atoms_in_order;
        atoms_in_order.reserve(count);
        CDB_ATOM_NETLIST::VIRTUAL_FLAG_SETTER virtual_flags;
        std::string definition_fault;
        std::string list_fault;
        std::uint64_t non_virtual_atoms = 0;
        std::size_t boxes = 0;
        std::size_t iterms = 0;
        LIST_TALLY tally;
        std::size_t inputs_fault_at = count;  // the first atom whose inputs fail, or count
        // The ids of the atoms met: the id map built after reading takes each once.
        CDB_ATOM_PDB_KEY_SET ids(count);
        // The walk is bound by memory latency: the atoms are fetched a few
        // atoms ahead.
        constexpr std::size_t AHEAD = 8;
        auto ahead = netlist.m_node_list.cbegin();
        for (std::size_t i = 0; i < 2 * AHEAD && ahead != netlist.m_node_list.cend(); ++i) ++ahead;
        for (CDB_ATOM_NODE* const atom : netlist.m_node_list) {
            if (ahead != netlist.m_node_list.cend()) {
                __builtin_prefetch(*ahead);
                ++ahead;
            }
            if (atom == nullptr) return fail("its atom list holds a null atom");
            if (!definition_fault.empty()) continue;
            try {
                virtual_flags.apply(atom);
            } catch (const MSG_INTERNAL_ERROR_EXCEPTION& e) {
                definition_fault = "its atoms' definitions cannot be applied (" + e.get_condition_text() + ")";
                continue;
            }
            if (!list_fault.empty()) continue;
            if (atom->m_read_guard_mark) {
                list_fault = "its atom list holds atom " + std::to_string(atom->m_id) + " twice";
            } else if (atom->m_netlist != &netlist) {
                list_fault = "atom " + std::to_string(atom->m_id) + " names another netlist";
            } else if (atom->has_invalid_id()) {
                list_fault = "an atom has no valid id";
            } else if (!ids.insert(static_cast<std::uint64_t>(static_cast<std::uint32_t>(atom->m_id)) + 1)) {
                list_fault = "two of its atoms have the id " + std::to_string(atom->m_id);
            }
            if (!list_fault.empty()) continue;
            atom->m_read_guard_mark = true;
            if (atom->is_box()) ++boxes;
            if (!atom->m_is_virtual) ++non_virtual_atoms;
            iterms += atom->m_fanin.size();
            if (inputs_fault_at == count) {
                if (!check_inputs(atom, tally)) inputs_fault_at = atoms_in_order.size();
            }
            atoms_in_order.push_back(atom);
        }
        if (!definition_fault.empty()) return fail(std::move(definition_fault));
        if (!list_fault.empty()) return fail(std::move(list_fault));
        if (netlist.m_blackboxes.size() != boxes) return fail("its blackbox list does not match its atoms");
        CDB_ATOM_PDB_KEY_SET box_set(boxes);
        for (const CDB_ATOM_NODE* const box : netlist.m_blackboxes) {
            if (box == nullptr || !box->m_read_guard_mark || !box->is_box() || !box_set.insert(box)) {
                return fail("its blackbox list does not match its atoms");
            }
        }
        // The second walk, up to the first atom whose inputs failed: that
        // fault stands unless an earlier atom's outputs fail.
        //
        // The driven inputs of the atoms and the members of the fanout
        // lists must be the same set. Both hold each terminal once (an atom
        // holds a terminal in one slot and names itself as its atom; a list
        // member names the list's output and its predecessor), so the sets
        // are equal when they are as large and every list member is a driven
        // input: a member that the first walk marked.
        std::string inputs_fault = std::move(tally.fault);
        // Asked while the atoms still carry their marks; reported in its place below.
        const bool gnd_owned = netlist.m_gnd_oterm == nullptr || owned(netlist.m_gnd_oterm);
        // The walk is bound by memory latency (one miss per list member), so
        // it runs over ranges of atoms in parallel; each range keeps its
        // first fault, and the fault of the earliest atom is the one reported,
        // as a walk in order would.
        struct RANGE_TALLY {
            LIST_TALLY lists;
            std::size_t fault_at = SIZE_MAX;
        };
        tbb::enumerable_thread_specific<RANGE_TALLY> range_tallies;
        tbb::parallel_for(tbb::blocked_range<std::size_t>(0, inputs_fault_at, 4096),
                          [&](const tbb::blocked_range<std::size_t>& range) {
                              RANGE_TALLY& local = range_tallies.local();
                              for (std::size_t i = range.begin(); i != range.end(); ++i) {
                                  // Fetched ahead in stages: an atom, then its outputs.
                                  if (i + 2 * AHEAD < range.end()) __builtin_prefetch(atoms_in_order[i + 2 * AHEAD]);
                                  if (i + AHEAD < range.end()) {
                                      for (const CDB_ATOM_OTERM* const oterm : atoms_in_order[i + AHEAD]->m_fanout) {
                                          __builtin_prefetch(oterm);
                                      }
                                  }
                                  LIST_TALLY atom_tally;
                                  if (!check_outputs(atoms_in_order[i], iterms, atom_tally)) {
                                      if (i < local.fault_at) {
                                          local.fault_at = i;
                                          local.lists.fault = std::move(atom_tally.fault);
                                      }
                                      return;
                                  }
                                  local.lists.listed_count += atom_tally.listed_count;
                                  local.lists.listed_not_driven |= atom_tally.listed_not_driven;
                                  atoms_in_order[i]->m_read_guard_mark = false;
                              }
                          });
        std::size_t outputs_fault_at = SIZE_MAX;
        for (RANGE_TALLY& local : range_tallies) {
            tally.listed_count += local.lists.listed_count;
            tally.listed_not_driven |= local.lists.listed_not_driven;
            if (local.fault_at < outputs_fault_at) {
                outputs_fault_at = local.fault_at;
                tally.fault = std::move(local.lists.fault);
            }
        }
        if (outputs_fault_at != SIZE_MAX) return fail(std::move(tally.fault));
        if (inputs_fault_at != count) return fail(std::move(inputs_fault));
        // Every member of a list names that list's output as its source, so
        // equal sets mean each driven input is in its source's list and no
        // list holds a terminal that no atom of the netlist holds. (Then
        // every mark was also taken off again.)
        if (tally.listed_not_driven || tally.driven_count != tally.listed_count) {
            return fail("its fanout lists do not hold exactly the driven inputs");
        }
        if (!gnd_owned) {
            return fail("its ground terminal is not a terminal of its atoms");
        }
        if (netlist.m_num_non_virtual_atoms != non_virtual_atoms) {
            return fail("it counts " + std::to_string(netlist.m_num_non_virtual_atoms) + " non-virtual atoms and has " +
                        std::to_string(non_virtual_atoms));
        }
        return true;
    }

    // Cuts every link of every object the read made (as far as links reach
    // from the netlists read) and destroys them all but the first netlist,
    // which is left empty for its owner.
    void release() {
        if (m_released) return;
        m_released = true;
        std::vector<CDB_ATOM_NETLIST*> netlists;
        std::vector<CDB_ATOM_NODE*> atoms;
        std::vector<CDB_ATOM_ITERM*> iterms;
        std::vector<CDB_ATOM_OTERM*> oterms;
        CDB_ATOM_PDB_KEY_SET seen(1024);
        const auto add_netlist = [&](CDB_ATOM_NETLIST* n) {
            if (n != nullptr && seen.insert(n)) netlists.push_back(n);
        };
        const auto add_atom = [&](CDB_ATOM_NODE* a) {
            if (a != nullptr && seen.insert(a)) atoms.push_back(a);
        };
        const auto add_iterm = [&](CDB_ATOM_ITERM* t) {
            if (t != nullptr && seen.insert(t)) iterms.push_back(t);
        };
        const auto add_oterm = [&](CDB_ATOM_OTERM* t) {
            if (t != nullptr && seen.insert(t)) oterms.push_back(t);
        };
        for (CDB_ATOM_NETLIST* const n : m_netlists) add_netlist(n);
        // Everything the links reach, until nothing new turns up.
        std::size_t done_netlists = 0, done_atoms = 0, done_iterms = 0, done_oterms = 0;
        while (done_netlists < netlists.size() || done_atoms < atoms.size() || done_iterms < iterms.size() ||
               done_oterms < oterms.size()) {
            for (; done_netlists < netlists.size(); ++done_netlists) {
                CDB_ATOM_NETLIST* const n = netlists[done_netlists];
                for (CDB_ATOM_NODE* const a : n->m_node_list) add_atom(a);
                for (CDB_ATOM_NODE* const a : n->m_blackboxes) add_atom(a);
                add_oterm(n->m_gnd_oterm);
            }
            for (; done_atoms < atoms.size(); ++done_atoms) {
                CDB_ATOM_NODE* const a = atoms[done_atoms];
                add_netlist(a->m_netlist);
                for (CDB_ATOM_ITERM* const t : a->m_fanin) add_iterm(t);
                for (CDB_ATOM_OTERM* const t : a->m_fanout) add_oterm(t);
                if (a->is_box()) {
                    auto* const box = static_cast<CDB_ATOM_BLACKBOX*>(a->cast_to_blackbox());
                    for (CDB_ATOM_ITERM* const t : box->m_input_port_vec) add_iterm(t);
                    for (CDB_ATOM_OTERM* const t : box->m_output_port_vec) add_oterm(t);
                }
            }
            for (; done_iterms < iterms.size(); ++done_iterms) {
                CDB_ATOM_ITERM* const t = iterms[done_iterms];
                add_atom(t->m_node);
                add_oterm(t->m_source_oterm);
                add_iterm(t->m_prev_fanout);
                add_iterm(t->m_next_fanout);
            }
            for (; done_oterms < oterms.size(); ++done_oterms) {
                CDB_ATOM_OTERM* const t = oterms[done_oterms];
                add_atom(t->m_node);
                add_iterm(t->m_first_iterm);
                add_iterm(t->m_last_iterm);
            }
        }
        // Cut every link, so that each object can go on its own.
        for (CDB_ATOM_ITERM* const t : iterms) {
            t->m_node = nullptr;
            t->m_source_oterm = nullptr;
            t->m_prev_fanout = nullptr;
            t->m_next_fanout = nullptr;
        }
        // The destructors check what a consistent netlist keeps (a counter
        // that never went below zero); what the read left is freed as it is.
        for (CDB_ATOM_OTERM* const t : oterms) {
            t->m_node = nullptr;
            t->m_first_iterm = nullptr;
            t->m_last_iterm = nullptr;
            t->m_num_non_virtual_fanouts = 0;
        }
        for (CDB_ATOM_NODE* const a : atoms) {
            a->m_netlist = nullptr;
            a->m_gate_list.clear();
            a->m_fanin.clear();
            a->m_fanout.clear();
            if (a->is_box()) {
                auto* const box = static_cast<CDB_ATOM_BLACKBOX*>(a->cast_to_blackbox());
                box->m_input_port_vec.clear();
                box->m_output_port_vec.clear();
                box->m_child_netlist = nullptr;
            }
        }
        for (CDB_ATOM_NETLIST* const n : netlists) {
            n->m_node_list.clear();
            n->m_blackboxes.clear();
            n->m_gnd_oterm = nullptr;
            n->m_num_atoms = 0;
            n->m_num_non_virtual_atoms = 0;
            n->m_parent_blackbox = nullptr;
            delete n->m_inverted_register_vec;
            delete n->m_stuck_at_register_vec;
            delete n->m_merged_register_vec;
            delete n->m_duplicated_register_vec;
            n->m_inverted_register_vec = nullptr;
            n->m_stuck_at_register_vec = nullptr;
            n->m_merged_register_vec = nullptr;
            n->m_duplicated_register_vec = nullptr;
            n->m_own_all_nodes = true;
            n->m_id_atom_map = std::make_shared<CDB_ATOM_NETLIST::ID_ATOM_MAP>();
        }
        // Objects in chunk storage belong to the allocator: destroyed, not freed.
        for (CDB_ATOM_ITERM* const t : iterms) {
            if (m_heap)
                delete t;
            else
                t->~CDB_ATOM_ITERM();
        }
        for (CDB_ATOM_OTERM* const t : oterms) {
            if (m_heap)
                delete t;
            else
                t->~CDB_ATOM_OTERM();
        }
        for (CDB_ATOM_NODE* const a : atoms) {
            if (m_heap)
                delete a;
            else
                a->~CDB_ATOM_NODE();
        }
        for (std::size_t i = 1; i < netlists.size(); ++i) {
            if (netlists[i] == m_netlists.front()) continue;
            if (m_heap)
                delete netlists[i];
            else
                netlists[i]->~CDB_ATOM_NETLIST();
        }
    }

    // The netlists whose records were read, the first the read's root.
    std::vector<CDB_ATOM_NETLIST*> m_netlists;
    bool m_heap;
    bool m_checked = false;
    bool m_released = false;
};

// ---------------------------------------------------------------- netlist
void CDB_ATOM_NETLIST::operator<<(CDB_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    if (segment.is_reading()) CDB_ATOM_PDB_READ_GUARD::watch(segment, this);
    segment.set_member("CGA_OBJECT", __LINE__);
    CGA_OBJECT::operator<<(segment);
    PDB_XFR_MEMBER(segment, m_node_list);
    PDB_XFR_MEMBER(segment, m_created_from_map);
    segment.set_member("m_inverted_register_vec", __LINE__);
    segment.xfr_owned_ptr(m_inverted_register_vec, PDB_STL_CLASS_THUNK<REGISTER_IDS, CDB_SEGMENT>::s_thunk);
    segment.set_member("m_stuck_at_register_vec", __LINE__);
    segment.xfr_owned_ptr(m_stuck_at_register_vec, PDB_STL_CLASS_THUNK<REGISTER_VALUES, CDB_SEGMENT>::s_thunk);
    segment.set_member("m_merged_register_vec", __LINE__);
    segment.xfr_owned_ptr(m_merged_register_vec, PDB_STL_CLASS_THUNK<REGISTER_PAIRS, CDB_SEGMENT>::s_thunk);
    segment.set_member("m_duplicated_register_vec", __LINE__);
    segment.xfr_owned_ptr(m_duplicated_register_vec, PDB_STL_CLASS_THUNK<REGISTER_PAIRS, CDB_SEGMENT>::s_thunk);
    PDB_XFR_MEMBER(segment, m_blackboxes);
    PDB_XFR_MEMBER(segment, m_gnd_oterm);
    // The regions are nested records, each a region of any database.
    segment.set_member("m_compiler_placed_regions", __LINE__);
    cdb_atom_pdb_detail::xfr_sequence(
        segment, m_compiler_placed_regions, [this](std::uint32_t size) { m_compiler_placed_regions.resize(size); },
        [&segment](CDB_ATOM_REGION& region) { region << segment.as<ANY_SEGMENT>(); });
    PDB_XFR_MEMBER(segment, m_num_atoms);
    PDB_XFR_MEMBER(segment, m_num_non_virtual_atoms);
    PDB_XFR_MEMBER(segment, m_instance_name_id);
    CDB_ATOM_PDB_BITFIELD(segment, m_own_all_nodes, 1);
    CDB_ATOM_PDB_BITFIELD(segment, m_modified_by_ace, 1);
    CDB_ATOM_PDB_BITFIELD(segment, m_uses_latch_info, 1);
    CDB_ATOM_PDB_BITFIELD(segment, m_in_verification_mode, 1);
    CDB_ATOM_PDB_BITFIELD(segment, m_eco_skip_vpr, 1);
    PDB_XFR_MEMBER(segment, m_estimate_hle_comb_count);
    PDB_XFR_MEMBER(segment, m_last_saved_ace_position);
    segment.end_object();
    if (segment.is_reading()) {
        // An owning netlist has an id map (filled after reading), a
        // non-owning one none.
        if (m_own_all_nodes && m_id_atom_map == nullptr) m_id_atom_map = std::make_shared<ID_ATOM_MAP>();
        if (!m_own_all_nodes && m_id_atom_map != nullptr && m_id_atom_map.use_count() == 1) m_id_atom_map.reset();
    }
}

void CDB_ATOM_NETLIST::serialize(PDB_SEGMENT& segment) { *this << segment; }
const PDB_VIRTUAL_THUNK_INFO* CDB_ATOM_NETLIST::pdb_thunk_info() const { return &s_thunk; }

// ---------------------------------------------------------------- hierarchy record, region
void CDB_ATOM_HIERARCHY::operator<<(CDB_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("CDB_HIERARCHY_BASE", __LINE__);
    CDB_HIERARCHY_BASE::operator<<(segment);
    segment.end_object();
}

void CDB_ATOM_HIERARCHY::serialize(PDB_SEGMENT& segment) { *this << segment; }
const PDB_VIRTUAL_THUNK_INFO* CDB_ATOM_HIERARCHY::pdb_thunk_info() const { return &s_thunk; }

void CDB_ATOM_REGION::operator<<(ANY_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, name_id);
    segment.set_member("bbox", __LINE__);
    for (std::uint32_t& value : bbox) segment.xfr_int32(&value);
    PDB_XFR_MEMBER(segment, type);
    segment.end_object();
}
