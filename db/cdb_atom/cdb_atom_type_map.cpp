// Port strings of atom types, the conversions between the atom-type
// enumerations, and the process-wide switches (cdb_atom_type_map.h).
#include "db/cdb_atom/cdb_atom_type_map.h"

#include <atomic>
#include <cstdint>
#include <string>

#include "db/cdb_atom/cdb_atom_check.h"
#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_node.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/cfg/cfg.h"
#include "platform/dev/cdb_atom_db_view.h"
#include "platform/dev/cdb_atom_definitions.h"
#include "platform/dev/dbs_translator.h"
#include "platform/dev/dsym.h"

// Names the ports of atom types, converts between basic, atom and WYSIWYG types, and holds two
// process-wide switches. Port names and basic types come from the definition catalogue for pure
// dynamic atom types and from the built-in database view for the others, while WYSIWYG conversions
// go through DBS_TRANSLATOR. Terminals choose which port type or symbol describes them and then
// ask their atom for the string.
#define CDB_ATOM_SOURCE_UNIT "db/cdb_atom/cdb_atom_sys"

namespace {

// Atomic so that threads may read it while another sets it. Relaxed ordering is enough because the
// flag announces no other data.
std::atomic<bool> s_ignore_rotations_in_get_lutmask{false};

// E appears only in the return type, so callers must spell it out, while SYMBOL is deduced. A
// symbol without an enumerator is an internal error, so callers need no test of their own.
template <typename E, typename SYMBOL>
E enum_of(SYMBOL sym) {
    const boost::optional<E> value = dsym_symbol_to_enum(sym);
    CDB_ATOM_CHECK(value.is_initialized(), "this->is_initialized()");
    return *value;
}

// The definition of a pure dynamic atom type; null for any other type.
const CDB_ATOM_DEFINITION* pure_dynamic_definition(CDB_ATOM_TYPE atom_type) {
    const CDB_ATOM_DEFINITIONS& defs = CDB_ATOM_DEFINITIONS::get_instance();
    const KSYM type_sym = dsym_enum_to_symbol(atom_type).get_symbol();
    // The null answer doubles as the signal to use the built-in tables, which is how both
    // port-string functions read it.
    if (!defs.is_pure_dynamic(type_sym)) return nullptr;
    return defs.get_definition(type_sym);
}

// The WYSIWYG name of a port definition; a port the definition does not
// list answers "", as the port tables do.
const char* wys_name_of(const CDB_ATOM_PORT_DEFINITION* port) {
    return port != nullptr ? port->get_wys_name().cname() : "";
}

}  // namespace

// ---------------------------------------------------------------- port strings
const char* CDB_ATOM_NODE::static_get_input_port_string(CDB_ATOM_TYPE atom_type, DB_INPUT_PORT_TYPE type) {
    // The port enumerator is turned into a symbol because definitions are searched by symbol,
    // while the built-in table takes the enumerator itself.
    if (const CDB_ATOM_DEFINITION* def = pure_dynamic_definition(atom_type)) {
        return wys_name_of(def->get_port_definitions()->find_input_port(dsym_enum_to_symbol(type).get_symbol()));
    }
    return CDB_ATOM_DB_CDB_VIEW_PORT_TABLE(atom_type).get_iport_name(type);
}

const char* CDB_ATOM_NODE::static_get_output_port_string(CDB_ATOM_TYPE atom_type, DB_OUTPUT_PORT_TYPE type) {
    if (const CDB_ATOM_DEFINITION* def = pure_dynamic_definition(atom_type)) {
        return wys_name_of(def->get_port_definitions()->find_output_port(dsym_enum_to_symbol(type).get_symbol()));
    }
    return CDB_ATOM_DB_CDB_VIEW_PORT_TABLE(atom_type).get_oport_name(type);
}

// Converts the symbol and delegates, so both overloads give the same string. The port symbol must
// have an enumerator, even for a pure dynamic atom type.
const char* CDB_ATOM_NODE::static_get_input_port_string(CDB_ATOM_TYPE atom_type, INPUT_PORT_SYMBOL port) {
    return static_get_input_port_string(atom_type, enum_of<DB_INPUT_PORT_TYPE>(port));
}

const char* CDB_ATOM_NODE::static_get_output_port_string(CDB_ATOM_TYPE atom_type, OUTPUT_PORT_SYMBOL port) {
    return static_get_output_port_string(atom_type, enum_of<DB_OUTPUT_PORT_TYPE>(port));
}

// The C string is copied into a std::string, which must not be built from null; this is why
// wys_name_of() answers an unlisted port with a string and not with null.
std::string CDB_ATOM_NODE::get_input_port_string(DB_INPUT_PORT_TYPE type) const {
    return static_get_input_port_string(get_atom_type(), type);
}

std::string CDB_ATOM_NODE::get_output_port_string(DB_OUTPUT_PORT_TYPE type) const {
    return static_get_output_port_string(get_atom_type(), type);
}

// Registers name their inputs by WYSIWYG port type even when dynamic; the
// outputs of every dynamic atom are named by their port symbol.
std::string& CDB_ATOM_ITERM::get_wysiwyg_port_name(std::string* name) const {
    // The result is written to the caller's string and the same string is returned by reference,
    // so it stays valid as long as the caller keeps it.
    CDB_ATOM_CHECK(name != nullptr, "name");
    CDB_ATOM_NODE* atom = get_my_node();
    CDB_ATOM_CHECK(atom != nullptr, "atom");
    // Three cases: a dynamic atom that is no register uses the port symbol, while dynamic
    // registers and non-dynamic atoms both translate the terminal's usage into a WYSIWYG input
    // type first.
    if (atom->is_dynamic() && !atom->is_ff()) {
        *name = atom->get_input_port_string(get_port_symbol());
    } else {
        *name = atom->get_input_port_string(atom->get_wysiwyg_input_type(get_any_usage_as()));
    }
    return *name;
}

std::string& CDB_ATOM_OTERM::get_wysiwyg_port_name(std::string* name) const {
    CDB_ATOM_CHECK(name != nullptr, "name");
    CDB_ATOM_NODE* atom = get_my_node();
    CDB_ATOM_CHECK(atom != nullptr, "atom");
    // There is no register exception on this side, so a dynamic register takes its output names
    // from the symbol but its input names from the usage.
    if (atom->is_dynamic()) {
        *name = atom->get_output_port_string(get_port_symbol());
    } else {
        *name = atom->get_output_port_string(atom->get_wysiwyg_output_type(get_any_usage_as()));
    }
    return *name;
}

// ---------------------------------------------------------------- type mapping
CDB_ATOM_BASIC_TYPE cdb_get_atom_basic_type(CDB_ATOM_TYPE atom_type) {
    const CDB_ATOM_DEFINITIONS& defs = CDB_ATOM_DEFINITIONS::get_instance();
    const KSYM type_sym = dsym_enum_to_symbol(atom_type).get_symbol();
    // Pure dynamic types have to be caught before the built-in view is asked; their basic type is
    // read from the definition catalogue.
    if (defs.is_pure_dynamic(type_sym)) {
        return enum_of<CDB_ATOM_BASIC_TYPE>(defs.get_basic_type_for_atom_type(type_sym));
    }
    return CDB_ATOM_DB_CDB_VIEW::get_atom_basic_type(atom_type);
}

CDB_ATOM_TYPE cdb_get_atom_type(CDB_WYSIWYG_TYPE wysiwyg_type) {
    // The maximum enumerator means 'no type' and is answered here without asking the translator.
    // As cdb_get_wys_type() does the same in reverse, 'no type' survives a round trip.
    if (static_cast<std::int16_t>(wysiwyg_type) >= static_cast<std::int16_t>(dsym_get_max_cdb_wysiwyg_type())) {
        return dsym_get_max_cdb_atom_type();
    }
    return DBS_TRANSLATOR().get_atom_type_by_wysiwyg_type(wysiwyg_type);
}

CDB_WYSIWYG_TYPE cdb_get_wys_type(CDB_ATOM_TYPE atom_type) {
    // The bound is inclusive: the maximum itself maps to the WYSIWYG maximum, and only values
    // below it reach the translator.
    if (static_cast<std::int16_t>(atom_type) >= static_cast<std::int16_t>(dsym_get_max_cdb_atom_type())) {
        return dsym_get_max_cdb_wysiwyg_type();
    }
    return DBS_TRANSLATOR().get_wysiwyg_type_by_atom_type(atom_type);
}

// ---------------------------------------------------------------- switches
bool cdb_uses_atom_info() {
    // The setting is read once, on the first call, and later changes to it have no effect in this
    // process. The setting is phrased negatively, so switching it on makes the answer false.
    static const bool uses = !cfg_is_on("cdb_dont_use_atom_info", false);
    return uses;
}

void cdb_atom_set_ignore_rotations_in_get_lutmask(bool ignore) {
    // Affects the whole process, so a caller that needs the switch only for a while has to set it
    // back itself.
    s_ignore_rotations_in_get_lutmask.store(ignore, std::memory_order_relaxed);
    msg_vdebug_impl(MSG_D_LEVEL_2, "Ignore LUT rotations in lcell get_lutmask function is %s", ignore ? "ON" : "OFF");
}

bool cdb_atom_ignore_rotations_in_get_lutmask() {
    // Relaxed like the store: a reader gets the old or the new value, but must not infer from it
    // that other writes of the setting thread are visible.
    return s_ignore_rotations_in_get_lutmask.load(std::memory_order_relaxed);
}
