// The timing-netlist rules: the driver, the flag targets of timing nodes, the
// passes without a graph walk, the incremental update, and the graph walks.
#include "db/amm/amm_atom_mod_tdb_checks.h"

#include <climits>
#include <exception>
#include <map>
#include <mutex>
#include <set>

#include <boost/variant/get.hpp>
#include <tbb/blocked_range.h>
#include <tbb/concurrent_vector.h>
#include <tbb/parallel_for.h>

#include "db/amm/amm_atom_mod_manager_impl.h"
#include "db/amm/amm_atom_walk.h"
#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_node.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "ktl/ktl_hash_set_lite.h"
#include "platform/cdb_constraints/cdb_constraints_mgr.h"
#include "platform/cfg/cfg.h"
#include "platform/cmp/cmp_facade.h"
#include "platform/dev/dev_family_manager.h"
#include "platform/gen/ktl_profiler.h"
#include "platform/hdb/hdb_name_mgr.h"
#include "platform/khd/cdb_chip_db_entry.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "suite/tdc/tdc_accessories.h"
#include "tsm/tdb/tdb_netlist.h"
#include "tsm/tdbg/tdbg_graph.h"

namespace {

MEM_INITIALIZER s_mem_initializer("AMM");

// Takes the failed condition as text for the message and tests nothing itself. Callers put it
// behind their own test and then use the checked pointer straight away, so control must not come
// back from here.
[[noreturn]] void fail(const char* condition, int line) {
    MSG_INTERNAL_ERROR::report(condition, "AMM", "db/amm/amm_atom_mod_tdb_checks", line);
}

bool is_pin(const TDB_NODE* node) { return node->test_flags(TDB_PIN_FLAG); }
// The output flag counts only together with the pin flag, so an output-flagged node that is not a
// pin does not start a walk.
bool is_output_pin(const TDB_NODE* node) { return is_pin(node) && node->test_flags(TDB_OUTPUT_FLAG); }

// The input terminal a node stands for, when its flags say it carries one.
CDB_ATOM_ITERM* carried_iterm(const TDB_NODE* node) {
    // A null node is accepted because callers pass an edge's source node unchecked. Null comes
    // back for a node without the input-pin flag or without an info object, so callers can treat
    // all these cases as "no input terminal".
    if (node == nullptr || !node->test_flags(TDB_IPIN_FLAG) || node->get_info() == nullptr) return nullptr;
    return node->get_info()->get_iterm();
}

// The node itself must not be null; only its info object may be missing.
CDB_ATOM_OTERM* own_oterm(const TDB_NODE* node) {
    return node->get_info() != nullptr ? node->get_info()->get_oterm() : nullptr;
}

// The settings of the incremental update, read on its first call in the process.
struct UPDATE_SETTINGS {
    bool assert_all = cfg_is_on("amm_assert_all_tdb_rules_for_new_atoms", false);
    bool clkbufs = cfg_is_on("amm_incremental_assert_drives_clk_for_clkbufs", true);
};

// The start of the checks that walk clock paths: each needs its owner, the
// timing netlist and the clock utility; the netlist it walks is returned.
TDB_NETLIST* clock_check_netlist(const AMM_ATOM_MOD_TDB_CHECKS* owner, const TDC_CLOCK_UTIL* clk_util) {
    if (owner == nullptr) fail("m_atom_mod", __LINE__);
    TDC_ACCESSORIES* tdc = tdc_get_accessories();
    if (tdc == nullptr) fail("tdc", __LINE__);
    TDB_NETLIST* netlist = tdc->get_tdb_netlist();
    if (netlist == nullptr) fail("m_tdb_netlist", __LINE__);
    if (clk_util == nullptr) fail("m_tdc_clk_util", __LINE__);
    return netlist;
}

constexpr std::uint8_t ON_PATH = AMM_ATOM_MOD_TDB_CHECKS::MARK_ON_PATH;
constexpr std::uint8_t VISITED = AMM_ATOM_MOD_TDB_CHECKS::MARK_VISITED;
constexpr std::uint8_t CROSSING = AMM_ATOM_MOD_TDB_CHECKS::MARK_CROSSING;

}  // namespace

// Comparing the two ends of the range answers the question without going through the fan-out.
bool AMM::has_fanout_flatten_with_virtual(const CDB_ATOM_OTERM& oterm) {
    auto fanout = oterm.fanout_flatten_w_virtual();
    return fanout.begin() != fanout.end();
}

// ================================================================ the driver

AMM_ATOM_MOD_TDB_CHECKS::AMM_ATOM_MOD_TDB_CHECKS(AMM_ATOM_MOD_MANAGER_IMPL* manager, CDB_ATOM_NETLIST* netlist)
    : m_atom_mod(manager), m_atom_netlist(netlist) {
    if (m_atom_mod == nullptr) fail("m_atom_mod", __LINE__);
    if (m_atom_netlist == nullptr) fail("m_atom_netlist", __LINE__);
    // A missing accessories object is tolerated here, since update() works on atoms alone. The
    // passes that need the timing netlist test the pointer themselves and raise an internal error
    // when it is null.
    if (TDC_ACCESSORIES* tdc = tdc_get_accessories()) m_tdb_netlist = tdc->get_tdb_netlist();
}

AMM_ATOM_MOD_TDB_CHECKS::~AMM_ATOM_MOD_TDB_CHECKS() = default;

// The flags set here and those tested in check_ignore_mask() are the same five. A timing flag
// added to one list has to be added to the other, or a mask built here would no longer match the
// test there.
AMM_FLAGS AMM_ATOM_MOD_TDB_CHECKS::get_timing_mask() {
    AMM_FLAGS mask;
    for (e_AMM_ATOM_MOD_FLAG f : {AMM_FLAG_DRIVES_IO, AMM_FLAG_DRIVES_CLOCK, AMM_FLAG_DRIVES_OTHER_CLOCK_DOMAIN,
                                  AMM_FLAG_IS_SYNCHRONIZATION_REGISTER_STA_ONLY, AMM_FLAG_HAS_TIMING_ASSIGNMENT}) {
        mask.set(static_cast<unsigned>(f));
    }
    return mask;
}

// One missing flag is enough for false: a mask with four of the five flags still leaves a timing
// rule that is not ignored. The pointer must not be null.
bool AMM_ATOM_MOD_TDB_CHECKS::check_ignore_mask(const AMM_FLAGS* ignore_mask) {
    for (e_AMM_ATOM_MOD_FLAG f : {AMM_FLAG_DRIVES_OTHER_CLOCK_DOMAIN, AMM_FLAG_DRIVES_CLOCK, AMM_FLAG_DRIVES_IO,
                                  AMM_FLAG_IS_SYNCHRONIZATION_REGISTER_STA_ONLY, AMM_FLAG_HAS_TIMING_ASSIGNMENT}) {
        if (!ignore_mask->test(static_cast<unsigned>(f))) return false;
    }
    return true;
}

// Has to run before any pass that goes through set_atom_mod_flags(), which raises an internal
// error without the hash. It also sizes the marks, which the walks index by node id without a
// range test.
void AMM_ATOM_MOD_TDB_CHECKS::init_atom_hash() {
    m_atom_hash = std::make_unique<ATOM_HASH>();
    AMM::for_each_atom(m_atom_netlist, [&](CDB_ATOM_NODE* atom) {
        const std::uint32_t id = atom->get_id();
        // Two atoms can come up with the same id during the traversal; the test keeps the first
        // one instead of letting a later one replace it.
        if (m_atom_hash->find(id).m_node == nullptr) (*m_atom_hash)[id] = atom;
    });
    // Stays 0 without a timing netlist, and work() then leaves out the crossing check, whose
    // constructor rejects 0.
    m_max_tdb_id = 0;
    if (m_tdb_netlist != nullptr) {
        m_max_tdb_id = m_tdb_netlist->get_node_id_space();
        // The resize zeroes just the bytes it adds. Bytes that were there before keep their value,
        // which is why work() clears them all at its end.
        m_node_marks.resize(static_cast<std::size_t>(m_max_tdb_id), 0);
    }
}

CDB_ATOM_NODE* AMM_ATOM_MOD_TDB_CHECKS::find_atom(std::uint32_t atom_id) const {
    if (m_atom_hash == nullptr) return nullptr;
    const auto position = m_atom_hash->find(atom_id);
    if (position.m_node == nullptr) return nullptr;
    // An id that is not in the hash is a normal result and gives null, but an id stored with a
    // null atom means the hash is broken and is reported.
    if (position.m_node->m_value == nullptr) fail("atom", __LINE__);
    return position.m_node->m_value;
}

// The hash and the marks come first because the passes read them. The crossing check and the
// clock-driver check use the same mark bytes one after the other, so they cannot be interleaved;
// each resets the bits it reads before it starts. The remaining passes do not touch the marks.
// Without a timing netlist the first pass already ends in an internal error.
void AMM_ATOM_MOD_TDB_CHECKS::work() {
    init_atom_hash();
    process_registers_directly_feeding_outputs();
    if (m_max_tdb_id > 0) process_atoms_on_paths_crossing_clock_domains();
    process_atoms_that_drive_clocks();
    process_atoms_that_are_clocks();
    process_atoms_that_are_synchronization_registers();
    process_atoms_that_have_assignments();
    process_cdb_constraints();
    // The clock-driver walk leaves its visited bits behind, and a later init_atom_hash() would not
    // remove them.
    std::fill(m_node_marks.begin(), m_node_marks.end(), 0);
}

void AMM_ATOM_MOD_TDB_CHECKS::update_atoms_that_have_assignments() {
    // The first assignment pass can fall back from a timing node to its atom by id, which needs
    // the hash. The constraint pass gets its atoms from the constraint targets and does not use
    // it.
    init_atom_hash();
    process_atoms_that_have_assignments();
    process_cdb_constraints();
}

void AMM_ATOM_MOD_TDB_CHECKS::update(unsigned bound) {
    // Being static, the settings are read once and shared by all objects of the class; a
    // configuration change after the first call has no effect here.
    static const UPDATE_SETTINGS s_settings;
    if (m_atom_mod == nullptr) fail("m_atom_mod", __LINE__);
    if (m_atom_netlist == nullptr) fail("m_atom_netlist", __LINE__);
    if (bound == 0) return;
    if (s_settings.assert_all) {
        const AMM_FLAGS mask = get_timing_mask();
        AMM::for_each_atom(m_atom_netlist, [&](CDB_ATOM_NODE* atom) {
            // The comparison is strict: with a bound of 100, atom 100 counts as old and atom 101
            // is the first to be flagged.
            if (atom->get_id() > bound) m_atom_mod->set_atom_mod_flags_for_atom(atom, mask);
        });
    }
    // Independent of the setting above. When both are on, new clock buffers already have
    // DRIVES_CLOCK from the mask, and setting it again changes nothing.
    if (s_settings.clkbufs) {
        AMM::for_each_atom(m_atom_netlist, [&](CDB_ATOM_NODE* atom) {
            if (atom->get_id() > bound && atom->is_clkbuf())
                m_atom_mod->set_atom_mod_flags_for_atom(atom, AMM_FLAG_DRIVES_CLOCK);
        });
    }
}

// ================================================================ flag targets

void AMM_ATOM_MOD_TDB_CHECKS::set_atom_mod_flags(TDB_NODE* node, e_AMM_ATOM_MOD_FLAG flag) {
    if (m_atom_mod == nullptr) fail("m_atom_mod", __LINE__);
    if (m_atom_hash == nullptr) fail("m_atom_hash", __LINE__);
    if (CDB_ATOM_OTERM* oterm = own_oterm(node)) {
        m_atom_mod->set_atom_mod_flags(oterm, flag);
        return;
    }
    if (CDB_ATOM_OTERM* reg_oterm = get_registered_oterm(node, 2)) {
        // get_registered_oterm() returns registered terminals or null, so this guards that
        // contract rather than a case expected in the data.
        if (!reg_oterm->is_registered()) fail("reg_oterm->is_registered()", __LINE__);
        m_atom_mod->set_atom_mod_flags(reg_oterm, flag);
        return;
    }
    // The cast turns a negative id into a very large one, for example -1 into 4294967295, so an id
    // that names no atom simply misses in the hash.
    if (CDB_ATOM_NODE* atom = find_atom(static_cast<std::uint32_t>(node->get_atom_id())))
        m_atom_mod->set_atom_mod_flags_for_atom(atom, flag);
}

// A depth-first search bounded by the step count. With a depth of 2 it looks at the node, its
// fan-out nodes and their fan-out nodes; at depth 0 a node's own terminal is still tested, but its
// edges are not followed. The first match in edge order wins.
CDB_ATOM_OTERM* AMM_ATOM_MOD_TDB_CHECKS::get_registered_oterm(TDB_NODE* node, int depth) {
    if (node == nullptr) fail("tdb_node", __LINE__);
    // A node with its own terminal ends the search on this branch even when that terminal is not
    // registered; the nodes behind it are not tried.
    if (CDB_ATOM_OTERM* oterm = own_oterm(node)) return oterm->is_registered() ? oterm : nullptr;
    const int atom_id = node->get_atom_id();
    // The unsigned comparison rejects negative ids along with ids that were never handed out. Such
    // nodes may share one id without belonging together, so the same-atom test below would prove
    // nothing for them.
    if (static_cast<std::uint32_t>(atom_id) >= CDB_ATOM_NODE::get_next_id() || depth == 0) return nullptr;
    for (TDB_EDGE_ITER it = node->begin_fanout(); !it.at_end(); ++it) {
        TDB_NODE* dst = (*it)->get_dst_node();
        // Leaving the atom is ruled out, since a register found in a neighbouring atom would put
        // the flag on the wrong one.
        if (dst == nullptr || dst->get_atom_id() != atom_id) continue;
        if (CDB_ATOM_OTERM* found = get_registered_oterm(dst, depth - 1)) return found;
    }
    return nullptr;
}

// ================================================================ passes without a walk

void AMM_ATOM_MOD_TDB_CHECKS::process_atoms_that_are_clocks() {
    KTL_PROFILER bin("AMM", "AMM_ATOM_MOD_TDB_CHECKS::process_atoms_that_are_clocks");
    if (m_tdb_netlist == nullptr) fail("m_tdb_netlist", __LINE__);
    TDC_CLOCK_UTIL* clocks = tdc_get_clock_util();
    // Without a clock utility there are no clocks to flag, so this pass ends quietly, while the
    // walk checks treat the same case as an internal error.
    if (clocks == nullptr) return;
    std::vector<int> ids;
    clocks->get_clock_ids(ids);
    std::vector<TDB_NODE*> nodes;
    for (int id : ids) {
        clocks->get_clock_nodes(id, nodes);
        for (TDB_NODE* node : nodes) {
            if (node == nullptr) fail("clock", __LINE__);
            // A node that belongs to several clocks is simply flagged again; since flags are added
            // and not removed here, the repeat does no harm.
            set_atom_mod_flags(node, AMM_FLAG_DRIVES_CLOCK);
        }
    }
}

void AMM_ATOM_MOD_TDB_CHECKS::process_atoms_that_have_assignments() {
    KTL_PROFILER bin("AMM", "AMM_ATOM_MOD_TDB_CHECKS::process_atoms_that_have_assignments");
    if (m_tdb_netlist == nullptr) fail("m_tdb_netlist", __LINE__);
    TDC_ACCESSORIES* tdc = tdc_get_accessories();
    if (tdc == nullptr) fail("tdc", __LINE__);
    const int count = m_tdb_netlist->get_node_id_space();
    for (int id = 0; id < count; ++id) {
        TDB_NODE* node = m_tdb_netlist->get_node(id);
        // The id space may have gaps, so a null node is skipped rather than reported.
        if (node != nullptr && tdc->node_has_timing_assignment(node))
            set_atom_mod_flags(node, AMM_FLAG_HAS_TIMING_ASSIGNMENT);
    }
}

// Works from the constraint store instead of the timing netlist, so it also reaches atoms that the
// node pass found no assignment for. Targets already name atoms or terminals and need no mapping
// through timing nodes.
void AMM_ATOM_MOD_TDB_CHECKS::process_cdb_constraints() {
    CDB_CONSTRAINTS* store = CDB_CONSTRAINTS_MGR::get();
    const CDB_CONSTRAINTS::DEPOT& depot = store->get_depot();
    for (const std::int32_t id : store->get_constraint_ids()) {
        // The id list can name a constraint without a record in the depot; it has to be tested
        // before get_record().
        if (!depot.has_record(id)) continue;
        for (const auto& slot : depot.get_record(id).slot_list) {
            for (const CDB_CONSTRAINT_TARGET& target : slot.targets) {
                // Each case value must match the position of its type in the variant, because
                // boost::get on a reference throws when the stored type is a different one.
                switch (target.which()) {
                    case CDB_CONSTRAINT_TARGET_ATOM_NODE:
                        m_atom_mod->set_atom_mod_flags_for_atom(boost::get<const CDB_ATOM_NODE*>(target),
                                                                AMM_FLAG_HAS_TIMING_ASSIGNMENT);
                        break;
                    // An input terminal cannot take a flag of its own here, so the assignment goes
                    // to its whole atom; an output terminal in the case below is flagged alone.
                    case CDB_CONSTRAINT_TARGET_ATOM_ITERM: {
                        const CDB_ATOM_NODE* atom = boost::get<const CDB_ATOM_ITERM*>(target)->get_my_node();
                        if (atom == nullptr) fail("atom", __LINE__);
                        m_atom_mod->set_atom_mod_flags_for_atom(atom, AMM_FLAG_HAS_TIMING_ASSIGNMENT);
                        break;
                    }
                    case CDB_CONSTRAINT_TARGET_ATOM_OTERM:
                        m_atom_mod->set_atom_mod_flags(boost::get<const CDB_ATOM_OTERM*>(target),
                                                       AMM_FLAG_HAS_TIMING_ASSIGNMENT);
                        break;
                    default:  // gate-level objects and clocks
                        break;
                }
            }
        }
    }
}

void AMM_ATOM_MOD_TDB_CHECKS::process_atoms_on_paths_crossing_clock_domains() {
    KTL_PROFILER bin("AMM", "AMM_ATOM_MOD_TDB_CHECKS::process_atoms_on_paths_crossing_clock_domains");
    AMM_CROSS_CLOCK_DOMAIN_CHECK check(this, m_max_tdb_id);
    check.work();
}

void AMM_ATOM_MOD_TDB_CHECKS::process_atoms_that_drive_clocks() {
    KTL_PROFILER bin("AMM", "AMM_ATOM_MOD_TDB_CHECKS::process_atoms_that_drive_clocks");
    AMM_DRIVES_CLOCK_CHECK check(this);
    check.work();
}

void AMM_ATOM_MOD_TDB_CHECKS::process_atoms_that_are_synchronization_registers() {
    KTL_PROFILER bin("AMM", "AMM_ATOM_MOD_TDB_CHECKS::process_atoms_that_are_synchronization_registers");
    AMM_SYNCH_REGISTER_IDENTIFICATION check(this);
    check.work();
}

// ================================================================ registers feeding output pins

void AMM_ATOM_MOD_TDB_CHECKS::process_registers_directly_feeding_outputs() {
    KTL_PROFILER bin("AMM", "AMM_ATOM_MOD_TDB_CHECKS::process_registers_directly_feeding_outputs");
    if (m_tdb_netlist == nullptr) fail("m_tdb_netlist", __LINE__);
    EDGE_SET visited;
    const int count = m_tdb_netlist->get_node_id_space();
    for (int id = 0; id < count; ++id) {
        TDB_NODE* node = m_tdb_netlist->get_node(id);
        if (node == nullptr || !is_output_pin(node)) continue;
        // The set is cleared for each output pin, so an edge followed for one pin can be followed
        // again for the next. Within one pin it ends loops and keeps shared logic from being
        // walked twice.
        visited.clear(true, true);
        recurse_to_find_registers_directly_feeding_outputs(node, 0, visited);
    }
}

// One frame per node on the walk's path: the node, its depth and atom, and
// the next fan-in edge to follow. A frame does nothing after a deeper one
// returns, so the stack follows the edges in the order of a recursive walk.
void AMM_ATOM_MOD_TDB_CHECKS::recurse_to_find_registers_directly_feeding_outputs(TDB_NODE* node, int depth,
                                                                                 EDGE_SET& visited_edges) {
    if (m_tdb_netlist == nullptr) fail("m_tdb_netlist", __LINE__);
    struct FRAME {
        TDB_NODE* node;
        int depth;
        int atom_id;
        TDB_EDGE_ITER edge;
    };
    auto frame_of = [](TDB_NODE* n, int d) {
        if (n == nullptr) fail("tdb_node", __LINE__);
        return FRAME{n, d, n->get_atom_id(), n->begin_fanin()};
    };
    std::vector<FRAME> stack{frame_of(node, depth)};
    while (!stack.empty()) {
        FRAME& frame = stack.back();
        if (frame.edge.at_end()) {
            stack.pop_back();
            continue;
        }
        TDB_EDGE* edge = *frame.edge;
        // The iterator moves on before anything is pushed: the push may reallocate the stack and
        // leave the reference dangling, and on return the frame must continue with the following
        // edge.
        ++frame.edge;
        if (!visited_edges.insert(edge).second) continue;
        TDB_NODE* src = edge->get_src_node();
        if (src == nullptr || src == frame.node) continue;
        int src_depth = frame.depth;
        const int src_atom_id = src->get_atom_id();
        if (src_atom_id != frame.atom_id) {
            // Depth 1 means the walk has already entered the one atom allowed beyond the pin and
            // its buffers, so an edge into yet another atom is dropped. Example: from the pin
            // through an output buffer the depth stays 0, the next ordinary atom gets 1, and an
            // edge from there into a third atom is not followed.
            if (frame.depth != 0) continue;
            const CDB_ATOM_NODE* atom = find_atom(static_cast<std::uint32_t>(src_atom_id));
            // An atom that is not in the hash counts as an ordinary one and uses up the single
            // step.
            src_depth = atom != nullptr && (atom->is_io_obuf() || atom->is_clkbuf()) ? 0 : 1;
        }
        // A register ends the walk on this branch whether or not it gets flagged, because what
        // lies behind it does not feed the pin directly.
        if (src->is_reg_or_latch()) {
            TDC_ACCESSORIES* tdc = tdc_get_accessories();
            if (tdc == nullptr) fail("tdc", __LINE__);
            if (!tdc->is_excluded_edge(edge)) {
                // Asks for the registered terminal directly instead of calling
                // set_atom_mod_flags(). When there is none, nothing is flagged, so DRIVES_IO does
                // not spread to every terminal of the atom.
                if (CDB_ATOM_OTERM* oterm = get_registered_oterm(src, 2))
                    m_atom_mod->set_atom_mod_flags(oterm, AMM_FLAG_DRIVES_IO);
            }
            continue;
        }
        stack.push_back(frame_of(src, src_depth));
    }
}

// ================================================================ clock drivers

AMM_DRIVES_CLOCK_CHECK::AMM_DRIVES_CLOCK_CHECK(AMM_ATOM_MOD_TDB_CHECKS* owner)
    : m_atom_mod(owner),
      m_tdc_clk_util(tdc_get_clock_util()),
      m_tdb_netlist(clock_check_netlist(owner, m_tdc_clk_util)) {}

void AMM_DRIVES_CLOCK_CHECK::work() {
    std::vector<std::uint8_t>& marks = m_atom_mod->get_node_marks();
    // Clears the visited bit alone. Other bits left by the crossing check can stay, because this
    // walk does not read them.
    for (std::uint8_t& mark : marks) mark &= static_cast<std::uint8_t>(~VISITED);
    const int count = m_tdb_netlist->get_node_id_space();
    for (int id = 0; id < count; ++id) {
        TDB_NODE* reg = m_tdb_netlist->get_node(id);
        if (reg == nullptr || !reg->is_reg_or_latch()) continue;
        for (TDB_EDGE_ITER it = reg->begin_clock_edges(); !it.at_end(); ++it) {
            TDB_NODE* src = (*it)->get_src_node();
            if (src == nullptr) continue;
            // Holds the atom the walk is coming from. Example: for a register in atom 5 with a
            // clock source in atom 7, the source is flagged and the value becomes 7; a fan-in node
            // in atom 7 is then passed through unflagged, while one in atom 9 is flagged.
            int atom = reg->get_atom_id();
            std::uint8_t& mark = marks[static_cast<std::size_t>(src->m_id)];
            // Clock nets shared by many registers reach the same source again and again; the mark
            // makes the cone behind it cost one walk for the whole run.
            if ((mark & VISITED) != 0) continue;
            mark |= VISITED;
            if (src->get_atom_id() != atom) {
                m_atom_mod->set_atom_mod_flags(src, AMM_FLAG_DRIVES_CLOCK);
                atom = src->get_atom_id();
            }
            // A pin or register can be flagged as the driver of a clock but is not walked through,
            // since the combinational cone ends there.
            if (is_pin(src) || src->is_reg_or_latch()) continue;
            for (TDB_EDGE_ITER in = src->begin_fanin(); !in.at_end(); ++in)
                recurse_through_inputs((*in)->get_src_node(), atom);
        }
    }
}

// One frame per node on the walk's path: the node, the atom the walk
// continues with, and its next fan-in edge. Everything a node does happens
// when it is entered, so the stack visits nodes in the order of a recursive walk.
void AMM_DRIVES_CLOCK_CHECK::recurse_through_inputs(TDB_NODE* node, int atom_id) {
    std::vector<std::uint8_t>& marks = m_atom_mod->get_node_marks();
    struct FRAME {
        int atom_id;
        TDB_EDGE_ITER edge;
    };
    std::vector<FRAME> stack;
    auto enter = [&](TDB_NODE* n, int atom) {
        // A null source inside the cone is an internal error, whereas a clock edge without a
        // source is skipped in work().
        if (n == nullptr) fail("node", __LINE__);
        std::uint8_t& mark = marks[static_cast<std::size_t>(n->m_id)];
        // The mark is set on entry, before any fan-in is followed, so a combinational loop meets
        // its own mark and ends.
        if ((mark & VISITED) != 0) return;
        mark |= VISITED;
        if (n->get_atom_id() != atom) {
            m_atom_mod->set_atom_mod_flags(n, AMM_FLAG_DRIVES_CLOCK);
            atom = n->get_atom_id();
        }
        if (is_pin(n) || n->is_reg_or_latch()) return;
        stack.push_back(FRAME{atom, n->begin_fanin()});
    };
    enter(node, atom_id);
    while (!stack.empty()) {
        FRAME& frame = stack.back();
        if (frame.edge.at_end()) {
            stack.pop_back();
            continue;
        }
        TDB_NODE* src = (*frame.edge)->get_src_node();
        // Advanced before the call, because entering the source can move the frames in memory.
        ++frame.edge;
        enter(src, frame.atom_id);  // may grow the stack: `frame` is not used after it
    }
}

// ================================================================ synchronization registers

AMM_SYNCH_REGISTER_IDENTIFICATION::AMM_SYNCH_REGISTER_IDENTIFICATION(AMM_ATOM_MOD_TDB_CHECKS* owner)
    : m_atom_mod(owner),
      m_tdc_clk_util(tdc_get_clock_util()),
      m_tdb_netlist(clock_check_netlist(owner, m_tdc_clk_util)) {}

bool AMM_SYNCH_REGISTER_IDENTIFICATION::is_supported_family() {
    const HDB_NAME_MGR* mgr = hdb_get_current_name_mgr();
    const HDB_NAMESPACE* ns = mgr != nullptr ? mgr->get_cap_namespace() : nullptr;
    // No current namespace means the family is unknown, which counts as unsupported. Once there is
    // a namespace, missing database entries are an internal error instead.
    if (ns == nullptr) return false;
    CDB_DB_ENTRIES* db_entries = CDB_CMP_ENTRY::get_db_entries_no_update(ns);
    if (db_entries == nullptr) fail("db_entries", __LINE__);
    const CDB_CHIP_DB_ENTRY* chip_entry = db_entries->get_chip_db_entry();
    if (chip_entry == nullptr) fail("chip_entry", __LINE__);
    return DEV_FAMILY_MANAGER::test_trait_of(chip_entry->get_base_family_enum(),
                                             DEV_FAMILY_TRAIT_FLAGS_ALL_SYNCHRONIZERS);
}

void AMM_SYNCH_REGISTER_IDENTIFICATION::work() {
    // This setting keeps the flags from being set but still lets the pass fetch and go through the
    // list, while bpm_atom_mod_identify_synch_reg below ends the pass before the list is
    // requested.
    const bool break_detection = cfg_is_on("amm_break_sync_reg_detection", false);
    if (break_detection) {
        msg_vdebug_impl(MSG_D_LEVEL_2,
                        "SYNCH_REG: amm_break_sync_reg_detection ini is on, AMM will not flag synchronization "
                        "registers.");
    }
    TDC_ACCESSORIES* tdc = tdc_get_accessories();
    if (tdc == nullptr) fail("tdc", __LINE__);
    if (!cfg_is_on("bpm_atom_mod_identify_synch_reg", true)) return;
    const bool supported = is_supported_family();
    // The unique_ptr takes over the returned list and frees it on every way out of the function.
    std::unique_ptr<TDC_SYNCHRONIZER_LIST> list(tdc->get_synchronizer_data(true));
    if (list == nullptr) {
        msg_vdebug_impl(MSG_D_LEVEL_2,
                        "Failed to get synchronizer data from TDC, AMM will not flag synchronization registers.");
        return;
    }
    const int count = m_tdb_netlist->get_node_id_space();
    for (const TDC_SYNCHRONIZER_ENTRY& entry : *list) {
        // Node ids from the list are not taken on trust: a negative id or one beyond the id space
        // gives null and the entry is skipped.
        TDB_NODE* node =
            entry.m_node_id >= 0 && entry.m_node_id < count ? m_tdb_netlist->get_node(entry.m_node_id) : nullptr;
        if (node == nullptr) continue;
        // On a family with the trait every entry is flagged; on others just the entries with
        // m_head set.
        if ((supported || entry.m_head) && !break_detection)
            m_atom_mod->set_atom_mod_flags(node, AMM_FLAG_IS_SYNCHRONIZATION_REGISTER_STA_ONLY);
    }
    msg_vdebug_impl(MSG_D_LEVEL_2, "SYNCH_REG: identified %d nodes as synchronization registers",
                    static_cast<int>(list->size()));
}

// ================================================================ clock-domain crossings

AMM_CROSS_CLOCK_DOMAIN_CHECK::AMM_CROSS_CLOCK_DOMAIN_CHECK(AMM_ATOM_MOD_TDB_CHECKS* owner, int max_tdb_id)
    : m_atom_mod(owner),
      m_tdc_clk_util(tdc_get_clock_util()),
      m_tdb_netlist(clock_check_netlist(owner, m_tdc_clk_util)),
      m_max_tdb_id(max_tdb_id) {
    // The value sizes m_clk_ids, which the walk indexes by node id.
    if (!(m_max_tdb_id > 0)) fail("m_max_tdb_id > 0", __LINE__);
}

AMM_CROSS_CLOCK_DOMAIN_CHECK::~AMM_CROSS_CLOCK_DOMAIN_CHECK() = default;

// Runs in three steps: find the clocks that cross with some other clock, collect the clocks of
// each register, then walk back from every register of a crossing clock. m_clk_ids is filled in
// the second step, read by the walk in the third and emptied at the end.
void AMM_CROSS_CLOCK_DOMAIN_CHECK::work() {
    std::vector<int> clock_ids;
    m_tdc_clk_util->get_clock_ids(clock_ids);
    // A crossing needs two different clocks.
    if (clock_ids.size() < 2) return;

    // Every clock that takes part in a crossing pair, in either role. The
    // loop's bodies only read the list and ask the clock utility; the first
    // exception one throws is kept and rethrown after the loop.
    std::set<int> crossing_clocks;
    {
        // Loop bodies append from several threads at once, which this container allows without a
        // lock.
        tbb::concurrent_vector<int> pairs;
        std::mutex error_mutex;
        std::exception_ptr error;
        const TDC_CLOCK_UTIL* clocks = m_tdc_clk_util;
        tbb::parallel_for(tbb::blocked_range<std::size_t>(0, clock_ids.size()),
                          [&](const tbb::blocked_range<std::size_t>& range) {
                              try {
                                  for (std::size_t i = range.begin(); i != range.end(); ++i) {
                                      const int a = clock_ids[i];
                                      for (const int b : clock_ids) {
                                          // Every ordered pair is tested, so three clocks give six
                                          // tests, and the answer for (a, b) is not assumed to
                                          // hold for (b, a).
                                          if (b == a || !clocks->clocks_cross_domains(a, b)) continue;
                                          pairs.push_back(a);
                                          pairs.push_back(b);
                                      }
                                  }
                              } catch (...) {
                                  std::lock_guard<std::mutex> lock(error_mutex);
                                  if (!error) error = std::current_exception();
                              }
                          });
        if (error) std::rethrow_exception(error);
        // The order and the duplicates in the list depend on how the threads ran. The set removes
        // both, so the clocks are handled in ascending order on every run.
        crossing_clocks.insert(pairs.begin(), pairs.end());
    }

    // The clocks of every register, and the registers of every clock in
    // ascending node-id order.
    m_clk_ids.clear();
    // One empty slot per node id. A slot that stays null tells the walk that the node is not a
    // register and has to be walked through; a filled slot marks a place where the walk ends.
    m_clk_ids.resize(static_cast<std::size_t>(m_max_tdb_id));
    std::multimap<int, TDB_NODE*> registers_of_clock;
    const int count = std::min(m_max_tdb_id, m_tdb_netlist->get_node_id_space());
    for (int id = 0; id < count; ++id) {
        TDB_NODE* node = m_tdb_netlist->get_node(id);
        if (node == nullptr || !node->is_reg_or_latch()) continue;
        std::unique_ptr<std::vector<int>>& slot = m_clk_ids[static_cast<std::size_t>(id)];
        if (slot != nullptr) fail("m_clk_ids[id] == NULL", __LINE__);
        slot = std::make_unique<std::vector<int>>();
        m_tdc_clk_util->get_register_clock_ids(node, *slot);
        // A register with several clocks is entered under each of them and serves as a start once
        // per crossing clock. Entries with equal keys keep their insertion order, which gives the
        // ascending ids.
        for (const int clock : *slot) registers_of_clock.emplace(clock, node);
    }

    static const bool s_verbose = cfg_is_on("bpm_debug_verbose", false);
    std::vector<std::uint8_t>& marks = m_atom_mod->get_node_marks();
    for (const int clock : crossing_clocks) {
        const auto [first, last] = registers_of_clock.equal_range(clock);
        if (first == last) continue;
        // The stored answers hold for one destination clock. They are reused between the registers
        // of this clock and must be gone before the next one.
        std::fill(marks.begin(), marks.end(), 0);
        int fanout = 0, crossing = 0;
        for (auto it = first; it != last; ++it) {
            TDB_NODE* reg = it->second;
            if (reg == nullptr) fail("tdb_node", __LINE__);
            if (!reg->is_reg_or_latch()) fail("tdb_node->is_reg_or_latch()", __LINE__);
            // The terminal that drives the register's clock: the flattened
            // source of its first clock edge from an input terminal; null
            // when a later one has none.
            CDB_ATOM_OTERM* clock_oterm = nullptr;
            bool found = false;
            for (TDB_EDGE_ITER e = reg->begin_clock_edges(); !e.at_end(); ++e) {
                const CDB_ATOM_ITERM* iterm = carried_iterm((*e)->get_src_node());
                if (iterm == nullptr) continue;
                CDB_ATOM_OTERM* source = iterm->get_source_flatten_w_virtual();
                // Edges before the first known source are ignored, later ones can only withdraw
                // it. Sources of null, A, B give A, while A, null gives null. With null the walk
                // skips its same-net test and decides by the clock ids alone.
                if (!found) {
                    if (source != nullptr) {
                        clock_oterm = source;
                        found = true;
                    }
                } else if (source == nullptr) {
                    clock_oterm = nullptr;
                    break;
                }
            }
            ++fanout;
            // The register is passed both as the node to walk and as the start, which is what
            // makes the walk go through it instead of stopping there.
            if (recurse_to_find_paths_crossing_clock_domains(reg, reg, clock, clock_oterm)) ++crossing;
        }
        if (s_verbose) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "clock %d has %d fanout of which %d have drivers from another clock domain",
                            clock, fanout, crossing);
        }
    }
    m_clk_ids.clear();
    m_clk_ids.shrink_to_fit();
}

bool AMM_CROSS_CLOCK_DOMAIN_CHECK::judge_without_walk(TDB_NODE* node, TDB_NODE* start_register, int clock_id,
                                                      CDB_ATOM_OTERM* clock_oterm, bool& decided) {
    if (node == nullptr) fail("node", __LINE__);
    decided = true;
    const std::uint8_t mark = m_atom_mod->get_node_marks()[static_cast<std::size_t>(node->m_id)];
    // Tested before the visited bit, as a node on the path has both bits set and its answer is not
    // settled yet. False adds nothing to the result, so the other edges of the loop still decide
    // it.
    if ((mark & ON_PATH) != 0) return false;  // a loop
    if ((mark & VISITED) != 0) return (mark & CROSSING) != 0;
    // The start register is left out on purpose: judged by its own clocks, it would end the walk
    // before its first edge.
    const std::vector<int>* clocks =
        node != start_register ? m_clk_ids[static_cast<std::size_t>(node->m_id)].get() : nullptr;
    if (clocks == nullptr) {
        decided = false;
        return false;
    }
    // A source register: clocked by the start register's clock net, it never crosses.
    if (clock_oterm != nullptr) {
        // One clock edge that comes from another net, or not from an input terminal, is enough to
        // make this false and send the register on to the clock comparison. A register without
        // clock edges keeps the value true and does not cross.
        bool same_net = true;
        for (TDB_EDGE_ITER e = node->begin_clock_edges(); !e.at_end() && same_net; ++e) {
            const CDB_ATOM_ITERM* iterm = carried_iterm((*e)->get_src_node());
            same_net = iterm != nullptr && iterm->get_source_flatten_w_virtual() == clock_oterm;
        }
        if (same_net) return false;
    }
    const TDC_CLOCK_UTIL* util = tdc_get_clock_util();
    if (util == nullptr) fail("tdc_clk_util", __LINE__);
    for (const int clock : *clocks) {
        // The first crossing clock decides. Example: for a walk towards clock 1, a register with
        // clocks 1 and 3 passes over 1 and is flagged if 3 crosses with 1.
        if (clock == clock_id || !util->clocks_cross_domains(clock, clock_id)) continue;
        m_atom_mod->set_atom_mod_flags(node, AMM_FLAG_DRIVES_OTHER_CLOCK_DOMAIN);
        return true;
    }
    return false;
}

// One frame per node on the walk's path: the node, its next synch edge and
// whether an edge walked so far returned true. A node's marks are set when
// it is entered and its on-path bit cleared and its answer settled when its
// last edge returned, as in a recursive walk; every edge is walked.
bool AMM_CROSS_CLOCK_DOMAIN_CHECK::recurse_to_find_paths_crossing_clock_domains(TDB_NODE* node,
                                                                                TDB_NODE* start_register, int clock_id,
                                                                                CDB_ATOM_OTERM* clock_oterm) {
    // Must be called while work() has m_clk_ids filled, since judging a node other than the start
    // register indexes it by node id.
    std::vector<std::uint8_t>& marks = m_atom_mod->get_node_marks();
    // Nodes in this atom pass a crossing on but are not flagged themselves; the destination
    // register does not drive the other domain.
    const int start_atom = start_register->get_atom_id();
    struct FRAME {
        TDB_NODE* node;
        TDB_EDGE_ITER edge;
        bool any;
    };
    std::vector<FRAME> stack;
    // Enters a node: its answer when it needs no walk, else a new frame.
    auto enter = [&](TDB_NODE* n, bool& answer) {
        bool decided = false;
        answer = judge_without_walk(n, start_register, clock_id, clock_oterm, decided);
        if (decided) return;
        // Both bits are set before the first edge is followed, so a path leading back to this node
        // is recognised as a loop.
        marks[static_cast<std::size_t>(n->m_id)] |= VISITED | ON_PATH;
        stack.push_back(FRAME{n, n->begin_synch_edges(), false});
    };
    bool result = false;
    enter(node, result);
    while (!stack.empty()) {
        FRAME& frame = stack.back();
        if (!frame.edge.at_end()) {
            TDB_NODE* src = (*frame.edge)->get_src_node();
            ++frame.edge;
            // An edge without a source adds nothing; the test is needed because a null node is an
            // internal error in judge_without_walk().
            if (src == nullptr) continue;
            bool answer = false;
            const std::size_t depth = stack.size();
            enter(src, answer);  // may grow the stack: `frame` is not used after it
            // An unchanged stack means the source was judged at once and its answer belongs to the
            // current frame, found by index because the reference may be stale. A grown stack
            // means the answer comes later, when the new frame is finished.
            if (stack.size() == depth) stack[depth - 1].any |= answer;
            continue;
        }
        // Every edge of the node was walked: settle its answer.
        TDB_NODE* done = frame.node;
        const bool any = frame.any;
        stack.pop_back();
        std::uint8_t& mark = marks[static_cast<std::size_t>(done->m_id)];
        mark &= static_cast<std::uint8_t>(~ON_PATH);
        bool answer = false;
        if (any) {
            const int atom = done->get_atom_id();
            // Two nodes that both report INT_MAX are not taken as being in the same atom, so such
            // a node is still flagged unless it is the start register itself.
            if (atom != start_atom || (atom == INT_MAX && start_atom == INT_MAX && done != start_register)) {
                mark |= CROSSING;
                m_atom_mod->set_atom_mod_flags(done, AMM_FLAG_DRIVES_OTHER_CLOCK_DOMAIN);
            }
            // True even when the node was not flagged, so that the nodes between it and the start
            // learn of the crossing. Example: a crossing register in atom 4 feeds a node in atom
            // 9, which feeds the start register in atom 6. Atom 9 is flagged here, atom 6 is not,
            // and the walk returns true.
            answer = true;
        }
        if (stack.empty()) {
            result = answer;
        } else {
            // Combined with "or", so an edge that finds nothing cannot undo an earlier crossing.
            stack.back().any |= answer;
        }
    }
    return result;
}
