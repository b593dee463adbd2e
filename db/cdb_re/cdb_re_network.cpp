// Routing networks: builders from the array encoding, validation and dumps.
#include "db/cdb_re/cdb_re_network.h"

#include <fstream>
#include <map>
#include <ostream>
#include <unordered_map>

#include "db/cdb_re/cdb_re_check.h"
#include "db/cdb_re/cdb_re_network_builder.h"
#include "kgl/kgl_forest.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/mem/mem_initializer.h"

// Builds routing forests from flat integer arrays, checks their payloads and writes them out as
// text. Both builders store the array values unchanged, so a negative value other than -1 enters
// the forest and is caught only when cdb_re_validate_network is run on it. The dumps form a chain:
// the three-network form makes the file names, the file form opens each file, and the stream form
// fetches the current device's routing graph and gives KGL::export_forest a functor that writes
// each node.
#define CDB_RE_SOURCE_UNIT "db/cdb_re/cdb_re_network"

namespace {

// This unit's memory-accounting scope, opened when the library is loaded,
// before the graph-type table below.
MEM_INITIALIZER s_mem_initializer("CDB_RE");

// The pattern with its first "%s" replaced by `name` and "%%" by "%"; the
// pattern is data, so no other conversion is interpreted.
std::string format_dump_name(const std::string& pattern, const char* name) {
    std::string out;
    bool substituted = false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // The length test lets a lone "%" at the end of the pattern fall through and be copied.
        // With the name "crf", "a%s_%s%%" gives "acrf_%s%": the second "%s" stays as text because
        // one was already replaced.
        if (pattern[i] == '%' && i + 1 < pattern.size()) {
            if (pattern[i + 1] == '%') {
                out += '%';
                ++i;
                continue;
            }
            if (pattern[i + 1] == 's' && !substituted) {
                out += name;
                substituted = true;
                ++i;
                continue;
            }
        }
        out += pattern[i];
    }
    return out;
}

// Fills the graph-type table at load, after the accounting scope.
[[maybe_unused]] const bool s_graph_file_types_ready = !cdb_re_get_graph_file_type_map().empty();

}  // namespace

const std::map<DYGR_GRAPH_TYPE, std::string>& cdb_re_get_graph_file_type_map() {
    // Built on the first call, so code that runs during static initialization in another unit also
    // gets a filled table, whatever the load order.
    static const std::map<DYGR_GRAPH_TYPE, std::string> s_graph_file_type_map = {
        {DYGR_GRAPH_TYPE_BLC, ".blc"},
        {DYGR_GRAPH_TYPE_CRF, ".crf"},
        {DYGR_GRAPH_TYPE_FCD, ".fcd"},
    };
    return s_graph_file_type_map;
}

CDB_RE_NETWORK* cdb_re_create_network_from_array(const std::vector<std::int32_t>& array) {
    return create_network_from_array<CDB_RE_NETWORK>(array, [](std::int32_t value) { return value; });
}

// The table serves only for lookups and is never iterated, so its ordering cannot affect the shape
// of the forest or the order in which nodes are inserted.
CDB_RE_NETWORK* cdb_re_create_test_re_network(const std::vector<std::int32_t>& array) {
    return create_network_from_array<CDB_RE_NETWORK, std::unordered_map<std::int32_t, int>>(
        array, [](std::int32_t value) { return value; });
}

void cdb_re_validate_network(const CDB_RE_NETWORK& network) {
    for (const int id : network.node_ids()) {
        const int value = network.get_node(id);
        // A gid stored by mistake in place of a route-graph id shows up here, because bit 31 makes
        // it negative: gid 0x80000005 reads as -2147483643, and the unsigned form in the message,
        // 2147483653, shows the gid itself.
        if (value < 0) {
            CDB_RE_FAIL(ZOLTRA::fmt_sprintf("Invalid DYGR_ROUTE_GRAPH_ID %d (unsigned %u) found in CDB_RE_NETWORK",
                                            value, static_cast<unsigned>(value)));
        }
    }
}

void cdb_re_write_element_name(std::ostream& os, const DYGR_ROUTE_INFO* route_info, std::uint32_t gid,
                               std::optional<int> uid) {
    if (route_info != nullptr) {
        os << route_info->get_element_name(gid);
        // A gid that names no element of the graph (an invalid network) has
        // no kind to name.
        if (const DYGR_ROUTE_ELEMENT* element = route_info->get_route_element(gid)) {
            const char* const second =
                route_info->get_element_second_name(element->get_element_enum(), element->get_index(), 0, 0);
            if (second != nullptr) os << "::" << second;
        }
    }
    os << " [gid = " << gid << "]";
    if (uid) os << " [uid = " << *uid << "]";
}

void CDB_RE_EXPORT_RE_NETWORK_NODE_FN::operator()(std::ostream& os, const CDB_RE_NETWORK& network, int id) const {
    const int uid = network.get_node(id);
    // Without a usable graph the payload is written as it is and no gid is made, so a dump still
    // works when no device is loaded.
    if (m_route_info == nullptr || !m_route_info->is_ready()) {
        os << uid;
        return;
    }
    const DEV_GLOBAL_ID gid = dygr_make_gid_from_router_id(uid);
    CDB_RE_CHECK(gid != DEV_ILLEGAL_GLOBAL_ID, "gid != DEV_ILLEGAL_GLOBAL_ID");
    cdb_re_write_element_name(os, m_route_info, gid, uid);
}

void cdb_re_dump_network(std::ostream& os, const CDB_RE_NETWORK& network) {
    KGL::export_forest(os, network,
                       CDB_RE_EXPORT_RE_NETWORK_NODE_FN{dygr_get_route_info(DMGR_UTILITY::get_current_device())});
}

void cdb_re_dump_network(const std::string& file_name, const CDB_RE_NETWORK& network) {
    std::ofstream file(file_name, std::ios::out | std::ios::trunc);
    if (!file.is_open()) return;
    cdb_re_dump_network(file, network);
}

void cdb_re_dump_networks(const std::string& pattern, const CDB_RE_NETWORK& crf, const CDB_RE_NETWORK& blc,
                          const CDB_RE_NETWORK& fcd) {
    // The pattern needs its "%s": without one all three calls get the same file name, and each
    // truncates what the previous call wrote.
    cdb_re_dump_network(format_dump_name(pattern, "crf"), crf);
    cdb_re_dump_network(format_dump_name(pattern, "blc"), blc);
    cdb_re_dump_network(format_dump_name(pattern, "fcd"), fcd);
}

int get_num_roots(const CDB_RE_NETWORK* re) {
    CDB_RE_CHECK(re != nullptr, "re");
    return re->num_roots();
}
