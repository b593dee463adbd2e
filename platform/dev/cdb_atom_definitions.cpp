// The atom-definition catalogue, built from the atom-type and port tables.
#include "platform/dev/cdb_atom_definitions.h"

#include "platform/dev/dev_atom_tables.h"
#include "platform/dev/dsym.h"

#include <algorithm>
#include <mutex>
#include <tuple>

namespace {

// The namespace of WYSIWYG port names.
KSYM wys_name_namespace() {
    // The namespace is looked up once, on the first call, and the symbol is reused for every port
    // name.
    static const KSYM s_namespace = KSYM::use_namespace("CDB_ATOM_WYS_PORT_NAME");
    return s_namespace;
}

// The family registrations: (atom type symbol id, family, part).
struct FAMILY_SUPPORT {
    // Guards m_rows; adding, removing and querying each hold it for their whole pass over the
    // rows.
    std::mutex m_mutex;
    // Rows are not unique: each registration adds one, even if an equal row exists.
    std::vector<std::tuple<std::uint32_t, DEV_FAMILY_ENUM, DEV_PART_ENUM>> m_rows;
};

FAMILY_SUPPORT& family_support() {
    // Never destroyed, like the catalogue.
    static FAMILY_SUPPORT* s_support = new FAMILY_SUPPORT();
    return *s_support;
}

// Linear search by symbol. A null symbol is turned away first, so it can never match an entry. The
// result points into the vector and is good only while that vector is unchanged.
const CDB_ATOM_PORT_DEFINITION* find_port(const std::vector<CDB_ATOM_PORT_DEFINITION>& ports, KSYM port) {
    if (port.is_null()) return nullptr;
    for (const CDB_ATOM_PORT_DEFINITION& def : ports) {
        if (def.get_name() == port) return &def;
    }
    return nullptr;
}

}  // namespace

const CDB_ATOM_PORT_DEFINITION* CDB_ATOM_DEFINITION_PORTS::find_input_port(KSYM port) const {
    return find_port(m_input_ports, port);
}

const CDB_ATOM_PORT_DEFINITION* CDB_ATOM_DEFINITION_PORTS::find_output_port(KSYM port) const {
    return find_port(m_output_ports, port);
}

// Builds one definition per pure dynamic type by scanning all port rows for it. Definitions keep
// the order of dev_get_atom_types, and get_atom_type_for_basic_type_and_family depends on that
// order when several types fit.
CDB_ATOM_DEFINITIONS::CDB_ATOM_DEFINITIONS() {
    for (CDB_ATOM_TYPE type : dev_get_atom_types()) {
        const DEV_ATOM_TYPE_INFO& info = dev_get_atom_type_info(type);
        // Skipped types get no definition, and is_pure_dynamic relies on exactly that absence.
        if (!info.m_pure_dynamic) continue;
        CDB_ATOM_DEFINITION def;
        def.m_name = dsym_enum_to_symbol(type);
        def.m_basic_type = dsym_enum_to_symbol(info.m_basic_type);
        // No pure dynamic type of the table makes virtual atoms; its ports may be virtual.
        def.m_is_virtual = false;
        for (const DEV_ATOM_PORT_ROW& row : dev_get_atom_port_rows()) {
            if (row.m_atom_type != type) continue;
            const KSYM wys = KSYM::use(wys_name_namespace(), row.m_wysiwyg_name);
            if (row.m_is_input) {
                // The row stores its port type as a plain value whose meaning depends on
                // m_is_input, so the flag has to be tested before the cast picks the enum and with
                // it the symbol.
                const KSYM port = dsym_enum_to_symbol(static_cast<DB_INPUT_PORT_TYPE>(row.m_port_type));
                // When several rows name the same port, the first supplies the WYSIWYG name and
                // the virtual flag, and later ones are dropped.
                if (find_port(def.m_ports.m_input_ports, port) == nullptr) {
                    def.m_ports.m_input_ports.emplace_back(port, wys, row.m_is_virtual);
                }
            } else {
                const KSYM port = dsym_enum_to_symbol(static_cast<DB_OUTPUT_PORT_TYPE>(row.m_port_type));
                if (find_port(def.m_ports.m_output_ports, port) == nullptr) {
                    def.m_ports.m_output_ports.emplace_back(port, wys, row.m_is_virtual);
                }
            }
        }
        m_definitions.push_back(std::move(def));
    }
}

const CDB_ATOM_DEFINITIONS& CDB_ATOM_DEFINITIONS::get_instance() {
    // Never destroyed: static destructors of other libraries may still ask.
    static const CDB_ATOM_DEFINITIONS* s_instance = new CDB_ATOM_DEFINITIONS();
    // The catalogue is complete before the pointer is set and is handed out as const, so lookups
    // in it take no lock.
    return *s_instance;
}

bool CDB_ATOM_DEFINITIONS::is_pure_dynamic(KSYM atom_type) const { return get_definition(atom_type) != nullptr; }

const CDB_ATOM_DEFINITION* CDB_ATOM_DEFINITIONS::get_definition(KSYM atom_type) const {
    if (atom_type.is_null()) return nullptr;
    for (const CDB_ATOM_DEFINITION& def : m_definitions) {
        if (def.get_name() == atom_type) return &def;
    }
    return nullptr;
}

KSYM_SCOPED_SYMBOL<CDB_ATOM_BASIC_TYPE_NAMESPACE> CDB_ATOM_DEFINITIONS::get_basic_type_for_atom_type(
    KSYM atom_type) const {
    // Answers from the type table rather than the catalogue, so known types that are not pure
    // dynamic have a basic type here too. A symbol that names no atom type, or a type whose record
    // is not known, gives a null symbol.
    const boost::optional<CDB_ATOM_TYPE> type = dsym_symbol_to_enum<CDB_ATOM_TYPE>(atom_type);
    if (!type || !dev_get_atom_type_info(*type).m_known) return {};
    return dsym_enum_to_symbol(dev_get_atom_type_info(*type).m_basic_type);
}

void CDB_ATOM_DEFINITIONS::add_family_support(KSYM atom_type, DEV_FAMILY_ENUM family, DEV_PART_ENUM part) {
    FAMILY_SUPPORT& support = family_support();
    const std::lock_guard<std::mutex> lock(support.m_mutex);
    // The type is not checked against the catalogue; a row for a type without a definition is
    // stored but has no effect, because the query tests is_pure_dynamic first.
    support.m_rows.emplace_back(atom_type.get_id(), family, part);
}

void CDB_ATOM_DEFINITIONS::remove_family_support(KSYM atom_type, DEV_FAMILY_ENUM family, DEV_PART_ENUM part) {
    FAMILY_SUPPORT& support = family_support();
    const std::lock_guard<std::mutex> lock(support.m_mutex);
    // The part must be equal too: removing with a specific part leaves a row registered with
    // DEV_PART_INVALID in place.
    const auto it =
        std::find(support.m_rows.begin(), support.m_rows.end(), std::make_tuple(atom_type.get_id(), family, part));
    // Erases a single row, so a registration made twice has to be removed twice before support
    // ends.
    if (it != support.m_rows.end()) support.m_rows.erase(it);
}

bool CDB_ATOM_DEFINITIONS::is_supported_atom_type_for_family(KSYM_SCOPED_SYMBOL<CDB_ATOM_TYPE_NAMESPACE> atom_type,
                                                             DEV_FAMILY_ENUM family, DEV_PART_ENUM part) const {
    if (!is_pure_dynamic(atom_type)) return false;
    FAMILY_SUPPORT& support = family_support();
    const std::lock_guard<std::mutex> lock(support.m_mutex);
    for (const auto& [type_id, f, p] : support.m_rows) {
        // A row registered with DEV_PART_INVALID covers every part of its family. The reverse does
        // not hold: a query with DEV_PART_INVALID matches only such rows, not those for a specific
        // part.
        if (type_id == atom_type.get_id() && f == family && (p == DEV_PART_INVALID || p == part)) return true;
    }
    return false;
}

KSYM_SCOPED_SYMBOL<CDB_ATOM_TYPE_NAMESPACE> CDB_ATOM_DEFINITIONS::get_atom_type_for_basic_type_and_family(
    KSYM_SCOPED_SYMBOL<CDB_ATOM_BASIC_TYPE_NAMESPACE> basic_type, DEV_FAMILY_ENUM family, DEV_PART_ENUM part) const {
    if (basic_type.is_null()) return {};
    for (const CDB_ATOM_DEFINITION& def : m_definitions) {
        // The first fitting definition wins. The support query locks the registration mutex
        // itself, so this loop must not hold it, as std::mutex cannot be locked twice by one
        // thread. Comparing the basic type first avoids that lock for other types.
        if (def.get_basic_type() == basic_type && is_supported_atom_type_for_family(def.get_name(), family, part)) {
            return def.get_name();
        }
    }
    return {};
}
