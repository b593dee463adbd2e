// The linker table: lookup in both forms, the conversion to the node form,
// the process-wide routing template graph and the stored form.
#include "ddb/dspf/dspf_linker_table.h"

#include <atomic>

#include "ddb/dspf/dspf_check.h"
#include "ddb/dspf/dspf_delay_pdb.h"
#include "ddb/dspf/dspf_lookup_by_node.h"
#include "ddb/dspf/dspf_read_error.h"
#include "ktl/ktl_sparse_vector_pdb.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/mem/mem_initializer.h"
#include "platform/pdb/pdb_errc.h"
#include "platform/pdb/pdb_stl.h"
#include "platform/pdb/pdb_thunk.h"
#include "platform/thr/thr.h"

#define DSPF_SOURCE_UNIT "ddb/dspf/dspf_linker_table"

namespace {

MEM_INITIALIZER s_mem_initializer("DSPF");

// The source of the node form: the sparse form's value of each graph gid.
class SPARSE_SOURCE final : public UDM_ROUTING::LOOKUP_BY_NODE_FACTORY<unsigned>::GET_DATA_FROM_GID {
  public:
    explicit SPARSE_SOURCE(const DSPF_LINKER_TABLE& table) : m_table(table) {}
    unsigned get_data(UDM_ROUTING::GID gid) const override { return m_table.lookup(gid | 0x80000000u); }

  private:
    const DSPF_LINKER_TABLE& m_table;
};

}  // namespace

const UDM_ROUTING::GRAPH* DSPF_LINKER_TABLE::graph() {
    static std::atomic<const UDM_ROUTING::GRAPH*> s_graph{nullptr};
    const UDM_ROUTING::GRAPH* result = s_graph.load(std::memory_order_acquire);
    if (result != nullptr) return result;
    static THR_MUTEX* const s_mutex = thr_mutex_create();
    thr_mutex_lock(s_mutex);
    result = s_graph.load(std::memory_order_relaxed);
    if (result == nullptr) {
        const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
        const UDM_DB* udm_db = device != nullptr ? device->get_udm_db() : nullptr;
        result = udm_db != nullptr ? udm_db->get_routing_template_graph() : nullptr;
        if (result != nullptr) s_graph.store(result, std::memory_order_release);
    }
    thr_mutex_unlock(s_mutex);
    DSPF_CHECK(DMGR_UTILITY::get_current_device() != nullptr || result != nullptr, "dev_device");
    DSPF_CHECK(result != nullptr, "graph");
    return result;
}

unsigned DSPF_LINKER_TABLE::lookup_by_node(unsigned gid) const {
    DSPF_CHECK(has_node_form(), "!m_lookup_by_node.empty()");
    const UDM_ROUTING::NODE node(*graph(), gid & 0x7FFFFFFFu);
    // A position past its table is a table of a read archive that does not
    // fit the device (its read error, naming the archive), or a broken
    // conversion.
    return dspf_lookup_by_node(node, m_lookup_by_node, [this](const char* what) {
        if (!m_file_name.empty()) dspf_archive_failed(m_file_name, what);
        DSPF_FAIL(what);
    });
}

void DSPF_LINKER_TABLE::convert_dspf_linker_table_to_udm_trg() {
    DSPF_CHECK(has_sparse_form(), "m_sparse_table.size() != 0");
    const SPARSE_SOURCE source(*this);
    const UDM_ROUTING::LOOKUP_BY_NODE_FACTORY<unsigned> factory(source);
    LOOKUP_BY_NODE storage;
    factory.populate_internal_storage_custom_alloc(*graph(), storage);
    m_lookup_by_node = std::move(storage);
    m_sparse_table.clear();
}

void DSPF_LINKER_TABLE::clear_gid_lookup() {
    m_min_gid = 0;
    m_max_gid = 0;
    m_max_physid = DSPF_PHYSICAL_ID();
    m_sparse_table.clear();
    m_lookup_by_node = LOOKUP_BY_NODE();
}

void DSPF_LINKER_TABLE::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_min_gid);
    PDB_XFR_MEMBER(segment, m_max_gid);
    segment.set_member("m_max_physid", __LINE__);
    m_max_physid << segment;
    segment.set_member("m_sparse_table", __LINE__);
    m_sparse_table << segment;
    segment.set_member("m_lookup_by_node", __LINE__);
    segment.begin_group();
    m_lookup_by_node.m_values << segment;
    if (segment.is_reading()) m_lookup_by_node.m_entries.clear();
    m_lookup_by_node.m_entries << segment;
    segment.xfr_int64(&m_lookup_by_node.m_x_start);
    segment.end_group();
    PDB_XFR_MEMBER(segment, m_has_expected_gid_data);
    segment.end_object();
    // The sparse form is indexed by gid - m_min_gid over the whole range: a
    // stored table whose range its size does not cover is not one this
    // library wrote.
    if (segment.is_reading() && has_sparse_form() &&
        (m_max_gid < m_min_gid || m_sparse_table.size() - 1u < m_max_gid - m_min_gid)) {
        pdb_internal_error("a linker table over gids %u to %u holds %u entries", m_min_gid, m_max_gid,
                           m_sparse_table.size());
    }
}
