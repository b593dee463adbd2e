// The atom modification utility: parameter edits and the parameter copy of
// duplication.
#include "db/amm/amm_atom_mod_utility_impl.h"
#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_node.h"
#include "db/cdb_atom/cdb_lutmask.h"
#include "ktl/ktl_bool_vector.h"
#include "ktl/ktl_enum_base.h"
#include "platform/dev/dsym.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "suite/cut/cut_lcell_util.h"

namespace {

// Writes atom parameters and lookup-table masks, and copies the parameters of one atom to another
// of the same type. The typed setters pass their value and a small write function to
// set_parameter, which checks permission, logs the change in debug mode, writes and notifies.
// clone_cga_properties instead goes straight to the parameter store, so it involves neither the
// permission check nor the callbacks. Masks take a third path through set_lutmask, which also adds
// missing input terminals and adjusts the table for active-low inputs.
constexpr const char* SOURCE_UNIT = "db/amm/amm_atom_mod_util_impl";

// Declared as not returning so that the checks below can be followed directly by use of the
// pointer.
[[noreturn]] void fail(const char* condition, int line) {
    MSG_INTERNAL_ERROR::report(condition, "AMM", SOURCE_UNIT, line);
}

// A bit vector as text, its highest bit first.
std::string bits_text(const KTL_BOOL_VECTOR& bits) {
    // Starting from all zeros, only set bits need writing. With four bits of which 0 and 2 are
    // set, positions 3 and 1 become '1', giving "0101"; an empty vector gives an empty text.
    std::string text(bits.size(), '0');
    for (std::uint32_t i = 0; i < bits.size(); ++i) {
        if (bits.test(i)) text[bits.size() - 1 - i] = '1';
    }
    return text;
}

// Overloads for the value types the setters pass to set_parameter, used in its debug line. A
// string literal would pick the bool overload, as pointer to bool ranks above a conversion to
// std::string, so pass a std::string.
std::string value_text(int value) { return std::to_string(value); }
std::string value_text(unsigned value) { return std::to_string(value); }
std::string value_text(bool value) { return value ? "1" : "0"; }
std::string value_text(const KTL_BOOL_VECTOR& value) { return bits_text(value); }
std::string value_text(const std::string& value) { return value; }

const char* stage_of(const CDB_ATOM_NODE* atom) {
    // The legality test comes first so that test_bit is not asked about a bit the atom does not
    // have; such an atom reads as "post-synth".
    return atom->bit_is_legal(CDB_ATOM_BITS_POST_FIT) && atom->test_bit(CDB_ATOM_BITS_POST_FIT) ? "post-fit"
                                                                                                : "post-synth";
}

std::string short_path_of(const CDB_ATOM_NODE* atom) {
    const HDB_INSTANCE_NAME* name = atom->get_instance_name();
    // An atom without a name gives an empty path, so the debug line can still be written.
    return name != nullptr ? name->get_short_hpath(HDB_HPATH_FORMAT_SHORT) : std::string();
}

// What the store holds now, for the debug line (zero or empty when nothing).
std::string current_text(const CGA_INTERFACE* cga, const CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM id) {
    KTL_ENUM_BASE value(0);
    // The null check is needed because set_parameter writes its debug line before it insists on an
    // interface. The same holds for the overloads below.
    if (cga != nullptr) cga->get_enum_data(atom, id, &value);
    return std::to_string(value.get_value());
}
std::string current_text(const CGA_INTERFACE* cga, const CDB_ATOM_NODE* atom, CGA_UINT_DATA_ENUM id) {
    unsigned value = 0;
    if (cga != nullptr) cga->get_uint_data(atom, id, &value);
    return std::to_string(value);
}
std::string current_text(const CGA_INTERFACE* cga, const CDB_ATOM_NODE* atom, CGA_BITVEC_DATA_ENUM id) {
    KTL_BOOL_VECTOR value;
    if (cga != nullptr) cga->get_bitvec_data(atom, id, &value);
    return bits_text(value);
}

std::string current_text(const CGA_INTERFACE* cga, const CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM id) {
    int value = 0;
    if (cga != nullptr) cga->get_int_data(atom, id, &value);
    return std::to_string(value);
}
std::string current_text(const CGA_INTERFACE* cga, const CDB_ATOM_NODE* atom, CGA_BOOL_DATA_ENUM id) {
    bool value = false;
    if (cga != nullptr) cga->get_bool_data(atom, id, &value);
    return value_text(value);
}
std::string current_text(const CGA_INTERFACE* cga, const CDB_ATOM_NODE* atom, CGA_FLAG_DATA_ENUM id) {
    KTL_BOOL_VECTOR value;
    if (cga != nullptr) cga->get_flag_data(atom, id, &value);
    return bits_text(value);
}
std::string current_text(const CGA_INTERFACE* cga, const CDB_ATOM_NODE* atom, CGA_STRING_DATA_ENUM id) {
    std::string value;
    if (cga != nullptr) cga->get_string_data(atom, id, &value);
    return value;
}
std::string current_text(const CGA_INTERFACE* cga, const CDB_ATOM_NODE* atom, CGA_HDBID_DATA_ENUM id) {
    unsigned value = 0;
    if (cga != nullptr) cga->get_hdbid_data(atom, id, &value);
    return std::to_string(value);
}

// The kind's word in the debug line; the vector, string and name-id kinds
// read "int" there.
const char* kind_word(CGA_ENUM_DATA_ENUM) { return "enum"; }
const char* kind_word(CGA_UINT_DATA_ENUM) { return "uint"; }
const char* kind_word(CGA_INT_DATA_ENUM) { return "int"; }
const char* kind_word(CGA_BOOL_DATA_ENUM) { return "bool"; }
const char* kind_word(CGA_BITVEC_DATA_ENUM) { return "int"; }
const char* kind_word(CGA_FLAG_DATA_ENUM) { return "int"; }
const char* kind_word(CGA_STRING_DATA_ENUM) { return "int"; }
const char* kind_word(CGA_HDBID_DATA_ENUM) { return "int"; }

// Copies every id of one kind that the source has; a failed write is a
// debug line and the copy goes on.
template <typename ID, typename VALUE, typename READ, typename WRITE, typename SKIP>
void copy_kind(CGA_DETAIL::DATA_KIND kind, const char* kind_name, const CDB_ATOM_NODE* src, CDB_ATOM_NODE* dst,
               READ&& read, WRITE&& write, SKIP&& unreported) {
    // Each call walks the whole table and keeps the rows of its own kind. The compiler does not
    // tie `kind` to ID, so the caller must pair them correctly or row values are cast to the wrong
    // enum.
    for (const CGA_DETAIL::ANY_ROW& row : CGA_DETAIL::s_rows) {
        if (row.m_kind != kind) continue;
        const ID id = static_cast<ID>(row.m_value);
        // Made afresh for each row, so a value read for one id cannot carry over to the next.
        VALUE value{};
        // A parameter the source lacks is skipped and not cleared, so the destination keeps
        // whatever it had there.
        if (!read(id, &value)) continue;
        if (!write(id, value) && !unreported(id)) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "Unable to copy %s #%d from atom %d to atom %d", kind_name,
                            static_cast<int>(id), static_cast<int>(src->get_id()), static_cast<int>(dst->get_id()));
        }
    }
}

}  // namespace

// Shared path of the typed setters. The type of `id` selects the store overload and the word in
// the debug line, and the type of `value` selects its text. A refused edit returns through
// should_return before `write` is called; a write that fails after permission was given is an
// internal error, not a false result.
template <typename ID, typename VALUE, typename WRITE>
bool AMM_ATOM_MOD_UTILITY_IMPL::set_parameter(CDB_ATOM_NODE* atom, ID id, const VALUE& value, const char* refusal,
                                              WRITE&& write) {
    if (atom == nullptr) fail("n", __LINE__);
    const bool allowed = can_modify(atom);
    CGA_INTERFACE* cga = cga_current_interface();
    // Logged before the write, as the old value could not be read afterwards, and before the
    // refusal, so that disallowed edits show up too.
    if (m_debug) {
        const char* id_name = ktl_get_translator<ID>().get_string(id);
        const std::string new_text = value_text(value);
        const std::string old_text = current_text(cga, atom, id);
        const std::string path = short_path_of(atom);
        msg_vdebug_impl(MSG_D_LEVEL_2, "AMM: change %s %s %s on %s node %d to value %s (was %s) (name: %s)",
                        allowed ? "allowed" : "disallowed", kind_word(id), id_name != nullptr ? id_name : "",
                        stage_of(atom), static_cast<int>(atom->get_id()), new_text.c_str(), old_text.c_str(),
                        path.c_str());
    }
    if (should_return(allowed, refusal, atom)) return allowed;
    // `write` runs here, inside the call, which is why the setters can capture their parameters by
    // reference.
    if (cga == nullptr || !write(cga)) fail("changed", __LINE__);
    // A parameter edit concerns no particular output port, so the maximum of the port enum is
    // passed in that place.
    invoke_callbacks(atom, nullptr, AMM_ACTION_MODIFY, dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>());
    return true;
}

bool AMM_ATOM_MOD_UTILITY_IMPL::set_enum_data(CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM id, int value) {
    // The plain int goes to the debug text, and only the write wraps it as KTL_ENUM_BASE, the form
    // the store takes.
    return set_parameter(atom, id, value, "can't set enum data",
                         [&](CGA_INTERFACE* cga) { return cga->set_enum_data(atom, id, KTL_ENUM_BASE(value)); });
}

// Can also set parameter 3, which clone_cga_properties leaves out; that exception belongs to the
// copy alone.
bool AMM_ATOM_MOD_UTILITY_IMPL::set_uint_data(CDB_ATOM_NODE* atom, CGA_UINT_DATA_ENUM id, unsigned int value) {
    return set_parameter(atom, id, value, "can't set uint data",
                         [&](CGA_INTERFACE* cga) { return cga->set_uint_data(atom, id, value); });
}

bool AMM_ATOM_MOD_UTILITY_IMPL::set_bitvec_data(CDB_ATOM_NODE* atom, CGA_BITVEC_DATA_ENUM id, KTL_BOOL_VECTOR value) {
    return set_parameter(atom, id, value, "can't set bitvec data",
                         [&](CGA_INTERFACE* cga) { return cga->set_bitvec_data(atom, id, value); });
}

bool AMM_ATOM_MOD_UTILITY_IMPL::set_int_data(CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM id, int value) {
    return set_parameter(atom, id, value, "can't set int data",
                         [&](CGA_INTERFACE* cga) { return cga->set_int_data(atom, id, value); });
}

bool AMM_ATOM_MOD_UTILITY_IMPL::set_bool_data(CDB_ATOM_NODE* atom, CGA_BOOL_DATA_ENUM id, bool value) {
    return set_parameter(atom, id, value, "can't set bool data",
                         [&](CGA_INTERFACE* cga) { return cga->set_bool_data(atom, id, value); });
}

bool AMM_ATOM_MOD_UTILITY_IMPL::set_flag_data(CDB_ATOM_NODE* atom, CGA_FLAG_DATA_ENUM id, KTL_BOOL_VECTOR value) {
    return set_parameter(atom, id, value, "can't set bitvec data",
                         [&](CGA_INTERFACE* cga) { return cga->set_flag_data(atom, id, value); });
}

bool AMM_ATOM_MOD_UTILITY_IMPL::set_string_data(CDB_ATOM_NODE* atom, CGA_STRING_DATA_ENUM id,
                                                const std::string& value) {
    return set_parameter(atom, id, value, "can't set string data",
                         [&](CGA_INTERFACE* cga) { return cga->set_string_data(atom, id, value); });
}

// The debug line shows the id as a number, not the name it refers to.
bool AMM_ATOM_MOD_UTILITY_IMPL::set_hdbid_data(CDB_ATOM_NODE* atom, CGA_HDBID_DATA_ENUM id, unsigned int value) {
    return set_parameter(atom, id, value, "can't set hdbid data",
                         [&](CGA_INTERFACE* cga) { return cga->set_hdbid_data(atom, id, value); });
}

// Brings the parameters the source has over to `dst`, kind by kind. Both atoms must have the same
// type, since the ids are applied to the destination unchanged. A write that fails does not stop
// the copy, and nothing is returned, so a caller cannot tell from the call whether everything
// arrived.
void AMM_ATOM_MOD_UTILITY_IMPL::clone_cga_properties(CDB_ATOM_NODE* src, CDB_ATOM_NODE* dst) {
    if (src == nullptr || dst == nullptr) fail("src_atom && dst_atom", __LINE__);
    const int src_type = static_cast<int>(src->get_atom_type());
    if (!(src_type >= 0 && src_type < static_cast<int>(dsym_get_max_cdb_atom_type()))) {
        fail("src_atom_type >= 0 && src_atom_type < dsym_get_max_cdb_atom_type()", __LINE__);
    }
    if (src_type != static_cast<int>(dst->get_atom_type())) fail("src_atom_type == dst_atom_type", __LINE__);
    CGA_INTERFACE* cga = cga_current_interface();
    if (cga == nullptr) fail("cga_iface", __LINE__);

    // A generic lambda, so one object serves the kinds that report each failed write.
    const auto never = [](auto) { return false; };
    copy_kind<CGA_BITVEC_DATA_ENUM, KTL_BOOL_VECTOR>(
        CGA_DETAIL::DATA_KIND::BITVEC, "CGA_BITVEC_DATA_ENUM", src, dst,
        [&](CGA_BITVEC_DATA_ENUM id, KTL_BOOL_VECTOR* value) { return cga->get_bitvec_data(src, id, value); },
        [&](CGA_BITVEC_DATA_ENUM id, const KTL_BOOL_VECTOR& value) { return cga->set_bitvec_data(dst, id, value); },
        never);
    // Failures of bool parameters 160 to 162 go unreported.
    copy_kind<CGA_BOOL_DATA_ENUM, bool>(
        CGA_DETAIL::DATA_KIND::BOOL, "CGA_BOOL_DATA_ENUM", src, dst,
        [&](CGA_BOOL_DATA_ENUM id, bool* value) { return cga->get_bool_data(src, id, value); },
        [&](CGA_BOOL_DATA_ENUM id, bool value) { return cga->set_bool_data(dst, id, value); },
        [](CGA_BOOL_DATA_ENUM id) { return static_cast<int>(id) >= 160 && static_cast<int>(id) <= 162; });
    // A failed write of enum parameter 0 is likewise passed over without a debug line.
    copy_kind<CGA_ENUM_DATA_ENUM, KTL_ENUM_BASE>(
        CGA_DETAIL::DATA_KIND::ENUM, "CGA_ENUM_DATA_ENUM", src, dst,
        [&](CGA_ENUM_DATA_ENUM id, KTL_ENUM_BASE* value) { return cga->get_enum_data(src, id, value); },
        [&](CGA_ENUM_DATA_ENUM id, const KTL_ENUM_BASE& value) { return cga->set_enum_data(dst, id, value); },
        [](CGA_ENUM_DATA_ENUM id) { return static_cast<int>(id) == 0; });
    copy_kind<CGA_FLAG_DATA_ENUM, KTL_BOOL_VECTOR>(
        CGA_DETAIL::DATA_KIND::FLAG, "CGA_FLAG_DATA_ENUM", src, dst,
        [&](CGA_FLAG_DATA_ENUM id, KTL_BOOL_VECTOR* value) { return cga->get_flag_data(src, id, value); },
        [&](CGA_FLAG_DATA_ENUM id, const KTL_BOOL_VECTOR& value) { return cga->set_flag_data(dst, id, value); }, never);
    copy_kind<CGA_HDBID_DATA_ENUM, unsigned>(
        CGA_DETAIL::DATA_KIND::HDBID, "CGA_HDBID_DATA_ENUM", src, dst,
        [&](CGA_HDBID_DATA_ENUM id, unsigned* value) { return cga->get_hdbid_data(src, id, value); },
        [&](CGA_HDBID_DATA_ENUM id, unsigned value) { return cga->set_hdbid_data(dst, id, value); }, never);
    copy_kind<CGA_INT_DATA_ENUM, int>(
        CGA_DETAIL::DATA_KIND::INT, "CGA_INT_DATA_ENUM", src, dst,
        [&](CGA_INT_DATA_ENUM id, int* value) { return cga->get_int_data(src, id, value); },
        [&](CGA_INT_DATA_ENUM id, int value) { return cga->set_int_data(dst, id, value); }, never);
    // Unsigned parameter 3 is the atom's own and stays with it.
    copy_kind<CGA_UINT_DATA_ENUM, unsigned>(
        CGA_DETAIL::DATA_KIND::UINT, "CGA_UINT_DATA_ENUM", src, dst,
        [&](CGA_UINT_DATA_ENUM id, unsigned* value) {
            // Answering false makes copy_kind treat the parameter as absent from the source, so
            // the destination's value is not overwritten.
            return static_cast<int>(id) != 3 && cga->get_uint_data(src, id, value);
        },
        [&](CGA_UINT_DATA_ENUM id, unsigned value) { return cga->set_uint_data(dst, id, value); }, never);
    copy_kind<CGA_STRING_DATA_ENUM, std::string>(
        CGA_DETAIL::DATA_KIND::STRING, "CGA_STRING_DATA_ENUM", src, dst,
        [&](CGA_STRING_DATA_ENUM id, std::string* value) { return cga->get_string_data(src, id, value); },
        [&](CGA_STRING_DATA_ENUM id, const std::string& value) { return cga->set_string_data(dst, id, value); }, never);
}

// ---------------------------------------------------------------- LUT masks

namespace {

// Whether the table's output changes with input `input`.
bool depends_on(const CDB_LUTMASK& mask, unsigned input) {
    // Works on a copy because invert_input changes the table in place. An input matters exactly
    // when swapping its 0 and 1 halves alters the table: the two-input mask 1010 follows input 0,
    // so inverting that gives 0101, while inverting input 1 leaves 1010.
    CDB_LUTMASK flipped = mask;
    flipped.invert_input(input);
    return flipped.get_value() != mask.get_value();
}

}  // namespace

// Stores the table as given, without regard to active-low inputs. `only_used_inputs` limits which
// missing input terminals are added.
bool AMM_ATOM_MOD_UTILITY_IMPL::set_physical_lutmask(CDB_ATOM_NODE* atom, unsigned long long mask,
                                                     unsigned int num_inputs, bool only_used_inputs) {
    return set_lutmask(atom, mask, num_inputs, false, only_used_inputs);
}

// Takes the table in terms of logical input values, so it is adjusted for active-low inputs before
// being stored. Terminals are added for all `num_inputs` inputs, used or not.
bool AMM_ATOM_MOD_UTILITY_IMPL::set_logical_lutmask(CDB_ATOM_NODE* atom, unsigned long long mask,
                                                    unsigned int num_inputs) {
    return set_lutmask(atom, mask, num_inputs, true, false);
}

// Works on combinational cells only, and permission is settled before any terminal is added. The
// table is first widened to the family's input count, then missing terminals are created, then a
// logical table is adjusted and stored.
bool AMM_ATOM_MOD_UTILITY_IMPL::set_lutmask(CDB_ATOM_NODE* atom, unsigned long long mask, unsigned int num_inputs,
                                            bool logical, bool only_used_inputs) {
    if (atom == nullptr) fail("atom", __LINE__);
    if (!atom->is_lcell_comb()) fail("atom->is_lcell_comb()", __LINE__);
    const bool allowed = can_modify(atom);
    if (should_return(allowed, "can't change lutmask", atom)) return allowed;

    const unsigned max_inputs = CUT_LCELL_UTIL::max_lutmask_inputs(m_family);
    // Zero means the full input count of the family, not a table without inputs.
    if (num_inputs == 0) num_inputs = max_inputs;
    if (num_inputs > max_inputs) fail("num_inputs <= max_inputs_for_family", __LINE__);
    // The given table repeated over the inputs above num_inputs.
    std::uint64_t full = 0;
    const unsigned width = 1u << max_inputs;
    const unsigned period = 1u << num_inputs;
    // Mask bits at or above `period` are ignored. With one input given and two in the family, mask
    // 10 has period 2 and width 4, so bits 1 and 3 are set and the table is 1010. The 64-bit value
    // has room for six inputs, as 2 to the power 6 is 64.
    for (unsigned i = 0; i < width; ++i) {
        if (((mask >> (i % period)) & 1u) != 0) full |= std::uint64_t{1} << i;
    }
    CDB_LUTMASK table(max_inputs, full);

    std::vector<bool> active_low(num_inputs, false);
    for (unsigned i = 0; i < num_inputs; ++i) {
        // Input i sits at port value 12 + i, so six inputs cover 12 to 17.
        const auto port = static_cast<DB_INPUT_PORT_TYPE>(12 + i);
        active_low[i] = !atom->is_active_high(port);
        // Existing terminals are kept even if the table ignores them. Dependence can be judged
        // before the adjustment below, since inverting an input does not change whether the output
        // depends on it.
        if (atom->get_input_term_by_type(port, 0) == nullptr && (!only_used_inputs || depends_on(table, i))) {
            auto* iterm = new CDB_ATOM_ITERM(atom, port);
            atom->set_input_term_by_type(iterm, port, 0);
        }
    }
    if (logical) {
        for (unsigned i = 0; i < num_inputs; ++i) {
            // Inverting the table for an active-low input cancels the inversion at the pin. With
            // input 0 active low, the two-input table 1010 is stored as 0101.
            if (active_low[i]) table.invert_input(i);
        }
    }
    CUT_LCELL_UTIL::set_lutmask(atom, table, false);
    // Sent after the mask is stored, so a callback that reads the atom finds the new table and
    // terminals.
    invoke_callbacks(atom, nullptr, AMM_ACTION_MODIFY, dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>());
    return true;
}
