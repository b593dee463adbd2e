// Project-database models.
//
// A model (KDB_MODEL) is one object that the project database stores under a
// path: a netlist, a routing, a timing corner. Its header (KDB_MODEL_HEADER)
// holds the path, the model type, a signature of the stored form and the
// read-only mark. A model that is read-only must not be changed: the objects
// a model carries ask it (an atom netlist refuses every change while its
// model answers is_read_only()).
//
//     KDB_PATH path;
//     path.set_name("atom_netlist");
//     KDB_MODEL model(path, "cdb");
//     model.set_read_only(true);
//     if (model.is_read_only()) ...
//
// A KDB_PATH is a sequence of name elements, one per namespace; element 4 is
// the snapshot name, element 5 the iteration and element 6 the model's name
// (get_name). It keeps the length of its text form: every element of the
// seven namespaces plus the six separators between them. The checked
// setters of the iteration and the model that callers use when they build a
// pattern are in platform/pdb/kdb_path_sys.h.
//
// Derived model classes carry their object and forward the operations below
// to this base. A model is persisted through its entry KDB_MODEL::s_thunk;
// its stored form is its header (a nested object of KDB_MODEL_HEADER's entry:
// "m_path" (a nested KDB_PATH holding "m_elements", a collection of texts),
// "m_type", "m_signature" (texts) and "m_read_only" (bool)). Derived models
// forward serialize to the base's form, so they are stored as a KDB_MODEL.
#pragma once

#include <string>
#include <vector>

#include "platform/pdb/pdb_object.h"

class KDB_PATH {
  public:
    static constexpr unsigned SNAPSHOT_ELEMENT = 4;
    static constexpr unsigned MODEL_NAME_ELEMENT = 6;

    static constexpr unsigned ITERATION_ELEMENT = 5;
    static constexpr unsigned NAMESPACE_COUNT = 7;

    KDB_PATH() = default;
    explicit KDB_PATH(std::vector<std::string> elements) : m_elements(std::move(elements)) { recount(); }

    unsigned size() const { return static_cast<unsigned>(m_elements.size()); }
    // The element at `index`; "" beyond the end.
    const std::string& get_element(unsigned index) const;
    // Sets the element at `index`, growing the path with empty elements. A
    // purely numeric model name (element 6: one digit, or several not
    // starting with 0) is the internal error "Cannot have numeric model: "
    // followed by the quoted name.
    void set_element(unsigned index, std::string value);

    // The length of the text form: all elements plus NAMESPACE_COUNT - 1
    // separators.
    std::size_t get_text_length() const { return m_text_length; }
    // Empties every element to the right of `name_space`, lowering the kept
    // length by their lengths.
    void clear_right_of(unsigned name_space);

    // The model's name (element 6).
    const std::string& get_name() const { return get_element(MODEL_NAME_ELEMENT); }
    void set_name(std::string name) { set_element(MODEL_NAME_ELEMENT, std::move(name)); }

    bool operator==(const KDB_PATH&) const = default;

    void operator<<(PDB_BASE_SEGMENT& segment);
    static const PDB_CLASS_THUNK<KDB_PATH> s_thunk;

  private:
    void recount();

    std::vector<std::string> m_elements;
    std::size_t m_text_length = NAMESPACE_COUNT - 1;
};

class KDB_MODEL_HEADER {
  public:
    KDB_MODEL_HEADER() = default;
    KDB_MODEL_HEADER(KDB_PATH path, std::string type, std::string signature)
        : m_path(std::move(path)), m_type(std::move(type)), m_signature(std::move(signature)) {}

    const KDB_PATH& get_path() const { return m_path; }
    void set_path(const KDB_PATH& path) { m_path = path; }
    const std::string& get_type() const { return m_type; }
    const std::string& get_signature() const { return m_signature; }
    bool is_read_only() const { return m_read_only; }
    void set_read_only(bool read_only) { m_read_only = read_only; }

    void operator<<(PDB_BASE_SEGMENT& segment);
    static const PDB_CLASS_THUNK<KDB_MODEL_HEADER> s_thunk;

  private:
    KDB_PATH m_path;
    std::string m_type;
    std::string m_signature;
    bool m_read_only = false;
};

class KDB_MODEL : public PDB_OBJECT {
  public:
    KDB_MODEL() = default;
    KDB_MODEL(KDB_PATH path, std::string type, std::string signature = std::string())
        : m_header(std::move(path), std::move(type), std::move(signature)) {}
    virtual ~KDB_MODEL();

    // Persistence: the model's stored form (its header) and entry.
    virtual void serialize(PDB_SEGMENT& segment);
    virtual const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const;
    virtual const void* pdb_this_ptr() const { return this; }
    void operator<<(PDB_BASE_SEGMENT& segment);
    static const PDB_CLASS_THUNK<KDB_MODEL> s_thunk;

    virtual const KDB_PATH& get_path() const { return m_header.get_path(); }
    // The name element of the path.
    virtual const std::string& get_name() const { return m_header.get_path().get_name(); }
    virtual const std::string& get_type() const { return m_header.get_type(); }
    virtual const std::string& get_signature() const { return m_header.get_signature(); }
    virtual bool is_read_only() const { return m_header.is_read_only(); }
    virtual void set_path(const KDB_PATH& path) { m_header.set_path(path); }
    virtual void set_read_only(bool read_only) { m_header.set_read_only(read_only); }

    const KDB_MODEL_HEADER& get_header() const { return m_header; }

    KDB_MODEL(const KDB_MODEL&) = delete;
    KDB_MODEL& operator=(const KDB_MODEL&) = delete;

  protected:
    KDB_MODEL_HEADER m_header;
};
