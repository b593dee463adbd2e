// The routing-element netlist's stored form (its nodes, their terminals and
// the implicit LEIM map), read from a bare persistence stream whose first
// byte's low bit says whether it records transfer kinds. A netlist read is
// walked: every node's dump and terminals, the map, then destroyed.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>

#include "db/cdb_re/cdb_re_netlist.h"
#include "fuzz/fuzz_harness.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_thunk.h"

namespace {

constexpr PDB_XFR_PTR_FUNC RE_NETLIST_XFR = &pdb_xfr_ptr_func<PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>, CDB_RE_NETLIST>;

// The stored map's form reports a map whose entries collapse (two equal
// keys) as its own internal error: its contract's answer to such a stream.
constexpr std::initializer_list<FUZZ::ACCEPTED_CHECK> ACCEPTED = {
    {"CDB_RE", "h/pdb_stl_sys", "size == (UINT)_map.size()"},
};

void walk(const CDB_RE_NETLIST& netlist) {
    std::ostringstream dump;
    for (const CDB_RE_NODE* node : netlist.get_re_list()) {
        if (node == nullptr) continue;
        node->dump_node(dump);
        for (unsigned i = 0; i < node->get_input_count(); ++i) (void)node->get_input_term(i);
        for (unsigned i = 0; i < node->get_output_count(); ++i) {
            if (const CDB_RE_OBJECT* oterm = node->get_output_term(i)) (void)oterm->get_number_of_fanout();
        }
    }
    if (const CDB_RE_IMPLICIT_LEIM_MAP* map = netlist.get_implicit_leim_map()) {
        std::size_t entries = 0;
        for (const auto& entry : *map) entries += entry.second >= 0 ? 1 : 0;
        (void)entries;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    FUZZ::quiet();
    void* root = nullptr;
    if (!FUZZ::refusable(
            [&] {
                PDB_SEGMENT segment(data + 1, size - 1, (data[0] & 1) != 0, nullptr, "fuzz.rnl");
                segment.run(RE_NETLIST_XFR, root);
            },
            ACCEPTED)) {
        return 0;
    }
    std::unique_ptr<CDB_RE_NETLIST> netlist(static_cast<CDB_RE_NETLIST*>(root));
    if (netlist) walk(*netlist);
    return 0;
}
