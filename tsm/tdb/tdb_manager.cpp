// The timing netlist manager: the creation callbacks, creating, binding,
// repairing and dropping the netlist, and the names of its models.
#include "tsm/tdb/tdb_manager.h"

#include <algorithm>

#include "db/cdb_re/cdb_re_routing_model.h"
#include "platform/cfg/cfg.h"
#include "platform/cmp/cmp_facade.h"
#include "platform/dev/dev_family_manager.h"
#include "platform/fio/fio_path.h"
#include "platform/hdb/hdb_name_mgr.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_debug.h"
#include "tsm/tdb/tdb_check.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/pdb/kdb_service.h"
#include "suite/khd/khd.h"
#include "tsm/tdb/tdb_corner_manager.h"
#include "tsm/tdb/tdb_netlist.h"

// Holds the single timing netlist in memory and, when a design is loaded, the database model
// through which it is stored. The netlist is either created here or read elsewhere and handed over
// with bind_tdb_netlist, after which post_process_after_pdb_read reconnects it to the atoms. The
// member pointer and the model's object refer to the same netlist, so creation, binding and
// deletion have to update both. A new netlist can be created only after the previous one has been
// deleted.
#define TDB_SOURCE_UNIT "tsm/tdb/tdb_manager"

namespace {

MEM_INITIALIZER s_mem_initializer("TDB");

constexpr const char* TDB_MANAGER_OWNER = "timing-database team";
constexpr unsigned long long TDB_MANAGER_CASE = 408112ULL;

}  // namespace

// The registry of creation callbacks, in registration order.
std::vector<TDB_NETLIST_CREATE_CALLBACK*> tdb_netlist_create_callbacks;

// Read once at load.
bool s_debug_memory = cfg_is_on("tdb_debug_memory", false);

namespace {

void tdb_call_create_callbacks(TDB_NETLIST* netlist) {
    // A copy: a callback may register or unregister others.
    const std::vector<TDB_NETLIST_CREATE_CALLBACK*> callbacks = tdb_netlist_create_callbacks;
    // A callback registered during this loop is not in the copy and is first called for the next
    // netlist.
    for (TDB_NETLIST_CREATE_CALLBACK* callback : callbacks) callback->netlist_created(netlist);
}

// Whether the design database holds a loaded design.
bool tdb_design_is_loaded() {
    std::string name;
    return KHD_ROOT::get().is_current_snapshot_available(name);
}

// Gives null if the design, the partition or its state is missing, so callers have to test the
// result.
KHD_PARTITION_STATE* tdb_root_partition_state() {
    KHD_DESIGN* design = KHD_ROOT::get().get_design("");
    KHD_PARTITION* partition = design != nullptr ? design->get_partition("|") : nullptr;
    return partition != nullptr ? partition->get_state(KHD_PARTITION::s_unspecified) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- callbacks
TDB_NETLIST_CREATE_CALLBACK::TDB_NETLIST_CREATE_CALLBACK() { tdb_netlist_create_callbacks.push_back(this); }

TDB_NETLIST_CREATE_CALLBACK::~TDB_NETLIST_CREATE_CALLBACK() {
    auto it = std::find(tdb_netlist_create_callbacks.begin(), tdb_netlist_create_callbacks.end(), this);
    // Erasing keeps the order of the remaining callbacks, which is the order in which they are
    // called.
    if (it != tdb_netlist_create_callbacks.end()) tdb_netlist_create_callbacks.erase(it);
}

// ---------------------------------------------------------------- the manager
TDB_MANAGER& TDB_MANAGER::get() {
    // Never destroyed: the netlist and its model outlive every static.
    static TDB_MANAGER* s_manager = [] {
        msg_vdebug_impl(MSG_D_LEVEL_2, "--> First time TDB_MANAGER::get() is called");
        return new TDB_MANAGER;
    }();
    return *s_manager;
}

// Null has two meanings here: there is no netlist, or there is one whose current corner is not
// initialized yet. Use get_tdb_netlist to get the netlist in the second case.
TDB_NETLIST* TDB_MANAGER::get_tdb_netlist_if_initialized() {
    TDB_NETLIST* netlist = get().get_tdb_netlist();
    if (netlist == nullptr || !netlist->get_corner_mgr()->get_current_corner().is_initialized()) return nullptr;
    return netlist;
}

TDB_NETLIST* TDB_MANAGER::get_tdb_netlist() const {
    // The model's object takes precedence over the member. The member serves when there is no
    // model, as for a netlist created without a loaded design, or when the model is empty.
    if (m_tdb_model != nullptr && m_tdb_model->m_object != nullptr) return m_tdb_model->m_object;
    if (m_tdb_netlist == nullptr) msg_vdebug_impl(MSG_D_LEVEL_2, "TDB_MANAGER: No TDB_NETLIST in memory");
    return m_tdb_netlist;
}

TDB_NETLIST* TDB_MANAGER::create_tdb_netlist(CMP_FACADE* facade) {
    TDB_CHECK(facade != nullptr, "facade != nullptr");
    std::string device_name;
    if (CDB_DB_ENTRIES* entries = CDB_CMP_ENTRY::get_db_entries(facade->get_cap_instance())) {
        CDB_CHIP_DB_ENTRY* chip = entries->get_chip_db_entry();
        TDB_CHECK(chip != 0, "chip != 0");
        // A generic part has no name to record, so the device name stays empty for it.
        if (facade->get_part() != DEV_PART_GENERIC) device_name = dstr_get_user_string(facade->get_part());
    }
    create_empty_tdb_netlist(facade->get_revision_name(), device_name, false);
    TDB_CHECK(m_tdb_netlist, "m_tdb_netlist");
    // The creation callbacks have already run inside create_empty_tdb_netlist, so they see a
    // netlist without this family and without the cap instance set below.
    m_tdb_netlist->set_dev_family_enum(facade->get_device_family());
    MSG_HACK_WARNING("TDB", TDB_SOURCE_UNIT, TDB_MANAGER_OWNER, TDB_MANAGER_CASE, "Use KHD_LEGACY_STATE if possible.");
    // The facade's top namespace is the current name manager's cap instance.
    HDB_NAMESPACE* cap_inst = nullptr;
    if (tdb_design_is_loaded()) {
        KHD_PARTITION_STATE* state = tdb_root_partition_state();
        cap_inst = state != nullptr ? state->get_name_space() : nullptr;
    } else if (const HDB_NAME_MGR* mgr = hdb_get_current_name_mgr()) {
        cap_inst = mgr->get_cap_namespace();
    }
    // The namespace may be null at this point and is stored as it is, while get_current_cap_inst
    // insists on having one.
    m_tdb_netlist->set_cap_inst(cap_inst);
    return m_tdb_netlist;
}

void TDB_MANAGER::create_empty_tdb_netlist(const std::string& name, const std::string& device_name, bool sgate_mode) {
    // The previous netlist has to be removed with delete_tdb_netlist_in_memory first; overwriting
    // the pointer would leak it.
    TDB_CHECK(m_tdb_netlist == NULL, "m_tdb_netlist == NULL");
    msg_vdebug_impl(MSG_D_LEVEL_2, "TDB_MANAGER: Creating TDB netlist in memory!!!");
    m_tdb_netlist = new TDB_NETLIST;
    m_tdb_netlist->m_name = name;
    m_tdb_netlist->m_device_name = device_name;
    m_tdb_netlist->m_in_sgate_mode = sgate_mode;
    // Name, device name and mode are set before the callbacks run, so that these can read them.
    tdb_call_create_callbacks(m_tdb_netlist);
    // Without a loaded design the netlist gets no model. Deletion then takes the branch that frees
    // it directly.
    if (tdb_design_is_loaded()) {
        // A model left from before is reused and only receives the new object. A new one needs the
        // service and state cached first, because creating it uses both.
        if (m_tdb_model == nullptr) {
            cache_kdb_service_and_state();
            create_empty_tdb_model_in_memory();
        }
        if (m_tdb_model != nullptr) m_tdb_model->m_object = m_tdb_netlist;
    }
}

void TDB_MANAGER::create_empty_tdb_model_in_memory() {
    // Without a state there is nowhere to register a model. m_tdb_model stays null, which is why
    // the caller tests it again afterwards.
    if (m_kdb_state == nullptr) return;
    const std::string type = KDB_PDB_MODEL<TDB_NETLIST>::get_pdb_type_extension();
    KDB_PATH path = m_kdb_state->get_path();
    path.set_name(get_netlist_file_name());
    KDB_MODEL* model = m_kdb_service->create_model(path, type, m_model_options);
    m_kdb_state->add_model(model);
    m_tdb_model = kdb_pdb_model_cast_to<TDB_NETLIST>(model);
}

void TDB_MANAGER::cache_kdb_service_and_state() {
    MSG_HACK_WARNING("TDB", TDB_SOURCE_UNIT, TDB_MANAGER_OWNER, TDB_MANAGER_CASE, "KHD should link to TDB!");
    KDB_SERVICE* service = KHD_ROOT::get().get_kdb_service();
    TDB_CHECK(service, "service");
    m_kdb_service = service;
    const std::string netlist_type = KDB_PDB_MODEL<TDB_NETLIST>::get_pdb_type_extension();
    // Testing for the handler first lets this method run repeatedly without registering the same
    // type twice.
    if (!service->has_handler(netlist_type)) {
        service->register_handler(
            new KDB_PDB_MODEL_HANDLER<TDB_NETLIST, CLW_COMPRESSION_DEFAULT>(netlist_type, netlist_type), false,
            nullptr);
    }
    TDB_CHECK(service, "service");
    if (!service->has_handler("tdbc")) {
        service->register_handler(new KDB_PDB_MODEL_HANDLER<TDB_CORNER, CLW_COMPRESSION_DEFAULT>(
                                      "tdbc", KDB_PDB_MODEL<TDB_CORNER>::get_pdb_type_extension()),
                                  false, nullptr);
    }
    KHD_DESIGN* design = KHD_ROOT::get().get_design("");
    m_kdb_state = design != nullptr ? design->get_state_holder()->get_state() : nullptr;
    TDB_CHECK(m_kdb_service, "m_kdb_service");
    // A missing design leaves the state null and is caught here, before any path or model is
    // derived from it.
    TDB_CHECK(m_kdb_state, "m_kdb_state");
}

// Takes over a netlist that was made outside the manager. The model has to exist already and no
// other netlist may be held; from here on delete_tdb_netlist_in_memory disposes of it.
KDB_PDB_MODEL<TDB_NETLIST>* TDB_MANAGER::bind_tdb_netlist(TDB_NETLIST* netlist) {
    TDB_CHECK(m_tdb_model, "m_tdb_model");
    TDB_CHECK(m_tdb_netlist == nullptr, "m_tdb_netlist == nullptr");
    m_tdb_netlist = netlist;
    m_tdb_model->m_object = netlist;
    return m_tdb_model;
}

void TDB_MANAGER::add_netlist_delete_hook(NETLIST_DELETE_HOOK hook) {
    // Null and repeated hooks are ignored, so each hook runs once per deletion however often it is
    // added.
    if (hook != nullptr && std::find(m_delete_hooks.begin(), m_delete_hooks.end(), hook) == m_delete_hooks.end()) {
        m_delete_hooks.push_back(hook);
    }
}

void TDB_MANAGER::delete_tdb_netlist_in_memory() {
    if (m_tdb_netlist == nullptr) return;
    msg_vdebug_impl(MSG_D_LEVEL_2, "TDB_MANAGER: Deleting TDB netlist!!!");
    // The hooks run before anything is detached or freed, so they still get a complete netlist.
    for (NETLIST_DELETE_HOOK hook : m_delete_hooks) hook(m_tdb_netlist);
    if (m_tdb_model != nullptr) {
        // The name is copied while the model is still there, because remove_model is given the
        // name after the model's object may already have been detached.
        const std::string name = m_tdb_model->get_name();
        const bool owned_by_snapshot = m_kdb_state != nullptr && m_kdb_state->models_are_owned_by_snapshot();
        // The model would free its object when the state removes it: unless
        // the snapshot keeps the model (and so the netlist), the netlist is
        // taken back first and deleted here, once.
        if (!owned_by_snapshot) m_tdb_model->m_object = nullptr;
        if (m_kdb_state != nullptr) m_kdb_state->remove_model(name);
        m_tdb_model = nullptr;
        if (!owned_by_snapshot) delete m_tdb_netlist;
    } else {
        delete m_tdb_netlist;
    }
    // The pointer is cleared even when the snapshot keeps the netlist, so that a new one can be
    // created or bound afterwards.
    m_tdb_netlist = nullptr;
}

// Removes the model only when it holds no object; a model with a netlist is left alone. The member
// is cleared before the state removes the model, so it does not dangle.
void TDB_MANAGER::drop_empty_model() {
    if (m_tdb_model == nullptr || m_tdb_model->m_object != nullptr) return;
    const std::string name = m_tdb_model->get_name();
    m_tdb_model = nullptr;
    if (m_kdb_state != nullptr) m_kdb_state->remove_model(name);
}

void TDB_MANAGER::post_process_after_pdb_read() {
    TDB_NETLIST* netlist = m_tdb_netlist;
    TDB_CHECK(netlist, "netlist");
    netlist->post_process_after_pdb_read();
    // The callbacks also run for a netlist that was read, but before its cells are bound to atoms.
    // They must not set atoms themselves, since the binding step checks that none are set.
    tdb_call_create_callbacks(netlist);
    TDB_CHECK(tdb_design_is_loaded(), "tdb_design_is_loaded()");
    if (!netlist->m_in_sgate_mode) {
        msg_vdebug_impl(MSG_D_LEVEL_2,
                        "TDB_MANAGER: Updating TDB_NETLIST CELL IDs and initializing TDB_NETLIST<->CDB_ATOM_NETLIST "
                        "pointers");
        netlist->get_cap_inst();
        CMP_FACADE* facade = KHD_ROOT::get().get_facade();
        CDB_DB_ENTRIES* entries =
            facade != nullptr ? CDB_CMP_ENTRY::get_db_entries(facade->get_cap_instance()) : nullptr;
        // The facade's chip entry is preferred, and the root partition is consulted only when
        // there are no entries at all. An entry without an atom netlist therefore leaves the
        // netlist unbound instead of falling back to the partition.
        if (entries != nullptr) {
            CDB_CHIP_DB_ENTRY* chip = entries->get_chip_db_entry();
            TDB_CHECK(chip, "chip");
            if (CDB_ATOM_NETLIST* atoms = chip->get_atom_netlist()) {
                CDB_RE_ROUTING* re_routing = chip->get_routing();
                TDB_CHECK(re_routing, "re_routing");
                netlist->update_cell_ids_and_initialize_iterm_oterm_pointers(atoms, *re_routing);
            }
        } else if (KHD_PARTITION_STATE* state = tdb_root_partition_state()) {
            if (CDB_ATOM_NETLIST* atoms = state->get_atom_netlist()) {
                auto* model =
                    dynamic_cast<CDB_ROUTING_MODEL*>(state->get_model(CDB_ROUTING_MODEL::s_model_type_string));
                // A missing model or one of another type gives null from the dynamic_cast, and the
                // check below then reports it.
                CDB_RE_ROUTING* re_routing = model != nullptr ? model->m_routing : nullptr;
                TDB_CHECK(re_routing, "re_routing");
                netlist->update_cell_ids_and_initialize_iterm_oterm_pointers(atoms, *re_routing);
            }
        }
    }
    // The links are consumed by the binding above, so they can be released only now.
    netlist->clear_tdb_cdb_links();
    netlist->remove_sta_added_flags_and_created_nodes();
    netlist->remove_scc();
    if (s_debug_memory) netlist->debug_dump_memory_usage();
}

// ---------------------------------------------------------------- names
std::string TDB_MANAGER::get_current_snapshot() const {
    // The state is filled by cache_kdb_service_and_state, which has to have run before the
    // snapshot name is asked for.
    TDB_CHECK(m_kdb_state, "m_kdb_state");
    const std::string snapshot = m_kdb_state->get_path().get_element(KDB_PATH::SNAPSHOT_ELEMENT);
    msg_vdebug_impl(MSG_D_LEVEL_2, "TDB_MANAGER: get_current_snapshot is %s", snapshot.c_str());
    return snapshot;
}

HDB_NAMESPACE* TDB_MANAGER::get_current_cap_inst() const {
    HDB_NAMESPACE* cap_inst = nullptr;
    if (tdb_design_is_loaded()) {
        KHD_PARTITION_STATE* state = tdb_root_partition_state();
        cap_inst = state != nullptr ? state->get_name_space() : nullptr;
    } else if (const HDB_NAME_MGR* mgr = hdb_get_current_name_mgr()) {
        cap_inst = mgr->get_cap_namespace();
    }
    TDB_CHECK(cap_inst != 0, "cap_inst != 0");
    return cap_inst;
}

std::string TDB_MANAGER::get_netlist_file_name() const {
    const FIO_PATH path(
        DBM_PDB_SEGMENT<PDB_SEGMENT_TEMPLATE<PDB_TDB_SEG_BASE>>::get_full_filename("timing_netlist", ""));
    // Directory and extension are stripped, so a/b.c would give b. The bare name serves as the
    // model's name in its database path.
    return path.no_extension().filename();
}

void TDB_MANAGER::get_sgate_sta_file_name(std::string* filename, const std::string* suffix) const {
    TDB_CHECK(filename != 0, "filename != 0");
    *filename = get_netlist_file_name();
    // A null suffix leaves the name as it is, but an empty one still appends the underscore. With
    // the suffix "x" the result ends in "_x".
    if (suffix != nullptr) *filename += "_" + *suffix;
}

void TDB_MANAGER::change_tdb_model(const std::string& name) {
    // A netlist without model has no model name to change.
    if (m_tdb_model == nullptr) return;
    KDB_PATH path = m_tdb_model->get_path();
    // An unchanged name returns early, so the model's path is not set again for nothing.
    if (path.get_name() == name) return;
    msg_vdebug_impl(MSG_D_LEVEL_2, "Changing TDB model to use filename %s", name.c_str());
    // Only the name element is replaced; the rest of the path, such as its snapshot, stays as it
    // was.
    path.set_name(name);
    m_tdb_model->set_path(path);
}
