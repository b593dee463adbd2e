// Pin and routing back-annotation of design_db_tool.
#include "atm/katm/katm_back_annotate.h"

#include "atm/katm/katm_check.h"
#include "atm/katm/katm_framework.h"
#include "atm/katm/katm_msgs.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/acf/acf_manager.h"
#include "platform/asl/asl.h"
#include "platform/cfg/cfg.h"
#include "platform/cmp/a2c_interface.h"
#include "platform/dev/dev_family_manager.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/fio/fio_path.h"
#include "platform/khd/cdb_chip_db_entry.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_debug.h"
#include "platform/rcio/rcf_drl_rcf_wrapper.h"

#include <strings.h>

// Turns a requested back-annotation into a bit mask for the assignment library, runs it and
// reports the outcome through posted messages. The framework's execute step first decides whether
// the request may run and hands an accepted one to katm_back_annotate. That function picks the
// mask, calls the library, writes a constraints file when the type is routing, and finally stores
// the settings. The store comes last, so a request the library refuses returns before the settings
// are written.
#define KATM_SOURCE_UNIT "atm/katm/katm_back_annotate"

namespace {

MEM_INITIALIZER s_mem_initializer("KATM");

// Takes ownership of the message: it is deleted right after posting, so a caller passes a freshly
// made one and never touches it again.
template <class MSG>
void katm_post(MSG* msg, bool clear_flag = false) {
    if (clear_flag) msg->set_flag(false);
    msg->post();
    delete msg;
}

// The four texts that name the project to the assignment library.
struct KATM_ASL_PROJECT {
    std::string path;
    std::string revision;
    std::string project;
    std::string exe;
};

// The struct holds strings of its own, so the c_str pointers handed to the asl calls stay valid
// for as long as the caller keeps the struct.
KATM_ASL_PROJECT katm_asl_project(CMP_FACADE* facade, CMP_REVISION_NAMESPACE* ns) {
    return {facade->get_project_full_path(), ns->get_name(), facade->get_project_name(), facade->get_exe_name()};
}

void katm_write_routing_constraints(CMP_FACADE* facade, std::string const& rcf_file, bool vkm) {
    std::string file_name = rcf_file;
    CDB_CHIP_DB_ENTRY* chip_entry = kcu_get_chip_entry(facade);
    KATM_CHECK(chip_entry != nullptr, "chip_entry != 0");
    CMP_REVISION_NAMESPACE* cap_inst = facade->get_current_revision_namespace();
    KATM_CHECK(cap_inst != nullptr, "cap_inst != NULL");
    DEV_FAMILY_ENUM const user_family = chip_entry->get_user_family_enum();
    KATM_CHECK(user_family != DEV_FAMILY_INVALID, "user_family != DEV_FAMILY_INVALID");
    KATM_CHECK(user_family != DEV_FAMILY_GENERIC, "user_family != DEV_FAMILY_GENERIC");
    // A family without the trait ends in a warning and a plain return, so the back-annotation that
    // was already done still counts as a success.
    if (!DEV_FAMILY_MANAGER::test_trait_of(user_family, DEV_FAMILY_TRAIT_RCF_SUPPORT)) {
        katm_post(MSG_KATM::W::FAMILY_HAS_NO_RCF_SUPPORT(dstr_get_user_string(user_family)));
        return;
    }
    ACF_REVISION_MANAGER* acf_mgr = ACF_MANAGER::get_acf_manager();
    KATM_CHECK(acf_mgr != nullptr, "acf_mgr != NULL");
    if (!acf_mgr->is_project_open())
        acf_mgr->open_project(facade->get_project_full_path(), facade->get_project_name(), cap_inst->get_name(), false,
                              true, true, true, true, true);
    CDB_ATOM_NETLIST* netlist = chip_entry->get_atom_netlist();

    // A current device that already exists is kept. Otherwise one is created from the exact part
    // or, when the part is invalid or generic, as a typical device of the family. The check after
    // the block then requires that it really became the current one.
    if (DMGR_UTILITY::get_current_device() == nullptr) {
        DEV_PART_ENUM const part = chip_entry->get_part_enum();
        const DEV_DEVICE* device = part == DEV_PART_INVALID || part == DEV_PART_GENERIC
                                       ? DMGR_UTILITY::create_typical_device(user_family)
                                       : DMGR_UTILITY::create_device(part);
        KATM_CHECK(device != nullptr, "device != 0");
    }
    KATM_CHECK(DMGR_UTILITY::get_current_device() != nullptr, "device != 0");

    RCF_DRL_LIBRARY const& lib = rcf_drl_library();
    // The object is made only when the library offers both functions, because it has to be
    // released through lib.destroy and not with delete.
    RCF_DRL_RCF_WRAPPER* rcf = lib.factory != nullptr && lib.destroy != nullptr ? lib.factory() : nullptr;
    KATM_CHECK(rcf != nullptr, "rcf");
    rcf->setup(chip_entry, 0);
    std::string path;
    // The path is what gets written, while file_name is what the messages show. With no name
    // given, the library's default path is used and only its last component is shown.
    if (file_name.empty()) {
        path = rcf->get_default_file_name();
        file_name = FIO_PATH(path).filename();
    } else {
        path = facade->get_project_full_path() + file_name;
    }
    // Stays false when the preparation fails as well as when the write fails, so both end in the
    // same warning.
    bool written = false;
    if (rcf->prepare_routing_constraints(netlist, vkm ? 1 : 0, 2)) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "rcf->write_all_routing_constraints_to_file(%s)", path.c_str());
        written = rcf->write_all_routing_constraints_to_file(path, vkm, 0, netlist, 0);
        if (written) rcf->record_file(1, path);
    }
    lib.destroy(rcf);
    if (written)
        katm_post(MSG_KATM::I::GENERATED_RCF_FILE(file_name));
    else
        katm_post(MSG_KATM::W::NO_RCF_FILE_GENERATED(file_name));
}

}  // namespace

bool katm_back_annotate(CMP_FACADE* facade, std::string const& demotion_type, std::string const& rcf_file,
                        bool write_rcf_for_vkm) {
    KATM_CHECK(facade != nullptr, "facade != NULL");
    CMP_REVISION_NAMESPACE* cap_inst = facade->get_current_revision_namespace();
    KATM_CHECK(cap_inst != nullptr, "cap_inst != 0");
    KATM_ASL_PROJECT const p = katm_asl_project(facade, cap_inst);
    const char* const type = demotion_type.c_str();
    bool routing = false;
    // The masks share 0x1007: io adds 0x100000, lc adds 0x80008 but not the io bit, and routing
    // starts from the lc mask.
    unsigned mask = 0;
    if (strcasecmp(type, "pin_device") == 0) {
        mask = 0x1007;
    } else if (strcasecmp(type, "io") == 0) {
        mask = 0x101007;
    } else if (strcasecmp(type, "lc") == 0) {
        mask = 0x8100F;
    } else if (strcasecmp(type, "routing") == 0) {
        routing = true;
        // The setting is looked at first, and the library is asked only when it is off. Either one
        // adds 0x4000 to the mask, which turns 0x8100F into 0x8500F.
        bool const delay_chains = cfg_is_on("katm_back_annotate_delay_chains_with_rcf", false) ||
                                  asl_supports_delay_chain_back_annotation(p.path.c_str(), p.revision.c_str(),
                                                                           p.project.c_str(), p.exe.c_str());
        mask = delay_chains ? 0x8500F : 0x8100F;
    } else {
        katm_post(MSG_KATM::E::INVALID_DEMOTION_TYPE(demotion_type));
        return false;
    }

    if (cap_inst->test_compile_status(CMP_COMPILE_STATUS_FIT) &&
        DEV_FAMILY_MANAGER::test_trait_of(facade->get_device_family(), DEV_FAMILY_TRAIT_A2C_BACK_ANNOTATION))
        A2C_INTERFACE::get_or_create_instance();

    // A given constraints file name selects the message about that file. The lambda returns false
    // so that callers can post and leave in one statement.
    auto not_supported = [&] {
        if (!rcf_file.empty())
            katm_post(MSG_KATM::E::RCF_NOT_SUPPORTED());
        else
            katm_post(MSG_KATM::E::BACK_ANNOTATION_NOT_SUPPORTED());
        return false;
    };
    if (asl_can_back_annotate(p.path.c_str(), p.revision.c_str(), p.project.c_str(), p.exe.c_str()) != 1)
        return not_supported();
    int const status = asl_back_annotate(p.path.c_str(), p.revision.c_str(), p.project.c_str(), p.exe.c_str(), mask);
    if (status == 4) {
        katm_post(MSG_KATM::E::NODE_LOCATION_BA_NOT_SUPPORTED());
        return false;
    }
    if (status == 6) {
        katm_post(MSG_KATM::E::INVALID_DEMOTION_TYPE(demotion_type));
        return false;
    }
    if (status != 1) return not_supported();
    katm_post(MSG_KATM::I::SUCCESSFUL_BACK_ANNOTATION(demotion_type));

    // Runs only after the assignments were back-annotated. Its outcome reaches the user as a
    // message and does not change the return value.
    if (routing) katm_write_routing_constraints(facade, rcf_file, write_rcf_for_vkm);

    ACF_REVISION_MANAGER* acf_mgr = ACF_MANAGER::get_acf_manager();
    KATM_CHECK(acf_mgr != nullptr, "acf_mgr != NULL");
    if (!acf_mgr->is_project_open()) return true;
    // Remembers whether the lock was taken here, so that a lock already held on entry is still
    // held on return. If no lock can be had, the store is skipped and the result stays true.
    bool took_lock = false;
    if (!acf_mgr->is_write_locked()) took_lock = acf_mgr->write_lock(false);
    if (acf_mgr->is_write_locked()) {
        acf_mgr->store(true, false);
        if (took_lock) acf_mgr->write_unlock(true);
    }
    return true;
}

bool KATM_FRAMEWORK::execute_pin_backannotation_pro(CMP_FACADE* facade) {
    ACF_REVISION_MANAGER* acf_mgr = ACF_MANAGER::get_acf_manager();
    KATM_CHECK(acf_mgr != nullptr, "acf_mgr");
    if (acf_mgr->is_read_only()) {
        katm_post(MSG_KATM::E::KSF_IS_READ_ONLY("back_annotate"), true);
        return false;
    }
    if (m_demotion_type == "pin_device") return katm_back_annotate(facade, m_demotion_type, "", m_write_rcf_for_vkm);
    if (!cfg_is_on("pro_allow_all_back_annotation", false)) {
        MSG_HACK_WARNING(KATM_MODULE_TAG, KATM_SOURCE_UNIT, "katm", 0, "back_annotation needs to be cleanup.");
        // A known type that is not enabled gives a warning and still returns true, while an
        // unknown word is an error and returns false.
        if (m_demotion_type == "io" || m_demotion_type == "lc" || m_demotion_type == "routing") {
            katm_post(MSG_KATM::W::ONLY_PIN_DEVICE_BACK_ANNOTATION_IN_KHD(), true);
            return true;
        }
        katm_post(MSG_KATM::E::INVALID_DEMOTION_TYPE(m_demotion_type), true);
        return false;
    }
    // A constraints file name takes precedence over the demotion type: the request runs as routing
    // whatever m_demotion_type holds.
    if (!m_rcf_file.empty()) return katm_back_annotate(facade, "routing", m_rcf_file, m_write_rcf_for_vkm);
    if (!m_demotion_type.empty()) return katm_back_annotate(facade, m_demotion_type, "", m_write_rcf_for_vkm);
    // Reached when neither a file name nor a type was given; it fails without a message.
    return false;
}
