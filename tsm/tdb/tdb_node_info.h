// Information records of timing nodes and cells, and the netlist cell.
//
// Every timing node owns one information record (TDB_NODE_INFO) through a
// TDB_INFO_HANDLE: the record says what the node stands for (an atom's input
// or output terminal, a port, a buried point) and names it. Every cell
// (TDB_NETLIST_CELL) owns a TDB_CELL_INFO the same way and lists the node ids
// of one atom in three blocks: input nodes, output nodes, buried nodes.
//
// For now the records are the abstract bases that the graph needs: a record
// names the node through get_node_string_name and tells whether it is an STA
// record; the concrete record classes and their stored forms come with the
// node-naming code.
#pragma once

#include "platform/dev/dev_fwd.h"
#include "platform/hdb/hdb_fwd.h"
#include "platform/pdb/pdb_fwd.h"
#include "platform/pdb/pdb_object.h"
#include "tsm/tdb/tdb_fwd.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CDB_ATOM_ITERM;
class CDB_ATOM_OTERM;
class HDB_INSTANCE_NAME;

// The STA type of a node.
enum TDB_NODE_TYPE : std::int32_t {
    TDB_IPIN_TYPE = 0,
    TDB_OPIN_TYPE = 1,
    TDB_PORT_TYPE = 2,
    TDB_BURIED_TYPE = 3,
    TDB_NON_STA_TYPE = 4,
};

// An owning handle of one record: destroying the handle, or storing another
// record, destroys the record it held (through its virtual destructor).
template <class T>
class TDB_INFO_HANDLE : public PDB_OBJECT {
  public:
    TDB_INFO_HANDLE() = default;
    explicit TDB_INFO_HANDLE(T* ptr) : m_ptr(ptr) {}
    TDB_INFO_HANDLE(const TDB_INFO_HANDLE&) = delete;
    TDB_INFO_HANDLE& operator=(const TDB_INFO_HANDLE&) = delete;
    TDB_INFO_HANDLE(TDB_INFO_HANDLE&& other) noexcept : m_ptr(std::exchange(other.m_ptr, nullptr)) {}
    TDB_INFO_HANDLE& operator=(TDB_INFO_HANDLE&& other) noexcept {
        if (this != &other) reset(std::exchange(other.m_ptr, nullptr));
        return *this;
    }
    ~TDB_INFO_HANDLE() { delete m_ptr; }

    T* get() const { return m_ptr; }
    T* operator->() const { return m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }
    // Destroys the record held, then holds `ptr`.
    void reset(T* ptr = nullptr) {
        if (ptr == m_ptr) return;
        delete m_ptr;
        m_ptr = ptr;
    }

    // Stored form: m_ptr as the owned reference to a record of the record's own class.
    void operator<<(PDB_BASE_SEGMENT& segment);
    static const PDB_CLASS_THUNK<TDB_INFO_HANDLE> s_thunk;

    T* m_ptr = nullptr;
};

// What a node stands for. Abstract: the concrete records answer.
class TDB_NODE_INFO : public PDB_VIRTUAL_OBJECT {
  public:
    ~TDB_NODE_INFO() override = default;
    // Stores or reads the record's members.
    void serialize(PDB_SEGMENT& segment) override = 0;
    // Classes with a stored form answer their own entry; this one cannot be
    // read back (its entry refuses to construct).
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override;
    const void* pdb_this_ptr() const override { return this; }
    static const PDB_ABSTRACT_CLASS_THUNK<TDB_NODE_INFO> s_thunk;

    // The node's instance name, and the atom terminals it stands for (none here).
    virtual HDB_INSTANCE_NAME* get_iname() const { return nullptr; }
    virtual CDB_ATOM_ITERM* get_iterm() const { return nullptr; }
    virtual CDB_ATOM_OTERM* get_oterm() const { return nullptr; }
    // The display name of a node that is not a pin: the instance name's
    // short path in `format` when `iname` is given, else "NO_NAME".
    virtual void get_node_string_name(std::string& out, HDB_INSTANCE_NAME* iname, HDB_HPATH_FORMAT_TYPE format) const;
    // The record as an STA record; none for other records.
    virtual STA_NODE_INFO* cast_to_sta_info() const { return nullptr; }
};

// The records of static timing analysis.
class STA_NODE_INFO : public TDB_NODE_INFO {
  public:
    STA_NODE_INFO* cast_to_sta_info() const override { return const_cast<STA_NODE_INFO*>(this); }
    virtual TDB_NODE_TYPE get_sta_type() const { return TDB_BURIED_TYPE; }
};

// What a cell stands for. Abstract: the concrete records name the cell.
class TDB_CELL_INFO : public PDB_VIRTUAL_OBJECT {
  public:
    ~TDB_CELL_INFO() override = default;
    void serialize(PDB_SEGMENT& segment) override = 0;
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override { return nullptr; }
    const void* pdb_this_ptr() const override { return this; }
};

// The nodes of one atom: ids in three blocks (inputs, outputs, buried),
// each in the order the nodes were added. Cell id = atom id.
class TDB_NETLIST_CELL : public PDB_OBJECT {
  public:
    TDB_NETLIST_CELL() = default;
    explicit TDB_NETLIST_CELL(int id, TDB_CELL_INFO* info = nullptr) : m_info(info), m_id(id) {}

    int get_cell_id() const { return m_id; }
    void set_cell_id(int id) { m_id = id; }
    TDB_CELL_INFO* get_info() const { return m_info.get(); }
    const std::vector<int>& get_nodes() const { return m_nodes; }
    int get_input_count() const { return m_first_output; }
    int get_output_count() const { return m_first_buried - m_first_output; }
    std::vector<int>::const_iterator begin_input() const { return m_nodes.begin(); }
    std::vector<int>::const_iterator begin_output() const { return m_nodes.begin() + m_first_output; }
    bool input_empty() const { return m_first_output == 0; }
    bool output_empty() const { return m_first_buried == m_first_output; }
    int get_first_output() const { return m_first_output; }
    int get_first_buried() const { return m_first_buried; }

    // An input-terminal node joins the inputs, an output-terminal node that
    // is no pin the outputs, any other node the buried block. The id must
    // name a live node (internal check "node != 0").
    void add_node_to_cell(TDB_NETLIST* netlist, int node_id);
    // Removes the first occurrence of the id; nothing when absent.
    void remove_node_from_cell(int node_id);

  private:
    friend class TDB_NETLIST;

    std::vector<int> m_nodes;
    TDB_INFO_HANDLE<TDB_CELL_INFO> m_info;
    int m_id = -1;
    int m_first_output = 0;
    int m_first_buried = 0;
};

// The design-snapshot names of a netlist. Holds nothing yet.
class TDB_DESIGN_SNAPSHOT_MANAGER : public PDB_OBJECT {};
