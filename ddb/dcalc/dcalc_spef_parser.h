// The parasitics reader: one SPEF file (the IEEE 1481 subset below) into the
// Liberty database's store of tokens and groups.
//
// Model
// - The root group of the parse receives one header group per "*SPEF" line.
//   A header group holds a leaf per header line ("SPEF", "cell" for
//   *DESIGN, then "default_operating_conditions" and "delay_type" given by
//   the caller, "DATE", ...) and one net group per recorded *D_NET.
// - A net group holds "net" and "total_capacitance", then one group per
//   recorded *CONN, *CAP and *RES line:
//     connection   [internal_connection | pexternal_connection |
//                   internal_pnode_name], [direction], driver...
//     capacitance  cap_id, node, [related_node], capacitance
//     resistance   res_id, node, related_node, resistance, [sc_<index>...]
// - Values are converted on the way: capacitances to pF (couplings also
//   scaled by the decoupling factor), resistances to kΩ, written "%g" of the
//   single-precision result. Name-map indices ("*12") are replaced by their
//   names; under a hierarchy mapping names lose the block's instance prefix;
//   nets of the drop list are never named, so never recorded.
// - Names are written in one syntax whatever the header declares: the
//   *DIVIDER character becomes '/', the *DELIMITER character ':' and the
//   *BUS_DELIMITER pair '[' ']'; escapes (a backslash and the character
//   after it) stay as they are, and a ':' that is no delimiter in the file
//   gains one (see find_parasitic_pin_delimiter).
// - Sections: header (state 1), *NAME_MAP (2), *PORTS (3), *D_NET (4, net
//   state 1 *CONN, 2 *CAP, 3 *RES), *VARIATION_PARAMETERS (5). *PORTS is
//   optional: a *D_NET may follow the header or the name map directly.
//
// The file is read once, in blocks of 64 KiB (or of a smaller file's size)
// whose lines are handled in place; a line keeps no "\r" of a CRLF end, '@'
// reads as '_', "//" starts a comment.
//
// Failures: a file that cannot be opened (a name not ending ".bz2"), and
// anything that is not a regular file (a folder, FIFO, device or socket,
// refused before a byte is read), gives false and records nothing, after
// posting MSG_DCALC::E::READ_FAILED (file, line 0, "can't open file: ", the
// name and why). Every other failure frees the groups the read made and goes through
// dcalc_read_failed (file, 1-based line, reason): the read error is posted
// and MSG_READ_ERROR_EXCEPTION thrown, so the command that read fails and
// the process goes on. Besides the format's own refusals, a line longer
// than 1 MiB, a NUL byte, a number that does not read to the end of its
// word, a value that is NaN or beyond the float range, a negative
// capacitance or resistance, a unit line that is not a positive number and
// its quantity's unit (S, F, OHM, H or HENRY, each its base unit alone or
// after a prefix letter f p n u m k: "1 F" is a farad, "1 FF" a
// femtofarad), a capacitance or resistance other than 0 in a file whose
// header names no *C_UNIT or *R_UNIT, a *CONN, *CAP, *RES or *END line
// outside a net (its *D_NET line missing), a reduced or physical net
// (*R_NET, *R_PNET, *D_PNET) and a net given twice under one cell are
// refused with their line.
//
//     DCALC_SPEF_PARSER parser("top.spef", 1.0f, op_cond, delay_type);
//     parser.m_decoupling_factors = &factors;
//     if (!parser.parse_file(mgr)) ...     // cannot be opened
#pragma once

#include <cstdint>
#include <string>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "ddb/dcalc/dcalc_bounds.h"
#include "ddb/dcalc/dcalc_liberty_fwd.h"
#include "ddb/dcalc/dcalc_liberty_parser.h"
#include "ddb/dcalc/dcalc_timing_liberty_db.h"
#include "ktl/ktl_dense_hash.h"
#include "ktl/ktl_hash_lite_sys.h"

class KTL_REGEXP;

// The role of a character in a name (`resolve_keyword_name`).
enum VALID_CHARACTER_TYPE : std::int32_t {
    INDEX_MARKER = 0,        // '*', starts a name-map index
    NAME_CHAR = 1,           // letters, digits, '_'
    DIVIDER_CHAR = 2,        // the *DIVIDER characters
    DELIMITER_CHAR = 3,      // the *DELIMITER characters
    BUS_DELIMITER_CHAR = 4,  // the *BUS_DELIMITER characters
};

// The line of every *D_NET a read recorded, by the tokens of its design's
// cell and its name: kept by the builder after the read, for the messages
// of the nets it builds.
struct DCALC_SPEF_NET_LINES {
    using LINES = std::map<const DCALC_LIBERTY_TOKEN*, KTL::DENSE_HASH<const DCALC_LIBERTY_TOKEN*, int>>;
    // The net's line, 0 when none was recorded.
    static int find(const LINES& lines, const DCALC_LIBERTY_TOKEN* cell, const DCALC_LIBERTY_TOKEN* net);
    int line(const DCALC_LIBERTY_TOKEN* cell, const DCALC_LIBERTY_TOKEN* net) const { return find(m_lines, cell, net); }
    LINES m_lines;
};

class DCALC_SPEF_PARSER {
  public:
    DCALC_SPEF_PARSER(const char* file_name, float default_decoupling_factor, std::string& operating_condition,
                      std::string& delay_type);
    DCALC_SPEF_PARSER(const DCALC_SPEF_PARSER&) = delete;
    DCALC_SPEF_PARSER& operator=(const DCALC_SPEF_PARSER&) = delete;
    ~DCALC_SPEF_PARSER();

    // Reads the whole file into `db` (one new root group); false when it
    // cannot be opened, true after a complete file.
    bool parse_file(DCALC_LIBERTY_DB_MGR& db);
    // Prints the parser's state on standard output.
    void dump_parser() const;
    // The nominal value of a variation parameter, -1 when none was declared.
    float test_get_variation_parameter(const std::string& name) const;
    // After a read: the line of the net whose cell and name are the tokens
    // given (0 when the read recorded no such net), and the cell token and
    // line of every *DESIGN read, in file order.
    int net_line(const DCALC_LIBERTY_TOKEN* cell, const DCALC_LIBERTY_TOKEN* net) const;
    // The lines of the nets read, moved out of the parser.
    std::shared_ptr<DCALC_SPEF_NET_LINES> take_net_lines();
    std::vector<std::pair<const DCALC_LIBERTY_TOKEN*, int>> m_design_lines;

    const char* m_file_name;
    std::int32_t m_global_state = 0;
    std::int32_t m_net_state = 0;
    KTL_HASH_LITE<char, VALID_CHARACTER_TYPE> m_valid_characters;
    KTL_HASH_LITE<std::string, float>* m_decoupling_factors = nullptr;
    std::vector<std::string>* m_spef_hierarchy = nullptr;
    std::vector<std::string>* m_spef_droplist = nullptr;
    float m_time_unit_multiplier = 0.0f;
    float m_capacitance_unit_multiplier = 0.0f;
    float m_resistance_unit_multiplier = 0.0f;
    float m_inductance_unit_multiplier = 0.0f;
    float m_default_decoupling_factor;
    // The name-map entries whose index is not kept by number (see
    // `mapped_name_slot`); `name_map_size` counts them all.
    KTL_HASH_LITE<std::string, std::string> m_name_map;
    std::size_t name_map_size() const { return m_name_count; }
    KTL_HASH_LITE<std::string, float> m_variation_parameters;
    bool m_has_crt1 = false;
    bool m_has_crt2 = false;
    DCALC_PARSE_CONTEXT m_parse_context;
    std::string m_operating_condition;
    std::string m_delay_type;

  private:
    // The words of a line, as views into the line.
    using WORDS = std::vector<std::string_view>;

    void handle_line(std::string_view line, DCALC_LIBERTY_DB_MGR& db);
    void handle_header_entry(const std::string& key, std::string& value, DCALC_LIBERTY_DB_MGR& db);
    void handle_name_map_entry(std::string_view index, std::string_view name);
    void handle_variation_parameter_entry(const WORDS& declaration_parameters);
    // The keyword with its name-map references replaced, in the tree's
    // syntax: the keyword itself when it holds none (and the file's syntax
    // is the tree's), else the text built in `buffer`; `hash` is set to the
    // result's `DCALC_LIBERTY_TOKEN_TABLE::text_hash`.
    std::string_view resolve_keyword_name(std::string_view keyword, std::string& buffer, std::uint64_t& hash) {
        const std::string_view name = resolve_indices(keyword, buffer, hash);
        return m_rewrite_names && !name.empty() ? tree_name(name, buffer, hash) : name;
    }
    std::string_view resolve_keyword_name(std::string_view keyword, std::string& buffer) {
        std::uint64_t hash = 0;
        return resolve_keyword_name(keyword, buffer, hash);
    }
    // The keyword with its name-map references replaced, in the file's own
    // syntax (as above).
    std::string_view resolve_indices(std::string_view keyword, std::string& buffer, std::uint64_t& hash);
    // A header line of the divider, the delimiter or the bus delimiters:
    // the characters names are written with from here on.
    void declare_name_syntax(const std::string& key, const std::string& value);
    // `name` in the tree's syntax, built in `buffer`, with its hash.
    std::string_view tree_name(std::string_view name, std::string& buffer, std::uint64_t& hash);
    // A mapped name with its `text_hash`; the text is null for an index
    // that is not mapped. `m_in_map` tells a name of `m_name_map` from one
    // kept in `m_name_texts`.
    struct MAPPED_NAME {
        const char* m_text = nullptr;
        std::uint32_t m_size = 0;
        bool m_in_map = false;
        std::uint64_t m_hash = 0;
    };
    MAPPED_NAME find_mapped_name(std::string_view index);
    // The place in `m_mapped_names` of an index "*<number>" (null for any
    // other index, or a number past the bound).
    MAPPED_NAME* mapped_name_slot(std::string_view index);
    // Forgets every name-map entry (a new header starts a new map).
    void clear_name_map();
    // A copy of `text` in `m_name_texts`.
    const char* keep_name_text(std::string_view text);
    void handle_detailed_net_entry(const WORDS& declaration_parameters, DCALC_LIBERTY_DB_MGR& db);
    void handle_connections_entry(const WORDS& declaration_parameters, DCALC_LIBERTY_DB_MGR& db);
    void handle_capacitances_entry(const WORDS& declaration_parameters, DCALC_LIBERTY_DB_MGR& db);
    void handle_resistances_entry(const WORDS& declaration_parameters, DCALC_LIBERTY_DB_MGR& db);
    // Prepares the `size` bytes of a line at `text` in place and splits it
    // into `m_words`; false for a line left blank.
    bool prepare_line(char* text, std::size_t& size);
    // A "*D_NET" line, split in `m_words`.
    void start_net(DCALC_LIBERTY_DB_MGR& db);
    void handle_unit(const std::string& key, const std::string& value);
    void set_character_type(unsigned char c, VALID_CHARACTER_TYPE type);

    // Adds (key, value) to the innermost open group.
    void add_leaf(DCALC_LIBERTY_DB_MGR& db, const char* key, const char* value);
    // Opens a group on top of the parse context; closes the top group into
    // its parent as a group of the manager.
    void open_group();
    void close_group(DCALC_LIBERTY_DB_MGR& db);
    // As `open_group` and `close_group`, for a group that holds leaves only.
    void open_entry();
    void close_entry(DCALC_LIBERTY_DB_MGR& db);
    // Where `add_leaf` puts a leaf: the open entry's list, else the
    // innermost open group.
    using KEY_VALUES = decltype(DCALC_LIBERTY_LEAF_STRING::m_key_values);
    using CHILDREN = decltype(DCALC_LIBERTY_LEAF_STRING::m_children);
    KEY_VALUES& leaves() {
        return m_in_entry ? m_entry_leaves : m_parse_context.m_current_strings.back().second.m_key_values;
    }
    void add_leaf(const DCALC_LIBERTY_TOKEN* key, const DCALC_LIBERTY_TOKEN* value);
    void add_leaf(const DCALC_LIBERTY_TOKEN* key, std::string_view value);
    // As above, for a value whose `DCALC_LIBERTY_TOKEN_TABLE::text_hash` is
    // `hash`.
    void add_leaf(const DCALC_LIBERTY_TOKEN* key, std::string_view value, std::uint64_t hash);
    // Prefetches what the lookups of `count` texts of these `text_hash`es
    // read first.
    void prefetch_texts(const std::uint64_t* hashes, std::size_t count);
    // The first slot of `m_value_tokens` probed for a float of these bits,
    // and its prefetch for a value that `add_number_leaf` will take.
    std::size_t value_home(std::uint32_t bits) const;
    void prefetch_value(float value) const;
    void add_number_leaf(const DCALC_LIBERTY_TOKEN* key, float value);
    // Frees what the read made and fails the read with `reason`
    // (dcalc_read_failed).
    [[noreturn]] void fail(const std::string& reason);
    // Fails the read on the word of a value that did not give a value of its
    // quantity ("capacitance", ...): not a number, out of range or negative.
    [[noreturn]] void fail_value(const char* quantity, std::string_view word, float value);
    // Refuses a value (after the file's units, in `unit`) beyond the bounds
    // of the calculation, naming the net and the word.
    void check_bounds(const char* quantity, std::string_view word, float value, const char* unit) {
        if (!dcalc_within_bounds(value)) fail_bounds(quantity, word, value, unit);
    }
    [[noreturn]] void fail_bounds(const char* quantity, std::string_view word, float value, const char* unit);
    // Fails the read on the word of a capacitance (or resistance) other than
    // 0 in a file whose header names no *C_UNIT (*R_UNIT).
    void require_unit(const char* quantity, std::string_view word, bool capacitance);
    // Fails the read on a line of a net's sections outside a detailed net,
    // and on a net of another form than *D_NET.
    void refuse_net_line_outside_net();

    // The type of each byte in `m_valid_characters`, or -1.
    std::int8_t m_character_types[256];
    // The names of `m_spef_droplist`, hashed once per read: every name-map
    // entry is looked up in them.
    std::unordered_set<std::string_view> m_dropped;
    // The compiled instance-prefix pattern of the hierarchy mapping.
    KTL_REGEXP* m_prefix_regex = nullptr;
    DCALC_LIBERTY_DB_MGR* m_db = nullptr;
    std::size_t m_first_string = 0;
    std::size_t m_first_root = 0;
    int m_line = 0;
    bool m_net_recorded = false;
    bool m_first_header = true;
    // The line of the first header entry whose key is an index ("*12 u1"):
    // a name-map entry read as a header line (its *NAME_MAP line missing).
    int m_index_header_line = 0;
    // The line and token of the last unresolved-keyword warning, so that a
    // word resolved twice on one line is warned of once.
    int m_warned_line = 0;
    std::string m_warned_token;
    // Prints the warning of an index the name map does not hold.
    [[gnu::cold]] void warn_unresolved(std::string_view token, std::string_view keyword);
    // The words of the prepared line, and the net-section keywords it
    // holds ("*CONN", "*CAP", "*RES", "*END": bits 1, 2, 4, 8).
    WORDS m_words;
    unsigned m_net_keywords = 0;
    // The texts that names resolve into (an entry has up to three names).
    std::string m_resolved[3];
    // The leaf texts of net entries (see the unit).
    const DCALC_LIBERTY_TOKEN* m_texts[16] = {};
    const DCALC_LIBERTY_TOKEN* m_gs = nullptr;
    // The numeric tokens of this read by text, and the tokens of the latest
    // leaf texts by their hash (see `add_leaf`).
    DCALC_LIBERTY_TOKEN_TABLE m_numbers;
    struct RECENT_TOKEN {
        std::uint64_t m_hash = 0;
        const DCALC_LIBERTY_TOKEN* m_token = nullptr;
    };
    static constexpr std::size_t RECENT_TOKENS = 4096;  // the most slots (a power of two)
    std::vector<RECENT_TOKEN> m_recent;
    // The token of each value written by `add_number_leaf`, by the bits of
    // the float (open addressing, at most half full).
    struct VALUE_TOKEN {
        std::uint32_t m_bits = 0;
        DCALC_LIBERTY_TOKEN_REF m_token;
    };
    std::vector<VALUE_TOKEN> m_value_tokens;
    std::size_t m_value_count = 0;
    bool m_printf_values = false;  // values written by snprintf (see `add_number_leaf`)
    // The leaves of the open entry (`open_entry`).
    KEY_VALUES m_entry_leaves;
    const CHILDREN m_no_children;
    bool m_in_entry = false;
    // Emptied vectors of closed groups, for the next groups opened.
    std::vector<DCALC_LIBERTY_LEAF_STRING> m_spare_groups;
    // The names of the indices "*<number>" by their number, while
    // `m_mapped_names_valid` (an index that is not mapped is marked, once
    // asked for, by the text `s_absent_name`), and the latest other index
    // with its name. The texts of those not in `m_name_map` sit in
    // `m_name_texts`, in blocks that never move.
    std::vector<MAPPED_NAME> m_mapped_names;
    bool m_mapped_names_valid = false;
    std::vector<std::unique_ptr<char[]>> m_name_texts;
    char* m_name_text_next = nullptr;
    std::size_t m_name_text_left = 0;
    std::size_t m_name_count = 0;
    std::string m_last_index;
    MAPPED_NAME m_last_name;
    float m_coupling_factor = 1.0f;
    // The file's divider, pin delimiter and bus delimiters; names are
    // rewritten when one of them is not the tree's own.
    char m_divider = '/';
    char m_pin_delimiter = ':';
    char m_bus_open = '[';
    char m_bus_close = ']';
    bool m_rewrite_names = false;
    std::string m_rewritten;
    // The token of the current header's cell (null before its *DESIGN), and
    // the line of every recorded net by the tokens of its cell and its name.
    const DCALC_LIBERTY_TOKEN* m_cell = nullptr;
    DCALC_SPEF_NET_LINES::LINES m_net_lines;
    // A word copied out of its line for the calls that take a terminated text.
    std::string m_number;
    // The name of the net being read, for the messages of its values.
    std::string m_net_name;
};

// Appends every whitespace-separated word of `text` to `out`, in order.
void split_string(const std::string& text, std::vector<std::string>& out);

// The search of the entry pattern "(\*\w+)\s+(.*)\s*" in one line: true with
// the key (group 1) and the value (group 2) on a match.
bool spef_match_entry(std::string_view line, std::string& key, std::string& value);
// As above, the key and the value as views into `line`.
bool spef_match_entry(std::string_view line, std::string_view& key, std::string_view& value);
// A unit line's value ("1 PS", "1e-15 F", "1PS") as its number, its unit
// word and the text after the unit; a missing number or unit is empty.
void spef_split_unit(std::string_view value, std::string_view& number, std::string_view& unit, std::string_view& rest);
