// The root, its debug streams and the printers of the model's value types.
#include "ddb/asmmdb/asmmdb_util.h"

#include "ddb/asmmdb/asmmdb_check.h"
#include "ddb/asmmdb/asmmdb_name_convert.h"
#include "platform/gen/gen_string.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_vdebug_impl.h"

// Implements the root's debug streams, prints the model's value types and translates names between
// a hierarchical spelling such as a[3]/b and a flat one such as a_3___b. Stream text arrives in
// the buffer's overflow one character at a time and leaves as whole lines. Printers of composite
// types go through the printer of the enum they contain. Flattening a value reuses the name
// conversion to build its prefix. The root and the name converter are function-local statics,
// handed out by address.
#define ASMMDB_SOURCE_UNIT "ddb/asmmdb/asmmdb_util"

namespace {

MEM_INITIALIZER s_mem_initializer("ASMMDB");

// The enumerator is the bit index, matching asmmdb_nspace_set_has: CRAM (2) gives 4 and ERAM (4)
// gives 16, so the set of both is 20.
constexpr ASMMDB_NSPACE_SET bit(IASMMDB::NSPACE_TYPE nspace) { return ASMMDB_NSPACE_SET(1) << nspace; }

}  // namespace

// ---------------------------------------------------------------- debug streams

ASMMDB_VDEBUG_BUF::ASMMDB_VDEBUG_BUF(MSG_D_LEVEL level) : m_mutex(thr_mutex_create()), m_level(level) {}

ASMMDB_VDEBUG_BUF::~ASMMDB_VDEBUG_BUF() { thr_mutex_destroy(m_mutex); }

// Collects characters until a newline, which is itself not stored. Sync is not overridden, so
// flushing the stream does not send a partial line.
int ASMMDB_VDEBUG_BUF::overflow(int c) {
    thr_mutex_lock(m_mutex);
    int result = c;
    if (traits_type::eq_int_type(c, traits_type::eof())) {
        // An end-of-file argument carries no character. Returning 0 reports success, since
        // returning eof would tell the stream that the write failed.
        result = 0;
    } else if (c == '\n') {
        // The line is passed as an argument, not as the format, so a percent sign in the text is
        // printed as it stands.
        msg_vdebug_impl(m_level, "%s", m_line.c_str());
        m_line.clear();
    } else {
        m_line.push_back(traits_type::to_char_type(c));
    }
    thr_mutex_unlock(m_mutex);
    return result;
}

// The base class is constructed before m_buf exists, so it starts with a null buffer, which sets
// badbit. The rdbuf call attaches the finished buffer and also clears that state; without it all
// output would be discarded.
ASMMDB_VDEBUG_STREAM::ASMMDB_VDEBUG_STREAM(MSG_D_LEVEL level) : std::ostream(nullptr), m_buf(level) { rdbuf(&m_buf); }

ASMMDB_VDEBUG_STREAM::~ASMMDB_VDEBUG_STREAM() = default;

// ---------------------------------------------------------------- the root

ASMMDB::ASMMDB()
    : m_nspaces_cram(bit(CRAM)),
      m_nspaces_cram_eram(bit(CRAM) | bit(ERAM)),
      m_nspaces_cff(bit(CFF)),
      m_nspaces_option(bit(OPTION)),
      m_nspaces_cff_mcu(bit(CFF) | bit(MCU)),
      m_nspaces_iocsr(bit(IOCSR)),
      m_nspaces_beadbus(bit(BEADBUS)),
      m_nspaces_cram_hipi(bit(CRAM) | bit(HIPI)),
      m_nspaces_eram(bit(ERAM)),
      m_nspaces_plmm(bit(PLMM)),
      m_nspaces_plmm2(bit(PLMM2)),
      m_nspaces_mmr(bit(MMR)),
      m_nspaces_beadbus_ext(bit(BEADBUS) | bit(BEADBUS2) | bit(BEADBUS3)),
      m_debug_min(MSG_D_LEVEL_0),
      m_debug_med(MSG_D_LEVEL_2),
      m_debug_max(MSG_D_LEVEL_4),
      m_vdebug(&m_debug_med) {}

ASMMDB& ASMMDB::get_instance() {
    // The language guarantees a single construction even when several threads make the first call
    // at once.
    static ASMMDB s_instance;
    return s_instance;
}

IASMMDB* asmmdb_get_iasmmdb() { return &ASMMDB::get_instance(); }

// ---------------------------------------------------------------- printers

std::ostream& operator<<(std::ostream& os, IASMMDB::NSPACE_TYPE nspace) {
    // Indexed by the enumerator's value, so the order of the texts must follow NSPACE_TYPE.
    static const char* const s_texts[] = {"Option",  "Shadow Option", "CRAM",  "CFF",  "ERAM", "MCU",
                                          "BEADBUS", "HIPI",          "IOCSR", "PLMM", "MMR",  "PLMM2"};
    std::uint32_t const value = nspace;
    return os << (value < std::size(s_texts) ? s_texts[value] : "<UNDEFINED>");
}

std::ostream& operator<<(std::ostream& os, ASMMDB_TYPE_DPOS pos) {
    // A stored value of 162 is 5 * 32 + 2, so it prints as CRAM:5.
    return os << pos.get_nspace() << ":" << pos.get_offset();
}

std::ostream& operator<<(std::ostream& os, const ASMMDB_TYPE_BPOS& pos) {
    switch (pos.m_size) {
        case 1:
            return os << "[" << pos.m_a << "," << pos.m_b << "]";
        case 2:
            return os << "(" << pos.m_a << "," << pos.m_b << ")";
        // A default-constructed position has size 0 and ends here too: the size must be set before
        // printing.
        default:
            ASMMDB_FAIL("Should not reach here");
    }
}

std::ostream& operator<<(std::ostream& os, IASMMDB::BIT_VALUE value) {
    static const char* const s_texts[] = {" X ", "<0>", "<1>", " 0 ", " 1 "};
    std::uint32_t const index = value;
    // Unlike the name-space printer, a value out of range fails the check instead of printing a
    // placeholder. The texts are all three characters wide, so printed bits line up.
    ASMMDB_CHECK(index < std::size(s_texts), "Should not reach here");
    return os << s_texts[index];
}

std::ostream& operator<<(std::ostream& os, ASMMDB_ITYPE_FACTORY_REGISTRY::POF_STATUS status) {
    switch (status) {
        case ASMMDB_ITYPE_FACTORY_REGISTRY::DISABLED:
            return os << "DISABLED";
        case ASMMDB_ITYPE_FACTORY_REGISTRY::INTERNAL:
            return os << "INTERNAL";
        case ASMMDB_ITYPE_FACTORY_REGISTRY::ENABLED:
            return os << "ENABLED";
        default:
            return os << "UNKNOWN";
    }
}

std::ostream& operator<<(std::ostream& os, ASMMDB_ITYPE_SECTOR_ID::SECTOR_TYPE type) {
    static const char* const s_texts[] = {"CORE", "HSSI", "IO",  "AIB", "UIB", "ESRAM", "HBM",
                                          "GPIO", "PIO",  "SDM", "DIB", "ICA", "HNOC",  "MAX_TYPE"};
    std::uint32_t const value = type;
    return os << (value < std::size(s_texts) ? s_texts[value] : "UNKNOWN_SECTOR_TYPE");
}

std::ostream& operator<<(std::ostream& os, const ASMMDB_ITYPE_SECTOR_ID& id) {
    return os << "sector_id=" << id.get_type() << " x0=" << id.get_x0() << " x1=" << id.get_x1();
}

// ---------------------------------------------------------------- name conversion

std::string ASMMDB_TYPE_NAME_CONVERT::hier_to_flat_name(const std::string& name) const {
    const std::size_t last = name.rfind('/');
    // A name without a slash is returned as it is, brackets included.
    if (last == std::string::npos) return name;
    std::string flat;
    flat.reserve(name.size() + 8);
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = name.find_first_of("/[]", from);
        // Only the part up to the last slash is rewritten; an index in the final component keeps
        // its brackets. So a[3]/b/c[1] becomes a_3___b__c[1].
        if (at == std::string::npos || at > last) break;
        flat.append(name, from, at - from);
        switch (name[at]) {
            case '/':
                flat += "__";
                break;
            case '[':
            case ']':
                flat += '_';
                break;
            default:
                ASMMDB_FAIL("Should not reach here");
        }
        from = at + 1;
    }
    flat.append(name, from, std::string::npos);
    return flat;
}

// Turns each double underscore into a slash. For a_3___b the first pair is at 3, the third
// underscore moves the split to 4, and the result is a_3_/b. Only the two block types below get
// their brackets back; for the others the index keeps its underscores.
std::string ASMMDB_TYPE_NAME_CONVERT::flat_to_hier_name(const std::string& block_type, const std::string& flat) const {
    std::string hier;
    hier.reserve(flat.size());
    std::size_t from = 0;
    for (;;) {
        std::size_t at = flat.find("__", from);
        if (at == std::string::npos) break;
        // a_3___c: the first of three underscores closes the index on the left.
        if (at + 2 < flat.size() && flat[at + 2] == '_') ++at;
        hier.append(flat, from, at - from);
        hier += '/';
        from = at + 2;
    }
    hier.append(flat, from, std::string::npos);

    if (block_type == "hssi_aux_bot" || block_type == "io_aux_bot") {
        // Static, so the flag outlives the call and is shared by both block types.
        static bool was_printed = false;
        msg_print_hack_warning(&was_printed, ASMMDB_MODULE_TAG, ASMMDB_SOURCE_UNIT, 590, "the assembler team", 142692,
                               "special case hssi_aux_bot and io_aux_bot names");
        for (std::size_t u = 0; u < hier.size(); ++u) {
            if (hier[u] != '_') continue;
            // An underscore can close an index only at the end of a component, that is, before a
            // slash or at the end of the name.
            if (u + 1 != hier.size() && hier[u + 1] != '/') continue;
            // Walk left over the index digits, never below position 1.
            if (u < 2) continue;
            std::size_t j = u - 1;
            bool digits = false;
            while (j > 1 && hier[j] >= '0' && hier[j] <= '9') {
                --j;
                digits = true;
            }
            // At least one digit with an underscore on its left is required, so a_3_/b becomes
            // a[3]/b while ab_/c stays unchanged. Replacing one character by another keeps the
            // length and the loop's positions valid.
            if (digits && hier[j] == '_') {
                hier[j] = '[';
                hier[u] = ']';
            }
        }
    }
    return hier;
}

std::vector<std::string> ASMMDB_TYPE_NAME_CONVERT::flat_to_hier_names(const std::string& block_type,
                                                                      const std::vector<std::string>& flats) const {
    std::vector<std::string> out;
    out.reserve(flats.size());
    for (const std::string& flat : flats) out.push_back(flat_to_hier_name(block_type, flat));
    return out;
}

// Upper-cases the value and puts the flattened path of its name in front. With name a[3]/mode and
// value fast, the flat name is a_3___mode and the result A_3___FAST.
std::string ASMMDB_TYPE_NAME_CONVERT::hier_to_flat_value(const std::string& name, const std::string& value) const {
    std::string upper = value;
    stl_toupper(upper);
    static const char* const s_plain[] = {
        "ON", "OFF", "TRUE", "FALSE", "ENABLE", "DISABLE", "RESERVED_SIM_DIR_SETTING"};
    // These common settings are returned without a prefix, whatever the name is.
    for (const char* plain : s_plain)
        if (upper == plain) return upper;
    const std::string flat = hier_to_flat_name(name);
    // Searching from the right finds the last pair of the three underscores, so the one closing
    // the index stays in the prefix. A flat name without a pair gives an empty prefix, and the
    // upper-cased value is returned alone.
    const std::size_t last = flat.rfind("__");
    std::string prefix = last == std::string::npos ? std::string() : flat.substr(0, last);
    if (!prefix.empty()) prefix += "__";
    stl_toupper(prefix);
    return prefix + upper;
}

std::string ASMMDB_TYPE_NAME_CONVERT::flat_to_hier_value(const std::string& value) const {
    // Drops everything through the last double underscore: A_3___FAST gives FAST. The upper case
    // stays, so the original spelling of a value does not come back.
    const std::size_t last = value.rfind("__");
    return last == std::string::npos ? value : value.substr(last + 2);
}

std::vector<std::string> ASMMDB_TYPE_NAME_CONVERT::flat_to_hier_values(const std::vector<std::string>& values) const {
    std::vector<std::string> out;
    out.reserve(values.size());
    // Results keep the order and number of the inputs, duplicates included.
    for (const std::string& value : values) out.push_back(flat_to_hier_value(value));
    return out;
}

const ASMMDB_ITYPE_NAME_CONVERT* asmmdb_get_name_convert() {
    // Every call returns the same object, which lives until process exit; callers must not delete
    // it.
    static const ASMMDB_TYPE_NAME_CONVERT s_convert;
    return &s_convert;
}
