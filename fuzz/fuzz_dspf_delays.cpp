// The routing-delay archives: a corner table or a common part (the file:
// header, CRCs, plain or xz storage, with the stored object behind it),
// loaded as the parasitics library's users load them.
//
// The input is first read as a corner table whose common part is a valid
// archive beside it; when that is refused it is read as a common part, tied
// (when its linker table was left out) to a small circuit database beside it.
// The custom mutator (fuzz/fuzz_pdb_file_mutator.h) mutates the stream
// inside the file most of the time and packs it again with sizes and CRCs
// that agree. A refused archive is the loader's read error "Failed to load
// PDB: <path>: <why>", and so is a lookup through a node-form linker table
// that does not fit the device. An internal error, or anything else that
// ends the process, is a fault.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "ddb/dspf/dspf_delay_info.h"
#include "ddb/dspf/dspf_wire_info.h"
#include "ddb/dspf/test/dspf_delay_test_builder.h"
#include "fuzz/fuzz_harness.h"
#include "fuzz/fuzz_pdb_file_mutator.h"
#include "platform/dev/test/udm_scoped_device.h"

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t max_size,
                                               unsigned int seed) {
    return FUZZ::mutate_pdb_file(data, size, max_size, seed);
}

namespace {

constexpr unsigned M = 0x80000000u;
const std::string PREFIX = "ddb_fuzz_timing_routing_delays_physrep_delays_";

// The valid common part the table input refers to ("xtalk_common"), and the
// circuit database a common input without linker table is tied to.
void write_fixtures(const std::string& dir) {
    DSPF_DELAY_INFO table;
    DSPF_DELAY_TEST::PLAN plan;
    plan.m_min_gid = M;
    plan.m_max_gid = M + 9;
    plan.m_wires = {{M, "a", {DSPF_DELAY(1, 2, 3, 4), DSPF_DELAY(5, 6, 7, 8)}}, {M + 1, "a", {}}};
    plan.m_physical_ids = {{M, 0}, {M + 1, 1}};
    DSPF_DELAY_TEST::build(table, plan);
    table.save_trd_common_db(dir + "/xtalk_common", false);
    DSPF_WIRE_INFO* root = nullptr;
    DSPF_WIRE_INFO::CREATED_FILE file =
        DSPF_WIRE_INFO::create_database(dir + "/ddb_fuzz_dspf_routing_models_common", root, {M, M + 9}, 1 << 20);
    root->m_gidmap.set_physical_id(M, DSPF_PHYSICAL_ID(0));
    DSPF_DELAY_TEST::set_linker_signature(root->m_gidmap, plan.m_linker_signature);
}

// Asks a common part what the tables ask, over at most 4096 gids of its range.
void walk_common(const DSPF_DELAY_INFO_COMMON& common) {
    if (!common.has_gid_range()) return;
    const std::uint64_t span = std::uint64_t(common.m_max_gid) - common.m_min_gid;
    const unsigned last = span > 4095 ? common.m_min_gid + 4095 : common.m_max_gid;
    for (std::uint64_t g = common.m_min_gid; g <= last; ++g) {
        (void)common.get_physical_id(static_cast<unsigned>(g));
        if (common.m_mode_valid) (void)common.is_fanout_of_expected_dspf_gid_valid(static_cast<unsigned>(g), M);
    }
    if (span <= 4095 && (common.m_dspf_gidmap != nullptr || common.m_trd_gidmap.m_has_expected_gid_data)) {
        (void)common.get_vector_of_expected_dspf_gids();
    }
}

void walk_table(const DSPF_DELAY_INFO& table) {
    const DSPF_DELAY_INFO_COMMON& common = *table.m_common;
    walk_common(common);
    if (!common.has_gid_range()) return;
    const std::uint64_t span = std::uint64_t(common.m_max_gid) - common.m_min_gid;
    const unsigned last = span > 4095 ? common.m_min_gid + 4095 : common.m_max_gid;
    for (std::uint64_t g = common.m_min_gid; g <= last; ++g) {
        for (const int fanout : {0, 1, 2, 1000}) {
            (void)table.get_routing_delay_by_dygr_index(static_cast<unsigned>(g), fanout, false).get_max_rise();
        }
    }
    for (unsigned kind = 0; kind < 0x10000u; kind += 97) (void)table.is_dev_elem_included(DEV_ELEMENT_ENUM(kind));
    (void)table.is_loaded();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ::quiet();
    static UDM_SCOPED_DEVICE s_device;
    static const std::string s_dir = FUZZ::scratch_dir().string();
    static const bool s_fixtures = (write_fixtures(s_dir), true);
    (void)s_fixtures;
    static const std::string s_table = s_dir + "/" + PREFIX + "slow";
    static const std::string s_common = s_dir + "/" + PREFIX + "xtalk_common";
    FUZZ::write_file(s_table + ".ddb", data, size);
    std::shared_ptr<DSPF_DELAY_INFO> table;
    if (FUZZ::refusable([&] { table = DSPF_DELAY_INFO::load_dspf_delays(s_table.c_str()); })) {
        FUZZ::refusable([&] { walk_table(*table); });
        return 0;
    }
    FUZZ::write_file(s_common + ".ddb", data, size);
    std::shared_ptr<DSPF_DELAY_INFO_COMMON> common;
    if (FUZZ::refusable([&] { common = DSPF_DELAY_INFO_COMMON::load(s_common.c_str()); })) {
        FUZZ::refusable([&] { walk_common(*common); });
    }
    return 0;
}
