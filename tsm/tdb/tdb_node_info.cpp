// Node information records: terminals, pin suffixes, port types, literal
// indices, the find-or-create rule of text-built records, and stored forms.
#include "tsm/tdb/tdb_node_info.h"

#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_netlist_sys.h"
#include "db/cdb_atom/cdb_atom_node.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "ktl/ktl_hash_lite_sys.h"
#include "platform/cfg/cfg.h"
#include "platform/dev/dsym.h"
#include "platform/dev/wys_info.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/hdb/hdb_namespace.h"
#include "platform/mem/mem_initializer.h"
#include "tsm/tdb/tdb_check.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_stl.h"
#include "platform/pdb/pdb_thunk.h"
#include "tsm/tdb/tdb_netlist.h"

#include <cstdio>
#include <memory>

// Builds and stores the information records that say what a timing node stands for, and works out
// their pin names. A pin suffix is found from the atom's WYSIWYG type and the terminal's port
// type, taken from a per-thread cache or the device tables, and given a bit index when the port is
// a bus. Records built from text instead get their instance name through a shared find-or-create
// step under the netlist's cap instance. Stored forms nest one object per class level, with the
// instance name at the STA_NODE_INFO level. Terminal pointers are left out of them, so port types
// and suffixes that depend on a terminal need it to be bound again after a read.
#define TDB_SOURCE_UNIT "tsm/tdb/tdb_node_info"

namespace {

MEM_INITIALIZER s_mem_initializer("TDB");

// Read once when the library is loaded.
const bool s_dont_force_lower_case_for_pin_suffices = cfg_is_on("tdb_dont_force_lower_case_for_pin_suffices", false);
// The three maximum enum values serve as "no type" markers: the suffix builders reject them, and
// records without a terminal or a type set report them as their port type.
const CDB_WYSIWYG_TYPE s_max_cdb_wysiwyg_type = dsym_get_max_cdb_wysiwyg_type();
const DB_INPUT_PORT_TYPE s_max_input_port_type_enum = dsym_get_max_enum<DB_INPUT_PORT_TYPE>();
const DB_OUTPUT_PORT_TYPE s_max_output_port_type_enum = dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>();

// Suffixes of up to this many characters are cached.
constexpr std::size_t MAX_CACHED_SUFFIX = 14;

// A (WYSIWYG type, port type) pair, hashed as 7 x WYSIWYG type + port type.
struct SUFFIX_KEY {
    std::int32_t m_wys;
    std::int32_t m_port;
    bool operator==(const SUFFIX_KEY& other) const { return m_wys == other.m_wys && m_port == other.m_port; }
};
// Different pairs may share a hash, for example (0, 7) and (1, 0) both give 7, so equal must
// compare both fields. The casts to unsigned make any wraparound well defined.
struct SUFFIX_KEY_OPS {
    static std::uint32_t hash(const SUFFIX_KEY& key) noexcept {
        return 7u * static_cast<std::uint32_t>(key.m_wys) + static_cast<std::uint32_t>(key.m_port);
    }
    static bool equal(const SUFFIX_KEY& a, const SUFFIX_KEY& b) noexcept { return a == b; }
};
using SUFFIX_CACHE = KTL_HASH_LITE<SUFFIX_KEY, std::string, SUFFIX_KEY_OPS>;

// Both caches of a thread, made together at its first suffix lookup.
struct SUFFIX_CACHES {
    // Inputs and outputs need separate caches because their port types are different enums: the
    // same pair of numbers can mean an input port in one and an output port in the other.
    SUFFIX_CACHE m_iterm;
    SUFFIX_CACHE m_oterm;
};
SUFFIX_CACHES& suffix_caches() {
    // Being thread_local, the caches need no lock. The reference returned belongs to the calling
    // thread and must not be handed to another one, since the caches are destroyed when their
    // thread ends.
    thread_local std::unique_ptr<SUFFIX_CACHES> t_caches;
    if (!t_caches) t_caches = std::make_unique<SUFFIX_CACHES>();
    return *t_caches;
}

// Changes the ASCII letters A to Z only, independent of the locale, so "DATAB" becomes "datab" and
// digits or brackets stay as they are.
void lower_case(std::string& text) {
    if (s_dont_force_lower_case_for_pin_suffices) return;
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

// Calls lookup only on a miss and caches the text after lower-casing, so a hit needs no further
// work. The result is a copy, which lets callers append a bit index without changing the cached
// entry. Lookup must not return null, as its result goes straight into a std::string.
std::string cached_suffix(SUFFIX_CACHE& cache, SUFFIX_KEY key, const char* (*lookup)(SUFFIX_KEY)) {
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    std::string suffix = lookup(key);
    lower_case(suffix);
    // A suffix of 14 characters is cached; one of 15 is still returned correctly but is looked up
    // again on every call.
    if (suffix.size() <= MAX_CACHED_SUFFIX) cache.insert_impl(key, suffix);
    return suffix;
}

void append_bit_index(std::string& suffix, int literal_index) {
    // The longest possible text, "[-2147483648]", takes 13 characters and the terminating zero, so
    // 16 bytes are enough for any 32-bit index.
    char buf[16];
    std::snprintf(buf, sizeof buf, "[%d]", literal_index);
    suffix += buf;
}

const char* input_port_name(SUFFIX_KEY key) {
    return WYS_INFO::get_input_port_map_value(static_cast<CDB_WYSIWYG_TYPE>(key.m_wys),
                                              static_cast<DB_INPUT_PORT_TYPE>(key.m_port), DEV_PHYS_IMPL_DEFAULT)
        .get_name();
}
const char* output_port_name(SUFFIX_KEY key) {
    return WYS_INFO::get_output_port_map_value(static_cast<CDB_WYSIWYG_TYPE>(key.m_wys),
                                               static_cast<DB_OUTPUT_PORT_TYPE>(key.m_port), DEV_PHYS_IMPL_DEFAULT)
        .get_name();
}

// The stored part of STA_NODE_INFO: its own record with the (empty)
// TDB_NODE_INFO part and the instance name.
void xfr_sta_part(STA_NODE_INFO& info, PDB_BASE_SEGMENT& segment) {
    // Opens the object with the thunk of STA_NODE_INFO, not that of the record's own class, so
    // this level looks the same in each derived record. Derived classes call this helper between
    // their own begin_object and end_object; the order of members here is part of the stored form.
    segment.begin_object(STA_NODE_INFO::s_thunk, &info);
    segment.set_member("TDB_NODE_INFO", __LINE__);
    segment.set_member("m_iname_guid", __LINE__);
    info.m_iname_guid << segment;
    segment.end_object();
}

}  // namespace

// ---------------------------------------------------------------- find or create
HDB_INSTANCE_NAME* tdb_find_or_create_iname_or_null(TDB_NETLIST* netlist, const char* text) {
    // Searches before creating, so two records built from the same text share one instance name. A
    // null text is treated like the empty text. A null result from the creation is passed on for
    // the caller to handle.
    TDB_CHECK(netlist != 0, "netlist != 0");
    HDB_NAMESPACE* cap_inst = netlist->get_cap_inst();
    TDB_CHECK(cap_inst != 0, "cap_inst != 0");
    HDB_INSTANCE_NAME* tree = cap_inst->get_rooted_at();
    TDB_CHECK(tree != 0, "tree != 0");
    const char* path = text != nullptr ? text : "";
    HDB_INSTANCE_NAME* iname = tree->find_in_descendants(path, false, HDB_SCOPE_HIERARCHY);
    if (iname == nullptr)
        iname = HDB_INSTANCE_NAME::create_name_below(tree, path, 0, 0, cap_inst->get_source_components(), false);
    return iname;
}

// For callers that cannot go on without a name: created_check is the text reported when neither
// the search nor the creation gave one.
HDB_INSTANCE_NAME* tdb_find_or_create_iname(TDB_NETLIST* netlist, const char* text, const char* created_check) {
    HDB_INSTANCE_NAME* iname = tdb_find_or_create_iname_or_null(netlist, text);
    TDB_CHECK(iname != nullptr, created_check);
    return iname;
}

// ---------------------------------------------------------------- TDB_NODE_INFO
void TDB_NODE_INFO::serialize(PDB_SEGMENT&) {}
// The name s_thunk resolves in the scope of the class that defines the method. Each concrete
// record therefore needs its own override, although the bodies look alike; an inherited one would
// describe the base class.
const PDB_VIRTUAL_THUNK_INFO* TDB_NODE_INFO::pdb_thunk_info() const { return &s_thunk; }

// The name comes from the iname argument, not from the record's own get_iname. With path "top|u1"
// and buried suffix "x" the result is "top|u1~x". The output terminal is asked only when iname is
// null, and format has no effect on that path.
void TDB_NODE_INFO::get_node_string_name(std::string& out, HDB_INSTANCE_NAME* iname,
                                         HDB_HPATH_FORMAT_TYPE format) const {
    if (iname != nullptr) {
        iname->get_short_hpath(out, format);
        if (const STA_NODE_INFO* sta = cast_to_sta_info()) {
            // Has to start empty: the default get_buried_suffix leaves its argument untouched, and
            // an empty text is what tells that the record has no suffix.
            std::string suffix;
            sta->get_buried_suffix(suffix);
            if (!suffix.empty()) out += "~" + suffix;
        }
    } else if (const CDB_ATOM_OTERM* oterm = get_oterm()) {
        out = oterm->get_string_hpath();
    } else {
        out = "NO_NAME";
    }
}

// Follows the same order of choices as get_node_string_name, and both names get the same buried
// suffix. Without an instance name the two results are equal.
void TDB_NODE_INFO::get_node_string_names(std::string& first, std::string& second, HDB_INSTANCE_NAME* iname) const {
    if (iname != nullptr) {
        iname->get_short_hpath_pair(first, second, HDB_HPATH_FORMAT_SHORT);
        if (const STA_NODE_INFO* sta = cast_to_sta_info()) {
            std::string suffix;
            sta->get_buried_suffix(suffix);
            if (!suffix.empty()) {
                first += "~" + suffix;
                second += "~" + suffix;
            }
        }
    } else if (const CDB_ATOM_OTERM* oterm = get_oterm()) {
        first = oterm->get_string_hpath();
        second = first;
    } else {
        first = "NO_NAME";
        second = "NO_NAME";
    }
}

// ---------------------------------------------------------------- STA_NODE_INFO
void STA_NODE_INFO::serialize(PDB_SEGMENT& segment) { xfr_sta_part(*this, segment); }
const PDB_VIRTUAL_THUNK_INFO* STA_NODE_INFO::pdb_thunk_info() const { return &s_thunk; }

// Setting an atom output terminal on a plain STA record is silently ignored, but a gate-level
// terminal is reported as an internal error.
void STA_NODE_INFO::set_oterm(CDB_SGATE_OTERM*) { TDB_FAIL("STA_NODE_INFO does not support SGATEs"); }

// Works for input and output pins alike through the virtual terminal getters, trying the output
// terminal first. Ports numbered below the atom's ordered count are single-bit: with 3 ordered
// inputs, port indices 0 to 2 give -1 and index 3 onwards gives the terminal's literal index.
int STA_NODE_INFO::get_literal_index() const {
    if (const CDB_ATOM_OTERM* oterm = get_oterm()) {
        const CDB_ATOM_NODE* atom = oterm->get_my_node();
        TDB_CHECK(atom, "atom");
        if (oterm->get_port_index() < atom->get_ordered_output_count()) return -1;
        return oterm->get_literal_index();
    }
    if (const CDB_ATOM_ITERM* iterm = get_iterm()) {
        const CDB_ATOM_NODE* atom = iterm->get_my_node();
        TDB_CHECK(atom, "atom");
        if (iterm->get_port_index() < atom->get_ordered_input_count()) return -1;
        return iterm->get_literal_index();
    }
    return -1;
}

// The base record has no terminal to ask, so both port types are the "no type" markers until a
// derived class overrides them.
DB_INPUT_PORT_TYPE STA_NODE_INFO::get_input_port_type() const { return s_max_input_port_type_enum; }
DB_OUTPUT_PORT_TYPE STA_NODE_INFO::get_output_port_type() const { return s_max_output_port_type_enum; }

void STA_NODE_INFO::get_pin_suffix(std::string& out) const {
    out = "NO_NAME";
    lower_case(out);
}

// ---------------------------------------------------------------- input pins
std::string STA_IPIN_NODE_INFO::get_iterm_suffix(const CDB_ATOM_ITERM* iterm) {
    TDB_CHECK(iterm, "iterm");
    CDB_ATOM_NODE* atom = iterm->get_my_node();
    TDB_CHECK(atom, "atom");
    const CDB_WYSIWYG_TYPE wysiwyg_type = atom->get_wysiwyg_type();
    // Both types are checked before the lookup, so a "no type" marker never becomes a cache key or
    // reaches the device tables.
    TDB_CHECK(wysiwyg_type != s_max_cdb_wysiwyg_type, "wysiwyg_type != s_max_cdb_wysiwyg_type");
    const DB_INPUT_PORT_TYPE wysiwyg_input_type = atom->get_wysiwyg_input_type(iterm->get_any_usage_as());
    TDB_CHECK(wysiwyg_input_type != s_max_input_port_type_enum, "wysiwyg_input_type != s_max_input_port_type_enum");
    std::string suffix =
        cached_suffix(suffix_caches().m_iterm, SUFFIX_KEY{wysiwyg_type, wysiwyg_input_type}, &input_port_name);
    // Only the bare port name is cached, so all bits of a bus share one entry and the index is
    // added afterwards. Port name "DATA" with literal index 3 gives "data[3]" under the default
    // setting, while an ordered input stays without brackets.
    if (iterm->get_port_index() >= atom->get_ordered_input_count())
        append_bit_index(suffix, iterm->get_literal_index());
    return suffix;
}

// Uses the atom's instance name for the path. When the atom has none the path part is empty and
// the result starts with "|", as in "|datab".
std::string STA_IPIN_NODE_INFO::get_iterm_name(const CDB_ATOM_ITERM* iterm) {
    TDB_CHECK(iterm, "iterm");
    const CDB_ATOM_NODE* atom = iterm->get_my_node();
    TDB_CHECK(atom, "atom");
    std::string name;
    if (const HDB_INSTANCE_NAME* iname = atom->get_instance_name())
        iname->get_short_hpath(name, HDB_HPATH_FORMAT_SHORT);
    return name + "|" + get_iterm_suffix(iterm);
}

void STA_IPIN_NODE_INFO::serialize(PDB_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("STA_NODE_INFO", __LINE__);
    xfr_sta_part(*this, segment);
    segment.end_object();
}
const PDB_VIRTUAL_THUNK_INFO* STA_IPIN_NODE_INFO::pdb_thunk_info() const { return &s_thunk; }

// An unbound record is a normal state here, for instance after a read, and yields the "no type"
// marker. get_pin_suffix instead requires a terminal.
DB_INPUT_PORT_TYPE STA_IPIN_NODE_INFO::get_input_port_type() const {
    if (m_iterm == nullptr) return s_max_input_port_type_enum;
    CDB_ATOM_NODE* atom = m_iterm->get_my_node();
    TDB_CHECK(atom != 0, "atom != 0");
    return atom->get_wysiwyg_input_type(m_iterm->get_any_usage_as());
}

void STA_IPIN_NODE_INFO::get_pin_suffix(std::string& out) const {
    TDB_CHECK(m_iterm, "m_iterm");
    const CDB_ATOM_NODE* atom = m_iterm->get_my_node();
    TDB_CHECK(atom, "atom");
    // Compares pointers with the terminals the atom currently lists, because a terminal can still
    // refer to an atom that no longer lists it. The terminal object itself must still exist, since
    // it is asked for its atom first.
    for (const CDB_ATOM_ITERM* iterm : atom->citerms()) {
        if (iterm == m_iterm) {
            out = get_iterm_suffix(m_iterm);
            return;
        }
    }
    out = "(deleted)";
}

// ---------------------------------------------------------------- output pins
STA_OPIN_NODE_INFO::STA_OPIN_NODE_INFO(CDB_ATOM_OTERM* oterm) : m_oterm(oterm) {
    TDB_CHECK(oterm, "oterm");
    // Taken once, at construction: a later set_oterm replaces the terminal but leaves this name as
    // it was.
    set_iname(oterm->get_instance_name());
}

// The output counterpart of get_iterm_suffix, with the output cache, the output port table and the
// ordered output count.
std::string STA_OPIN_NODE_INFO::get_oterm_suffix(const CDB_ATOM_OTERM* oterm) {
    TDB_CHECK(oterm, "oterm");
    CDB_ATOM_NODE* atom = oterm->get_my_node();
    TDB_CHECK(atom, "atom");
    const CDB_WYSIWYG_TYPE wysiwyg_type = atom->get_wysiwyg_type();
    TDB_CHECK(wysiwyg_type != s_max_cdb_wysiwyg_type, "wysiwyg_type != s_max_cdb_wysiwyg_type");
    const DB_OUTPUT_PORT_TYPE out_type = atom->get_wysiwyg_output_type(oterm->get_any_usage_as());
    TDB_CHECK(out_type != s_max_output_port_type_enum, "out_type != s_max_output_port_type_enum");
    std::string suffix = cached_suffix(suffix_caches().m_oterm, SUFFIX_KEY{wysiwyg_type, out_type}, &output_port_name);
    if (oterm->get_port_index() >= atom->get_ordered_output_count())
        append_bit_index(suffix, oterm->get_literal_index());
    return suffix;
}

std::string STA_OPIN_NODE_INFO::get_oterm_name(const CDB_ATOM_OTERM* oterm) {
    TDB_CHECK(oterm, "oterm");
    const CDB_ATOM_NODE* atom = oterm->get_my_node();
    TDB_CHECK(atom, "atom");
    std::string name;
    if (const HDB_INSTANCE_NAME* iname = atom->get_instance_name())
        iname->get_short_hpath(name, HDB_HPATH_FORMAT_SHORT);
    return name + "|" + get_oterm_suffix(oterm);
}

void STA_OPIN_NODE_INFO::serialize(PDB_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("STA_NODE_INFO", __LINE__);
    xfr_sta_part(*this, segment);
    segment.end_object();
}
const PDB_VIRTUAL_THUNK_INFO* STA_OPIN_NODE_INFO::pdb_thunk_info() const { return &s_thunk; }

DB_OUTPUT_PORT_TYPE STA_OPIN_NODE_INFO::get_output_port_type() const {
    if (m_oterm == nullptr) return s_max_output_port_type_enum;
    CDB_ATOM_NODE* atom = m_oterm->get_my_node();
    TDB_CHECK(atom != 0, "atom != 0");
    return atom->get_wysiwyg_output_type(m_oterm->get_any_usage_as());
}

// Requires a bound terminal and, unlike the input pin, does not look through the atom's terminal
// list first.
void STA_OPIN_NODE_INFO::get_pin_suffix(std::string& out) const {
    TDB_CHECK(m_oterm, "m_oterm");
    out = get_oterm_suffix(m_oterm);
}

// ---------------------------------------------------------------- buried points
STA_BURIED_NODE_INFO::STA_BURIED_NODE_INFO(const std::string& suffix) : m_suffix(suffix) {
    // Display names join path and suffix with "~", so a suffix such as "a~b" would make it unclear
    // where the path ends. Only this constructor checks; a suffix read from storage is taken as it
    // is.
    if (suffix.find('~') != std::string::npos) {
        const std::string text = "Suffix " + suffix + " contains a ~ character";
        TDB_FAIL(text.c_str());
    }
}

// The STA part comes before m_suffix, and reading relies on the same order.
void STA_BURIED_NODE_INFO::serialize(PDB_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("STA_NODE_INFO", __LINE__);
    xfr_sta_part(*this, segment);
    PDB_XFR_MEMBER(segment, m_suffix);
    segment.end_object();
}
const PDB_VIRTUAL_THUNK_INFO* STA_BURIED_NODE_INFO::pdb_thunk_info() const { return &s_thunk; }

// ---------------------------------------------------------------- text-built records
TDB_ASCII_BURIED_INFO::TDB_ASCII_BURIED_INFO(TDB_NETLIST* netlist, const char* iname_text) {
    set_iname(tdb_find_or_create_iname(netlist, iname_text, "iname != 0"));
}
// Adds no object level of its own: the stored form is just the STA_NODE_INFO level, as the class
// has no further members.
void TDB_ASCII_BURIED_INFO::serialize(PDB_SEGMENT& segment) { xfr_sta_part(*this, segment); }
const PDB_VIRTUAL_THUNK_INFO* TDB_ASCII_BURIED_INFO::pdb_thunk_info() const { return &s_thunk; }

void TDB_ASCII_IPIN_INFO::serialize(PDB_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("STA_IPIN_NODE_INFO", __LINE__);
    // The qualified call runs the base version directly; a plain serialize call would dispatch
    // back to this method and never end. The result is three nested levels below the virtual base:
    // text pin, input pin, STA part.
    STA_IPIN_NODE_INFO::serialize(segment);
    PDB_XFR_MEMBER(segment, m_pin_suffix);
    segment.end_object();
}
const PDB_VIRTUAL_THUNK_INFO* TDB_ASCII_IPIN_INFO::pdb_thunk_info() const { return &s_thunk; }

// The terminal stays null, so the record names itself from the text alone: its output port type is
// the "no type" marker and its literal index is -1. A null pin suffix becomes the empty text.
TDB_ASCII_OPIN_INFO::TDB_ASCII_OPIN_INFO(TDB_NETLIST* netlist, const char* pin_suffix, const char* iname_text)
    : m_pin_suffix(pin_suffix != nullptr ? pin_suffix : "") {
    set_iname(tdb_find_or_create_iname(netlist, iname_text, "iname != 0"));
}
void TDB_ASCII_OPIN_INFO::serialize(PDB_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("STA_OPIN_NODE_INFO", __LINE__);
    STA_OPIN_NODE_INFO::serialize(segment);
    PDB_XFR_MEMBER(segment, m_pin_suffix);
    segment.end_object();
}
const PDB_VIRTUAL_THUNK_INFO* TDB_ASCII_OPIN_INFO::pdb_thunk_info() const { return &s_thunk; }

// Neither m_name nor m_sta_type is transferred, so a newly made record that is read from storage
// has an empty name and the type TDB_BURIED_TYPE.
void TDB_MOCK_NODE_INFO::serialize(PDB_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("STA_NODE_INFO", __LINE__);
    xfr_sta_part(*this, segment);
    segment.end_object();
}
const PDB_VIRTUAL_THUNK_INFO* TDB_MOCK_NODE_INFO::pdb_thunk_info() const { return &s_thunk; }

// ---------------------------------------------------------------- records of the suite's programs
TDB_SYN_SIMPLE_IPIN_INFO::TDB_SYN_SIMPLE_IPIN_INFO() : m_iport_type(s_max_input_port_type_enum) {}
void TDB_SYN_SIMPLE_IPIN_INFO::serialize(PDB_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("STA_NODE_INFO", __LINE__);
    xfr_sta_part(*this, segment);
    PDB_XFR_MEMBER(segment, m_pin_suffix);
    segment.set_member("m_iport_type", __LINE__);
    // Transfers the enum in place as 32 bits, so DB_INPUT_PORT_TYPE must keep that size. The
    // terminal pointer m_iterm is not part of the stored form.
    segment.xfr_int32(&m_iport_type);
    segment.end_object();
}
const PDB_VIRTUAL_THUNK_INFO* TDB_SYN_SIMPLE_IPIN_INFO::pdb_thunk_info() const { return &s_thunk; }

// m_oport_type has no initializer in the class, so without this it would be indeterminate until
// set_output_port_type or a read.
TDB_SYN_SIMPLE_OPIN_INFO::TDB_SYN_SIMPLE_OPIN_INFO() : m_oport_type(s_max_output_port_type_enum) {}
void TDB_SYN_SIMPLE_OPIN_INFO::serialize(PDB_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("STA_NODE_INFO", __LINE__);
    xfr_sta_part(*this, segment);
    PDB_XFR_MEMBER(segment, m_pin_suffix);
    segment.set_member("m_oport_type", __LINE__);
    segment.xfr_int32(&m_oport_type);
    segment.end_object();
}
const PDB_VIRTUAL_THUNK_INFO* TDB_SYN_SIMPLE_OPIN_INFO::pdb_thunk_info() const { return &s_thunk; }

// Like the text-built buried record, this stores the STA level alone, without a level for its own
// class.
void TDB_SYN_SIMPLE_BURIED_INFO::serialize(PDB_SEGMENT& segment) { xfr_sta_part(*this, segment); }
const PDB_VIRTUAL_THUNK_INFO* TDB_SYN_SIMPLE_BURIED_INFO::pdb_thunk_info() const { return &s_thunk; }

// A port record carries both an input and an output type; whichever is not set afterwards keeps
// its "no type" marker.
TDB_SYN_SIMPLE_PORT_INFO::TDB_SYN_SIMPLE_PORT_INFO()
    : m_iport_type(s_max_input_port_type_enum), m_oport_type(s_max_output_port_type_enum) {}
// No pin suffix is stored because the class has none: get_pin_suffix falls back to the base
// result, "no_name" under the default setting.
void TDB_SYN_SIMPLE_PORT_INFO::serialize(PDB_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("STA_NODE_INFO", __LINE__);
    xfr_sta_part(*this, segment);
    segment.set_member("m_iport_type", __LINE__);
    segment.xfr_int32(&m_iport_type);
    segment.set_member("m_oport_type", __LINE__);
    segment.xfr_int32(&m_oport_type);
    segment.end_object();
}
const PDB_VIRTUAL_THUNK_INFO* TDB_SYN_SIMPLE_PORT_INFO::pdb_thunk_info() const { return &s_thunk; }

// ---------------------------------------------------------------- record handles
template <class T>
void TDB_INFO_HANDLE<T>::operator<<(PDB_BASE_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("m_ptr", __LINE__);
    // The pointer is transferred as an owned one, matching the handle's destructor, which deletes
    // the record. T::s_thunk names the base class of the handle, while the record itself may be of
    // any class derived from it.
    segment.xfr_owned_ptr(m_ptr, T::s_thunk);
    segment.end_object();
}
// The body of operator<< is visible only in this source file, so a handle of another record type
// needs its own instantiation line here or its users will not link.
template void TDB_INFO_HANDLE<TDB_NODE_INFO>::operator<<(PDB_BASE_SEGMENT& segment);
template void TDB_INFO_HANDLE<TDB_CELL_INFO>::operator<<(PDB_BASE_SEGMENT& segment);
