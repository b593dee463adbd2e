// The placement database's rebuild from the root netlist, its check against
// the netlist, the placement of one atom and the placement log.
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "db/cdb_atom/cdb_atom_netlist.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/zoltra/zoltra_fmt.h"
#include "db/place_db/place_db.h"
#include "db/place_db/place_db_check.h"
#include "db/place_db/place_db_ntf_handler.h"
#include "platform/cfg/cfg.h"
#include "suite/cut/cut_atom_util.h"
#include "platform/dev/dev_element_desc.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dev/dsym.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/gen/gen_process.h"
#include "platform/gen/gen_profile_bins.h"
#include "platform/mem/mem_initializer.h"
#include "platform/thr/thr.h"

// Fills the index from the root netlist, moves single atoms in it and reports on both. update()
// empties the index and files every placed atom again, while place_atom() changes one entry and,
// on request, the atom's own location. check() only compares and counts. The index and the atoms'
// locations must agree: place_atom() therefore changes the index first, then the location with the
// handler silenced, and logs last, because l_log_place_atom() looks the atom up again and fails
// when the two differ.
#define PLACE_DB_SOURCE_UNIT "db/place_db/place_db_update"

namespace {

MEM_INITIALIZER s_mem_initializer("PLACE_DB");

using ROOT_NETLIST_FACTORY = CDB_ATOM_NETLIST* (*)();

// The design database's root netlist, from its factory found by name. The
// library stays loaded once found; a failure is tried again at the next call.
CDB_ATOM_NETLIST* load_root_netlist() {
    // Holds the library handle and the factory for the rest of the process; the static's
    // destructor unloads the library at exit. The two are kept apart so that a failed function
    // lookup does not load the library a second time.
    struct LIBRARY {
        THR_DRL_LIBRARY* m_handle = nullptr;
        ROOT_NETLIST_FACTORY m_factory = nullptr;
        ~LIBRARY() { thr_drl_unload(m_handle); }
    };
    static LIBRARY s_library;
    if (s_library.m_factory == nullptr) {
        if (s_library.m_handle == nullptr) s_library.m_handle = thr_drl_load("design_database_root");
        if (s_library.m_handle == nullptr) PLACE_DB_FAIL(std::string(thr_drl_get_error()));
        s_library.m_factory = reinterpret_cast<ROOT_NETLIST_FACTORY>(
            thr_drl_find_function(s_library.m_handle, "khd_root_netlist_factory"));
        if (s_library.m_factory == nullptr) PLACE_DB_FAIL(std::string(thr_drl_get_error()));
    }
    // The factory is called each time and its answer is not kept, so callers get the root netlist
    // as it is now.
    return s_library.m_factory();
}

// "place_atom_" + the module's file name up to its first "." + ".log", opened
// when it is not open.
std::ofstream& placement_log() {
    static std::ofstream s_log;
    if (!s_log.is_open()) {
        std::string module = gen_get_module_filename();
        // Cuts at the first dot, not the last: "fit.v2.exe" gives "place_atom_fit.log". A name
        // without a dot is kept whole, as find() then answers npos.
        module = module.substr(0, module.find('.'));
        s_log.clear();
        // Truncates, so a log left by an earlier run is overwritten when the first record is
        // written. If the open fails, the next call tries again.
        s_log.open("place_atom_" + module + ".log", std::ios::out | std::ios::trunc);
    }
    return s_log;
}

// The invalid kind is answered first, so it reaches neither the range check nor the symbol lookup.
// Any other kind at or above the generic bound is a fatal error.
const char* element_name(DEV_ELEMENT_ENUM element) {
    if (element == DEV_ELEMENT_INVALID) return "INVALID";
    if (element >= dsym_get_generic_dev_element_enum()) {
        PLACE_DB_FAIL(ZOLTRA::fmt_sprintf("Invalid element %d", static_cast<int>(element)));
    }
    return dsym_enum_to_symbol(element).cname();
}

// Flushes after each line, so the records before a fatal check are already handed to the file.
void write_line(std::ofstream& log, const std::string& line) { log << line << '\n' << std::flush; }

// The two debug lines of an unplaced atom; true when the fitter could place it.
bool report_unplaced(const CDB_ATOM_NODE* atom, bool debug) {
    // Asked even without debug output, because the callers count the atoms that are not placeable.
    const bool placeable = CUT_ATOM_UTIL::is_placeable_by_fitter(atom);
    if (debug) {
        msg_vdebug_impl(MSG_D_LEVEL_2, placeable ? "ATOM %s is not placed." : "ATOM %s is not placeable by fitter.",
                        atom->get_string_hpath().c_str());
    }
    return placeable;
}

// Clears the tracker's switch for the life of the scope.
struct PLACE_DB_SILENT_SCOPE {
    PLACE_DB_SILENT_SCOPE() {
        if (g_place_db_ntf_handler_tracker != nullptr) g_place_db_ntf_handler_tracker->m_enabled = false;
    }
    // Runs on every way out of the scope, an exception included. It sets the switch to true rather
    // than to its earlier value, so an inner scope would end the silence of an outer one.
    ~PLACE_DB_SILENT_SCOPE() {
        if (g_place_db_ntf_handler_tracker != nullptr) g_place_db_ntf_handler_tracker->m_enabled = true;
    }
    PLACE_DB_SILENT_SCOPE(const PLACE_DB_SILENT_SCOPE&) = delete;
    PLACE_DB_SILENT_SCOPE& operator=(const PLACE_DB_SILENT_SCOPE&) = delete;
};

// The element kind of a location id, by the device's element description.
DEV_ELEMENT_ENUM element_of(const DYGR_DIE_INFO* die, unsigned int gid) {
    // The illegal id has its top bit set like a routing id, so it is sorted out before the test
    // below.
    if (gid == DEV_ILLEGAL_GLOBAL_ID || die == nullptr) return DEV_ELEMENT_INVALID;
    DEV_ELEMENT_ENUM kind = DEV_ELEMENT_INVALID;
    // The id range picks the table: 0x80000010 is looked up among the routing elements, 0x10 among
    // the placement blocks. An id not found there leaves the kind invalid.
    if (dygr_is_router_id(gid)) {
        const DYGR_ROUTE_ELEMENT* element =
            die->get_route_info() != nullptr ? die->get_route_info()->get_route_element(gid) : nullptr;
        if (element != nullptr) kind = element->get_element_enum();
    } else if (die->get_place_info() != nullptr) {
        if (const DYGR_PLACE_BLOCK* block = die->get_place_info()->get_block(gid); block != nullptr) {
            kind = block->get_element_enum();
        }
    }
    // The kind found above is passed through the current device's description; without a device,
    // basic info or matching description the answer is DEV_ELEMENT_INVALID.
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    const DEV_ELEMENT_DESC* desc = device != nullptr && device->get_basic_info() != nullptr
                                       ? device->get_basic_info()->get_element_by_enum(kind)
                                       : nullptr;
    return desc != nullptr ? desc->get_element_enum() : DEV_ELEMENT_INVALID;
}

}  // namespace

// ---------------------------------------------------------------- rebuild

void PLACE_DB::update(bool force) {
    if (m_updated && !force) return;
    GEN_PROFILE_BIN_SCOPE bin("PLACE_DB", "PLACE_DB::update");

    // A fresh table drops the positions as well as the atoms. The counter must restart with it,
    // since insert_atom_at_gid counts every call.
    m_atoms_by_xy = ATOMS_BY_XY();
    m_num_atoms = 0;

    // Fetched again at each rebuild, because the handler compares event netlists with this
    // pointer.
    m_root_netlist = load_root_netlist();
    int placed = 0;
    int unplaced = 0;
    int not_placeable = 0;
    if (m_root_netlist != nullptr) {
        for (CDB_ATOM_NODE* atom : m_root_netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
            const unsigned int gid = atom->get_location_index();
            if (gid != DEV_ILLEGAL_GLOBAL_ID) {
                CDB_ATOM_NODE* atom_at_gid = insert_atom_at_gid(atom, gid);
                // insert_atom_at_gid answers the atom already there when the gid is taken, so two
                // atoms of the netlist with the same gid end the rebuild with a fatal error.
                PLACE_DB_CHECK(atom_at_gid == atom, "atom_at_gid == atom");
                ++placed;
                // Must follow the insertion: the log function finds the atom through the index.
                if (m_update_log) l_log_place_atom(atom, gid);
            } else {
                ++unplaced;
                if (!report_unplaced(atom, m_debug_unplaced_atom)) ++not_placeable;
            }
        }
    }
    msg_vdebug_impl(
        MSG_D_LEVEL_2,
        "Update PLACE_DB Summary: %d atoms in place_db, %d atoms unplaced (%d atoms not placeable by fitter).", placed,
        unplaced, not_placeable);
    // Also set when there is no root netlist; the index then counts as built and is empty. Until
    // the first build ends here, the handler ignores deleted atoms.
    m_updated = true;
}

// ---------------------------------------------------------------- check

void PLACE_DB::check() const {
    const bool debug = cfg_is_on("debug_place_db", false);
    // Asks the factory rather than using m_root_netlist, so the comparison is with the current
    // root netlist.
    CDB_ATOM_NETLIST* netlist = load_root_netlist();
    int in_place_db = 0;
    int unplaced = 0;
    int not_placeable = 0;
    int not_in_place_db = 0;
    int overlap = 0;
    if (netlist != nullptr) {
        for (CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
            const unsigned int gid = atom->get_location_index();
            if (gid != DEV_ILLEGAL_GLOBAL_ID) {
                // Each atom lands in exactly one of three counts: in the index, not in it, or
                // unplaced. Overlaps are a part of the second. If atoms 1 and 2 both have gid 40
                // and the index holds atom 1, the result is one in the index, one not in it and
                // one overlap.
                CDB_ATOM_NODE* found = get_atom(gid);
                if (found == atom) {
                    ++in_place_db;
                    continue;
                }
                ++not_in_place_db;
                if (debug) msg_vdebug_impl(MSG_D_LEVEL_2, "ATOM %d at gid %u is not in place_db", atom->get_id(), gid);
                if (found != nullptr) {
                    ++overlap;
                    if (debug) {
                        msg_vdebug_impl(MSG_D_LEVEL_2, "ATOM %d at gid %u overlaps with ATOM %d in place_db.",
                                        atom->get_id(), gid, found->get_id());
                    }
                }
            } else {
                ++unplaced;
                if (debug) msg_vdebug_impl(MSG_D_LEVEL_2, "ATOM %d is unplaced.", atom->get_id());
                // The line above follows debug_place_db, while this call's message follows
                // m_debug_unplaced_atom; the count depends on neither.
                if (!report_unplaced(atom, m_debug_unplaced_atom)) ++not_placeable;
            }
        }
    }
    msg_vdebug_impl(MSG_D_LEVEL_2,
                    "Check PLACE_DB Summary: %d atoms in place_db, %d atoms unplaced (%d atoms not placeable by "
                    "fitter), %d placed atoms not in place_db (%d overlap with atoms in place_db).",
                    in_place_db, unplaced, not_placeable, not_in_place_db, overlap);
}

// ---------------------------------------------------------------- placement

bool PLACE_DB::place_atom(CDB_ATOM_NODE* atom, unsigned int gid, unsigned int pre_gid, bool use_atom_location) {
    // The caller's pre_gid is ignored in this mode; the atom's own location is the one to leave.
    if (use_atom_location) pre_gid = atom->get_location_index();
    // Covers an unplaced atom that is to be unplaced, where both ids are illegal. Neither the
    // index nor the log is touched.
    if (pre_gid == gid) return true;
    if (gid != DEV_ILLEGAL_GLOBAL_ID) {
        // The new gid is taken before the old one is given up. For a move from 12 to 40 with 40
        // held by another atom, the call returns false here while the atom is still filed under 12
        // and keeps its location.
        CDB_ATOM_NODE* holder = insert_atom_at_gid(atom, gid);
        if (holder != atom) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "Can not place ATOM %d at gid %u with existing ATOM %d", atom->get_id(), gid,
                            holder->get_id());
            return false;
        }
    }
    if (pre_gid != DEV_ILLEGAL_GLOBAL_ID && m_num_atoms > 0) {
        CDB_ATOM_NODE* const prev_atom = remove_atom_at_gid_if(pre_gid, atom);
        // The entry at pre_gid is missing or belongs to another atom, which remove_atom_at_gid_if
        // leaves in place. This is accepted only for an unplacement, for example of an atom that
        // was refused its gid because another held it; that holder must then have pre_gid as its
        // own location. For a move it is a fatal error.
        if (prev_atom != atom) {
            if (prev_atom != nullptr) {
                PLACE_DB_CHECK(prev_atom->get_location_index() == pre_gid,
                               "!prev_atom || prev_atom->get_location_index() == pre_gid");
            }
            PLACE_DB_CHECK(gid == DEV_ILLEGAL_GLOBAL_ID, "gid == DEV_ILLEGAL_GLOBAL_ID");
        }
    }
    if (use_atom_location) {
        const DEV_ELEMENT_ENUM element = element_of(m_die_info, gid);
        // Without the silence the location change would come back through the handler as the same
        // move. The insertion would find the atom already at gid, the removal would find nothing
        // at pre_gid, and the check above would fail.
        PLACE_DB_SILENT_SCOPE silent;
        atom->set_location(element, gid);
    }
    if (m_place_atom_log) {
        // An unplacement reported by the netlist (the atom left the root
        // netlist and keeps its location) is logged without the check that
        // the atom stands at the logged id.
        const bool reported_unplace = gid == DEV_ILLEGAL_GLOBAL_ID && !use_atom_location;
        if (reported_unplace) {
            // The logged id is the illegal one, printed as 4294967295, while the element name
            // comes from the location the atom has at this moment.
            write_line(placement_log(),
                       ZOLTRA::fmt_sprintf(
                           "ATOM: %u PLACED BY: %s at : %u (%s)", static_cast<unsigned>(atom->get_id()),
                           gen_profile_bin_get_current_bin() != nullptr ? gen_profile_bin_get_current_bin() : "UNKNOWN",
                           gid, element_name(atom->get_location_element())));
        } else {
            l_log_place_atom(atom, gid);
        }
    }
    return true;
}

// The illegal id passed as pre_gid is only a filler, since true makes the other overload read it
// from the atom. If get_global_id answers the illegal id, the call unplaces the atom.
bool PLACE_DB::place_atom(CDB_ATOM_NODE* atom, const LOCATION& location) {
    return place_atom(atom, get_global_id(location), DEV_ILLEGAL_GLOBAL_ID, true);
}

// ---------------------------------------------------------------- placement log

void PLACE_DB::l_log_place_atom(CDB_ATOM_NODE* atom, unsigned int gid) const {
    std::ofstream& log = placement_log();
    // For a real gid the record describes the atom the index holds there; the argument is used
    // only for the illegal id. The index entry and the atom's location must both be in place
    // before the call.
    const CDB_ATOM_NODE* node = gid != DEV_ILLEGAL_GLOBAL_ID ? get_atom(gid) : atom;
    PLACE_DB_CHECK(node != nullptr && gid == node->get_location_index(), "gid == node->get_location_index()");
    const char* name = element_name(node->get_location_element());
    const char* bin = gen_profile_bin_get_current_bin();
    write_line(log, ZOLTRA::fmt_sprintf("ATOM: %u PLACED BY: %s at : %u (%s)", static_cast<unsigned>(node->get_id()),
                                        bin != nullptr ? bin : "UNKNOWN", gid, name));
    // An unplacement has no position to describe, so its record is the single line above.
    if (gid == DEV_ILLEGAL_GLOBAL_ID) return;

    std::vector<CDB_ATOM_NODE*> atoms;
    // Returns the size and empties the vector, because the queries append. Without the clearing, 2
    // atoms at the gid followed by 16 in the logic element would be logged as 18.
    auto count = [&atoms]() {
        const std::size_t n = atoms.size();
        atoms.clear();
        return static_cast<unsigned>(n);
    };
    if (!dygr_is_router_id(gid)) {
        const DYGR_PLACE_BLOCK* block = m_place_info != nullptr ? m_place_info->get_block(gid) : nullptr;
        if (block == nullptr) return;
        const unsigned int parent =
            m_place_hierarchy != nullptr ? m_place_hierarchy->get_parent_id(gid) : DEV_ILLEGAL_GLOBAL_ID;
        // m_place_info needs no test here: a block was found through it above.
        const DYGR_PLACE_BLOCK* parent_block =
            parent != DEV_ILLEGAL_GLOBAL_ID ? m_place_info->get_block(parent) : nullptr;
        write_line(log, ZOLTRA::fmt_sprintf("place_block gid %u %s level %d", gid, block->get_debug_string().c_str(),
                                            block->get_level()));
        if (parent_block != nullptr) {
            write_line(log, ZOLTRA::fmt_sprintf("place_block parent_gid %u %s level %d", parent,
                                                parent_block->get_debug_string().c_str(), parent_block->get_level()));
        }
        get_atoms_at(gid, atoms, ALL_ATOMS);
        write_line(log, ZOLTRA::fmt_sprintf("gid %u has %u atoms", gid, count()));
        if (parent_block != nullptr) {
            // Takes the size of the table itself, so count() and the shared vector are not
            // involved.
            write_line(log,
                       ZOLTRA::fmt_sprintf("parent_gid %u has %u atoms", parent,
                                           static_cast<unsigned>(get_atom_table_for_composite_gid(parent).size())));
        }
        get_ale_atoms_of(gid, atoms);
        write_line(log, ZOLTRA::fmt_sprintf("gid %u ALE has %u atoms", gid, count()));
        get_half_ale_atoms_of(gid, atoms);
        write_line(log, ZOLTRA::fmt_sprintf("gid %u HALF_ALE has %u atoms", gid, count()));
        // index and elem keep their defaults, since index 0xFFFFFFFF marks a placement block. The
        // lookup goes from the block's coordinates back to an atom and so exercises the path by x,
        // y and z as well as the one by gid.
        LOCATION location;
        location.x = static_cast<unsigned int>(block->get_x());
        location.y = static_cast<unsigned int>(block->get_y());
        location.z = static_cast<unsigned int>(block->get_z());
        if (const CDB_ATOM_NODE* found = get_atom(location); found != nullptr) {
            write_line(log, ZOLTRA::fmt_sprintf("Found atom %u by x y z", static_cast<unsigned>(found->get_id())));
        } else {
            write_line(log, "Fail to find atom by x y z index elem");
        }
        return;
    }

    const DYGR_ROUTE_ELEMENT* element = m_route_info != nullptr ? m_route_info->get_route_element(gid) : nullptr;
    if (element == nullptr) return;
    // Uses the position under which the index files the gid, which for some directions is not the
    // element's start tile.
    const XY xy = get_xy_from_gid(gid);
    const int z = element->get_z();
    const int index = element->get_index();
    write_line(log, ZOLTRA::fmt_sprintf("route_element gid %u %s %d %d %d %d", gid,
                                        m_route_info->get_element_name(gid).c_str(), static_cast<int>(xy.first),
                                        static_cast<int>(xy.second), z, index));
    get_atoms_at(gid, atoms, ALL_ATOMS);
    write_line(log, ZOLTRA::fmt_sprintf("gid %u has %u atoms", gid, count()));
    // Counts everything filed at the position, placement blocks included, whereas the query before
    // it starts from the gid.
    get_atoms_at(xy, atoms, ALL_ATOMS);
    write_line(log, ZOLTRA::fmt_sprintf("gid %u xy block has %u atoms", gid, count()));
    LOCATION location;
    location.x = xy.first;
    location.y = xy.second;
    location.z = static_cast<unsigned int>(z);
    // A real index makes this location name a routing element; the kind then comes from the atom
    // found through the index.
    location.index = static_cast<unsigned int>(index);
    location.elem = node->get_location_element();
    if (const CDB_ATOM_NODE* found = get_atom(location); found != nullptr) {
        write_line(log,
                   ZOLTRA::fmt_sprintf("Found atom %u by x y z index elem", static_cast<unsigned>(found->get_id())));
    } else {
        write_line(log, "Fail to find atom by x y z index elem");
    }
}
