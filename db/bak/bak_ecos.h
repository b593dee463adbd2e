// Engineering-change (ECO) fixes for imported design databases.
//
// Model
// -----
// A design database that an older release exported may carry atom parameter
// values that this release treats as illegal. When such a database is
// imported, the importing program calls BAK_ECO_W93::apply with the atom
// netlist and the database's version index; the fix sets below walk every
// atom, run their rules on the atoms of the rules' types and report what they
// did.
//
// - Version index: a signed 32-bit value, the release ordinal in bits 24..31
//   and the build number in bits 8..23 (BAK_ECOS_UTIL::compute_version_index).
//   Indices compare as signed integers; a fix set is gated by a closed window
//   [lower, upper] of indices. -1 is no valid index.
// - Rule: a static function (atom, use_ksf) -> change list. It reads all of
//   its condition parameters first (an unreadable one is an internal error),
//   and when the condition holds it writes parameters through the generic
//   parameter accessor (platform/cga/cga_interface.h). Every write, or
//   write that was not needed, is one BAK_ECO_CHANGE record.
// - With use_ksf a rule leaves a parameter alone when a settings-file
//   assignment of the matching transceiver variable sets it
//   (platform/hssi/hssi_ksf.h); it records a KSF_ASSIGNMENT change instead.
// - Reporting (BAK_ECOS_UTIL::post_message): one debug line per change, one
//   message per change under a parent message (each with the atom's type and
//   name below it), then one summary message: BAK_ECO_DESIGN_CHANGED when any
//   parameter was written, BAK_ECO_DESIGN_SAME otherwise.
//
// Nothing here keeps state between calls except BAK_ECOS_PARAMETER_UTIL,
// an ordinary value that learns per atom type how the accessor's parameter
// names relate to the atom definition's names.
//
// Usage
// -----
//     // after importing `netlist` from a database exported by 16.1 build 210:
//     BAK_ECO_W93::apply(netlist, BAK_ECOS_UTIL::compute_version_index(16, 1, 210), true);
//
//     // one rule by hand:
//     BAK_ECO_CHANGE change = BAK_ECOS_UTIL::set_enum_data(atom, CGA_ENUM_PM_RX_EQ_BW_SEL, 1);
//     if (change.m_type == BAK_ECO_CHANGE_TYPE::CHANGED) ...;
//
// Settings (read every time a set runs): bak_eco_w93_hssi (on),
// bypass_bak_eco_w93_version_check (off), bak_eco_w93_pcie_1602_1611 (off),
// bypass_bak_eco_w93_pcie_1602_1611_version_check (off).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "db/cdb_atom/cdb_atom_fwd.h"
#include "db/cdb_atom/cdb_atom_visitor.h"
#include "ktl/ktl_bool_vector.h"
#include "platform/cga/cga_interface.h"
#include "platform/dev/dev_family_manager.h"
#include "platform/dev/dev_fwd.h"
#include "platform/hdb/hdb_fwd.h"
#include "platform/msg/msg_fwd.h"

// ---------------------------------------------------------------- change records
enum class BAK_ECO_CHANGE_TYPE : std::uint32_t {
    CHANGED = 0,         // the parameter was written
    SAME = 1,            // the parameter already held the value the rule wants
    KSF_ASSIGNMENT = 2,  // left alone: a settings-file assignment sets it
};

// What one rule did to one parameter of one atom. A value: copied into and
// out of change lists; it owns its strings, not the atom.
class BAK_ECO_CHANGE {
  public:
    // A CHANGED record; the assignment is empty.
    static BAK_ECO_CHANGE changed(CDB_ATOM_NODE* atom, const std::string& parameter, const std::string& old_value,
                                  const std::string& new_value);
    // A SAME record: m_old_value is the current value, the new value and the assignment are empty.
    static BAK_ECO_CHANGE same(CDB_ATOM_NODE* atom, const std::string& parameter, const std::string& value);

    BAK_ECO_CHANGE_TYPE m_type = BAK_ECO_CHANGE_TYPE::SAME;
    CDB_ATOM_NODE* m_atom = nullptr;
    std::string m_parameter;   // the translator's name of the parameter
    std::string m_old_value;   // CHANGED: before the write; otherwise the current value
    std::string m_new_value;   // CHANGED: the value written; otherwise empty
    std::string m_assignment;  // KSF_ASSIGNMENT: "<user name> (<display name>)"; otherwise empty
};

using BAK_ECO_CHANGE_LIST = std::vector<BAK_ECO_CHANGE>;
// A rule: (atom, use_ksf) -> the changes it made.
using BAK_ECO_RULE = BAK_ECO_CHANGE_LIST (*)(CDB_ATOM_NODE* atom, bool use_ksf);

// ---------------------------------------------------------------- shared utilities
class BAK_ECOS_UTIL {
  public:
    // The version index of a release (year, release) and build; a year below
    // 4 is an internal error.
    static int compute_version_index(int year, int release, int build);

    // Write one parameter unless it already holds `value`; the record says which.
    // A write that the accessor refuses is an internal error.
    static BAK_ECO_CHANGE set_enum_data(CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM parameter, const int& value);
    static BAK_ECO_CHANGE set_uint_data(CDB_ATOM_NODE* atom, CGA_UINT_DATA_ENUM parameter, const unsigned& value);
    static BAK_ECO_CHANGE set_bitvec_data(CDB_ATOM_NODE* atom, CGA_BITVEC_DATA_ENUM parameter,
                                          const KTL_BOOL_VECTOR& value);
    // The record of an enum parameter that an assignment of `variable` sets; writes nothing.
    static BAK_ECO_CHANGE enum_set_by_ksf(CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM parameter,
                                          ACF_VARIABLE_TYPE_ENUM variable);

    // Reads; a parameter the atom does not have is an internal error.
    static void get_enum_int_value(CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM parameter, int& value);
    static void get_bitvec_value(CDB_ATOM_NODE* atom, CGA_BITVEC_DATA_ENUM parameter, KTL_BOOL_VECTOR* value);

    // The rule's changes when the atom is of `type`; otherwise none.
    static BAK_ECO_CHANGE_LIST apply_eco(CDB_ATOM_NODE* atom, CDB_ATOM_TYPE type, BAK_ECO_RULE rule, bool use_ksf);

    // (type name in lower case, short hierarchical instance name).
    static std::pair<std::string, std::string> get_atom_type_and_instance(CDB_ATOM_NODE* atom);
    // "Atom Type: <type>, Atom Name: <instance>, Atom Id: <id>".
    static std::string get_debug_atom_string_name(CDB_ATOM_NODE* atom);

    // Reports a fix run: debug lines, one message per change below `parent`,
    // posts `parent` (still the caller's) and then the summary message.
    static void post_message(std::unique_ptr<MSG_I>& parent, const BAK_ECO_CHANGE_LIST& changes);
};

// ---------------------------------------------------------------- device queries
class BAK_ECOS_DEVICE_UTIL {
  public:
    // Whether the current device exists, has its basic information and is of `family`.
    static bool is_family_matches(DEV_FAMILY_ENUM family);
    // Whether the current device exists, has its basic information and its part has `trait`.
    static bool test_part_trait_of(DEV_PART_TRAIT_ENUM trait);
};

// ---------------------------------------------------------------- parameter names
// Relates an atom parameter's accessor (CGA) name to the name its atom
// definition lists it under (its WYS name), per atom type. The first dynamic
// atom of a type that is visited fills the type's map; later atoms of the
// type change nothing.
class BAK_ECOS_PARAMETER_UTIL : public CDB_ATOM_VISITOR {
  public:
    BAK_ECOS_PARAMETER_UTIL() = default;
    ~BAK_ECOS_PARAMETER_UTIL() override;

    void visit_atom_dynamic(CDB_ATOM_DYNAMIC* atom) override;
    // Blackboxes and boundary ports have no definition: an internal error.
    void default_visit(CDB_ATOM_NODE* atom) override;

    // Makes sure the map holds the atom's type.
    void set_parameters_map(CDB_ATOM_NODE* atom);
    // The WYS name of `cga_name` for the atom's type; "" when the type has none
    // (the name is then listed with an empty WYS name).
    std::string get_wysiwyg_parameter_name(CDB_ATOM_NODE* atom, const std::string& cga_name);
    // "Atom Type: <type>" per type, then "CGA: <name> WYS: <name>" per parameter.
    void show_parameters_map(std::ostream& os) const;

  private:
    std::map<CDB_ATOM_TYPE, std::map<std::string, std::string>> m_parameters_map;
};

// ---------------------------------------------------------------- W93 fixes
// The entry of libeco: both fix sets for a design of the W93 family.
class BAK_ECO_W93 {
  public:
    // Does nothing unless the current device is of the W93 family; runs the
    // PCIe set and, unless the part has part trait 35, the transceiver set.
    static void apply(CDB_ATOM_NETLIST* netlist, const int& version_index, bool use_ksf);
};

// PCIe Gen1/Gen2 settings of designs exported by 16.0.2 to 16.1.1.
class BAK_ECO_W93_PCIE_1602_1611 {
  public:
    static void apply(CDB_ATOM_NETLIST* netlist, const int& version_index, bool use_ksf);

    static BAK_ECO_CHANGE_LIST pm_sd__sd_output_off(CDB_ATOM_NODE* atom, bool use_ksf);
    static BAK_ECO_CHANGE_LIST pm_rx__one_stage_enable(CDB_ATOM_NODE* atom, bool use_ksf);
    static BAK_ECO_CHANGE_LIST pm_rx__eq_bw_sel_rule(CDB_ATOM_NODE* atom, bool use_ksf);
    static BAK_ECO_CHANGE_LIST pm_adaptation__rrx_pcie_eqz_rule(CDB_ATOM_NODE* atom, bool use_ksf);
    static BAK_ECO_CHANGE_LIST pm_adaptation__adp_ctle_acgain_4s_rule(CDB_ATOM_NODE* atom, bool use_ksf);
    static BAK_ECO_CHANGE_LIST hd_zolpe3_hip__gen3_coeff_3_ber_meas_rule(CDB_ATOM_NODE* atom, bool use_ksf);
};

// Transceiver settings of designs exported by 16.1 build 203 to 17.1 build 150.
class BAK_ECO_W93_HSSI {
  public:
    static void apply(CDB_ATOM_NETLIST* netlist, const int& version_index, bool use_ksf);

    static BAK_ECO_CHANGE_LIST hd_zolpe3_hip__eco_fb332688_dis_rule(CDB_ATOM_NODE* atom, bool use_ksf);
};
