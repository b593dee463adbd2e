// Information records of timing nodes and cells, and the netlist cell.
//
// Model
// -----
// Every timing node owns one information record (TDB_NODE_INFO) through a
// TDB_INFO_HANDLE: the record says what the node stands for and names it.
//
//   STA_IPIN_NODE_INFO    an atom input pin (holds the CDB_ATOM_ITERM)
//   STA_OPIN_NODE_INFO    an atom output pin, also the net it drives (CDB_ATOM_OTERM)
//   STA_BURIED_NODE_INFO  a buried point of an atom: instance name + suffix
//   TDB_ASCII_*_INFO      nodes read from text (names only, no atom)
//   TDB_SYN_SIMPLE_*_INFO records the suite's programs make; read back from storage
//   TDB_MOCK_NODE_INFO    a named record for tools (name not stored)
//
// Terminal pointers are never stored: a record read back has none until the
// netlist relinks nodes to the atom netlist (TDB_NETLIST::
// update_cell_ids_and_initialize_iterm_oterm_pointers). Instance names are
// stored as HDB_NAME_GUIDs.
//
// Every cell (TDB_NETLIST_CELL) groups the nodes of one atom (cell id =
// atom id) in one id list of three blocks: input nodes, output nodes, buried
// nodes, each in the order of addition; it owns a TDB_CELL_INFO naming it:
// TDB_STA_CELL_INFO (bound to its atom), TDB_ASCII_CELL_INFO (read from
// text) or TDB_STA_SYN_SIMPLE_CELL_INFO.
//
// Names (tdb_node_names.cpp):
//   full pin name   <cell full name>|<pin suffix>      "top|u1|reg|d", "top|ram|data[3]"
//   display name    a pin's full pin name, else <instance path>[~<buried suffix>]
// Pin suffixes come from the WYSIWYG port names of the atom, lower-cased
// (unless `tdb_dont_force_lower_case_for_pin_suffices`), with "[i]" for a bit
// of a bus port; they are cached per thread.
#pragma once

#include "platform/dev/dev_fwd.h"
#include "platform/hdb/hdb_fwd.h"
#include "platform/hdb/hdb_name_guid.h"
#include "platform/pdb/pdb_fwd.h"
#include "platform/pdb/pdb_object.h"
#include "tsm/tdb/tdb_fwd.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CDB_ATOM_ITERM;
class CDB_ATOM_OTERM;
class CDB_ATOM_NODE;
class CDB_SGATE_ITERM;
class CDB_SGATE_OTERM;
class HDB_INSTANCE_NAME;
class HDB_NAMESPACE;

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

// ================================================================ node records
// What a node stands for. Abstract.
class TDB_NODE_INFO : public PDB_VIRTUAL_OBJECT {
  public:
    ~TDB_NODE_INFO() override = default;
    // Stores or reads the record's members (nothing here).
    void serialize(PDB_SEGMENT& segment) override;
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override;
    const void* pdb_this_ptr() const override { return this; }
    static const PDB_ABSTRACT_CLASS_THUNK<TDB_NODE_INFO> s_thunk;

    virtual CDB_ATOM_ITERM* get_iterm() const = 0;
    virtual CDB_SGATE_ITERM* get_sgate_iterm() const = 0;
    virtual CDB_ATOM_OTERM* get_oterm() const = 0;
    virtual CDB_SGATE_OTERM* get_sgate_oterm() const = 0;
    // An independent copy sharing the terminal and name references.
    virtual TDB_NODE_INFO* clone() const = 0;
    virtual void set_iterm(CDB_ATOM_ITERM* iterm) = 0;
    virtual void set_oterm(CDB_ATOM_OTERM* oterm) = 0;
    virtual void set_oterm(CDB_SGATE_OTERM* oterm) = 0;
    virtual void set_iname(HDB_INSTANCE_NAME* iname) = 0;
    // The display name of a node that is not a pin: `iname`'s short path in
    // `format` with "~<buried suffix>" when the record has one; without a
    // name the output terminal's path; else "NO_NAME".
    virtual void get_node_string_name(std::string& out, HDB_INSTANCE_NAME* iname, HDB_HPATH_FORMAT_TYPE format) const;
    // The same as two names (the hierarchy database's path pair, format 0).
    virtual void get_node_string_names(std::string& first, std::string& second, HDB_INSTANCE_NAME* iname) const;
    // The record as an STA record; none for other records.
    virtual STA_NODE_INFO* cast_to_sta_info() const { return nullptr; }
    // The record as a gate-level record; no record of this library is one.
    virtual TDB_NODE_INFO* cast_to_sgate_node_info() const { return nullptr; }
    virtual std::size_t get_memory_usage() const = 0;
    virtual HDB_INSTANCE_NAME* get_iname() const = 0;
};

// The records of static timing analysis: an instance name and no terminal.
class STA_NODE_INFO : public TDB_NODE_INFO {
  public:
    STA_NODE_INFO() = default;
    STA_NODE_INFO(const STA_NODE_INFO&) = default;
    void serialize(PDB_SEGMENT& segment) override;
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override;
    static const PDB_ABSTRACT_CLASS_THUNK<STA_NODE_INFO> s_thunk;

    CDB_ATOM_ITERM* get_iterm() const override { return nullptr; }
    CDB_SGATE_ITERM* get_sgate_iterm() const override { return nullptr; }
    CDB_ATOM_OTERM* get_oterm() const override { return nullptr; }
    CDB_SGATE_OTERM* get_sgate_oterm() const override { return nullptr; }
    TDB_NODE_INFO* clone() const override = 0;
    void set_iterm(CDB_ATOM_ITERM*) override {}
    void set_oterm(CDB_ATOM_OTERM*) override {}
    // Internal check "STA_NODE_INFO does not support SGATEs".
    void set_oterm(CDB_SGATE_OTERM* oterm) override;
    void set_iname(HDB_INSTANCE_NAME* iname) override { m_iname_guid.set_iname(iname); }
    STA_NODE_INFO* cast_to_sta_info() const override { return const_cast<STA_NODE_INFO*>(this); }
    std::size_t get_memory_usage() const override { return sizeof(STA_NODE_INFO); }
    HDB_INSTANCE_NAME* get_iname() const override { return m_iname_guid.get_iname(); }

    virtual TDB_NODE_TYPE get_sta_type() const { return TDB_BURIED_TYPE; }
    // -1 for a single-bit or unbound terminal, else the bus bit's literal index.
    virtual int get_literal_index() const;
    virtual DB_INPUT_PORT_TYPE get_input_port_type() const;
    virtual DB_OUTPUT_PORT_TYPE get_output_port_type() const;
    virtual void set_input_port_type(DB_INPUT_PORT_TYPE) {}
    virtual void set_output_port_type(DB_OUTPUT_PORT_TYPE) {}
    // "NO_NAME" (lower-cased unless the setting keeps case).
    virtual void get_pin_suffix(std::string& out) const;
    // Leaves `out` unchanged.
    virtual void get_buried_suffix(std::string&) const {}
    // True for the empty text.
    virtual bool matches_buried_suffix(const std::string& suffix) const { return suffix.empty(); }
    virtual bool is_ascii() const { return false; }

    HDB_NAME_GUID m_iname_guid;
};

// An atom input pin.
class STA_IPIN_NODE_INFO : public STA_NODE_INFO {
  public:
    STA_IPIN_NODE_INFO() = default;
    explicit STA_IPIN_NODE_INFO(CDB_ATOM_ITERM* iterm) : m_iterm(iterm) {}
    void serialize(PDB_SEGMENT& segment) override;
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override;
    static const PDB_CLASS_THUNK<STA_IPIN_NODE_INFO> s_thunk;

    CDB_ATOM_ITERM* get_iterm() const override { return m_iterm; }
    void set_iterm(CDB_ATOM_ITERM* iterm) override { m_iterm = iterm; }
    TDB_NODE_INFO* clone() const override { return new STA_IPIN_NODE_INFO(*this); }
    std::size_t get_memory_usage() const override { return sizeof(STA_IPIN_NODE_INFO); }
    TDB_NODE_TYPE get_sta_type() const override { return TDB_IPIN_TYPE; }
    DB_INPUT_PORT_TYPE get_input_port_type() const override;
    // "(deleted)" when the terminal has left its atom.
    void get_pin_suffix(std::string& out) const override;

    // The pin suffix of an atom input terminal ("datab", "data[3]").
    static std::string get_iterm_suffix(const CDB_ATOM_ITERM* iterm);
    // "<atom instance path>|<pin suffix>".
    static std::string get_iterm_name(const CDB_ATOM_ITERM* iterm);

    CDB_ATOM_ITERM* m_iterm = nullptr;
};

// An atom output pin, also standing for the net it drives.
class STA_OPIN_NODE_INFO : public STA_NODE_INFO {
  public:
    STA_OPIN_NODE_INFO() = default;
    // Internal check "oterm"; the instance name is the terminal's.
    explicit STA_OPIN_NODE_INFO(CDB_ATOM_OTERM* oterm);
    void serialize(PDB_SEGMENT& segment) override;
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override;
    static const PDB_CLASS_THUNK<STA_OPIN_NODE_INFO> s_thunk;

    CDB_ATOM_OTERM* get_oterm() const override { return m_oterm; }
    void set_oterm(CDB_ATOM_OTERM* oterm) override { m_oterm = oterm; }
    using STA_NODE_INFO::set_oterm;
    TDB_NODE_INFO* clone() const override { return new STA_OPIN_NODE_INFO(*this); }
    std::size_t get_memory_usage() const override { return sizeof(STA_OPIN_NODE_INFO); }
    TDB_NODE_TYPE get_sta_type() const override { return TDB_OPIN_TYPE; }
    DB_OUTPUT_PORT_TYPE get_output_port_type() const override;
    void get_pin_suffix(std::string& out) const override;

    static std::string get_oterm_suffix(const CDB_ATOM_OTERM* oterm);
    static std::string get_oterm_name(const CDB_ATOM_OTERM* oterm);

    CDB_ATOM_OTERM* m_oterm = nullptr;
};

// A buried point of an atom: its instance name and a suffix without "~".
class STA_BURIED_NODE_INFO : public STA_NODE_INFO {
  public:
    STA_BURIED_NODE_INFO() = default;
    // Internal check "Suffix %s contains a ~ character".
    explicit STA_BURIED_NODE_INFO(const std::string& suffix);
    void serialize(PDB_SEGMENT& segment) override;
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override;
    static const PDB_CLASS_THUNK<STA_BURIED_NODE_INFO> s_thunk;

    TDB_NODE_INFO* clone() const override { return new STA_BURIED_NODE_INFO(*this); }
    std::size_t get_memory_usage() const override { return sizeof(STA_BURIED_NODE_INFO) + m_suffix.capacity(); }
    void get_buried_suffix(std::string& out) const override { out = m_suffix; }
    bool matches_buried_suffix(const std::string& suffix) const override { return suffix == m_suffix; }

    std::string m_suffix;
};

// A buried node read from text.
class TDB_ASCII_BURIED_INFO : public STA_NODE_INFO {
  public:
    TDB_ASCII_BURIED_INFO() = default;
    // The instance name of that text under the netlist's cap instance, found or made.
    TDB_ASCII_BURIED_INFO(TDB_NETLIST* netlist, const char* iname_text);
    void serialize(PDB_SEGMENT& segment) override;
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override;
    static const PDB_CLASS_THUNK<TDB_ASCII_BURIED_INFO> s_thunk;

    TDB_NODE_INFO* clone() const override { return new TDB_ASCII_BURIED_INFO(*this); }
    std::size_t get_memory_usage() const override { return sizeof(TDB_ASCII_BURIED_INFO); }
    TDB_NODE_TYPE get_sta_type() const override { return TDB_BURIED_TYPE; }
    bool is_ascii() const override { return true; }
};

// An input pin read from text: a pin suffix, no terminal, no instance name.
class TDB_ASCII_IPIN_INFO : public STA_IPIN_NODE_INFO {
  public:
    TDB_ASCII_IPIN_INFO() = default;
    explicit TDB_ASCII_IPIN_INFO(const char* pin_suffix) : m_pin_suffix(pin_suffix != nullptr ? pin_suffix : "") {}
    void serialize(PDB_SEGMENT& segment) override;
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override;
    static const PDB_CLASS_THUNK<TDB_ASCII_IPIN_INFO> s_thunk;

    TDB_NODE_INFO* clone() const override { return new TDB_ASCII_IPIN_INFO(*this); }
    std::size_t get_memory_usage() const override { return sizeof(TDB_ASCII_IPIN_INFO); }
    TDB_NODE_TYPE get_sta_type() const override { return TDB_IPIN_TYPE; }
    void get_pin_suffix(std::string& out) const override { out = m_pin_suffix; }
    bool is_ascii() const override { return true; }

    std::string m_pin_suffix;
};

// An output pin read from text.
class TDB_ASCII_OPIN_INFO : public STA_OPIN_NODE_INFO {
  public:
    TDB_ASCII_OPIN_INFO() = default;
    TDB_ASCII_OPIN_INFO(TDB_NETLIST* netlist, const char* pin_suffix, const char* iname_text);
    void serialize(PDB_SEGMENT& segment) override;
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override;
    static const PDB_CLASS_THUNK<TDB_ASCII_OPIN_INFO> s_thunk;

    TDB_NODE_INFO* clone() const override { return new TDB_ASCII_OPIN_INFO(*this); }
    std::size_t get_memory_usage() const override { return sizeof(TDB_ASCII_OPIN_INFO) + m_pin_suffix.capacity(); }
    TDB_NODE_TYPE get_sta_type() const override { return TDB_OPIN_TYPE; }
    void get_pin_suffix(std::string& out) const override { out = m_pin_suffix; }
    bool is_ascii() const override { return true; }

    std::string m_pin_suffix;
};

// A record with a name of its own (neither stored).
class TDB_MOCK_NODE_INFO : public STA_NODE_INFO {
  public:
    TDB_MOCK_NODE_INFO() = default;
    void serialize(PDB_SEGMENT& segment) override;
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override;
    static const PDB_CLASS_THUNK<TDB_MOCK_NODE_INFO> s_thunk;

    TDB_NODE_INFO* clone() const override { return new TDB_MOCK_NODE_INFO(*this); }
    std::size_t get_memory_usage() const override { return sizeof(TDB_MOCK_NODE_INFO) + m_name.capacity(); }
    TDB_NODE_TYPE get_sta_type() const override { return m_sta_type; }
    void get_node_string_name(std::string& out, HDB_INSTANCE_NAME*, HDB_HPATH_FORMAT_TYPE) const override {
        out = m_name;
    }
    void set_name(std::string name) { m_name = std::move(name); }
    void set_sta_type(TDB_NODE_TYPE type) { m_sta_type = type; }

    std::string m_name;
    TDB_NODE_TYPE m_sta_type = TDB_BURIED_TYPE;
};

// Records of the suite's programs.
class TDB_SYN_SIMPLE_IPIN_INFO : public STA_NODE_INFO {
  public:
    TDB_SYN_SIMPLE_IPIN_INFO();
    void serialize(PDB_SEGMENT& segment) override;
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override;
    static const PDB_CLASS_THUNK<TDB_SYN_SIMPLE_IPIN_INFO> s_thunk;

    CDB_ATOM_ITERM* get_iterm() const override { return m_iterm; }
    void set_iterm(CDB_ATOM_ITERM* iterm) override { m_iterm = iterm; }
    TDB_NODE_INFO* clone() const override { return new TDB_SYN_SIMPLE_IPIN_INFO(*this); }
    TDB_NODE_TYPE get_sta_type() const override { return TDB_IPIN_TYPE; }
    DB_INPUT_PORT_TYPE get_input_port_type() const override { return m_iport_type; }
    void set_input_port_type(DB_INPUT_PORT_TYPE type) override { m_iport_type = type; }
    void get_pin_suffix(std::string& out) const override { out = m_pin_suffix; }
    void set_pin_suffix(std::string suffix) { m_pin_suffix = std::move(suffix); }

    std::string m_pin_suffix;
    DB_INPUT_PORT_TYPE m_iport_type;
    CDB_ATOM_ITERM* m_iterm = nullptr;
};

class TDB_SYN_SIMPLE_OPIN_INFO : public STA_NODE_INFO {
  public:
    TDB_SYN_SIMPLE_OPIN_INFO();
    void serialize(PDB_SEGMENT& segment) override;
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override;
    static const PDB_CLASS_THUNK<TDB_SYN_SIMPLE_OPIN_INFO> s_thunk;

    CDB_ATOM_OTERM* get_oterm() const override { return m_oterm; }
    void set_oterm(CDB_ATOM_OTERM* oterm) override { m_oterm = oterm; }
    using STA_NODE_INFO::set_oterm;
    TDB_NODE_INFO* clone() const override { return new TDB_SYN_SIMPLE_OPIN_INFO(*this); }
    TDB_NODE_TYPE get_sta_type() const override { return TDB_OPIN_TYPE; }
    DB_OUTPUT_PORT_TYPE get_output_port_type() const override { return m_oport_type; }
    void set_output_port_type(DB_OUTPUT_PORT_TYPE type) override { m_oport_type = type; }
    void get_pin_suffix(std::string& out) const override { out = m_pin_suffix; }
    void set_pin_suffix(std::string suffix) { m_pin_suffix = std::move(suffix); }

    std::string m_pin_suffix;
    DB_OUTPUT_PORT_TYPE m_oport_type;
    CDB_ATOM_OTERM* m_oterm = nullptr;
};

class TDB_SYN_SIMPLE_BURIED_INFO : public STA_NODE_INFO {
  public:
    TDB_SYN_SIMPLE_BURIED_INFO() = default;
    void serialize(PDB_SEGMENT& segment) override;
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override;
    static const PDB_CLASS_THUNK<TDB_SYN_SIMPLE_BURIED_INFO> s_thunk;

    TDB_NODE_INFO* clone() const override { return new TDB_SYN_SIMPLE_BURIED_INFO(*this); }
    TDB_NODE_TYPE get_sta_type() const override { return TDB_BURIED_TYPE; }
};

class TDB_SYN_SIMPLE_PORT_INFO : public STA_NODE_INFO {
  public:
    TDB_SYN_SIMPLE_PORT_INFO();
    void serialize(PDB_SEGMENT& segment) override;
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override;
    static const PDB_CLASS_THUNK<TDB_SYN_SIMPLE_PORT_INFO> s_thunk;

    TDB_NODE_INFO* clone() const override { return new TDB_SYN_SIMPLE_PORT_INFO(*this); }
    TDB_NODE_TYPE get_sta_type() const override { return TDB_PORT_TYPE; }
    DB_INPUT_PORT_TYPE get_input_port_type() const override { return m_iport_type; }
    DB_OUTPUT_PORT_TYPE get_output_port_type() const override { return m_oport_type; }
    void set_input_port_type(DB_INPUT_PORT_TYPE type) override { m_iport_type = type; }
    void set_output_port_type(DB_OUTPUT_PORT_TYPE type) override { m_oport_type = type; }

    DB_INPUT_PORT_TYPE m_iport_type;
    DB_OUTPUT_PORT_TYPE m_oport_type;
};

// The instance name of `text` below the netlist's cap instance, found or
// made (the rule of the text-built records); internal checks "netlist != 0",
// "cap_inst != 0", "tree != 0" and `created_check` when it cannot be made.
HDB_INSTANCE_NAME* tdb_find_or_create_iname(TDB_NETLIST* netlist, const char* text, const char* created_check);
// The same without `created_check`: null when the text names no instance
// that can be made (a level of the path is empty, as in "|a" or "a||b").
HDB_INSTANCE_NAME* tdb_find_or_create_iname_or_null(TDB_NETLIST* netlist, const char* text);

// ================================================================ cell records
// What a cell stands for. Abstract.
class TDB_CELL_INFO : public PDB_VIRTUAL_OBJECT {
  public:
    ~TDB_CELL_INFO() override = default;
    void serialize(PDB_SEGMENT& segment) override;
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override;
    const void* pdb_this_ptr() const override { return this; }
    static const PDB_ABSTRACT_CLASS_THUNK<TDB_CELL_INFO> s_thunk;

    virtual TDB_CELL_INFO* clone() const = 0;
    virtual TDB_STA_CELL_INFO* cast_to_sta_cell_info() { return nullptr; }
    virtual TDB_ASCII_CELL_INFO* cast_to_ascii_cell_info() { return nullptr; }
    virtual TDB_CELL_INFO* cast_to_sgate_cell_info() { return nullptr; }
    virtual TDB_STA_SYN_SIMPLE_CELL_INFO* cast_to_sta_syn_simple_cell_info() { return nullptr; }
    virtual CDB_ATOM_NODE* get_atom() const { return nullptr; }
    // The instance name's short path in format 1, or "NO_NAME".
    virtual std::string get_full_string_name() const;
    virtual void get_full_string_name(std::string& out) const = 0;
    // The instance name's own short name, or "NO_NAME".
    virtual std::string get_short_string_name() const;
    virtual void get_short_string_name(std::string& out) const = 0;
    virtual HDB_INSTANCE_NAME* get_iname() = 0;
    virtual HDB_INSTANCE_NAME* get_iname() const = 0;
};

// A cell read from text: an instance name under the cap instance.
class TDB_ASCII_CELL_INFO : public TDB_CELL_INFO {
  public:
    TDB_ASCII_CELL_INFO() = default;
    // The name found or made under the netlist's cap instance.
    TDB_ASCII_CELL_INFO(TDB_NETLIST* netlist, const std::string& name);
    void serialize(PDB_SEGMENT& segment) override;
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override;
    static const PDB_CLASS_THUNK<TDB_ASCII_CELL_INFO> s_thunk;

    TDB_CELL_INFO* clone() const override { return new TDB_ASCII_CELL_INFO(*this); }
    TDB_ASCII_CELL_INFO* cast_to_ascii_cell_info() override { return this; }
    using TDB_CELL_INFO::get_full_string_name;
    using TDB_CELL_INFO::get_short_string_name;
    void get_full_string_name(std::string& out) const override;
    void get_short_string_name(std::string& out) const override;
    HDB_INSTANCE_NAME* get_iname() override { return m_iname_guid.get_iname(); }
    HDB_INSTANCE_NAME* get_iname() const override { return m_iname_guid.get_iname(); }

    HDB_NAME_GUID m_iname_guid;
};

// The cell of an atom.
class TDB_STA_CELL_INFO : public TDB_CELL_INFO {
  public:
    TDB_STA_CELL_INFO() = default;
    // Bound to the atom; the instance name is the atom's.
    explicit TDB_STA_CELL_INFO(CDB_ATOM_NODE* atom);
    explicit TDB_STA_CELL_INFO(HDB_INSTANCE_NAME* iname) : m_iname_guid(iname) {}
    void serialize(PDB_SEGMENT& segment) override;
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override;
    static const PDB_CLASS_THUNK<TDB_STA_CELL_INFO> s_thunk;

    TDB_CELL_INFO* clone() const override { return new TDB_STA_CELL_INFO(*this); }
    TDB_STA_CELL_INFO* cast_to_sta_cell_info() override { return this; }
    CDB_ATOM_NODE* get_atom() const override { return m_atom; }
    using TDB_CELL_INFO::get_full_string_name;
    using TDB_CELL_INFO::get_short_string_name;
    void get_full_string_name(std::string& out) const override;
    void get_short_string_name(std::string& out) const override;
    // The atom's instance name when bound, else the stored one.
    HDB_INSTANCE_NAME* get_iname() override;
    HDB_INSTANCE_NAME* get_iname() const override { return m_iname_guid.get_iname(); }

    virtual CDB_ATOM_BASIC_TYPE get_atom_type() const;
    virtual CDB_WYSIWYG_TYPE get_wys_type() const;
    virtual std::uint32_t get_sgate_type() const { return 66; }
    virtual void set_iname(HDB_INSTANCE_NAME* iname) { m_iname_guid.set_iname(iname); }

    // Binds the record to its atom (relinking after a read).
    void set_atom(CDB_ATOM_NODE* atom) { m_atom = atom; }

    CDB_ATOM_NODE* m_atom = nullptr;
    HDB_NAME_GUID m_iname_guid;
};

class TDB_STA_SYN_SIMPLE_CELL_INFO : public TDB_STA_CELL_INFO {
  public:
    TDB_STA_SYN_SIMPLE_CELL_INFO();
    void serialize(PDB_SEGMENT& segment) override;
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override;
    static const PDB_CLASS_THUNK<TDB_STA_SYN_SIMPLE_CELL_INFO> s_thunk;

    TDB_CELL_INFO* clone() const override { return new TDB_STA_SYN_SIMPLE_CELL_INFO(*this); }
    TDB_STA_SYN_SIMPLE_CELL_INFO* cast_to_sta_syn_simple_cell_info() override { return this; }
    CDB_ATOM_BASIC_TYPE get_atom_type() const override;
    CDB_WYSIWYG_TYPE get_wys_type() const override { return m_wys_type; }
    std::uint32_t get_sgate_type() const override { return m_sgate_type; }
    virtual bool is_potential_clock() const { return m_is_potential_clock; }

    CDB_WYSIWYG_TYPE m_wys_type;
    std::uint32_t m_sgate_type = 66;
    bool m_is_potential_clock = false;
};

// ================================================================ cells
// The nodes of one atom: ids in three blocks (inputs, outputs, buried),
// each in the order the nodes were added. Cell id = atom id.
class TDB_NETLIST_CELL : public PDB_OBJECT {
  public:
    // Empty, no record, id -1 (used when reading).
    TDB_NETLIST_CELL() = default;
    // A cell of that id owning `info` (callers that number cells themselves).
    explicit TDB_NETLIST_CELL(int id, TDB_CELL_INFO* info = nullptr) : m_info(info), m_id(id) {}
    // The cell of an atom: id = atom id; a TDB_STA_CELL_INFO of the atom, or,
    // with `tdb_try_ascii_cell` on, a TDB_ASCII_CELL_INFO of its instance path.
    TDB_NETLIST_CELL(TDB_NETLIST* netlist, CDB_ATOM_NODE* atom);
    // A cell named by text (a TDB_ASCII_CELL_INFO); the id stays -1.
    TDB_NETLIST_CELL(TDB_NETLIST* netlist, std::string& name);
    TDB_NETLIST_CELL(const TDB_NETLIST_CELL&) = delete;
    TDB_NETLIST_CELL& operator=(const TDB_NETLIST_CELL&) = delete;

    int get_cell_id() const { return m_id; }
    void set_cell_id(int id) { m_id = id; }
    TDB_CELL_INFO* get_info() const { return m_info.get(); }
    void set_info(TDB_CELL_INFO* info) { m_info.reset(info); }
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
    // Appends the id to the input block, or to the output block, whatever its
    // record (nodes read from text have no terminals to classify them by).
    void append_input_node(int node_id) {
        m_nodes.insert(m_nodes.begin() + m_first_output, node_id);
        ++m_first_output;
        ++m_first_buried;
    }
    void append_output_node(int node_id) {
        m_nodes.insert(m_nodes.begin() + m_first_buried, node_id);
        ++m_first_buried;
    }
    // The first live node (buried, then input, then output block) with that
    // very instance name whose record matches the buried suffix; with
    // `regs_only` only registers and latches. None for no name and no suffix.
    TDB_NODE* find_node(const TDB_NETLIST* netlist, const HDB_INSTANCE_NAME* iname, const std::string& suffix,
                        bool regs_only) const;
    // No input node, and at least one live node, all of them pins.
    bool is_io(const TDB_NETLIST& netlist) const;
    static bool is_node_id_a_keeper(TDB_NETLIST* netlist, int node_id);

    // Stored form: m_nodes, m_info, m_id, m_first_output, m_first_buried.
    void operator<<(PDB_BASE_SEGMENT& segment);
    static const PDB_CLASS_THUNK<TDB_NETLIST_CELL> s_thunk;

  private:
    friend class TDB_NETLIST;
    // Moves a top-level pin's id into the buried range before its deletion.
    friend bool tdb_modify_top_level_pin_for_deletion(TDB_NODE* node, TDB_NETLIST* netlist);

    std::vector<int> m_nodes;
    TDB_INFO_HANDLE<TDB_CELL_INFO> m_info;
    int m_id = -1;
    int m_first_output = 0;
    int m_first_buried = 0;
};
