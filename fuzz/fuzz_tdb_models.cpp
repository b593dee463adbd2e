// The timing netlist's model files: the first byte picks the handler (even:
// the netlist model, "tdb"; odd: a corner model, "tdbc"), the rest is the
// model file, read by the handler as the project database reads it. A read
// either gives a model (walked and destroyed) or none (a damaged archive is
// posted and reads as no model). The repairing mutator of fuzz_pdb_file_mutator.h
// keeps the file's sizes and CRCs agreeing, so the stored netlist and corner
// behind them are reached.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "fuzz/fuzz_harness.h"
#include "fuzz/fuzz_pdb_file_mutator.h"
#include "platform/hdb/hdb_name_mgr.h"
#include "platform/hdb/hdb_namespace.h"
#include "tsm/tdb/tdb_corner.h"
#include "tsm/tdb/tdb_models.h"
#include "tsm/tdb/tdb_netlist.h"

namespace {

using NETLIST_HANDLER = KDB_PDB_MODEL_HANDLER<TDB_NETLIST, CLW_COMPRESSION_DEFAULT>;
using CORNER_HANDLER = KDB_PDB_MODEL_HANDLER<TDB_CORNER, CLW_COMPRESSION_DEFAULT>;

// Checks of the stored netlist's id stores that the reader names as its
// refusal of a damaged stream.
constexpr std::initializer_list<FUZZ::ACCEPTED_CHECK> TDB_MODELS_ACCEPTED = {
    {"TDB", "tsm/tdb/tdb_netlist", ""},
    {"TDB", "h/tdb_node_sys", ""},
    {"", "h/ktl_paged_vector_sys", ""},
    // A stored id set that repeats a value (the set reports it under the module reading it).
    {"", "h/ktl_hash_set_lite_sys", "size == (UINT)_hash_set.size()"},
};

void check_netlist(const TDB_NETLIST& netlist) {
    for (int id = 0; id < netlist.get_node_id_space(); ++id) {
        const TDB_NODE* node = netlist.get_node(id);
        if (node != nullptr && node->m_id != id) FUZZ::fault("a stored node under another id");
    }
    for (int id = 0; id < netlist.get_edge_id_space(); ++id) {
        const TDB_EDGE* edge = netlist.get_edge(id);
        if (edge == nullptr) continue;
        if (netlist.get_node(edge->m_src_node) == nullptr || netlist.get_node(edge->m_dst_node) == nullptr)
            FUZZ::fault("a stored edge between nodes the netlist does not hold");
    }
    std::ostringstream dump;
    FUZZ::refusable([&] { netlist.dump(dump, nullptr, 0); }, TDB_MODELS_ACCEPTED);
}

// A corner is walked by copying it whole (every store and its entries).
void check_corner(const TDB_CORNER& corner) {
    TDB_CORNER copy(corner);
    if (copy.get_edge_delays().size() != corner.get_edge_delays().size() ||
        copy.get_reg_delays().size() != corner.get_reg_delays().size())
        FUZZ::fault("a copy of a stored corner differs from it");
    copy.shrink_to_fit();
}

}  // namespace

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t max_size,
                                               unsigned int seed) {
    return FUZZ::mutate_pdb_file(data, size, max_size, seed, 1);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ::quiet();
    // Node names are kept as instance names of the current name manager.
    static std::unique_ptr<HDB_NAMESPACE> s_namespace(HDB_NAMESPACE::create("rev", "top"));
    static HDB_NAME_MGR s_names(s_namespace.get());
    HDB_NAME_MGR::set_current(&s_names);
    static const std::string s_ext = KDB_PDB_MODEL<TDB_NETLIST>::get_pdb_type_extension();
    static NETLIST_HANDLER s_netlists(s_ext, s_ext);
    static CORNER_HANDLER s_corners("tdbc", s_ext);
    if (size == 0) return 0;
    const bool corner = (data[0] & 1) != 0;
    const std::string path = (FUZZ::scratch_dir() / ("model." + s_ext)).string();
    FUZZ::write_file(path, data + 1, size - 1);
    KDB_PATH model_path;
    model_path.set_name("timing_netlist");
    KDB_MODEL* read = nullptr;
    KDB_MODEL_HANDLER& handler = corner ? static_cast<KDB_MODEL_HANDLER&>(s_corners) : s_netlists;
    if (!FUZZ::refusable([&] { read = handler.read_model_from_file(model_path, KDB_FILE(path)); },
                         TDB_MODELS_ACCEPTED)) {
        return 0;
    }
    std::unique_ptr<KDB_MODEL> model(read);
    if (!model) return 0;
    if (model->get_type() != handler.name_of_handled_type()) FUZZ::fault("a model of another type was read");
    if (corner) {
        auto* typed = kdb_pdb_model_cast_to<TDB_CORNER>(model.get(), "tdbc");
        if (typed == nullptr || typed->m_object == nullptr) FUZZ::fault("a corner model without its corner");
        check_corner(*typed->m_object);
    } else {
        auto* typed = kdb_pdb_model_cast_to<TDB_NETLIST>(model.get());
        if (typed == nullptr || typed->m_object == nullptr) FUZZ::fault("a netlist model without its netlist");
        check_netlist(*typed->m_object);
    }
    return 0;
}
