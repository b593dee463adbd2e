// The routing model of the project database and its handler.
//
// CDB_ROUTING_MODEL is a design's routing as one model of the type "routing":
// the routing store, the three component networks of router indices (blc,
// crf, fcd), the power tiles' settings and usage, the power-supply voltage
// settings, the dangling wires and the preserved slacks. The model owns all of
// them; the netlist it points to is the design's and is set by the user of the
// database when the routing-constraints writer needs it.
//
// CDB_ROUTING_MODEL_HANDLER creates such models and stores them as one
// persistence archive "<path>.cdb" whose root is a
// CDB_ROUTING_MODEL_TRANSFER_PACKAGE: a record pointing to the model's parts
// and copying its lists. The package lives for one write or read only.
//
//     CDB_ROUTING_MODEL_HANDLER handler;
//     KDB_MODEL* model = handler.create_new_model(path);
//     handler.write_model_to_file(model, KDB_FILE("/db/top.routing.cdb"), false);
//     KDB_MODEL* copy = handler.read_model_from_file(path, KDB_FILE("/db/top.routing.cdb"));
//
// Persistence-service errors while writing are posted as messages and give
// false (true when only the closing of a complete archive failed); while
// reading they pass on to the caller.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "db/cdb_atom/cdb_atom_fwd.h"
#include "db/cdb_re/cdb_re_presslack.h"
#include "db/cdb_re/cdb_re_routing_sys.h"
#include "kgl/kgl_forest.h"
#include "ktl/ktl_bool_vector.h"
#include "ktl/ktl_hash_set_lite.h"
#include "platform/pdb/kdb_model.h"
#include "platform/pdb/kdb_model_handler.h"
#include "platform/pdb/pdb_segment.h"

class CDB_ROUTING_MODEL : public KDB_MODEL {
public:
    using network_type = KGL::FOREST<int, int>;
    static constexpr std::size_t NUM_NETWORK_TYPES = 3;
    static const std::string s_model_type_string;

    ~CDB_ROUTING_MODEL() override;

    CDB_RE_ROUTING* m_routing = nullptr;
    // Exactly NUM_NETWORK_TYPES forests, in the order blc, crf, fcd.
    std::vector<network_type*> m_networks;
    CDB_ATOM_NETLIST* m_netlist = nullptr;
    std::vector<CDB_PWR_TILE_SETTING_ENUM>* m_tile_settings = nullptr;
    KTL_BOOL_VECTOR* m_tile_usage = nullptr;
    std::vector<std::vector<std::vector<std::int32_t>>> m_power_supply_voltages;
    std::vector<std::int32_t> m_dangling_wires;
    CDB_RE_PRESSLACK_CONTAINER m_preserved_slacks;

private:
    friend class CDB_ROUTING_MODEL_HANDLER;
    CDB_ROUTING_MODEL() = default;
};

// The root of a routing archive. It does not own its pointees: destroying it
// frees only its three value members.
class CDB_ROUTING_MODEL_TRANSFER_PACKAGE {
public:
    CDB_RE_ROUTING* m_routing = nullptr;
    KGL::FOREST<int, int>* m_blc_network = nullptr;
    KGL::FOREST<int, int>* m_crf_network = nullptr;
    KGL::FOREST<int, int>* m_fcd_network = nullptr;
    KTL_HASH_SET_LITE<unsigned int>* m_use_fdi_set = nullptr;
    std::vector<CDB_PWR_TILE_SETTING_ENUM>* m_tile_settings = nullptr;
    KTL_BOOL_VECTOR* m_tile_usage = nullptr;
    std::vector<std::vector<std::vector<std::int32_t>>> m_power_supply_voltages;
    std::vector<std::int32_t> m_dangling_wires;
    CDB_RE_PRESSLACK_CONTAINER m_preserved_slacks;

    // Stored form, both directions.
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<CDB_ROUTING_MODEL_TRANSFER_PACKAGE> s_thunk;
};

class CDB_ROUTING_MODEL_HANDLER : public KDB_MODEL_HANDLER {
public:
    CDB_ROUTING_MODEL_HANDLER();
    ~CDB_ROUTING_MODEL_HANDLER() override;

    const std::string& name_of_handled_type() const override { return m_type_name; }
    const std::string& get_type_extension() const override { return m_type_extension; }
    // A model with no routing store and three empty networks.
    KDB_MODEL* create_new_model(const KDB_PATH& path) override;
    // The model read, or null (missing file, failed exchange-form read).
    KDB_MODEL* read_model_from_file(const KDB_PATH& path, const KDB_FILE& file) override;
    // True when the model was written.
    bool write_model_to_file(KDB_MODEL* model, const KDB_FILE& file, bool bak) override;
    // The setting "cdb_routing_support_bak", default on.
    bool has_bak_support() const override;

    // A model owning the given networks (exactly NUM_NETWORK_TYPES of them).
    CDB_ROUTING_MODEL* allocate_model_from_network_and_path(const std::vector<KGL::FOREST<int, int>*>& networks,
                                                            const KDB_PATH& path);

private:
    std::string m_type_name;
    std::string m_type_extension;
};
