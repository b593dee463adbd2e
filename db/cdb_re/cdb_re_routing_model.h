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
// reading they pass on to the caller, except an archive whose package lacks
// a network, which is posted as a corrupt archive and reads as no model.
//
// With the bak flag the model is written as routing-constraints files and a
// dangling-wires file instead (see the bak-form section below), and a file
// with the bak extension ("cdb" then "x") is read from them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "db/cdb_atom/cdb_atom_fwd.h"
#include "db/cdb_re/cdb_re_fwd.h"
#include "db/cdb_re/cdb_re_presslack.h"
#include "kgl/kgl_forest.h"
#include "ktl/ktl_bool_vector.h"
#include "ktl/ktl_hash_set_lite.h"
#include "platform/pdb/kdb_model.h"
#include "platform/pdb/kdb_model_handler.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/rcio/rcf_drl_rcf_wrapper.h"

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
    // Set while the package is read: destroying it then frees its pointees.
    bool m_owns_contents = false;

  private:
    friend class CDB_ROUTING_MODEL_HANDLER;
    CDB_ROUTING_MODEL() = default;
};

// The root of a routing archive. A package written points into a model and
// does not own its pointees; a package being read owns what its references
// made (m_owns_contents) until its reader takes them over, so a read that
// fails frees them with the package.
class CDB_ROUTING_MODEL_TRANSFER_PACKAGE {
  public:
    CDB_ROUTING_MODEL_TRANSFER_PACKAGE() = default;
    ~CDB_ROUTING_MODEL_TRANSFER_PACKAGE();
    CDB_ROUTING_MODEL_TRANSFER_PACKAGE(const CDB_ROUTING_MODEL_TRANSFER_PACKAGE&) = delete;
    CDB_ROUTING_MODEL_TRANSFER_PACKAGE& operator=(const CDB_ROUTING_MODEL_TRANSFER_PACKAGE&) = delete;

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
    // Set while the package is read: destroying it then frees its pointees.
    bool m_owns_contents = false;

    // Frees what the pointers name and clears them. A package points into a
    // model while it is written; one that was read owns what it received, and
    // its reader frees it this way when no model takes it over.
    void delete_contents();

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

    // ---- bak form: routing-constraints files: cdb_re_routing_rcf.cpp (T3)
    // The bak form of a model at a target path (the model file's full path
    // without its extension) is "<target>.blc", "<target>.crf", "<target>.fcd"
    // (routing-constraints files of graph types 1, 2 and 3, read and written by
    // the library routing_constraints_io, loaded by name) and
    // "<target>.dangling_wires" (one wire per line: its routing multiplexer's
    // RTL path, or a decimal router index).
    //
    // Component-network graph type to file extension, walked in ascending type.
    static const std::map<int, std::string> s_graph_file_type_map;
    // A wrapper owned by the caller: it is freed through the library's
    // delete function. A library or factory that is missing, or a null
    // wrapper, is an internal error.
    using RCF_WRAPPER_PTR = std::unique_ptr<RCF_DRL_RCF_WRAPPER, RCF_DRL_RCF_WRAPPER_DELETE_FN>;
    RCF_WRAPPER_PTR get_rcf_wrapper();
    // Writes the three network files, then (when all were written) the
    // dangling wires; true when every file was written. The model's netlist
    // must be set ("netlist").
    bool write_routing_to_rcf(const std::string& target_path, CDB_ROUTING_MODEL* model);
    // A new package whose pointees (a bak routing store, the three networks,
    // tile settings and usage) the caller owns; null, with `success` false,
    // when a network file is missing or unreadable or a dangling-wires line
    // does not parse.
    CDB_ROUTING_MODEL_TRANSFER_PACKAGE* read_routing_from_rcf(const std::string& target_path, bool& success);
    // Gives the package new tile settings and usage from the wrapper's loaded
    // file; an empty list or bit vector leaves its member null.
    void set_tile_setting_and_usage(CDB_ROUTING_MODEL_TRANSFER_PACKAGE* package, RCF_DRL_RCF_WRAPPER& wrapper);
    // ---- end bak form

  private:
    std::string m_type_name;
    std::string m_type_extension;
};
