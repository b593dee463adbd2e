// The engineering-change utilities, the W93 transceiver and PCIe fix sets and
// the atom parameter map (see bak_ecos.h).
#include "db/bak/bak_ecos.h"

#include <cctype>
#include <cstdint>
#include <ostream>

#include "db/bak/bak_msgs.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "ktl/ktl_enum_base.h"
#include "platform/acf/acf_variable_names.h"
#include "platform/astr/astr.h"
#include "platform/cfg/cfg.h"
#include "platform/dev/cdb_atom_definitions.h"
#include "platform/dev/dbs_translator.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/hssi/hssi_ksf.h"
#include "platform/ksym/ksym.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg.h"
#include "platform/msg/msg_internal_error.h"

namespace {

// Corrects parameter values on the atoms of an imported netlist and reports what was done to them.
// BAK_ECO_W93::apply tests the device family and then starts the fix sets; each set tests its
// settings and version window, then hands a table of atom types and rules to bak_walk. The rules
// read their conditions through the accessor, write through the BAK_ECOS_UTIL setters and return
// change records, which post_message turns into messages once the walk is over. Writes take effect
// at once, so a later rule sees what an earlier one left on the same atom. BAK_ECOS_PARAMETER_UTIL
// stands apart from this path: it builds its name map on demand, and no rule uses it.
MEM_INITIALIZER s_mem_initializer("BAK");

constexpr const char* BAK_MODULE_TAG = "BAK";
constexpr const char* BAK_SOURCE_UNIT = "db/bak/bak_ecos";

// A macro rather than a function, so that __LINE__ is the line of the failing check and not a line
// in a shared helper.
#define BAK_FAIL(text) ::MSG_INTERNAL_ERROR::report((text), BAK_MODULE_TAG, BAK_SOURCE_UNIT, __LINE__)
// The condition is evaluated exactly once in any build, so calls that do real work, such as the
// accessor's writes, may stand inside it. The do/while wrapper makes the check a single statement
// that is usable after an if without braces.
#define BAK_CHECK(condition, text)       \
    do {                                 \
        if (!(condition)) [[unlikely]] { \
            BAK_FAIL(text);              \
        }                                \
    } while (false)

// The family and the part trait of the W93 fix sets (the suite's numbers).
constexpr DEV_FAMILY_ENUM BAK_W93_FAMILY = DEV_FAMILY_ENUM(50);
constexpr DEV_PART_TRAIT_ENUM BAK_W93_NO_HSSI_FIX_TRAIT = DEV_PART_TRAIT_ENUM(35);

// The atom types the W93 rules address.
constexpr CDB_ATOM_TYPE BAK_HD_ZOLPE3_HIP = CDB_ATOM_TYPE(344);
constexpr CDB_ATOM_TYPE BAK_PM_ADAPTATION = CDB_ATOM_TYPE(349);
constexpr CDB_ATOM_TYPE BAK_PM_RX = CDB_ATOM_TYPE(356);
constexpr CDB_ATOM_TYPE BAK_PM_SD = CDB_ATOM_TYPE(360);

// Parameters by the suite's numbers.
constexpr CGA_ENUM_DATA_ENUM BAK_ENUM_15892 = CGA_ENUM_DATA_ENUM(15892);  // adp_ctle_acgain_4s
// Read but not written here: its value decides whether the two pm_adaptation rules act. Values 1
// to 4 admit the rrx_pcie_eqz rule, 1 to 3 the adp_ctle_acgain_4s rule.
constexpr CGA_ENUM_DATA_ENUM BAK_ENUM_15986 = CGA_ENUM_DATA_ENUM(15986);
constexpr CGA_ENUM_DATA_ENUM BAK_ENUM_15987 = CGA_ENUM_DATA_ENUM(15987);  // rrx_pcie_eqz
// This parameter and the next one are the conditions of the pm_sd rule: the first must be in 1 to
// 4, the second must be 0.
constexpr CGA_ENUM_DATA_ENUM BAK_ENUM_16124 = CGA_ENUM_DATA_ENUM(16124);
constexpr CGA_ENUM_DATA_ENUM BAK_ENUM_16129 = CGA_ENUM_DATA_ENUM(16129);
constexpr CGA_ENUM_DATA_ENUM BAK_ENUM_56114 = CGA_ENUM_DATA_ENUM(56114);
// Both condition and target of the transceiver rule, which turns a 1 into a 0.
constexpr CGA_ENUM_DATA_ENUM BAK_ENUM_56142 = CGA_ENUM_DATA_ENUM(56142);  // eco_fb332688_dis
constexpr CGA_ENUM_DATA_ENUM BAK_ENUM_56292 = CGA_ENUM_DATA_ENUM(56292);  // eq_bw_sel
// Condition of both pm_rx rules, with different accepted values: the one-stage rule wants 1 to 3,
// the eq_bw_sel rule rejects 3 and 6.
constexpr CGA_ENUM_DATA_ENUM BAK_ENUM_56301 = CGA_ENUM_DATA_ENUM(56301);
constexpr CGA_ENUM_DATA_ENUM BAK_ENUM_56317 = CGA_ENUM_DATA_ENUM(56317);  // one_stage_enable
constexpr CGA_ENUM_DATA_ENUM BAK_ENUM_56324 = CGA_ENUM_DATA_ENUM(56324);
constexpr CGA_UINT_DATA_ENUM BAK_UINT_2502 = CGA_UINT_DATA_ENUM(2502);          // sd_output_off
constexpr CGA_BITVEC_DATA_ENUM BAK_BITVEC_29564 = CGA_BITVEC_DATA_ENUM(29564);  // gen3_coeff_3_ber_meas
// The settings-file variable whose assignment makes the adp_ctle_acgain_4s rule leave its
// parameter alone.
constexpr ACF_VARIABLE_TYPE_ENUM BAK_VARIABLE_1991 = ACF_VARIABLE_TYPE_ENUM(1991);

// Data rates of the pm_rx rules.
constexpr std::int64_t BAK_PM_RX_ONE_STAGE_MAX_RATE = 17400000001;  // exclusive
// A rate of exactly 6000000000 still selects 0 for eq_bw_sel; 6000000001 is the first to select 1.
// The value does not fit in 32 bits, hence the 64-bit type.
constexpr std::int64_t BAK_PM_RX_EQ_BW_HIGH_RATE = 6000000000;      // exclusive

// (value - first) <= (last - first) in unsigned arithmetic: negative values fall outside.
bool bak_in_range(int value, unsigned first, unsigned last) {
    // One comparison covers both ends. With the range 1 to 4 the limit is 3: value 4 gives 3 and
    // is inside, 5 gives 4 and is outside, and 0 wraps to 0xFFFFFFFF and is outside. It relies on
    // first <= last, since otherwise the limit itself would wrap.
    return static_cast<unsigned>(value) - first <= last - first;
}

std::string bak_lower(std::string text) {
    // The cast to unsigned char is required: std::tolower is undefined for negative values other
    // than EOF, which a plain char can hold.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string bak_atom_type_name(const CDB_ATOM_NODE* atom) {
    return bak_lower(DBS_TRANSLATOR().get_user_string_name(atom->get_atom_type()));
}

template <typename E>
std::string bak_parameter_name(E parameter) {
    // The type of the parameter enum selects the translator, so the same number in two enums
    // yields the name that belongs to its own kind.
    return ktl_get_translator<E>().get_string(parameter);
}

std::string bak_enum_text(CGA_ENUM_DATA_ENUM parameter, int value) {
    std::string text;
    astr_get_enum_data_user_string(parameter, value, text);
    return text;
}

// '1' for a set bit, '0' for a clear one, the highest bit first.
std::string bak_bitvec_text(const KTL_BOOL_VECTOR& value) {
    std::string text;
    text.reserve(value.size());
    // The index is unsigned, so the loop counts from size down to 1 and tests i - 1; a condition
    // of i >= 0 would never end. Six bits with only bit 4 set give "010000", and an empty vector
    // gives an empty text.
    for (std::uint32_t i = value.size(); i > 0; --i) text.push_back(value.test(i - 1) ? '1' : '0');
    return text;
}

bool bak_same_bits(const KTL_BOOL_VECTOR& a, const KTL_BOOL_VECTOR& b) {
    // Vectors of different length count as different even when their common bits agree, so a
    // setter then writes the new value instead of reporting SAME. The test also keeps the loop
    // below within both vectors.
    if (a.size() != b.size()) return false;
    for (std::uint32_t i = 0; i < a.size(); ++i)
        if (a.test(i) != b.test(i)) return false;
    return true;
}

// Takes the line from its caller so that the report points at the read that failed. Since it does
// not return, the getters need no failure path after calling it.
[[noreturn]] void bak_fail_read(CDB_ATOM_NODE* atom, const std::string& parameter, int line) {
    MSG_INTERNAL_ERROR::report("\n\nCould not retrieve value for parameter '" + parameter + "' from atom '" +
                                   bak_atom_type_name(atom) + ":" + atom->get_string_hpath() + "'\n\n",
                               BAK_MODULE_TAG, BAK_SOURCE_UNIT, line);
}

int bak_read_enum(CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM parameter) {
    int value = 0;
    // A failed read ends in an internal error inside the getter, so the initial 0 is never handed
    // to a rule as if it had been read.
    BAK_ECOS_UTIL::get_enum_int_value(atom, parameter, value);
    return value;
}

std::int64_t bak_read_data_rate(CDB_ATOM_NODE* atom) {
    BIG_TIME datar;
    // The read itself is the checked condition, so datar is used below only after the accessor
    // reported success.
    BAK_CHECK(cga_current_interface()->get_time_data(atom, CGA_TIME_PM_RX_DATARATE, &datar),
              "cga_current_interface()->get_time_data( atom, CGA_TIME_PM_RX_DATARATE, &datar)");
    return datar.get_magnitude();
}

void bak_append(BAK_ECO_CHANGE_LIST& list, BAK_ECO_CHANGE_LIST&& more) {
    // Keeps the order of the records and moves their strings; the elements of the source list are
    // left in a moved-from state, which is why it is taken as an rvalue.
    for (BAK_ECO_CHANGE& change : more) list.push_back(std::move(change));
}

// Runs `rules` (type, rule) on every atom of the netlist, blackboxes' child
// netlists included, in atom order and, per atom, in rule order.
template <std::size_t N>
BAK_ECO_CHANGE_LIST bak_walk(CDB_ATOM_NETLIST* netlist, const std::pair<CDB_ATOM_TYPE, BAK_ECO_RULE> (&rules)[N],
                             bool use_ksf) {
    BAK_CHECK(netlist != nullptr, "netlist != nullptr");
    BAK_ECO_CHANGE_LIST changes;
    for (CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
        // Type filtering happens in apply_eco, which yields an empty list for other atoms. A type
        // may appear in several table rows; those rules then run one after the other on the same
        // atom, each seeing the writes of the one before.
        for (const auto& [type, rule] : rules) bak_append(changes, BAK_ECOS_UTIL::apply_eco(atom, type, rule, use_ksf));
    }
    return changes;
}

// The settings-file getter of one fix run: set up when asked for, released
// when the run ends (also when a rule stops it with an internal error).
class BAK_KSF_GETTER_SCOPE {
  public:
    // Remembers use_ksf as the duty to release: without it neither the set-up nor the release is
    // called.
    BAK_KSF_GETTER_SCOPE(CDB_ATOM_NETLIST* netlist, bool use_ksf) : m_active(use_ksf) {
        if (m_active) HSSI::init_ksf_getter(netlist);
    }
    ~BAK_KSF_GETTER_SCOPE() { release(); }
    // Clearing the flag makes a second call do nothing, so an explicit release followed by the
    // destructor destroys the getter once.
    void release() {
        if (m_active) HSSI::destroy_ksf_getter();
        m_active = false;
    }
    // A copy would carry the same flag and destroy the getter a second time, so the scope can be
    // neither copied nor assigned.
    BAK_KSF_GETTER_SCOPE(const BAK_KSF_GETTER_SCOPE&) = delete;
    BAK_KSF_GETTER_SCOPE& operator=(const BAK_KSF_GETTER_SCOPE&) = delete;

  private:
    bool m_active;
};

bool bak_ksf_assigned(CDB_ATOM_NODE* atom, ACF_VARIABLE_TYPE_ENUM variable) {
    return HSSI::get_ksf(atom, variable, atom->get_parent_netlist()) != nullptr;
}

}  // namespace

// ---------------------------------------------------------------- BAK_ECO_CHANGE
BAK_ECO_CHANGE BAK_ECO_CHANGE::changed(CDB_ATOM_NODE* atom, const std::string& parameter, const std::string& old_value,
                                       const std::string& new_value) {
    BAK_ECO_CHANGE change;
    change.m_type = BAK_ECO_CHANGE_TYPE::CHANGED;
    change.m_atom = atom;
    change.m_parameter = parameter;
    change.m_old_value = old_value;
    change.m_new_value = new_value;
    return change;
}

BAK_ECO_CHANGE BAK_ECO_CHANGE::same(CDB_ATOM_NODE* atom, const std::string& parameter, const std::string& value) {
    BAK_ECO_CHANGE change;
    change.m_type = BAK_ECO_CHANGE_TYPE::SAME;
    change.m_atom = atom;
    change.m_parameter = parameter;
    change.m_old_value = value;
    return change;
}

// ---------------------------------------------------------------- BAK_ECOS_UTIL
int BAK_ECOS_UTIL::compute_version_index(int year, int release, int build) {
    // Years below 4 have no ordinal: year 3 with release 0 would give 0 + 6 - 8, which wraps to
    // 0xFFFFFFFE and would spill into a meaningless top byte.
    BAK_CHECK(year >= 4, "year >= 4");
    std::uint32_t ordinal;
    if (year == 4) {
        // Year 4 counts its releases from 1, so 4.1 is 0 and 4.2 is 1, and the formula below
        // continues with 5.0 as 2. Another release of year 4 gets 0xFF, which sets the sign bit
        // and makes the index negative, below the lower bounds used by the fix sets.
        ordinal = release == 1 ? 0u : release == 2 ? 1u : 0xFFu;
    } else {
        // Two ordinals per year: 16.0 gives 0 + 32 - 8 = 24 and 16.1 gives 25. For 16.1 build 200
        // the index becomes 0x1900C800. The lowest byte of an index is always zero, so -1 cannot
        // be a result.
        ordinal = static_cast<std::uint32_t>(release) + 2u * static_cast<std::uint32_t>(year) - 8u;
    }
    // The ordinal fills the top byte, the build number the two bytes below it (32-bit wrap-around).
    const std::uint32_t index = (ordinal << 24) + (static_cast<std::uint32_t>(build) << 8);
    return static_cast<int>(index);
}

BAK_ECO_CHANGE BAK_ECOS_UTIL::set_enum_data(CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM parameter, const int& value) {
    CGA_INTERFACE* cga = cga_current_interface();
    KTL_ENUM_BASE current;  // stays 0 when the read fills nothing
    cga->get_enum_data(atom, parameter, &current);
    // The old text has to be taken before the write, because the CHANGED record reports it next to
    // the new one.
    const std::string current_text = bak_enum_text(parameter, current.get_value());
    const std::string name = bak_parameter_name(parameter);
    // Returning before the write keeps an equal value untouched, and the SAME type keeps it from
    // counting as a design change in the summary.
    if (current.get_value() == value) return BAK_ECO_CHANGE::same(atom, name, current_text);
    BAK_CHECK(cga->set_enum_data(atom, parameter, KTL_ENUM_BASE(value)), "changed");
    return BAK_ECO_CHANGE::changed(atom, name, current_text, bak_enum_text(parameter, value));
}

BAK_ECO_CHANGE BAK_ECOS_UTIL::set_uint_data(CDB_ATOM_NODE* atom, CGA_UINT_DATA_ENUM parameter, const unsigned& value) {
    CGA_INTERFACE* cga = cga_current_interface();
    // Starts at 0 so that the comparison and the old text have a defined value even when the read
    // fills nothing.
    unsigned current = 0;
    cga->get_uint_data(atom, parameter, &current);
    const std::string current_text = std::to_string(current);
    const std::string name = bak_parameter_name(parameter);
    if (current == value) return BAK_ECO_CHANGE::same(atom, name, current_text);
    BAK_CHECK(cga->set_uint_data(atom, parameter, value), "changed");
    return BAK_ECO_CHANGE::changed(atom, name, current_text, std::to_string(value));
}

BAK_ECO_CHANGE BAK_ECOS_UTIL::set_bitvec_data(CDB_ATOM_NODE* atom, CGA_BITVEC_DATA_ENUM parameter,
                                              const KTL_BOOL_VECTOR& value) {
    CGA_INTERFACE* cga = cga_current_interface();
    KTL_BOOL_VECTOR current;
    cga->get_bitvec_data(atom, parameter, &current);
    const std::string current_text = bak_bitvec_text(current);
    const std::string name = bak_parameter_name(parameter);
    // Compares length as well as bits, so the caller must build the value with the full width of
    // the parameter.
    if (bak_same_bits(current, value)) return BAK_ECO_CHANGE::same(atom, name, current_text);
    BAK_CHECK(cga->set_bitvec_data(atom, parameter, value), "changed");
    return BAK_ECO_CHANGE::changed(atom, name, current_text, bak_bitvec_text(value));
}

BAK_ECO_CHANGE BAK_ECOS_UTIL::enum_set_by_ksf(CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM parameter,
                                              ACF_VARIABLE_TYPE_ENUM variable) {
    // Read only for the report: the record shows the value that stays in force, and m_new_value
    // remains empty because nothing is written.
    KTL_ENUM_BASE current;
    cga_current_interface()->get_enum_data(atom, parameter, &current);
    BAK_ECO_CHANGE change;
    change.m_type = BAK_ECO_CHANGE_TYPE::KSF_ASSIGNMENT;
    change.m_atom = atom;
    change.m_parameter = bak_parameter_name(parameter);
    change.m_old_value = bak_enum_text(parameter, current.get_value());
    change.m_assignment = acf_get_variable_user_name(variable) + " (" + acf_get_variable_ui_name_string(variable) + ")";
    return change;
}

void BAK_ECOS_UTIL::get_enum_int_value(CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM parameter, int& value) {
    KTL_ENUM_BASE read;
    // On failure bak_fail_read does not return, so the caller's value is assigned only after a
    // successful read.
    if (!cga_current_interface()->get_enum_data(atom, parameter, &read))
        bak_fail_read(atom, bak_parameter_name(parameter), __LINE__);
    value = read.get_value();
}

void BAK_ECOS_UTIL::get_bitvec_value(CDB_ATOM_NODE* atom, CGA_BITVEC_DATA_ENUM parameter, KTL_BOOL_VECTOR* value) {
    if (!cga_current_interface()->get_bitvec_data(atom, parameter, value))
        bak_fail_read(atom, bak_parameter_name(parameter), __LINE__);
}

BAK_ECO_CHANGE_LIST BAK_ECOS_UTIL::apply_eco(CDB_ATOM_NODE* atom, CDB_ATOM_TYPE type, BAK_ECO_RULE rule, bool use_ksf) {
    // The type test comes before the rule is called because rules read type-specific parameters
    // unconditionally, and an unreadable one is an internal error.
    if (atom->get_atom_type() != type) return {};
    return rule(atom, use_ksf);
}

std::pair<std::string, std::string> BAK_ECOS_UTIL::get_atom_type_and_instance(CDB_ATOM_NODE* atom) {
    const HDB_INSTANCE_NAME* name = atom->get_instance_name();
    // An atom without an instance name yields an empty second part, so reporting goes on for it.
    return {bak_atom_type_name(atom), name != nullptr ? name->get_short_hpath(HDB_HPATH_FORMAT_SHORT) : std::string()};
}

std::string BAK_ECOS_UTIL::get_debug_atom_string_name(CDB_ATOM_NODE* atom) {
    const auto [type, instance] = get_atom_type_and_instance(atom);
    return "Atom Type: " + type + ", Atom Name: " + instance + ", Atom Id: " + std::to_string(atom->get_id());
}

void BAK_ECOS_UTIL::post_message(std::unique_ptr<MSG_I>& parent, const BAK_ECO_CHANGE_LIST& changes) {
    BAK_CHECK(parent != nullptr, "parent != nullptr");
    // The level is tested before the loop so that the text of every change is not built when
    // nobody will see it. The messages further down do not depend on this level.
    if (msg_vdebug_is_enabled(MSG_D_LEVEL_2)) {
        for (const BAK_ECO_CHANGE& change : changes) {
            std::string line = "Value of parameter " + change.m_parameter;
            switch (change.m_type) {
                case BAK_ECO_CHANGE_TYPE::CHANGED:
                    line += " CHANGED from " + change.m_old_value + " to " + change.m_new_value;
                    break;
                case BAK_ECO_CHANGE_TYPE::SAME:
                    line += " NOT CHANGED from " + change.m_old_value + " since it is equal to the ECO value";
                    break;
                case BAK_ECO_CHANGE_TYPE::KSF_ASSIGNMENT:
                    line += " NOT CHANGED from " + change.m_old_value +
                            " since it's value was set via KSF assignment " + change.m_assignment;
                    break;
            }
            line += ", " + get_debug_atom_string_name(change.m_atom);
            msg_vdebug_impl(MSG_D_LEVEL_2, "%s", line.c_str());  // text, never a format
        }
    }

    // Becomes true on CHANGED records alone. A run whose records are all SAME or KSF_ASSIGNMENT,
    // or that has no records, ends with BAK_ECO_DESIGN_SAME.
    bool any_changed = false;
    for (const BAK_ECO_CHANGE& change : changes) {
        const auto [type, instance] = get_atom_type_and_instance(change.m_atom);
        // Created before the type is known, so each path below has to dispose of it: it is either
        // attached to the message or deleted.
        MSG_I* atom_info = MSG_BAK::I::BAK_ECO_ATOM_INFO(type, instance);
        MSG_I* message = nullptr;
        switch (change.m_type) {
            case BAK_ECO_CHANGE_TYPE::CHANGED:
                any_changed = true;
                message = MSG_BAK::I::BAK_ECO_CHANGED(change.m_parameter, change.m_old_value, change.m_new_value);
                break;
            case BAK_ECO_CHANGE_TYPE::SAME:
                message = MSG_BAK::I::BAK_ECO_SAME(change.m_parameter, change.m_old_value);
                break;
            case BAK_ECO_CHANGE_TYPE::KSF_ASSIGNMENT:
                message = MSG_BAK::I::BAK_ECO_KSF(change.m_parameter, change.m_old_value, change.m_assignment);
                break;
        }
        if (message == nullptr) {  // a record of no known type: nothing to attach it to
            delete atom_info;
            continue;
        }
        // The atom information goes under the change message and that goes under the parent; from
        // here on this function no longer deletes either of them.
        message->add_sub_msg(atom_info);
        parent->add_sub_msg(message);
    }
    // Posted once, after all change messages are attached, and also when the list is empty. The
    // summary follows it as a message of its own.
    parent->post();

    if (any_changed) {
        MSG_W* summary = MSG_BAK::W::BAK_ECO_DESIGN_CHANGED();
        summary->post();
        // Posting does not take the summary over, so it is deleted here, unlike the messages
        // attached to the parent.
        delete summary;
    } else {
        MSG_I* summary = MSG_BAK::I::BAK_ECO_DESIGN_SAME();
        summary->post();
        delete summary;
    }
}

// ---------------------------------------------------------------- BAK_ECOS_DEVICE_UTIL
bool BAK_ECOS_DEVICE_UTIL::is_family_matches(DEV_FAMILY_ENUM family) {
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    // A missing device counts as "not this family", so the W93 entry point does nothing without a
    // device instead of failing.
    if (device == nullptr || device->get_basic_info() == nullptr) return false;
    return dev_get_family_of_device(device->get_basic_info()->get_device_enum()) == family;
}

bool BAK_ECOS_DEVICE_UTIL::test_part_trait_of(DEV_PART_TRAIT_ENUM trait) {
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    // False means either that the trait is absent or that there is no device to ask.
    // BAK_ECO_W93::apply negates the result, and can do so because its family test has already
    // shown that the device and its basic information exist.
    if (device == nullptr || device->get_basic_info() == nullptr) return false;
    const DEV_PART_MANAGER parts;
    return parts.test_part_trait_of(device->get_basic_info()->get_part_enum(), trait);
}

// ---------------------------------------------------------------- BAK_ECOS_PARAMETER_UTIL
namespace {

// The CGA name of a definition parameter's symbol: the canonical name of the
// member that the symbol's name (or alias) stands for. A name the translator
// does not know keeps the symbol's own name rather than taking another
// member's.
template <typename E>
std::string bak_cga_name(KSYM symbol) {
    const KSYM_SCOPED_SYMBOL<CGA_PARAM_NAMESPACE> scoped(symbol);  // another namespace: internal error
    const KTL_ENUM_TRANSLATOR<E>& translator = ktl_get_translator<E>();
    if (!translator.is_valid_string(scoped.cname())) return scoped.cname();
    // The round trip from text to member and back to text turns an alias into the canonical name,
    // the same form that bak_parameter_name gives for that member.
    return translator.get_string(translator.get_enum(scoped.cname()));
}

}  // namespace

BAK_ECOS_PARAMETER_UTIL::~BAK_ECOS_PARAMETER_UTIL() { m_parameters_map.clear(); }

void BAK_ECOS_PARAMETER_UTIL::visit_atom_dynamic(CDB_ATOM_DYNAMIC* dynamic) {
    // Dynamic atoms are atom nodes; the visitor hands them over by their own class name.
    CDB_ATOM_NODE* atom = reinterpret_cast<CDB_ATOM_NODE*>(dynamic);
    const CDB_ATOM_DEFINITION* definition = atom->get_atom_definition();
    BAK_CHECK(definition != nullptr, "definition != nullptr");
    // Filled locally and stored only after the loop, so a parameter that stops the visit leaves no
    // half-filled entry that set_parameters_map would take for a complete one.
    std::map<std::string, std::string> names;
    for (const CDB_ATOM_DEFINITION_PARAM& param : definition->get_param_definitions()) {
        const std::string& wys_name = param.get_name();
        const KSYM symbol = param.get_data().get_symbol();
        std::string cga_name;
        // Every data kind has its own accessor enum, so the kind must select the translator; the
        // symbol's text alone does not tell which enum it belongs to.
        switch (param.get_data_kind()) {
            case CDB_ATOM_DEFINITION_PARAM::BITVEC:
                cga_name = bak_cga_name<CGA_BITVEC_DATA_ENUM>(symbol);
                break;
            case CDB_ATOM_DEFINITION_PARAM::ENUM:
                cga_name = bak_cga_name<CGA_ENUM_DATA_ENUM>(symbol);
                break;
            case CDB_ATOM_DEFINITION_PARAM::BOOL:
                cga_name = bak_cga_name<CGA_BOOL_DATA_ENUM>(symbol);
                break;
            case CDB_ATOM_DEFINITION_PARAM::UINT:
                cga_name = bak_cga_name<CGA_UINT_DATA_ENUM>(symbol);
                break;
            case CDB_ATOM_DEFINITION_PARAM::INT:
                cga_name = bak_cga_name<CGA_INT_DATA_ENUM>(symbol);
                break;
            case CDB_ATOM_DEFINITION_PARAM::STRING:
                cga_name = bak_cga_name<CGA_STRING_DATA_ENUM>(symbol);
                break;
            case CDB_ATOM_DEFINITION_PARAM::TIME:
                cga_name = bak_cga_name<CGA_TIME_DATA_ENUM>(symbol);
                break;
            default:
                BAK_FAIL("Unsupported param type: " + wys_name);
        }
        // Keyed by the accessor name. If two definition parameters lead to the same name, the
        // later one in the definition wins.
        names[cga_name] = wys_name;
    }
    // Replaces whatever the map held for this type, so visiting an atom directly refreshes the
    // entry, while going through set_parameters_map does not.
    m_parameters_map[atom->get_atom_type()] = std::move(names);
}

void BAK_ECOS_PARAMETER_UTIL::default_visit(CDB_ATOM_NODE*) {
    BAK_FAIL("BAK_ECOS_PARAMETER_UTIL::default_visit not implemented");
}

void BAK_ECOS_PARAMETER_UTIL::set_parameters_map(CDB_ATOM_NODE* atom) {
    // Presence of the type, not of a particular name, decides whether the definition is read, so
    // it is read once per type, however many atoms ask.
    if (m_parameters_map.count(atom->get_atom_type()) != 0) return;
    // The atom selects the visit method: a dynamic atom reaches visit_atom_dynamic, which fills
    // the map, and an atom without an override of its own ends in default_visit.
    atom->accept_visitor(this);
}

std::string BAK_ECOS_PARAMETER_UTIL::get_wysiwyg_parameter_name(CDB_ATOM_NODE* atom, const std::string& cga_name) {
    // Must come before the lookup: operator[] below would otherwise create an empty entry for the
    // type, and later calls would take the type as already learned.
    set_parameters_map(atom);
    return m_parameters_map[atom->get_atom_type()][cga_name];
}

void BAK_ECOS_PARAMETER_UTIL::show_parameters_map(std::ostream& os) const {
    const DBS_TRANSLATOR translator;
    for (const auto& [type, names] : m_parameters_map) {
        os << "Atom Type: " << bak_lower(translator.get_user_string_name(type)) << std::endl;
        for (const auto& [cga_name, wys_name] : names) os << "CGA: " << cga_name << " WYS: " << wys_name << std::endl;
    }
}

// ---------------------------------------------------------------- W93 fix sets
void BAK_ECO_W93::apply(CDB_ATOM_NETLIST* netlist, const int& version_index, bool use_ksf) {
    if (!BAK_ECOS_DEVICE_UTIL::is_family_matches(BAK_W93_FAMILY)) return;
    // With the version checks in force the two windows do not overlap: the PCIe set ends at 16.1
    // build 200 and the transceiver set starts at build 203. A 16.1 build 210 database has index
    // 0x1900D200, which is outside the first and inside the second. Leaving the PCIe set early
    // does not stop the transceiver set.
    BAK_ECO_W93_PCIE_1602_1611::apply(netlist, version_index, use_ksf);
    if (!BAK_ECOS_DEVICE_UTIL::test_part_trait_of(BAK_W93_NO_HSSI_FIX_TRAIT))
        BAK_ECO_W93_HSSI::apply(netlist, version_index, use_ksf);
}

void BAK_ECO_W93_PCIE_1602_1611::apply(CDB_ATOM_NETLIST* netlist, const int& version_index, bool use_ksf) {
    if (!cfg_is_on("bak_eco_w93_pcie_1602_1611", false)) return;
    msg_vdebug_impl(MSG_D_LEVEL_2, "Version Index Of Imported Database %x", static_cast<unsigned>(version_index));
    if (!cfg_is_on("bypass_bak_eco_w93_pcie_1602_1611_version_check", false)) {
        // The window runs from 0x1800DE00 to 0x1900C800, both ends included. The comparison is
        // signed, so a negative index falls below it.
        const int lower = BAK_ECOS_UTIL::compute_version_index(16, 0, 222);
        const int upper = BAK_ECOS_UTIL::compute_version_index(16, 1, 200);
        // This set has to be switched on explicitly, so a database outside the window is answered
        // with a posted error, whereas the transceiver set skips it silently.
        if (version_index > upper || version_index < lower) {
            MSG_E* error =
                MSG_BAK::E::BAK_DATABASE_VERSION_OUTSIDE_EXPECTED_RANGE("to PCIe IP settings", "16.0.2", "16.1.1");
            error->post();
            delete error;
            return;
        }
    }
    std::unique_ptr<MSG_I> parent(MSG_BAK::I::BAK_ECO_PCIE_GEN1_GEN2_1602_1611_ENABLED());
    // Opened only after the gates above, so the early returns have nothing to release. It must
    // span the whole walk, during which rules look up settings-file assignments.
    BAK_KSF_GETTER_SCOPE getter(netlist, use_ksf);
    // The table order is the order of work per atom and of the records in the report.
    // pm_rx__eq_bw_sel_rule has no row because pm_rx__one_stage_enable calls it when its own write
    // requires it.
    static const std::pair<CDB_ATOM_TYPE, BAK_ECO_RULE> rules[] = {
        {BAK_PM_SD, &pm_sd__sd_output_off},
        {BAK_PM_RX, &pm_rx__one_stage_enable},
        {BAK_PM_ADAPTATION, &pm_adaptation__rrx_pcie_eqz_rule},
        {BAK_PM_ADAPTATION, &pm_adaptation__adp_ctle_acgain_4s_rule},
        {BAK_HD_ZOLPE3_HIP, &hd_zolpe3_hip__gen3_coeff_3_ber_meas_rule},
    };
    const BAK_ECO_CHANGE_LIST changes = bak_walk(netlist, rules, use_ksf);
    BAK_ECOS_UTIL::post_message(parent, changes);
    getter.release();
    parent.reset();
}

BAK_ECO_CHANGE_LIST BAK_ECO_W93_PCIE_1602_1611::pm_sd__sd_output_off(CDB_ATOM_NODE* atom, bool) {
    const int mode = bak_read_enum(atom, BAK_ENUM_16124);
    const int off = bak_read_enum(atom, BAK_ENUM_16129);
    // Both conditions must hold: mode 2 with the second parameter at 0 leads to the write of 13,
    // while mode 0 or 5 leaves the atom without a record.
    if (!bak_in_range(mode, 1, 4) || off != 0) return {};
    return {BAK_ECOS_UTIL::set_uint_data(atom, BAK_UINT_2502, 13u)};
}

BAK_ECO_CHANGE_LIST BAK_ECO_W93_PCIE_1602_1611::pm_rx__one_stage_enable(CDB_ATOM_NODE* atom, bool use_ksf) {
    const std::int64_t rate = bak_read_data_rate(atom);
    const int p56324 = bak_read_enum(atom, BAK_ENUM_56324);
    const int p56301 = bak_read_enum(atom, BAK_ENUM_56301);
    // The limit is one above 17400000000, so that rate itself still qualifies.
    if (!(rate < BAK_PM_RX_ONE_STAGE_MAX_RATE) || p56324 == 1 || !bak_in_range(p56301, 1, 3)) return {};
    if (use_ksf) {
        const ACF_VARIABLE_TYPE_ENUM variable = acf_user_name_to_variable_type_enum("XCVR_W93_RX_ONE_STAGE_ENABLE");
        // Returning here also skips the eq_bw_sel rule, since it only follows a value that this
        // rule has written.
        if (bak_ksf_assigned(atom, variable)) return {BAK_ECOS_UTIL::enum_set_by_ksf(atom, BAK_ENUM_56317, variable)};
    }
    BAK_ECO_CHANGE_LIST changes{BAK_ECOS_UTIL::set_enum_data(atom, BAK_ENUM_56317, 0)};
    // The list holds exactly one record at this point. The follow-up runs only when
    // one_stage_enable really went to 0; if it already was 0, eq_bw_sel keeps its value. Example:
    // rate 8000000000, parameter 56301 at 1 and one_stage_enable at 1 give two records,
    // one_stage_enable to 0 and then eq_bw_sel set to 1.
    if (changes.front().m_type == BAK_ECO_CHANGE_TYPE::CHANGED)
        bak_append(changes, pm_rx__eq_bw_sel_rule(atom, use_ksf));
    return changes;
}

BAK_ECO_CHANGE_LIST BAK_ECO_W93_PCIE_1602_1611::pm_rx__eq_bw_sel_rule(CDB_ATOM_NODE* atom, bool) {
    const std::int64_t rate = bak_read_data_rate(atom);
    const int p56301 = bak_read_enum(atom, BAK_ENUM_56301);
    // Read afresh from the atom, so when called from pm_rx__one_stage_enable it sees the 0 just
    // written. The order of write and call there matters: before the write this rule would find a
    // nonzero value and do nothing.
    const int one_stage = bak_read_enum(atom, BAK_ENUM_56317);
    // The one-stage rule passes on atoms with 1 to 3 here, so on that path 3 is turned away and 1
    // and 2 go on.
    if (p56301 == 3 || p56301 == 6 || one_stage != 0) return {};
    return {BAK_ECOS_UTIL::set_enum_data(atom, BAK_ENUM_56292, rate > BAK_PM_RX_EQ_BW_HIGH_RATE ? 1 : 0)};
}

BAK_ECO_CHANGE_LIST BAK_ECO_W93_PCIE_1602_1611::pm_adaptation__rrx_pcie_eqz_rule(CDB_ATOM_NODE* atom, bool) {
    const int mode = bak_read_enum(atom, BAK_ENUM_15986);
    // Mode 4 is accepted here but not by the adp_ctle_acgain_4s rule, so such an atom gets this
    // one write of the two.
    if (!bak_in_range(mode, 1, 4)) return {};
    return {BAK_ECOS_UTIL::set_enum_data(atom, BAK_ENUM_15987, 1)};
}

BAK_ECO_CHANGE_LIST BAK_ECO_W93_PCIE_1602_1611::pm_adaptation__adp_ctle_acgain_4s_rule(CDB_ATOM_NODE* atom,
                                                                                       bool use_ksf) {
    const int mode = bak_read_enum(atom, BAK_ENUM_15986);
    if (!bak_in_range(mode, 1, 3)) return {};
    // use_ksf is tested first, so without it no lookup is made; the settings-file getter is not
    // set up in that case.
    if (use_ksf && bak_ksf_assigned(atom, BAK_VARIABLE_1991))
        return {BAK_ECOS_UTIL::enum_set_by_ksf(atom, BAK_ENUM_15892, BAK_VARIABLE_1991)};
    return {BAK_ECOS_UTIL::set_enum_data(atom, BAK_ENUM_15892, 0)};
}

BAK_ECO_CHANGE_LIST BAK_ECO_W93_PCIE_1602_1611::hd_zolpe3_hip__gen3_coeff_3_ber_meas_rule(CDB_ATOM_NODE* atom, bool) {
    const int p56114 = bak_read_enum(atom, BAK_ENUM_56114);
    if (p56114 != 0) return {};
    // The width of six counts as much as the bit: the setter compares lengths too, so another
    // width would be treated as a different value and written.
    KTL_BOOL_VECTOR bits(6, false);  // "010000": bit 4 set
    bits.set(4);
    return {BAK_ECOS_UTIL::set_bitvec_data(atom, BAK_BITVEC_29564, bits)};
}

void BAK_ECO_W93_HSSI::apply(CDB_ATOM_NETLIST* netlist, const int& version_index, bool use_ksf) {
    if (!cfg_is_on("bak_eco_w93_hssi", true)) return;
    // Tested only once the set is known to be enabled. Without the check -1 would compare below
    // the window and the set would be skipped without a word.
    BAK_CHECK(version_index != -1, "version_index != -1");
    msg_vdebug_impl(MSG_D_LEVEL_2, "Version Index Of Imported Database %x", static_cast<unsigned>(version_index));
    if (!cfg_is_on("bypass_bak_eco_w93_version_check", false)) {
        const int lower = BAK_ECOS_UTIL::compute_version_index(16, 1, 203);
        const int upper = BAK_ECOS_UTIL::compute_version_index(17, 1, 150);
        // The window runs from 0x1900CB00 to 0x1B009600, both ends included.
        if (version_index > upper || version_index < lower) return;
    }
    // The parent message is built on this report and holds a pointer to it, so the report must be
    // created first and outlive the parent.
    auto report = std::make_unique<MSG_REPORT>(std::string(), false);
    std::unique_ptr<MSG_I> parent(new MSG_I(report.get()));
    static const std::pair<CDB_ATOM_TYPE, BAK_ECO_RULE> rules[] = {
        {BAK_HD_ZOLPE3_HIP, &hd_zolpe3_hip__eco_fb332688_dis_rule},
    };
    // No settings-file getter is set up for this walk: the one rule in the table ignores use_ksf
    // and makes no lookup.
    const BAK_ECO_CHANGE_LIST changes = bak_walk(netlist, rules, use_ksf);
    BAK_ECOS_UTIL::post_message(parent, changes);
    // The parent goes before the report it was built on; swapping these two lines would leave it
    // with a dangling pointer.
    parent.reset();
    report.reset();
}

BAK_ECO_CHANGE_LIST BAK_ECO_W93_HSSI::hd_zolpe3_hip__eco_fb332688_dis_rule(CDB_ATOM_NODE* atom, bool) {
    const int dis = bak_read_enum(atom, BAK_ENUM_56142);
    // Any value other than 1 is left alone without a record. After the write the parameter is 0,
    // so a second run over the same netlist finds nothing to do and reports the design as
    // unchanged.
    if (dis != 1) return {};
    return {BAK_ECOS_UTIL::set_enum_data(atom, BAK_ENUM_56142, 0)};
}
