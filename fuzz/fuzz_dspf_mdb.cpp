// The circuit database: a mutated copy of a database file, opened through
// the process-wide cache as every reader opens it, every view walked and its
// circuits compared, and the database's reports written.
//
// The custom mutator changes the records' checked contents only: template
// offset pointers, counts and indices, stored ids, gids, node numbers and
// values (every one bound-checked where it is used). It leaves the mapping
// library's own segment header and named-object index as written, which the
// checks at open guard (the tests refuse truncated, empty, foreign and
// unfinished files there), and the containers' own headers (element
// pointers, counts, allocators) and the RC arrays' counts, whose extents are
// not checked at use. The file keeps its length.
//
// Refusals are the read errors of the database, its view and its reports
// (what they follow from a record is checked there, the file named);
// anything else that ends the process, an internal error or an out-of-range
// error included, is a fault. The whole file, headers included, is the
// dspf_mdb_file harness's.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ddb/dspf/dspf_net.h"
#include "ddb/dspf/dspf_wire_info.h"
#include "ddb/dspf/test/dspf_mdb_test_support.h"
#include "fuzz/fuzz_harness.h"

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t max_size);

namespace {

// The bytes the mutator may change, [begin, end) pairs; empty when the
// bytes are no database (then nothing is mutated).
std::vector<std::pair<std::size_t, std::size_t>> mutable_ranges(std::uint8_t const* data, std::size_t size) {
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    std::string const path = (FUZZ::scratch_dir() / "mutating.mdb").string();
    FUZZ::write_file(path, data, size);
    try {
        shm_mapped_file_t file(boost::interprocess::open_copy_on_write, path.c_str());
        // The mapping's address is the file's first byte (the segment
        // manager follows the library's 8-byte header).
        char const* base = static_cast<char const*>(file.get_address());
        auto add = [&](void const* at, std::size_t bytes) {
            std::size_t const from = static_cast<std::size_t>(static_cast<char const*>(at) - base);
            if (bytes != 0 && from + bytes <= size) ranges.emplace_back(from, from + bytes);
        };
        auto add_elements = [&](auto const& vector) {
            if (!vector.empty()) add(vector.data(), vector.size() * sizeof(vector[0]));
        };
        auto add_circuits = [&](SHM_MMAP_VECTOR<DSPF_CIRCUIT> const& circuits) {
            for (DSPF_CIRCUIT const& c : circuits) {
                add(&c.m_template, sizeof c.m_template);
                add(&c.m_rc_data_index, 2 * sizeof(std::uint32_t));
                add_elements(c.m_non_dygr_matched_load_gids);
            }
        };
        DSPF_WIRE_INFO const* root = file.find<DSPF_WIRE_INFO>("WIREINFO").first;
        if (root == nullptr) return ranges;
        add_circuits(root->m_unique_dspf_circuits);
        for (auto const& t : root->m_dspf_circuit_templates) {
            add(&t->m_num_dygr_matched_loads, 3 * sizeof(std::uint16_t));
            add_elements(t->m_circuit_node_and_kspc_switch_model_ids);
        }
        add_elements(root->m_gidmap.get_physical_ids());
        add_elements(root->m_internal_gid_to_dspf_circuit_index_vector);
        add_elements(root->m_resistor_temperature_coefficients);
        add_elements(root->m_base_sram_index);
        for (auto const& list : root->m_unique_sram_indices) add_elements(list);
        for (DSPF_RC_DATA const& rc : root->m_rc_data_vector) {
            if (rc.m_number_of_resistors != 0) add(rc.resistors(), rc.m_number_of_resistors * sizeof(DSPF_RESISTOR));
            if (rc.m_number_of_nodes != 0) add(rc.capacitors(), rc.m_number_of_nodes * sizeof(float));
            add(&rc.m_is_autofilled, 1);
        }
        if (auto const* compressed = file.find<DSPF_COMPRESSED_CIRCUITS>("COMPRESSED_CIRCUITS").first) {
            add_circuits(compressed->m_compressed_dspf_circuits);
            add_elements(compressed->m_circuit_mapping);
            add_elements(compressed->m_is_from_mcf);
            for (auto const& entry : compressed->m_rpi_circuit_index) add(&entry.second, sizeof entry.second);
        }
    } catch (std::exception const&) {
        ranges.clear();
    }
    return ranges;
}

using DSPF_MDB_TEST::walk_net;

void walk(DSPF_WRAPPER const& wrapper) {
    DSPF_WIRE_INFO const* db = wrapper.get_circuit_wire_info();
    bool const with_rc = wrapper.get_rcdata_wire_info() != nullptr;
    unsigned const first = db->m_gidmap.min_gid();
    for (unsigned k = 0; k < 16; ++k) {
        unsigned const gid = first + k;
        walk_net(wrapper.get_dspf_net(gid), with_rc);
        walk_net(wrapper.get_compressed_dspf_net(gid), with_rc);
        walk_net(wrapper.get_rpi_dspf_net(gid), with_rc);
        walk_net(wrapper.get_non_mcf_dspf_net(gid), with_rc);
        (void)wrapper.is_from_mcf(gid);
        (void)wrapper.is_internal_buffer_gid(k);
    }
    for (std::size_t c = 0; c < wrapper.get_num_dspf_nets() && c < 64; ++c)
        walk_net(wrapper.get_dspf_net_by_index(DSPF_CIRCUIT_ID(static_cast<unsigned>(c))), with_rc);
    (void)wrapper.get_num_srams();
    // Each circuit compared with itself and with the next one, after the
    // reports of the whole database.
    std::size_t const circuits = db->m_unique_dspf_circuits.size();
    if (!with_rc || circuits == 0) return;
    DSPF_WIRE_INFO const& rc = *wrapper.get_rcdata_wire_info();
    DSPF_MDB_TEST::report(wrapper);
    std::ostringstream out;
    for (std::size_t c = 0; c < circuits && c < 16; ++c) {
        DSPF_CIRCUIT const& one = db->m_unique_dspf_circuits[c];
        DSPF_CIRCUIT const& next = db->m_unique_dspf_circuits[(c + 1) % circuits];
        (void)DSPF_CIRCUIT::compare_circuits(unsigned(c), *db, rc, one, *db, rc, one, out);
        (void)DSPF_CIRCUIT::compare_circuits(unsigned(c), *db, rc, one, *db, rc, next, out);
    }
}

}  // namespace

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t max_size,
                                               unsigned int seed) {
    (void)max_size;
    auto const ranges = mutable_ranges(data, size);
    if (ranges.empty()) return size;
    auto const& [begin, end] = ranges[seed % ranges.size()];
    std::size_t const length = end - begin;
    std::vector<std::uint8_t> part(data + begin, data + end);
    std::size_t const made = LLVMFuzzerMutate(part.data(), length, length);
    std::memcpy(data + begin, part.data(), made);  // the rest of the range stays as it was
    return size;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    FUZZ::quiet();
    static std::string const s_path = (FUZZ::scratch_dir() / "input").string();
    FUZZ::write_file(s_path + ".mdb", data, size);
    std::unique_ptr<DSPF_WRAPPER> wrapper;
    if (!FUZZ::refusable([&] { wrapper = std::make_unique<DSPF_WRAPPER>(s_path.c_str()); })) return 0;
    (void)FUZZ::refusable([&] { walk(*wrapper); });
    return 0;
}
