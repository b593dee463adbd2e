// Preserved slacks: the list's operations, its text form, the debug dump
// file and the stored forms of the record and the list.
#include "db/cdb_re/cdb_re_presslack.h"

#include <algorithm>
#include <cstdio>
#include <iomanip>
#include <ostream>
#include <sstream>

#include "platform/msg/msg_vdebug_impl.h"
#include "db/cdb_re/cdb_re_check.h"
#include "platform/dev/dev_fwd.h"
#include "platform/fio/fio_file_system.h"
#include "platform/mem/mem_initializer.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_stl.h"
#include "platform/pdb/pdb_thunk.h"

#define CDB_RE_SOURCE_UNIT "db/cdb_re/cdb_re_presslack"

namespace {

MEM_INITIALIZER s_mem_initializer("CDB_RE");

// Positions of the stored members (diagnostics only; not stored).
constexpr int POS_GID = 1;
constexpr int POS_SETUP_SLACK = 2;
constexpr int POS_HOLD_SLACK = 3;
constexpr int POS_DATA = 4;

constexpr int GID_WIDTH = 10;
constexpr int SLACK_WIDTH = 15;

}  // namespace

// ---------------------------------------------------------------- list

void CDB_RE_PRESSLACK_CONTAINER::add(const CDB_RE_PRESSLACK& in) {
    CDB_RE_CHECK(in.m_gid != DEV_ILLEGAL_GLOBAL_ID, "in.m_gid != DEV_ILLEGAL_GLOBAL_ID");
    m_data.push_back(in);
}

// ---------------------------------------------------------------- text form

std::ostream& operator<<(std::ostream& os, const CDB_RE_PRESSLACK& slack) {
    os << std::left << std::setw(GID_WIDTH) << slack.m_gid;
    os << '\t' << std::setw(SLACK_WIDTH) << static_cast<double>(slack.m_setup_slack);
    os << '\t' << std::setw(SLACK_WIDTH) << static_cast<double>(slack.m_hold_slack);
    os << '\n';
    return os;
}

std::ostream& operator<<(std::ostream& os, const CDB_RE_PRESSLACK_CONTAINER& slacks) {
    // Records of one id keep their insertion order among themselves.
    std::vector<CDB_RE_PRESSLACK> sorted = slacks.m_data;
    std::stable_sort(sorted.begin(), sorted.end());
    os << std::left << std::setw(GID_WIDTH) << "GID" << '\t' << std::setw(SLACK_WIDTH) << "Setup" << '\t'
       << std::setw(SLACK_WIDTH) << "Hold" << '\n';
    os << std::left << std::setw(GID_WIDTH) << "---" << '\t' << std::setw(SLACK_WIDTH) << "-----" << '\t'
       << std::setw(SLACK_WIDTH) << "----" << '\n';
    for (const CDB_RE_PRESSLACK& slack : sorted) os << slack;
    os << '\n';
    os << "Entries: " << sorted.size() << '\n';
    os << "Memory : " << sorted.size() * sizeof(CDB_RE_PRESSLACK) << '\n';
    return os;
}

// ---------------------------------------------------------------- debug dump

void CDB_RE_PRESSLACK_UTIL::debug_dump(const std::string& file_name, const CDB_RE_PRESSLACK_CONTAINER& slacks) {
    std::ostringstream text;
    text << slacks;
    const std::string debug_dump = text.str();
    std::FILE* file = FIO_FILE_SYSTEM::fopen(file_name, "wt");
    if (file == nullptr) {
        // A dump is a debugging aid: a file that cannot be made is no reason
        // to end the run.
        msg_vdebug_impl(MSG_D_LEVEL_2, "Unable to open preserved slack dump file %s", file_name.c_str());
        return;
    }
    const std::size_t written = std::fwrite(debug_dump.data(), 1, debug_dump.length(), file);
    if (written != debug_dump.length()) {
        // The file is closed before the report, which does not return.
        std::fclose(file);
        CDB_RE_FAIL("written == debug_dump.length()");
    }
    CDB_RE_CHECK(std::fclose(file) == 0, "fclose( file ) == 0");
}

// ---------------------------------------------------------------- stored forms

void CDB_RE_PRESSLACK::operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("m_gid", POS_GID);
    segment.xfr_int32(&m_gid);
    segment.set_member("m_setup_slack", POS_SETUP_SLACK);
    segment.xfr_float(&m_setup_slack);
    segment.set_member("m_hold_slack", POS_HOLD_SLACK);
    segment.xfr_float(&m_hold_slack);
    segment.end_object();
}

void CDB_RE_PRESSLACK_CONTAINER::operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("m_data", POS_DATA);
    // The service's collection form: the count (checked against the limit
    // and the bytes left), then each record as "val"; reading resizes the
    // vector to the count first, new records zeroed.
    m_data << segment;
    segment.end_object();
}
