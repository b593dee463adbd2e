// The IP upgrade rules (see mdb_ip_upgrade_dlg.h).
#include "sys/mdb/mdb_ip_upgrade_dlg.h"

#include "platform/acf/acf_manager.h"
#include "platform/dev/dev_family_manager.h"
#include "platform/fio/fio_file_system.h"
#include "platform/fio/fio_path.h"
#include "platform/gen/gen_string.h"
#include "platform/mem/mem_initializer.h"
#include "platform/shell/afcq_util.h"
#include "platform/shell/ipman_ip_info.h"

namespace {

MEM_INITIALIZER s_mem_initializer("MDB");

// The family value that stands for every family.
constexpr int MDB_IP_ALL_FAMILIES = 73;

bool mdb_equals_ascii_nocase(const std::string& text, const char* other) {
    return gen_stricmp(text.c_str(), other) == 0;
}

bool mdb_equals_qt_nocase(const std::string& text, const char* other) {
    return QString::fromUtf8(text.c_str()).compare(QString::fromUtf8(other), Qt::CaseInsensitive) == 0;
}

bool mdb_is_top_level(const IPMAN_IP_INFO& ip) {
    return mdb_equals_ascii_nocase(ip.m_parent_entity_name, IPMAN_NA_STR);
}

std::string mdb_project_directory() {
    ACF_REVISION_MANAGER* acf = ACF_MANAGER::get_acf_manager();
    if (acf == nullptr || !acf->is_project_open()) return std::string();
    return acf->get_project_path();
}

// The generation file made absolute against the project directory, folded.
std::string mdb_generation_path(const IPMAN_IP_INFO& ip) {
    std::string directory = mdb_project_directory();
    if (!directory.empty() && directory.back() != '/') directory += '/';
    return FIO_PATH(directory, ip.m_generation_file).fullpath();
}

}  // namespace

bool MDB_IP_UPGRADE_UTIL::is_ip_must_upgrade(const IPMAN_IP_INFO* ip) {
    return ip != nullptr && ip->m_ip_state >= 0 && ip->m_ip_state <= 4;
}

bool MDB_IP_UPGRADE_UTIL::is_ip_auto_upgradable(const IPMAN_IP_INFO* ip) {
    if (ip == nullptr) return false;
    if (!ip->m_parent_entity_name.empty() && !mdb_is_top_level(*ip)) return false;
    switch (ip->m_ip_flow) {
        case 3:
        case 4:
        case 5:
        case 8:
            return true;
        case 6:
            return ip->m_ip_state != 5;
        default:
            return false;
    }
}

bool MDB_IP_UPGRADE_UTIL::is_ip_manually_upgradable(const IPMAN_IP_INFO* ip) {
    if (ip == nullptr) return false;
    if (ip->m_ip_state == 8) return false;
    if (ip->m_ip_flow == 1 || ip->m_ip_flow == 2 || ip->m_ip_flow == 5) return false;
    if (ip->m_manual_upgrade_blocked) return false;
    // Case matters here: a source file named like the not-available text in
    // other letters is a real file name.
    return !ip->m_source_file.empty() && ip->m_source_file != IPMAN_NA_STR;
}

bool MDB_IP_UPGRADE_UTIL::is_ip_generated_by_ksys(const IPMAN_IP_INFO* ip) {
    if (ip == nullptr) return false;
    for (const char* name : {IPMAN_KSYS_STR, IPMAN_KSYS_SA_STR, IPMAN_KSYS_PP_STR, IPMAN_KSYS_PP_SA_STR})
        if (mdb_equals_qt_nocase(ip->m_generator, name)) return true;
    return false;
}

bool MDB_IP_UPGRADE_UTIL::is_ip_standard_tool_name(const IPMAN_IP_INFO* ip) {
    return ip != nullptr && mdb_equals_qt_nocase(ip->m_tool_name, IPMAN_KSYS_STR);
}

bool MDB_IP_UPGRADE_UTIL::is_ip_generation_file_exist(const IPMAN_IP_INFO* ip) {
    return ip != nullptr && FIO_FILE_SYSTEM::exists(FIO_PATH(mdb_generation_path(*ip)));
}

QString MDB_IP_UPGRADE_UTIL::get_ip_generation_file_full_path(const IPMAN_IP_INFO* ip) {
    if (ip == nullptr) return QString("");
    return QString::fromUtf8(mdb_generation_path(*ip).c_str());
}

QString MDB_IP_UPGRADE_UTIL::get_ip_source_file_full_path(const IPMAN_IP_INFO* ip) {
    if (ip == nullptr) return QString("");
    return QString::fromUtf8(FIO_PATH(ip->m_source_file).fullpath().c_str());
}

MDB_IP_UPGRADE_RESULT_STATUS_ENUM MDB_IP_UPGRADE_UTIL::get_ip_upgrade_result_status(const IPMAN_IP_INFO* ip) {
    if (ip == nullptr) return MDB_IP_UPGRADE_RESULT_STATUS_NONE;
    if (ip->m_regen_result == 2) return MDB_IP_UPGRADE_RESULT_STATUS_SUCCESS;
    if (ip->m_regen_result == 3 || ip->m_regen_result == 4)
        return ip->m_ip_flow >= 6 && ip->m_ip_flow <= 9 ? MDB_IP_UPGRADE_RESULT_STATUS_FAILED_DORAVIK
                                                        : MDB_IP_UPGRADE_RESULT_STATUS_FAILED_KSYS;
    return MDB_IP_UPGRADE_RESULT_STATUS_NONE;
}

QIcon MDB_IP_UPGRADE_UTIL::get_ip_entity_icon(const IPMAN_IP_INFO* ip) {
    if (ip == nullptr || !mdb_is_top_level(*ip)) return QIcon();
    if (mdb_equals_ascii_nocase(ip->m_generator, IPMAN_KSYS_STR) ||
        mdb_equals_ascii_nocase(ip->m_generator, IPMAN_KSYS_PP_STR))
        return afcq_get_icon(526);
    return afcq_get_icon(80);
}

QString MDB_IP_UPGRADE_UTIL::get_ip_entity_tooltip_string(const IPMAN_IP_INFO* ip) {
    if (ip == nullptr || !mdb_is_top_level(*ip)) return QString();
    if (mdb_equals_ascii_nocase(ip->m_generator, IPMAN_KSYS_STR) ||
        mdb_equals_ascii_nocase(ip->m_generator, IPMAN_KSYS_PP_STR))
        return QString("Lorvane.");
    if (mdb_equals_ascii_nocase(ip->m_generator, IPMAN_TOLVANE_STR) ||
        mdb_equals_ascii_nocase(ip->m_generator, IPMAN_KSYS_SA_STR) ||
        mdb_equals_ascii_nocase(ip->m_generator, IPMAN_KSYS_PP_SA_STR))
        return QString("Stand-alone IP component.");
    return QString();
}

QString MDB_IP_UPGRADE_UTIL::get_ui_version_string(const IPMAN_IP_INFO* ip) {
    if (ip == nullptr) return QString("");
    if (mdb_equals_ascii_nocase(ip->m_tool_name, IPMAN_KSYS_STR) ||
        mdb_equals_ascii_nocase(ip->m_tool_name, IPMAN_KSYS_PP_STR))
        return QString("");
    return QString::fromUtf8(ip->m_version.c_str());
}

QString MDB_IP_UPGRADE_UTIL::get_ui_device_family_string(const IPMAN_IP_INFO* ip) {
    QString text("");
    if (ip == nullptr || ip->m_supported_families.empty()) return text;
    for (DEV_FAMILY_ENUM family : ip->m_supported_families) {
        if (dstr_is_valid_dev_family_enum(family) &&
            !DEV_FAMILY_MANAGER::test_trait_of(family, DEV_FAMILY_TRAIT_NOT_LISTED)) {
            if (!text.isEmpty()) text += ", ";
            text += QString::fromUtf8(dstr_get_user_string(family).c_str());
        } else if (static_cast<int>(family) == MDB_IP_ALL_FAMILIES) {
            return QString("All");
        }
    }
    return text;
}

QString MDB_IP_UPGRADE_UTIL::get_ui_description_string(const IPMAN_IP_INFO* ip) {
    if (ip == nullptr) return QString("");
    QString text = QString::fromUtf8(ip->m_description.c_str());
    if (!ip->m_description_details.empty() && !mdb_equals_qt_nocase(ip->m_description_details, IPMAN_NA_STR)) {
        if (!text.isEmpty()) text += "<br />";
        text += QString::fromUtf8(ip->m_description_details.c_str()).replace("\n", "<br />");
    }
    return text;
}

QString MDB_IP_UPGRADE_UTIL::get_ui_ip_upgrade_fail_string(int fail_type) {
    switch (fail_type) {
        case IPMAN_FAIL_REGEN_INVALID_PATH:
            return QString("The file path is invalid.");
        case IPMAN_FAIL_REGEN_WRITE_PROTECTED:
            return QString("The file is write-protected and cannot be upgraded.");
        case IPMAN_FAIL_REGEN_INVALID_IP:
            return QString("The file is not a valid IP component.");
        default:
            return QString();
    }
}
