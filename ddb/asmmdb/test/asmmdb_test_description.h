// A complete scripted device description, stream by stream, for the tests
// of the type builder and of recording and replay.
//
//     adapter_play(bracket(join({k_ATTRIBUTES, k_BITS, k_ADDRESS_BITS, k_A2B, k_SOF_DEVICE, ...})));
//
// k_DESCRIPTION joins every stream between begin_parse and end_parse; it
// leaves a builder's factory initialized with the devices dev1 and dev2.
// k_DESCRIPTION_BODY is the same without the bracket, for a reader of a
// parse control (which brackets the run itself).
#pragma once

#include <initializer_list>

#include "ddb/asmmdb/test/asmmdb_test_events.h"

namespace asmmdb_test {

using namespace ASMMDB_LISTENERS;
using L = ASMMDB_TEST_TEXT_LISTENER;

inline ASMMDB_TEST_EVENTS join(std::initializer_list<ASMMDB_TEST_EVENTS> streams) {
    ASMMDB_TEST_EVENTS all;
    for (const ASMMDB_TEST_EVENTS& stream : streams) all.insert(all.end(), stream.begin(), stream.end());
    return all;
}

// ---------------------------------------------------------------- a complete description, stream by stream

inline const ASMMDB_TEST_EVENTS k_ATTRIBUTES = {
    [](L& l) { l.begin_context_bcm_attribute("lab"); },
    [](L& l) {
        l.add_bcm_attribute("mode", {"OFF", "ON"}, 0);
    },
    [](L& l) { l.add_bcm_attribute("width", 4, 1); },
    [](L& l) { l.end_context(); },
};
inline const ASMMDB_TEST_EVENTS k_BITS = {
    [](L& l) { l.begin_context_bcm_bit("lab"); },
    [](L& l) { l.add_bcm_bit("b0", 0); },
    [](L& l) { l.add_bcm_bit("b1", 1); },
    [](L& l) { l.end_context(); },
};
// Both forms of the bit context (the second replaces the first, which is not
// closed), and the interblock bits.
inline const ASMMDB_TEST_EVENTS k_ADDRESS_BITS = {
    [](L& l) { l.begin_context_rba_bit(CRAM, "lab", 4, 2); },
    [](L& l) { l.add_rba_ram_bit(CRAM, "lab", "b0", "lab/c0", 0, 0, false); },
    [](L& l) { l.add_rba_ram_bit(CRAM, "lab", "b1", "lab/c1", 3, 1, true); },
    [](L& l) {
        l.begin_context_rba_bit(CFF, "lab", {{1, 2}, {0, 3}});
    },
    [](L& l) { l.add_rba_cff_bit(CFF, "lab", "b0", "lab/f0", 2, 1, false); },
    [](L& l) { l.add_rba_cff_bit(BORROWED, "lab", "b1", "lab/f1", -1, -1, false); },
    [](L& l) { l.end_context(); },
    [](L& l) { l.begin_context_rba_interblock("lab_rpi", 2, 2); },
    [](L& l) { l.add_rba_cram_rpi("lab_rpi", "rpi/r0", 1, 1); },
    [](L& l) { l.end_context(); },
};
inline const ASMMDB_TEST_EVENTS k_A2B = {
    [](L& l) { l.a2b_begin("lab"); },
    [](L& l) { l.a2b_add_attribute("mode", {"b0"}); },
    [](L& l) { l.a2b_add_value_custom("mode", "OFF", {IASMMDB::BIT_0}); },
    [](L& l) { l.a2b_add_value_custom("mode", "ON", {IASMMDB::BIT_1}); },
    [](L& l) {
        l.a2b_add_attribute("width", {"b0", "b1"});
    },
    [](L& l) {
        l.a2b_add_value_direct("width", 4, {0, 1});
    },
    [](L& l) { l.a2b_end(); },
};
// dev1: a two-sector SOF description, its instances and uid map.
inline const ASMMDB_TEST_EVENTS k_SOF_DEVICE = {
    [](L& l) { l.add_device_mapping("dev1", "fam", "icd1", "v1", 2); },
    [](L& l) {
        l.begin_context_sof_description({"core_a", "core_b"});
    },
    [](L& l) { l.add_sof_description_device(CORE, 2, 1); },
    [](L& l) { l.add_sof_description_sector("core_a", CORE, 0, 0, "N/A"); },
    [](L& l) { l.add_sof_description_sector("core_b", CORE, 1, 0, "top"); },
    [](L& l) { l.add_sof_description_section("icd1", "core_a", CRAM, 10, 8, {}); },
    [](L& l) { l.add_sof_description_section("icd1", "core_b", CRAM, 12, 8, {}); },
    [](L& l) { l.add_sof_description_section("icd1", "core_b", OPTION, 6, 0, {6}); },
    [](L& l) { l.end_context(); },
    [](L& l) { l.begin_context_device_xml("icd1", 2); },
    [](L& l) { l.add_sector_instance_name("inst_a", CORE, 0, 0, "N/A"); },
    [](L& l) { l.add_sector_instance_name("inst_b", CORE, 1, 0, "top"); },
    [](L& l) { l.end_context(); },
    [](L& l) { l.begin_context_uidmap_xml("uids", 1); },
    [](L& l) { l.add_uidmap("u1", CRAM, 0, "lab", CORE, 1, 0, "top"); },
    [](L& l) { l.end_context(); },
};
// Every physical-block event in the sector context of core_b.
inline const ASMMDB_TEST_EVENTS k_SECTOR_BLOCKS = {
    [](L& l) { l.begin_context_sector_xml("core_b"); },
    [](L& l) { l.add_rba_block_cram("lab", "u1", 4, 2, 0); },
    [](L& l) { l.add_rba_block_eram("ram_t", "u2", 0, 0, 0, 0, 0); },
    [](L& l) {
        l.add_rba_block_cff("cff_t", "u3", {0, 1});
    },
    [](L& l) { l.add_rba_block_mcu("mcu_t", "u4", {0}, {1}); },
    [](L& l) { l.add_rba_block_option("opt_t", "u5"); },
    [](L& l) { l.add_rba_block_chains(IOCSR, CFF, "io_t", "u6", {0}, {0}); },
    [](L& l) { l.add_rba_block_chains_beadbus(CFF, BEADBUS, "bb_t", "u7", {0}, {0}, {}, {}, {}, {}); },
    [](L& l) { l.add_rba_block_grids(CRAM, "lab", "u8", 0, 4, 1); },
    [](L& l) { l.add_rba_cff_borrowed("lab", "u9", "x", "lab/f1", 7, 0, "t1", "t2"); },
    [](L& l) { l.end_context(); },
};
// dev2: bounds only, an RBA-block context, then borrowed blocks in dev1's
// first sector (the end of dev2's RBA-block context closed dev2's sector 0).
inline const ASMMDB_TEST_EVENTS k_RBA_DEVICE = {
    [](L& l) { l.add_device_mapping("dev2", "fam", "icd2", "v1", 1); },
    [](L& l) { l.add_device_bound("icd2", CORE, 0, 0, CRAM, 10, 8); },
    [](L& l) { l.begin_context_rba_block("icd2"); },
    [](L& l) { l.add_rba_block_cram("lab", "r1", 0, 0, 0); },
    [](L& l) { l.end_context(); },
};
// Physical blocks of an undefined type, which need no address bits.
inline const ASMMDB_TEST_EVENTS k_PLACEHOLDER_BLOCKS = {
    [](L& l) { l.add_device_mapping("dev3", "fam", "icd3", "v1", 1); },
    [](L& l) { l.add_device_bound("icd3", CORE, 0, 0, IOCSR, 4, 0); },
    [](L& l) { l.begin_context_rba_block("icd3"); },
    [](L& l) { l.add_rba_block_chains(IOCSR, IOCSR, "io_t", "w1", {0}, {0}); },
    [](L& l) { l.end_context(); },
};
inline const ASMMDB_TEST_EVENTS k_BORROWED = {
    [](L& l) { l.begin_context_rba_borrowed("icd1"); },
    [](L& l) { l.add_rba_cff_borrowed("lab", "u10", "x", "lab/f1", 3, 0, "t3", "t4"); },
    [](L& l) { l.end_context(); },
};

inline ASMMDB_TEST_EVENTS bracket(const ASMMDB_TEST_EVENTS& body) {
    return join({{[](L& l) { l.begin_parse(); }}, body, {[](L& l) { l.end_parse(); }}});
}

inline const ASMMDB_TEST_EVENTS k_DESCRIPTION_BODY =
    join({k_ATTRIBUTES, k_BITS, k_ADDRESS_BITS, k_A2B, k_SOF_DEVICE, k_SECTOR_BLOCKS, k_RBA_DEVICE, k_BORROWED});
inline const ASMMDB_TEST_EVENTS k_DESCRIPTION = bracket(k_DESCRIPTION_BODY);

}  // namespace asmmdb_test
