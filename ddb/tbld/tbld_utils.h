// The timing-builder data: per-device delay scalings, per-device timing
// constants and per-family corner mappings, which the routing-delay code looks
// up by corner key.
//
// Model
// -----
// - A corner key (TBLD_CORNER_KEY) is (speed grade, voltage, temperature,
//   grade revision); grade revision 36 stands for every revision. Its key
//   string is "%s %s %d %s" with the device database's names and "ALL" for
//   revision 36 (TBLD_CORNER::get_key_string / split_key_string).
// - Each of the three classes keeps one shared instance at a time in a slot
//   guarded by its own mutex (`obtain_instance`): a request for another device
//   (family) builds a new instance and replaces the slot's; callers holding
//   the old one keep it alive. An instance is filled, in this order, from the
//   installed archive "<ddb folder>/ddb_<lower-case name><suffix>.ddb", the
//   extra archive a setting names and the CSV table a setting names; it is
//   read-only afterwards.
// - The three CSV tables share one grammar, read by
//   TBLD_UTILS::parse_input_file: a header line (upper-cased, split at ",",
//   trimmed), five key columns DEVICE, SPEEDGRADE, VOLTAGE, TEMPERATURE and
//   GRADE REVISION whose cells are case-insensitive ECMAScript expressions
//   that must match a whole name, and data columns right of the right-most
//   key column. "#" lines and empty lines are skipped; a cell "^" repeats the
//   cell above. The reader hands back, per corner key of the device, the data
//   rows that select it, in file order, each with its 1-based line number.
// - Archive loaders pass each key through the current-part filter
//   (TBLD_UTILS::PART_FILTER): keys of another grade revision, or whose timing
//   model the current part does not offer, are dropped; a specific part's
//   grade revision replaces the key's.
//
//     std::shared_ptr<TBLD_SCALING_INTERFACE> s = TBLD_SCALING_INTERFACE::obtain_instance(DEV_DEVICE_SYN_W930);
//     TBLD_CORNER_KEY corner{DEV_SPEED_52, DEV_VOLTAGE_VID2, 100, DEV_GRADE_REVISION_A};
//     auto& list = s->get_scaling_list({corner, DEV_ELEMENT_H_WIRE, TBLD_SCALING_INTERFACE::RCT}, 1,
//                                      TBLD_SCALING_INTERFACE::MULTIPLICATIVE);
//
// Failures are internal errors (module "TBLD"). A table cell that does not
// convert, an invalid selector expression and a line too short for its key
// columns are VELMORA_EXCEPTIONs naming the file and the line; the read stops
// and `obtain_instance` keeps its slot as it was.
#pragma once

#include "ddb/tbld/tbld_fwd.h"
#include "ktl/ktl_fwd.h"
#include "ktl/ktl_hash_lite_sys.h"
#include "ktl/ktl_ops.h"
#include "platform/cfg/cfg_ini.h"
#include "platform/dev/dev_fwd.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/pdb_segment.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

// Hash and equality of the library's tuple keys: the fields combined in
// order from 0, h = h ^ (field + 0x9e3779b9 + (h << 6) + (h >> 2)), a nested
// tuple by its own hash, texts by the KTL_OPS text hash, symbols by id.
struct TBLD_KEY_OPS {
    template <class T>
    static std::uint32_t hash(const T& value) noexcept {
        if constexpr (requires { std::tuple_size<T>::value; }) {
            std::uint32_t h = 0;
            std::apply([&h](const auto&... fields) { ((h ^= hash(fields) + 0x9e3779b9u + (h << 6) + (h >> 2)), ...); },
                       value);
            return h;
        } else if constexpr (std::is_same_v<T, std::string>) {
            return KTL_OPS<std::string>::hash(value);
        } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
            return static_cast<std::uint32_t>(value);
        } else {
            return static_cast<std::uint32_t>(value.get_symbol().get_id());
        }
    }
    template <class T>
    static bool equal(const T& a, const T& b) noexcept {
        return a == b;
    }
};

// The corner key's text form.
struct TBLD_CORNER {
    // "%s %s %d %s": speed grade, voltage, temperature, grade revision ("ALL" for 36).
    static std::string get_key_string(const TBLD_CORNER_KEY& key);
    // The inverse: exactly four blank-separated tokens (else an internal
    // error naming the count), the temperature token of "+-0123456789" only.
    static TBLD_CORNER_KEY split_key_string(const std::string& text);

    // "sta_allow_hidden_speedgrades": the current-part filter keeps keys the part does not offer.
    static CFG_INI_BOOL s_allow_hidden_speedgrades;
};

// A data row of a timing-builder table: one text per data column, and the
// file line (1-based, every line counted) it came from.
struct TBLD_INPUT_ROW : std::vector<std::string> {
    int m_line = 0;
};

namespace TBLD_UTILS {

extern const std::string REUSE_CHAR;  // "^"
extern const std::string DELIM_CHAR;  // ","
extern const std::string DEV_ID;      // "DEVICE"
extern const std::string SPEED_ID;    // "SPEEDGRADE"
extern const std::string VOLT_ID;     // "VOLTAGE"
extern const std::string TEMP_ID;     // "TEMPERATURE"
extern const std::string GRADE_ID;    // "GRADE REVISION"

using INPUT_MAP = KTL_HASH_LITE<TBLD_CORNER_KEY, std::vector<TBLD_INPUT_ROW>, TBLD_KEY_OPS>;

// Reads a timing-builder table for `device`: the rows that apply to each of
// the device's corners to build, and the data columns' header names in
// `header` (replacing its content). `dump_file` is not used. With
// `grade_revision_flag` off, a match-all GRADE REVISION cell yields the ALL
// grade revision alone.
INPUT_MAP parse_input_file(DEV_DEVICE_ENUM device, const std::string& path, const std::string& dump_file,
                           std::vector<std::string>& header, bool grade_revision_flag);

// The position of the right-most header column named `name`; -1 without one.
int find_column(const std::vector<std::string>& header, const char* name);

// The "^" repeat rule for column `column`: current takes the row's cell, or
// the remembered value when the cell is "^"; remembered takes current.
template <class C>
void update_regexes(C& remembered, C& current, const std::vector<std::string>& row, std::size_t column) {
    if (row[column] == REUSE_CHAR) {
        current[column] = remembered[column];
    } else {
        current[column] = row[column];
    }
    remembered[column] = current[column];
}

// A compiled key cell of a table: the expression, read case-insensitive in
// the ECMAScript grammar, must match a whole name. It keeps the table cell it
// came from for the error of a match the engine gives up on.
class SELECTOR {
  public:
    SELECTOR(std::shared_ptr<const KTL_REGEXP> regexp, std::string expression, std::string file, int line);
    // Whether `name` matches as a whole; a match whose backtracking exceeds
    // the engine's bounds is a VELMORA_EXCEPTION naming the table cell.
    bool matches(std::string_view name) const;

  private:
    std::shared_ptr<const KTL_REGEXP> m_regexp;
    std::string m_expression;
    std::string m_file;
    int m_line;
};

// The selectors of one table read, each expression compiled once.
class SELECTOR_CACHE {
  public:
    const SELECTOR& get(const std::string& expression, const std::string& file, int line);
    // The element kinds an expression selected from a candidate list before
    // (process_entry keeps them: a table repeats its selectors row after row,
    // and matching one against every kind name is the reader's main cost);
    // null when this expression has not been matched against `candidates`.
    const std::vector<DEV_ELEMENT_ENUM>* find_kinds(const std::string& expression,
                                                    const std::vector<DEV_ELEMENT_ENUM>& candidates) const;
    void keep_kinds(const std::string& expression, const std::vector<DEV_ELEMENT_ENUM>& candidates,
                    std::vector<DEV_ELEMENT_ENUM> kinds);

  private:
    KTL_HASH_LITE<std::string, SELECTOR> m_compiled;
    const std::vector<DEV_ELEMENT_ENUM>* m_kind_candidates = nullptr;
    KTL_HASH_LITE<std::string, std::vector<DEV_ELEMENT_ENUM>> m_kinds;
};

// Appends the candidates whose base-10 text `expression` matches as a whole
// (case-insensitive); "Passed in empty regex!" for an empty expression.
// `file` and `line` name the table cell for an expression that does not compile.
void process_entry(std::vector<int>& out, const std::string& expression, const std::vector<int>& candidates,
                   const std::string& file = std::string(), int line = 0);
// The same over element kinds, matched by their symbol names; a candidate 0
// or not below the generic element count is "Invalid element %d".
void process_entry(std::vector<DEV_ELEMENT_ENUM>& out, const std::string& expression,
                   const std::vector<DEV_ELEMENT_ENUM>& candidates, const std::string& file = std::string(),
                   int line = 0, SELECTOR_CACHE* cache = nullptr);

// The four texts that select everything: ".*", "^.*$", "^.*", ".*$".
bool is_match_all(const std::string& cell);

// A selector compiled case-insensitive (ECMAScript). An expression that does
// not compile is a VELMORA_EXCEPTION naming `file` and `line` (line 0: no file context).
SELECTOR compile_selector(const std::string& expression, const std::string& file, int line);

// Throws the VELMORA_EXCEPTION of a bad table cell: "<file>", line <line>: <what>.
[[noreturn]] void throw_table_error(const std::string& file, int line, const std::string& what);
// The text of the error above, for tests.
const VELMORA_ERRC& table_errc();

std::string to_upper(std::string text);
std::string to_lower(std::string text);
std::string trim(const std::string& text);
// Splits at every occurrence of `separator`; adjacent separators give empty pieces.
std::vector<std::string> split(const std::string& text, char separator);

// The current-part filter of the archive loaders, computed once per load.
class PART_FILTER {
  public:
    explicit PART_FILTER(DEV_FAMILY_ENUM family);
    // False: drop the key. True: store it under `key` (its grade revision
    // replaced by the part's when the part has one).
    bool apply(TBLD_CORNER_KEY& key) const;
    DEV_PART_ENUM part() const { return m_part; }
    DEV_GRADE_REVISION_ENUM grade_revision() const { return m_grade_revision; }

  private:
    DEV_FAMILY_ENUM m_family;
    DEV_PART_ENUM m_part;
    DEV_GRADE_REVISION_ENUM m_grade_revision;
};

// The current device's base device; DEV_DEVICE_INVALID when none is current.
DEV_DEVICE_ENUM current_base_device();

// "<folder>/ddb_<lower-case name><suffix>" for the installed archives.
std::string installed_archive_base(const std::string& folder, const std::string& name, const char* suffix);

// How an instance whose table is on is filled at start-up: from the installed
// archive of its device or family when that archive exists (`m_load_installed`
// with its base path, installed_archive_base with `m_suffix`), then from the
// extra archive and the CSV table the settings name (`m_load_named`). With
// `m_debug` on, "Approximate size for <m_what> on <lower-case name>: N bytes"
// (N from `m_size`) is said at debug level 2.
struct FILL_STEPS {
    const char* m_suffix = "";
    const char* m_what = "";
    std::function<void(const std::string& base)> m_load_installed;
    std::function<void()> m_load_named;
    bool m_debug = false;
    std::function<std::uint64_t()> m_size;
};
void fill_instance(DEV_DEVICE_ENUM device, const FILL_STEPS& steps);
void fill_instance(DEV_FAMILY_ENUM family, const FILL_STEPS& steps);

// Writes `lines` sorted byte-wise, one per line, flushing after each.
void write_sorted_lines(std::ostream& out, std::vector<std::string>& lines);

// Opens `path` for the dump of a table read and writes `dump` into it.
template <class DUMP>
void write_dump_file(const std::string& path, DUMP&& dump);

// Reads the archive at `path` (without ".ddb" or with it) into a new object;
// `object` is freed first; it stays null when the archive holds no root object.
template <class T>
void read_ddb(T*& object, const std::string& path);
// The root object of the archive at `path`, owned by the caller; an archive
// without one is the internal error "pdb_result" of `unit` at `line`.
template <class T>
std::unique_ptr<T> read_root(const std::string& path, const char* unit, int line);
// Whether a setting names an extra archive to read; an empty one is said at
// debug level 2 when `debug` is on.
bool names_archive(const std::string& path, bool debug);
// Writes `object` as the root of the archive at `path` (".ddb" added).
template <class T>
void write_ddb(const T& object, const std::string& path);

}  // namespace TBLD_UTILS

#include "ddb/tbld/tbld_utils_sys.h"
