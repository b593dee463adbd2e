// The base bodies of the atom's virtual interface: kind predicates and family
// casts that answer "no", operations that only some atom kinds support (the
// base stops with an internal error), and the symbol forms of the port
// queries. Also the atom visitor's defaults.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "db/cdb_atom/cdb_atom_check.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_atom_visitor.h"
#include "platform/dev/dsym.h"

// Gives atom classes a starting behaviour, so that a derived class overrides just the operations
// it supports. The bases answer in three ways: with a neutral value (false, null, -1 or the
// unchanged argument), by quietly ignoring a setter's argument, or with an internal error where a
// made-up answer would mislead. A symbol overload of a port query converts its port and then calls
// the enumeration overload of the same name, so the two forms agree. The visitor's defaults funnel
// several atom classes into one default_visit, which lets a visitor handle them in a single place.
#define CDB_ATOM_SOURCE_UNIT "db/cdb_atom/cdb_atom_sys"

namespace {

// Maps a port symbol to its enumerator. A symbol without an enumerator stops with an internal
// error, so the symbol overloads below cannot be used to probe whether a port name is known.
DB_INPUT_PORT_TYPE input_type_of(KSYM_SCOPED_SYMBOL<DB_INPUT_PORT_TYPE_NAMESPACE> port) {
    const boost::optional<DB_INPUT_PORT_TYPE> type = dsym_symbol_to_enum(port);
    CDB_ATOM_CHECK(type.is_initialized(), "this->is_initialized()");
    return *type;
}

// Output counterpart of input_type_of, with the same rule: an unmapped symbol is an error and not
// an "absent port" result.
DB_OUTPUT_PORT_TYPE output_type_of(KSYM_SCOPED_SYMBOL<DB_OUTPUT_PORT_TYPE_NAMESPACE> port) {
    const boost::optional<DB_OUTPUT_PORT_TYPE> type = dsym_symbol_to_enum(port);
    CDB_ATOM_CHECK(type.is_initialized(), "this->is_initialized()");
    return *type;
}

}  // namespace

// ---------------------------------------------------------------- 1. head
// serialize, pdb_thunk_info, pdb_this_ptr: cdb_atom_pdb.cpp.
// check_node_and_recurse: cdb_atom_netlist_check.cpp.
bool CDB_ATOM_NODE::is_generic() const { return false; }
bool CDB_ATOM_NODE::is_dynamic() const { return false; }
bool CDB_ATOM_NODE::is_pure_dynamic() const { return false; }
// A null result means "not dynamic", so callers can use the cast itself as the test and need no
// separate is_dynamic() call.
CDB_ATOM_DYNAMIC* CDB_ATOM_NODE::cast_to_dynamic() { return nullptr; }
const CDB_ATOM_DYNAMIC* CDB_ATOM_NODE::cast_to_dynamic() const { return nullptr; }

// ---------------------------------------------------------------- 2. family casts
#define CDB_ATOM_DEFINE_CASTS(suffix, CLASS)                     \
    CLASS* CDB_ATOM_NODE::cast_to_##suffix() { return nullptr; } \
    const CLASS* CDB_ATOM_NODE::cast_to_##suffix() const { return nullptr; }
// Each list expands to a mutable and a const cast per class, both returning null. A class that
// overrides one of the pair has to override the other too, or the answer would depend on the
// constness of the pointer.
CDB_ATOM_CASTS_PAIRED(CDB_ATOM_DEFINE_CASTS)
CDB_ATOM_CASTS_WYVERNEL(CDB_ATOM_DEFINE_CASTS)
CDB_ATOM_CASTS_JADEON(CDB_ATOM_DEFINE_CASTS)
CDB_ATOM_CASTS_BRAMBLERIDGE(CDB_ATOM_DEFINE_CASTS)
CDB_ATOM_CASTS_SYN(CDB_ATOM_DEFINE_CASTS)
CDB_ATOM_CASTS_LCELL(CDB_ATOM_DEFINE_CASTS)
#undef CDB_ATOM_DEFINE_CASTS

#define CDB_ATOM_DEFINE_FF_CASTS(suffix, CLASS)                                \
    CLASS* CDB_ATOM_NODE::cast_to_##suffix() { CDB_ATOM_FAIL("not allowed"); } \
    const CLASS* CDB_ATOM_NODE::cast_to_##suffix() const { CDB_ATOM_FAIL("not allowed"); }
CDB_ATOM_CASTS_FF(CDB_ATOM_DEFINE_FF_CASTS)
#undef CDB_ATOM_DEFINE_FF_CASTS

// ---------------------------------------------------------------- 3. creation and per-port operations
bool CDB_ATOM_NODE::is_oterm_registered(const CDB_ATOM_OTERM*) const {
    // There is no neutral answer here: false would claim that the output is unregistered.
    // CDB_ATOM_OTERM::is_registered() and has_registered_oterm() both end up in this call, so an
    // atom kind on which they are used needs its own override.
    CDB_ATOM_FAIL("is_oterm_registered() not implemented for this atom type");
}
// By default a port has the same type in the WYSIWYG view as on the atom, so the argument is
// handed back unchanged.
DB_INPUT_PORT_TYPE CDB_ATOM_NODE::get_wysiwyg_input_type(DB_INPUT_PORT_TYPE type) { return type; }
DB_OUTPUT_PORT_TYPE CDB_ATOM_NODE::get_wysiwyg_output_type(DB_OUTPUT_PORT_TYPE type) { return type; }
// With -1 as the highest port type, a loop from 0 up to and including the maximum runs zero times.
int CDB_ATOM_NODE::get_max_input_type() const { return -1; }
int CDB_ATOM_NODE::get_max_output_type() const { return -1; }
void CDB_ATOM_NODE::get_pterm_literal_set(std::vector<std::vector<CDB_PTERM_LITERAL_USAGE>>&) {
    CDB_ATOM_FAIL("Tried to get pterm on an atom at does not have pterms!");
}
void CDB_ATOM_NODE::set_pterm_literal_set(const std::vector<std::vector<CDB_PTERM_LITERAL_USAGE>>&) const {
    CDB_ATOM_FAIL("Tried to set pterm on an atom at does not have pterms!");
}
// The delay chain calls of CDB_ATOM_OTERM forward here after their own checks, so asking an output
// of an atom kind without delay chains stops at this point.
DB_DELAY_VALUE_TYPE CDB_ATOM_NODE::get_delay_chain(DB_DELAY_CHAIN_TYPE, const CDB_ATOM_OTERM*, int) const {
    CDB_ATOM_FAIL("Checking delay chain on non-I/O atom");
}
void CDB_ATOM_NODE::set_delay_chain(DB_DELAY_CHAIN_TYPE, DB_DELAY_VALUE_TYPE, CDB_ATOM_OTERM*, int) {
    CDB_ATOM_FAIL("Setting delay chain on non-I/O atom");
}
void CDB_ATOM_NODE::get_complex_delay_chain(DB_DELAY_CHAIN_TYPE, std::vector<DB_DELAY_VALUE_TYPE>&) const {
    CDB_ATOM_FAIL("Getting Complex delays on illegal atom");
}
void CDB_ATOM_NODE::set_complex_delay_chain(DB_DELAY_CHAIN_TYPE, const std::vector<DB_DELAY_VALUE_TYPE>&) {
    CDB_ATOM_FAIL("Setting Complex delays on illegal atom");
}

// ---------------------------------------------------------------- 4. kind predicates
#define CDB_ATOM_DEFINE_PREDICATE(name) \
    bool CDB_ATOM_NODE::name() const { return false; }
// Expands to one "return false" body per listed predicate. A new predicate added to the list gets
// its base answer here without further edits, and an atom class then overrides just the ones that
// are true for it.
CDB_ATOM_KIND_PREDICATES(CDB_ATOM_DEFINE_PREDICATE)
#undef CDB_ATOM_DEFINE_PREDICATE

// ---------------------------------------------------------------- 5. properties and the rest
CDB_WYSIWYG_TYPE CDB_ATOM_NODE::get_wysiwyg_type() const { return dsym_get_max_cdb_wysiwyg_type(); }
// Enumerator 0 is the answer for classes that do not override this. It is an ordinary value of the
// type, so a caller cannot tell from the result alone that no override exists.
DEV_ELEMENT_ENUM CDB_ATOM_NODE::get_default_dev_element() const { return static_cast<DEV_ELEMENT_ENUM>(0); }
bool CDB_ATOM_NODE::powers_up() const { return m_powers_up; }
bool CDB_ATOM_NODE::is_slow_slew_rate() const { return m_slow_slew_rate; }
bool CDB_ATOM_NODE::is_input() const { return false; }
bool CDB_ATOM_NODE::is_output() const { return false; }
bool CDB_ATOM_NODE::is_bidir() const { return false; }
bool CDB_ATOM_NODE::is_dev_mig_reserved() const { return false; }
DEV_IO_STANDARD_ENUM CDB_ATOM_NODE::get_io_standard() const {
    CDB_ATOM_FAIL("get_io_standard() should not be called on this atom type");
}
// The symbol overload further down reaches this body through the enumeration form, so overriding
// this one changes the answer for both.
bool CDB_ATOM_NODE::need_to_route(DB_OUTPUT_PORT_TYPE) const { return false; }
void CDB_ATOM_NODE::set_is_signal_probe_sink(bool value) { m_is_signal_probe_sink = value; }
bool CDB_ATOM_NODE::is_signal_probe_sink() { return m_is_signal_probe_sink; }
// This setter and the two LVDS ones below accept and drop their value, unlike the lutmask or delay
// chain setters, which stop. Code may therefore call them on mixed atom kinds, but must not expect
// to read the value back: get_io_standard() in the base is an error.
void CDB_ATOM_NODE::set_io_standard(DEV_IO_STANDARD_ENUM) {}
void CDB_ATOM_NODE::set_lvds_pos(bool) {}
void CDB_ATOM_NODE::set_lvds_neg(bool) {}
// The false result tells the caller that the strength was not taken; nothing is stored.
bool CDB_ATOM_NODE::set_current_strength_type(DEV_CURRENT_STRENGTH_ENUM) { return false; }
// The strict downcasts report under the unit of the generated atom classes.
#define CDB_ATOM_FAIL_BAD_CAST(text) \
    ::MSG_INTERNAL_ERROR::report((text), CDB_ATOM_MODULE_TAG, "h/cdb_atom_auto", __LINE__)
// Unlike the family casts above, which return null, these stop on a mismatch. Test the kind first;
// the result needs no null check.
CDB_ATOM_BLACKBOX* CDB_ATOM_NODE::cast_to_blackbox() { CDB_ATOM_FAIL_BAD_CAST("Bad cast to BLACKBOX"); }
const CDB_ATOM_BLACKBOX* CDB_ATOM_NODE::cast_to_blackbox() const { CDB_ATOM_FAIL_BAD_CAST("Bad cast to BLACKBOX"); }
CDB_ATOM_BOUNDARY_PORT* CDB_ATOM_NODE::cast_to_boundary_port() { CDB_ATOM_FAIL_BAD_CAST("Bad cast to BOUNDARY_PORT"); }
const CDB_ATOM_BOUNDARY_PORT* CDB_ATOM_NODE::cast_to_boundary_port() const {
    CDB_ATOM_FAIL_BAD_CAST("Bad cast to BOUNDARY_PORT");
}
#undef CDB_ATOM_FAIL_BAD_CAST
// Derived from get_basic_type() at each call, so the symbol cannot drift from the enumerator.
KSYM CDB_ATOM_NODE::get_basic_type_sym() const { return dsym_enum_to_symbol(get_basic_type()); }
// dump_node, dump_expr and the graph statements: cdb_atom_dump.cpp.
bool CDB_ATOM_NODE::graphviz_has_ports() const { return true; }
void CDB_ATOM_NODE::create_atom_info() {
    // The early return comes before the modifiable check, so repeating the call on an atom that
    // already has its info changes nothing and succeeds even when the atom may not be modified.
    if (m_atom_info) return;
    check_is_modifiable_or_die();
    m_atom_info = true;
}
CDB_LUTMASK CDB_ATOM_NODE::get_lutmask() const { CDB_ATOM_FAIL("Attempt to get a lutmask on a non-LCELL Atom."); }
// This overload reports "Not implemented" where its siblings report a non-LCELL atom, so the
// message shows which overload was reached.
CDB_LUTMASK CDB_ATOM_NODE::get_lutmask(CDB_LUTMASK) const { CDB_ATOM_FAIL("Not implemented"); }
CDB_LUTMASK CDB_ATOM_NODE::get_adder_lutmask(bool) const {
    CDB_ATOM_FAIL("Attempt to get a lutmask on a non-LCELL Atom.");
}
CDB_LUTMASK CDB_ATOM_NODE::get_share_lutmask() const { CDB_ATOM_FAIL("Attempt to get a lutmask on a non-LCELL Atom."); }
void CDB_ATOM_NODE::set_sum_lutmask(const CDB_LUTMASK&, bool) {
    CDB_ATOM_FAIL("Attempt to set a lutmask on a non-LCELL Atom.");
}
void CDB_ATOM_NODE::set_carry_lutmask(const CDB_LUTMASK&, bool) {
    CDB_ATOM_FAIL("Attempt to set a lutmask on a non-LCELL Atom.");
}
// Returns a reference, so an override must return a map that outlives the call.
const CDB_LUTMASK_MAP& CDB_ATOM_NODE::get_original_lutmask_map() const {
    CDB_ATOM_FAIL("Attempt to get original lutmask on a non-LCELL Atom.");
}
// The four register operations below stop in the base; an atom kind that can absorb or release a
// register has to override those it supports.
void CDB_ATOM_NODE::add_register(HDB_INSTANCE_NAME*) { CDB_ATOM_FAIL("add_register is illegal on this atom."); }
void CDB_ATOM_NODE::remove_register() { CDB_ATOM_FAIL("remove_register is illegal on this atom."); }
void CDB_ATOM_NODE::set_registered_at_oterm(CDB_ATOM_OTERM*) { CDB_ATOM_FAIL("set_register is illegal on this atom."); }
void CDB_ATOM_NODE::unset_registered_at_oterm(CDB_ATOM_OTERM*) {
    CDB_ATOM_FAIL("unset_register is illegal on this atom.");
}
// check_node: cdb_atom_netlist_check.cpp.
// set_location: cdb_atom_location.cpp.
void CDB_ATOM_NODE::set_lab(int) { CDB_ATOM_FAIL("set_lab() not supported for the chosen device family"); }
// The location setters report the device family, not the atom kind, as the reason: which
// coordinates are meaningful is decided by the overriding class.
void CDB_ATOM_NODE::set_row(int) { CDB_ATOM_FAIL("set_row() not supported for the chosen device family"); }
void CDB_ATOM_NODE::set_col(int) { CDB_ATOM_FAIL("set_col() not supported for the chosen device family"); }
void CDB_ATOM_NODE::set_index(int) { CDB_ATOM_FAIL("set_index() not supported for the chosen device family"); }
void CDB_ATOM_NODE::set_powers_up(bool value) { m_powers_up = value; }
void CDB_ATOM_NODE::set_slow_slew_rate(bool value) { m_slow_slew_rate = value; }
// Both overloads of this name stop at once, without touching their output pointers.
bool CDB_ATOM_NODE::is_simple_register(bool*, DB_INPUT_PORT_TYPE*) { CDB_ATOM_FAIL("deprecated"); }
// Having no tied-off bits to repair is normal, so the base does nothing instead of failing.
void CDB_ATOM_NODE::fix_tied_off_atom_bits(DB_INPUT_PORT_TYPE) {}
// Returns false for a request that the base does not act on, including a null one. For example,
// kind 0 on a non-memory atom gives false, while the same request on a memory atom without its own
// override stops.
bool CDB_ATOM_NODE::on_reconfig(CDB_RECONFIG_INFO* info) {
    // A memory atom (is_ram() is false in the base, so its class overrides
    // it) must handle a request of kind 0 itself.
    if (info != nullptr && is_ram()) {
        std::int32_t kind = 0;
        // The kind is taken from the first four bytes of the request. Copying them avoids reading
        // the object through a pointer of another type, and it relies on the kind staying the
        // leading 32-bit field of CDB_RECONFIG_INFO.
        std::memcpy(&kind, info, sizeof(kind));
        if (kind == 0) CDB_ATOM_FAIL("Please override on_reconfig() for memory atom.");
    }
    return false;
}
bool CDB_ATOM_NODE::is_bcm() const { return false; }
bool CDB_ATOM_NODE::is_physical() const { return false; }
// Computed from the other two predicates: an atom is logical unless its class says it is BCM or
// physical. With both base answers false the result is true, and a class that overrides either one
// becomes non-logical without overriding this.
bool CDB_ATOM_NODE::is_logical() const { return !is_bcm() && !is_physical(); }
bool CDB_ATOM_NODE::is_modal() const { return false; }
// Guard calls to set_mode() and get_mode() with is_modal(), which is false in the base. A modal
// class overrides all three together.
void CDB_ATOM_NODE::set_mode(DEV_PHYS_IMPL_ENUM) {
    CDB_ATOM_FAIL("set_mode() function not available on non-modal CDB atom");
}
DEV_PHYS_IMPL_ENUM CDB_ATOM_NODE::get_mode() const {
    // The id and type name are put in the message because a bad read of the mode is otherwise hard
    // to trace to one atom.
    CDB_ATOM_FAIL(ZOLTRA::fmt_sprintf("get_mode() function not available on non-modal CDB atom id: %d type: %s", m_id,
                                      get_atom_type_debug_string()));
}
void CDB_ATOM_NODE::set_user_parameters(CDB_SGATE_WYSIWYG_GENERIC* wys) {
    // The null check is made once here, so overrides of auto_set_user_parameters() can rely on a
    // non-null gate when they are reached through this method.
    CDB_ATOM_CHECK(wys != nullptr, "wys != 0");
    auto_set_user_parameters(wys);
}
CDB_LUTMASK CDB_ATOM_NODE::get_lutmask_at_oterm(const CDB_ATOM_OTERM*) {
    CDB_ATOM_FAIL("Getting lut mask for non-lut family");
}

// Symbol forms of the port queries: convert, then ask the enumeration form.
bool CDB_ATOM_NODE::is_active_high(INPUT_PORT_SYMBOL port) const { return is_active_high(input_type_of(port)); }
// The conversion runs first, so an unmapped symbol stops here even for an atom kind whose
// enumeration form would simply answer false.
bool CDB_ATOM_NODE::has_tie_off_vcc(INPUT_PORT_SYMBOL port) const { return has_tie_off_vcc(input_type_of(port)); }
bool CDB_ATOM_NODE::has_tie_off_gnd(INPUT_PORT_SYMBOL port) const { return has_tie_off_gnd(input_type_of(port)); }
bool CDB_ATOM_NODE::has_programmable_invert(INPUT_PORT_SYMBOL port) const {
    return has_programmable_invert(input_type_of(port));
}
bool CDB_ATOM_NODE::floats_high(INPUT_PORT_SYMBOL port) const { return floats_high(input_type_of(port)); }
bool CDB_ATOM_NODE::float_has_programmable_invert(INPUT_PORT_SYMBOL port) const {
    return float_has_programmable_invert(input_type_of(port));
}
bool CDB_ATOM_NODE::is_observable(OUTPUT_PORT_SYMBOL port) const { return is_observable(output_type_of(port)); }
bool CDB_ATOM_NODE::need_to_route(OUTPUT_PORT_SYMBOL port) const { return need_to_route(output_type_of(port)); }
// The enumeration forms are in cdb_atom_sgate_callback.cpp.
void CDB_ATOM_NODE::connect_to_sgate_through_iport(MEM_SEGMENT* segment, INPUT_PORT_SYMBOL port,
                                                   CDB_SGATE_ITERM* sgate_iterm, unsigned short literal_index) {
    // Only the port changes form; the segment, terminal and literal index pass through untouched.
    connect_to_sgate_through_iport(segment, input_type_of(port), sgate_iterm, literal_index);
}
void CDB_ATOM_NODE::connect_to_sgate_through_oport(MEM_SEGMENT* segment, OUTPUT_PORT_SYMBOL port,
                                                   CDB_SGATE_OTERM* sgate_oterm, unsigned short literal_index) {
    connect_to_sgate_through_oport(segment, output_type_of(port), sgate_oterm, literal_index);
}
std::string CDB_ATOM_NODE::get_input_port_string(INPUT_PORT_SYMBOL port) const {
    return get_input_port_string(input_type_of(port));
}
std::string CDB_ATOM_NODE::get_output_port_string(OUTPUT_PORT_SYMBOL port) const {
    return get_output_port_string(output_type_of(port));
}
bool CDB_ATOM_NODE::is_simple_register(bool*, INPUT_PORT_SYMBOL*) { CDB_ATOM_FAIL("deprecated"); }
void CDB_ATOM_NODE::fix_tied_off_atom_bits(INPUT_PORT_SYMBOL port) {
    // The port is converted even though the base enumeration form does nothing, so a bad symbol is
    // reported for every atom kind that uses this body.
    const DB_INPUT_PORT_TYPE type = input_type_of(port);
    fix_tied_off_atom_bits(type);
}
KSYM CDB_ATOM_NODE::get_type() const { return dsym_enum_to_symbol(get_atom_type()); }
// ddump: cdb_atom_dump.cpp.
const CDB_ATOM_DEFINITION* CDB_ATOM_NODE::get_atom_definition() const { return nullptr; }
// Reached through set_user_parameters() when the atom's class has no override, which makes the
// missing support visible instead of dropping the parameters.
void CDB_ATOM_NODE::auto_set_user_parameters(CDB_SGATE_WYSIWYG_GENERIC*) {
    CDB_ATOM_FAIL("Shouldn't call this function.");
}
// initialize_clone: cdb_atom_clone.cpp.
void CDB_ATOM_NODE::set_io_type(CDB_IO_TYPE) { CDB_ATOM_FAIL("Shouldn't call this function."); }
bool CDB_ATOM_NODE::is_pin() const { return false; }
// Parameters looked up by symbol belong to dynamic atoms. Check is_dynamic() or cast_to_dynamic()
// before using this pair.
void CDB_ATOM_NODE::set_int_parameter_value(CGA_PARAM_SYMBOL, int) {
    CDB_ATOM_FAIL("Sparse property not supported on non-dynamic atoms.");
}
int CDB_ATOM_NODE::get_int_parameter_value(CGA_PARAM_SYMBOL) const {
    CDB_ATOM_FAIL("Sparse property not supported on non-dynamic atoms.");
}

// ---------------------------------------------------------------- the visitor's defaults
// The hierarchy and dynamic atom classes derive from CDB_ATOM_NODE as their
// only, first base, so the atom and its class share one address.
void CDB_ATOM_VISITOR::visit_atom_blackbox(CDB_ATOM_BLACKBOX* atom) {
    // The reinterpret_cast keeps the address as it is, so it holds only while CDB_ATOM_NODE is the
    // first base at offset zero. Adding another base in front of it would hand default_visit a
    // wrong pointer.
    default_visit(reinterpret_cast<CDB_ATOM_NODE*>(atom));
}
void CDB_ATOM_VISITOR::visit_atom_boundary_port(CDB_ATOM_BOUNDARY_PORT* atom) {
    default_visit(reinterpret_cast<CDB_ATOM_NODE*>(atom));
}
void CDB_ATOM_VISITOR::visit_atom_dynamic(CDB_ATOM_DYNAMIC* atom) {
    default_visit(reinterpret_cast<CDB_ATOM_NODE*>(atom));
}
