// The Liberty file reader, and the parse context with which the parasitics
// reader builds groups (the Liberty reader keeps a stack of its own that
// reuses each depth's room, and makes groups the same way, with
// `create_string`).
//
// `DCALC_LIBERTY_PARSER::parse_lib_file` reads one cell-library file (plain,
// gzip, or bzip2 for names ending in ".bz2") into a `DCALC_LIBERTY_DB_MGR`:
// one new root group whose children are the file's top-level groups. The
// scanner is table driven: three rule sets map every byte to an operation
// (`PARSE_OP_CHAR_ENUM`) and may push or pop a rule set, for the grammar
// outside parentheses, inside an attribute's parenthesised list and inside a
// quoted string. One table lookup per byte, no backtracking; runs of bytes
// that only join a word, or are only ignored, are taken sixteen bytes at a
// time. Number lists are converted once per distinct text of a read.
//
// What the usual forms become (every group carries its header):
//   direction : input ;         attribute (direction, input)
//   cell (INV1) {               group under "cell" with attribute (cell, INV1)
//   timing () {                 group under "timing" with attribute (timing, GS)
//   ff (IQ, IQN) {              attribute (ff, "IQ,IQN")
//   values ("1, 2", "3, 4") ;   attribute (values, float array 1,2,3,4)
// Blanks outside quotes are dropped (‹a b› is the word ‹ab›), "/*...*/"
// comments are removed everywhere, a backslash is dropped everywhere.
//
// Failures: a file that is missing or cannot be opened gives false, after
// the read error names it. Every other failure is the read error of
// dcalc_read_failed: MSG_DCALC::E::READ_FAILED with the file, the 1-based
// line and the reason, then MSG_READ_ERROR_EXCEPTION with the same text, which
// fails the command that read and not the process; the groups the failed
// read made are freed first. Refused: a path that is no regular file (a
// folder, FIFO, device or socket: at once, line 0), a missing ".bz2" file, a
// byte not allowed where it stands, unbalanced braces, a bad number list, a
// line or word longer than 1 MiB, a number out of the float range or a NaN or
// infinity in a table, a negative capacitance, a pin name whose bus range
// spans more than 2^20 bits, a damaged or truncated compressed file.
#pragma once

#include <bitset>
#include <string>
#include <utility>
#include <vector>

#include "ddb/dcalc/dcalc_liberty_fwd.h"
#include "ddb/dcalc/dcalc_timing_liberty_db.h"

// The operation of one byte in a rule set.
enum PARSE_OP_CHAR_ENUM : unsigned char {
    PARSE_OP_CHAR_NONE = 0,           // append the byte to the token buffer
    PARSE_OP_CHAR_SEPARATOR = 1,      // end the current token
    PARSE_OP_CHAR_END_STATEMENT = 2,  // end the token, then the statement becomes an attribute
    PARSE_OP_CHAR_OPEN_GROUP = 3,     // open a group named by the statement
    PARSE_OP_CHAR_CLOSE_GROUP = 4,    // close the innermost group
    PARSE_OP_CHAR_SKIP = 5,           // ignore the byte
    PARSE_OP_CHAR_UNEXPECTED = 6,     // the byte is not allowed here
};

// One rule set: per byte value an operation, a rule set to push after it, and
// whether to pop back to the previous rule set after it. Every byte value
// has an entry (bytes from 128 up are plain bytes unless a set says else).
class DCALC_PARSE_RULES {
  public:
    explicit DCALC_PARSE_RULES(const char* name);

    PARSE_OP_CHAR_ENUM m_ops[256];
    const DCALC_PARSE_RULES* m_next_rules[256];
    std::bitset<256> m_pop;
    std::string m_name;
    // Bytes that only join the token buffer here: operation 0, no push or
    // pop, and none of '/', '*', '\n' (comments, line ends). The scanner
    // takes runs of them at once.
    bool m_plain[256];
    // Bytes that are only ignored here, on the same terms (operation 5);
    // taken in runs too.
    bool m_plain_skip[256];
    // When at most STOPS bytes are not plain here (inside quotes), those
    // bytes (the first repeated to fill the list): runs of plain bytes are
    // then found sixteen bytes at a time.
    static constexpr int STOPS = 6;
    bool m_few_stops = false;
    unsigned char m_stops[STOPS] = {};
    // The same for runs of ignored bytes, when at most SKIPS bytes are
    // ignored that way (blanks and the backslash).
    static constexpr int SKIPS = 4;
    bool m_few_skips = false;
    unsigned char m_skips[SKIPS] = {};

  protected:
    void set(const char* bytes, PARSE_OP_CHAR_ENUM op);
    // Fills `m_plain` once the tables are set.
    void set_plain();
};

// Outside parentheses ("liberty_rules").
class DCALC_LIB_BASE_PARSE_RULES : public DCALC_PARSE_RULES {
  public:
    DCALC_LIB_BASE_PARSE_RULES();
    static const DCALC_LIB_BASE_PARSE_RULES s_rules;
};

// Inside an attribute's parenthesised list ("attr_rules").
class DCALC_LIB_ATTR_PARSE_RULES : public DCALC_PARSE_RULES {
  public:
    DCALC_LIB_ATTR_PARSE_RULES();
    static const DCALC_LIB_ATTR_PARSE_RULES s_rules;
};

// Inside a quoted string ("string_rules").
class DCALC_LIB_STRING_PARSE_RULES : public DCALC_PARSE_RULES {
  public:
    DCALC_LIB_STRING_PARSE_RULES();
    static const DCALC_LIB_STRING_PARSE_RULES s_rules;
};

// The groups under construction: a stack whose bottom entry is the root
// group of the file. Tokens and the groups already made belong to the
// manager; the groups still on the stack belong to the context.
class DCALC_PARSE_CONTEXT {
  public:
    DCALC_PARSE_CONTEXT();

    // Pushes (token "GS", empty group).
    void open_new_subcontext(DCALC_LIBERTY_DB_MGR& mgr);
    // Appends the attribute (key, value) to the group on top; both texts go
    // through `create_token`.
    void add_leaf_to_current_subcontext(DCALC_LIBERTY_DB_MGR& mgr, const char* key, const char* value);
    // Makes the top group a string of the manager, pops it and files it as a
    // child of the new top group under its key.
    void close_current_subcontext(DCALC_LIBERTY_DB_MGR& mgr);

    std::vector<const DCALC_LIBERTY_TOKEN*> m_pending_tokens;
    std::vector<std::pair<const DCALC_LIBERTY_TOKEN*, DCALC_LIBERTY_LEAF_STRING>> m_current_strings;
};

class DCALC_LIBERTY_PARSER {
  public:
    // Reads `file_name` into `mgr`; false when the file cannot be opened.
    // With `replace_path_separators`, '/' and '@' in pin names become '_'.
    bool parse_lib_file(DCALC_LIBERTY_DB_MGR& mgr, const char* file_name, bool replace_path_separators);

    // Rewrites the value of a two-token statement (mode names, block
    // attribute settings, pin names); `value` may become another token.
    void process_key_value_overrides(DCALC_LIBERTY_DB_MGR& mgr, const DCALC_LIBERTY_TOKEN* key,
                                     const DCALC_LIBERTY_TOKEN*& value, bool replace_path_separators);

    // Whether `key` names pins that the bus expansion reads ("pin",
    // "related_pin"); set during a read.
    bool is_pin_name_key(const DCALC_LIBERTY_TOKEN* key) const { return key == m_pin || key == m_related_pin; }

  private:
    const DCALC_LIBERTY_TOKEN* m_bcm_attribute_info = nullptr;
    const DCALC_LIBERTY_TOKEN* m_mode = nullptr;
    const DCALC_LIBERTY_TOKEN* m_pin = nullptr;
    const DCALC_LIBERTY_TOKEN* m_bus = nullptr;
    const DCALC_LIBERTY_TOKEN* m_related_pin = nullptr;
    const DCALC_LIBERTY_TOKEN* m_clock_pin = nullptr;
    const DCALC_LIBERTY_TOKEN* m_master_pin = nullptr;
};
