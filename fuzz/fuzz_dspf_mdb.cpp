// The circuit database: a mutated copy of a database file, opened through
// the process-wide cache as every reader opens it, and every view walked.
//
// The custom mutator changes the records' bytes only: the root and
// everything the builder allocated after it. It leaves the mapping library's
// own segment header and its named-object index (the bytes before the root,
// the block headers and names around "WIREINFO" and "COMPRESSED_CIRCUITS")
// as written: those
// are what the checks at open guard (the tests refuse truncated, empty,
// foreign and unfinished files there), and the library walks them on every
// named lookup. The file keeps its length.
//
// Refusals are the database's internal errors (its units, the mapped
// containers' bound checks) and the out-of-range error of an RC-data index;
// anything else that ends the process is a fault.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ddb/dspf/dspf_net.h"
#include "ddb/dspf/dspf_wire_info.h"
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
        char const* base = static_cast<char const*>(file.get_address()) - 8;
        auto const* root = file.find<DSPF_WIRE_INFO>("WIREINFO").first;
        if (root == nullptr) return ranges;
        auto const* compressed = file.find<DSPF_COMPRESSED_CIRCUITS>("COMPRESSED_CIRCUITS").first;
        // A named object's block header and index node lie before it and its
        // name after it: both stay, the object's own bytes may change.
        std::vector<std::pair<std::size_t, std::size_t>> objects = {
            {static_cast<std::size_t>(reinterpret_cast<char const*>(root) - base), sizeof(DSPF_WIRE_INFO)}};
        if (compressed != nullptr)
            objects.emplace_back(static_cast<std::size_t>(reinterpret_cast<char const*>(compressed) - base),
                                 sizeof(DSPF_COMPRESSED_CIRCUITS));
        std::sort(objects.begin(), objects.end());
        constexpr std::size_t BEFORE = 256;
        constexpr std::size_t AFTER = 64;
        for (std::size_t k = 0; k < objects.size(); ++k) {
            auto const [at, bytes] = objects[k];
            ranges.emplace_back(at, at + bytes);
            std::size_t const next = k + 1 < objects.size() ? objects[k + 1].first - BEFORE : size;
            if (at + bytes + AFTER < next) ranges.emplace_back(at + bytes + AFTER, next);
        }
    } catch (std::exception const&) {
        ranges.clear();
    }
    return ranges;
}

void walk_net(DSPF_NET const& net, bool with_rc) {
    (void)net.has_internal_loads();
    if (net.get_circuit() == nullptr) return;
    for (unsigned i = 0; i < net.get_num_drivers() && i < 64; ++i)
        (void)net.get_driver_circuit_node_and_switch_model(static_cast<int>(i));
    for (unsigned i = 0; i < net.get_total_num_physical_loads() && i < 64; ++i) {
        (void)net.get_load_circuit_node_and_switch_model(static_cast<int>(i));
        (void)net.get_load_sram_indices(static_cast<int>(i));
    }
    for (unsigned i = 0; i < net.get_num_non_dygr_matched_loads() && i < 64; ++i)
        (void)net.get_non_dygr_matched_load_gid(static_cast<int>(i));
    if (!with_rc) return;
    (void)net.get_resistors(85);
    (void)net.get_capacitors();
    (void)net.get_number_of_nodes();
    (void)net.get_total_cap();
}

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
    std::initializer_list<FUZZ::ACCEPTED_CHECK> const accepted = {{"DSPF", "ddb/dspf/dspf_wire_info", ""},
                                                                  {"DSPF", "ddb/dspf/dspf_circuit", ""},
                                                                  {"DSPF", "ddb/dspf/dspf_net", ""},
                                                                  {"DSPF", "ddb/dspf/dspf_gidmap", ""},
                                                                  {"DSPF", "platform/shm/shm_mmap_containers", ""}};
    std::unique_ptr<DSPF_WRAPPER> wrapper;
    if (!FUZZ::refusable([&] { wrapper = std::make_unique<DSPF_WRAPPER>(s_path.c_str()); }, accepted)) return 0;
    (void)FUZZ::refusable(
        [&] {
            try {
                walk(*wrapper);
            } catch (std::out_of_range const&) {
                // An RC-data or SRAM-list index past its table.
            }
        },
        accepted);
    return 0;
}
