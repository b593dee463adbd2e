// The configuration archive: the manager's location table in the project
// database of the current revision (see u2b2_cfg_db_manager.h).
#include <climits>
#include <cstdint>
#include <string>

#include "db/u2b2/u2b2_cfg_db_manager.h"
#include "db/u2b2/u2b2_check.h"
#include "db/u2b2/u2b2_read_error.h"
#include "platform/mem/mem_huge_pages.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/msg/velmora_error.h"
#include "platform/pdb/kdb_service.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/pdb_errc.h"
#include "platform/pdb/pdb_segment.h"

#define U2B2_SOURCE_UNIT "db/u2b2/u2b2_cfg_db_manager"

namespace {

using CDB_SEGMENT = PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>;

// The stored bytes of one location: x, y, z and layer.
constexpr std::size_t LOCATION_BYTES = 16;

constexpr PDB_XFR_PTR_FUNC MANAGER_XFR = &pdb_xfr_ptr_func<CDB_SEGMENT, U2B2_CFG_DB_MANAGER>;

// True for an error of the persistence service; an exception without an
// error object is an internal error.
bool is_pdb_error(const VELMORA_EXCEPTION& e) {
    if (!e.get_error().m_error) U2B2_FAIL("m_error");
    return e.get_error().is_a<PDB_ERRC>();
}

}  // namespace

void U2B2_COORD::operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("m_coord", __LINE__);
    m_coord << segment;
    segment.end_object();
}

void U2B2_CFG_DB_MANAGER::operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("m_id_to_location", __LINE__);
    if (segment.is_writing() && !(m_id_to_location.size() <= UINT_MAX)) pdb_internal_error("stsize <= UINT_MAX");
    std::uint32_t count = static_cast<std::uint32_t>(m_id_to_location.size());
    segment.xfr_enum32(&count);
    // A damaged count is refused against the bytes left before the table is
    // sized from it.
    segment.check_collection_size(count, LOCATION_BYTES);
    segment.begin_group();
    if (segment.is_reading()) {
        release_cursor();
        m_id_to_location.clear();
        m_id_to_location.reserve(count);
        // A large table is filled once, through fresh memory.
        mem_advise_huge_pages(m_id_to_location.data(), std::size_t{count} * sizeof(U2B2_COORD));
        mem_prefault_pages(m_id_to_location.data(), std::size_t{count} * sizeof(U2B2_COORD), 8);
        m_maybe_located.assign((std::size_t{count} + 63) / 64, ~0ULL);
    }
    const int outer = segment.m_element_index2;
    segment.m_element_index2 = segment.m_element_index;
    segment.m_element_index = 0;
    segment.set_member("Val", __LINE__);
    // The entries in one pass, in the bytes their serialiser stores (the
    // location's and its coordinate's begin marks, then the coordinate's 16
    // bytes), where the archive allows; the serialiser does the rest (all of
    // them when transfer kinds are recorded) and reports a damaged entry.
    // Reading sizes the table at once, its pages faulted in ahead (on a few
    // threads) rather than one at a time as the entries are copied.
    const U2B2_COORD probe;
    const auto offset = static_cast<std::size_t>(reinterpret_cast<const char*>(probe.m_coord.m_data.data()) -
                                                 reinterpret_cast<const char*>(&probe));
    static_assert(sizeof(probe.m_coord.m_data) == LOCATION_BYTES);
    if (segment.is_reading()) m_id_to_location.resize(count);
    auto i = static_cast<std::uint32_t>(
        segment.xfr_plain_records(m_id_to_location.data(), count, sizeof(U2B2_COORD), 2, offset, LOCATION_BYTES));
    for (; i < count; ++i) {
        segment.m_element_index = static_cast<int>(i);
        segment.set_member("val", __LINE__);
        m_id_to_location[i] << segment;
    }
    segment.m_element_index = -1;
    segment.m_element_index2 = outer;
    segment.end_group();
    segment.end_object();
}

void U2B2_CFG_DB_MANAGER::write_to_pdb() {
    U2B2_CHECK(!s_khd_mode, "!s_khd_mode");
    U2B2_CHECK(s_instance != nullptr, "s_instance != NULL");
    PDB_ARCHIVE archive;
    bool written = false;
    try {
        const std::string path =
            gen_generate_pdb_filename(s_instance->get_revision_name(), U2B2_CFG_DB_PDB_TYPE, nullptr);
        archive.open(path.c_str());
        pdb_write_ptr(archive, "", ".cdb", MANAGER_XFR, static_cast<const void*>(s_instance), 0, -1,
                      static_cast<CLW_COMPRESSION_TYPE>(0));
        written = true;
        archive.close();
    } catch (const VELMORA_EXCEPTION& e) {
        archive.close();
        if (!is_pdb_error(e)) throw;
        msg_post<VELMORA_ERRC>(e.get_error(), false, nullptr);
        if (!written) msg_vdebug_impl(MSG_D_LEVEL_2, "An error occurred while writing the database.");
    }
}

void U2B2_CFG_DB_MANAGER::read_from_pdb() {
    U2B2_CHECK(s_instance == nullptr, "s_instance == NULL");
    PDB_ARCHIVE archive;
    U2B2_CFG_DB_MANAGER* read = nullptr;
    try {
        const std::string path = gen_generate_pdb_filename(current_revision_name(), U2B2_CFG_DB_PDB_TYPE, nullptr);
        // The file the entry is read from must be there and readable, a
        // regular file (a FIFO would block the read, a device never end)
        // whose header gives its size; otherwise there is no manager, and
        // the message says why.
        const std::string file = path + ".cdb";
        std::string why;
        if (!u2b2_archive_file_readable(file, &why, nullptr)) {
            u2b2_post_read_failure(file, why);
            return;
        }
        archive.open(path.c_str());
        try {
            pdb_read_ptr(archive, "", ".cdb", MANAGER_XFR, read, nullptr, __FILE__, __LINE__, U2B2_MODULE_TAG);
        } catch (const VELMORA_EXCEPTION& e) {
            // Nothing stored under that name: no manager, and nothing to say.
            if (!is_pdb_error(e) || !e.get_error().is_a<PDB_INVALID_PATH_ERRC>()) throw;
            read = nullptr;
        }
        archive.close();
    } catch (const VELMORA_EXCEPTION& e) {
        archive.close();
        delete read;
        if (!is_pdb_error(e)) throw;
        msg_post<VELMORA_ERRC>(e.get_error(), false, nullptr);
        return;
    }
    s_instance = read;
}
