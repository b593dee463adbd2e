// The Liberty database's own text forms: reading stored tree text (from a
// stream, a string or a file) with its references, and the indented listing.
//
// Stored tree text holds one group per line:
//     {_KEY_=top}{u1={inv}}        a group named "top" whose child u1 is the group named "inv"
//     {_KEY_=inv}{cell=INV1}       a group named "inv" with one attribute
//     {design={top}}               an unnamed group: a root
// Only '{', '}' and '=' are special; every other run of bytes is a token as
// it stands (blanks included). '#' starts a comment to the end of the line.
#include <algorithm>
#include <cstdio>
#include <istream>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "ddb/dcalc/dcalc_custom_buffer.h"
#include "ddb/dcalc/dcalc_msgs.h"
#include "ddb/dcalc/dcalc_timing_liberty_db.h"
#include "platform/cfg/cfg.h"
#include "platform/fio/osi_file.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg.h"
#include "platform/msg/msg_internal_error.h"

namespace {

MEM_INITIALIZER s_mem_initializer("DCALC");

constexpr const char* UNIT = "ddb/dcalc/dcalc_timing_liberty_db";

// Read once at load: sort the stored-text lines before reading them.
const bool s_sort_verilog = cfg_is_on("dcalc_sort_verilog", false);

// The source named in read errors of text that comes from no file.
constexpr const char* STORED_TEXT = "stored text";

char first_byte(const DCALC_LIBERTY_TOKEN* token) { return token->c_str()[0]; }

}  // namespace

// ---------------------------------------------------------------- tokenising and groups

bool DCALC_LIBERTY_TOKEN_COLLECTION::parse_string(const char* line, std::vector<const DCALC_LIBERTY_TOKEN*>& tokens) {
    std::string error;
    if (!tokenise(line, tokens, error)) MSG_INTERNAL_ERROR::report(error, "DCALC", UNIT, __LINE__);
    return true;
}

bool DCALC_LIBERTY_TOKEN_COLLECTION::tokenise(const char* line, std::vector<const DCALC_LIBERTY_TOKEN*>& tokens,
                                              std::string& error) {
    std::string run;
    for (const char* p = line; *p != '\0'; ++p) {
        DCALC_LIBERTY_TOKEN* op = m_op_tokens[static_cast<unsigned char>(*p)];
        if (op == nullptr) {
            run.push_back(*p);
            continue;
        }
        if (!run.empty()) {
            const DCALC_LIBERTY_TOKEN* token = create_token(run.c_str(), error);
            if (token == nullptr) return false;
            tokens.push_back(token);
            run.clear();
        }
        tokens.push_back(op);
    }
    return true;
}

void DCALC_LIBERTY_STRING_COLLECTION::read_failure(const std::string& reason) const {
    if (m_read_source != nullptr)
        msg_post(MSG_DCALC::E::READ_FAILED(m_read_source, m_read_line, reason.c_str()), nullptr);
    MSG_INTERNAL_ERROR::report(reason, "DCALC", UNIT, __LINE__);
}

void DCALC_LIBERTY_STRING_COLLECTION::parse_ie(const std::vector<const DCALC_LIBERTY_TOKEN*>& tokens, int index,
                                               std::string message) const {
    const char* at = index >= 0 && static_cast<std::size_t>(index) < tokens.size() ? tokens[index]->c_str() : "";
    std::printf("Parsing error at token %s (index %d) while trying to parse the following line\n", at, index);
    for (const DCALC_LIBERTY_TOKEN* token : tokens) std::printf("%s ", token->c_str());
    std::printf("\n%s\n", message.c_str());
    std::fflush(stdout);
    if (m_read_source != nullptr)
        msg_post(MSG_DCALC::E::READ_FAILED(m_read_source, m_read_line, message.c_str()), nullptr);
    MSG_INTERNAL_ERROR::report("Encountered parsing Error\n", "DCALC", UNIT, __LINE__);
}

DCALC_LIBERTY_LEAF_STRING* DCALC_LIBERTY_STRING_COLLECTION::parse_string(
    const std::vector<const DCALC_LIBERTY_TOKEN*>& tokens, int& position, int start) {
    // The groups open on this line, innermost last; a nested group is made
    // when it ends, before the group that holds it. Kept on the heap rather
    // than the call stack, so that no depth of nesting can overflow it.
    struct FRAME {
        const DCALC_LIBERTY_TOKEN* m_key;  // under which the group sits in its parent
        std::vector<DCALC_LIBERTY_KEY_VALUE> m_key_values;
        std::vector<DCALC_LIBERTY_KEY_CHILD> m_children;
    };
    const int n = static_cast<int>(tokens.size());
    // A position beyond the end of the line is neither '{' nor '}'.
    auto is = [&](int j, char c) { return j < n && first_byte(tokens[j]) == c; };
    std::vector<FRAME> open(1);
    int i = start;
    for (;;) {
        if (!(i + 4 < n) || is(i, '}')) {
            FRAME& frame = open.back();
            DCALC_LIBERTY_LEAF_STRING* group = create_string(frame.m_key_values, frame.m_children);
            if (open.size() == 1) {
                position = i;
                return group;
            }
            const DCALC_LIBERTY_TOKEN* key = frame.m_key;
            open.pop_back();
            open.back().m_children.push_back({key, group, nullptr, false});
            i = i + 1;
            continue;
        }
        if (!is(i, '{')) parse_ie(tokens, i, "Expecting '{' operator");
        if (!is(i + 2, '=')) parse_ie(tokens, i + 2, "Expecting '=' operator");
        const DCALC_LIBERTY_TOKEN* key = tokens[i + 1];
        if (!is(i + 3, '{')) {
            if (!is(i + 4, '}')) parse_ie(tokens, i + 4, "Expecting '}' operator");
            open.back().m_key_values.push_back({key, tokens[i + 3]});
            i += 5;
        } else if (is(i + 5, '}')) {
            open.back().m_children.push_back({key, nullptr, tokens[i + 4], false});
            i += 7;
        } else {
            open.push_back(FRAME{key, {}, {}});
            i += 3;
        }
    }
}

namespace {

// Names by the texts of their tokens, hashed by the hash each token keeps of
// its text (a numeric name is a new token per mention, so the pointer alone
// cannot be the key).
struct NAME_TOKEN_OPS {
    static std::uint32_t hash(const DCALC_LIBERTY_TOKEN* name) noexcept { return name->get_hash(); }
    static bool equal(const DCALC_LIBERTY_TOKEN* a, const DCALC_LIBERTY_TOKEN* b) noexcept {
        return a == b || a->get_string() == b->get_string();
    }
};

}  // namespace

bool DCALC_LIBERTY_STRING_COLLECTION::resolve_hierarchies() {
    KTL_HASH_LITE<const DCALC_LIBERTY_TOKEN*, DCALC_LIBERTY_LEAF_STRING*, NAME_TOKEN_OPS> references;
    for (DCALC_LIBERTY_LEAF_STRING* group : m_strings) {
        const DCALC_LIBERTY_TOKEN* name = nullptr;
        for (const DCALC_LIBERTY_KEY_VALUE& kv : group->m_key_values) {
            if (kv.m_key->get_string() != "_KEY_") continue;
            if (name != nullptr) {
                std::string text;
                group->get_string(text);
                read_failure("Duplicate Key Definitions in string " + text);
            }
            name = kv.m_value;
        }
        if (name == nullptr)
            m_roots.push_back(group);
        else
            references[name] = group;
    }
    for (DCALC_LIBERTY_LEAF_STRING* group : m_strings) {
        for (DCALC_LIBERTY_KEY_CHILD& child : group->m_children) {
            if (child.m_reference == nullptr) continue;
            const auto found = references.find(child.m_reference);
            if (found == references.end()) read_failure("iter != references.end()");
            // The reference stays set: a group is linked once, and a second
            // read into the same manager finds its links made.
            if (child.m_value != nullptr) read_failure("m_value == NULL");
            child.m_value = found->second;
        }
    }
    // A reference that leads back to its own group would make every walk of
    // the tree endless: refuse it here, where the names are known.
    enum : unsigned char { UNSEEN, OPEN, DONE };
    std::unordered_map<const DCALC_LIBERTY_LEAF_STRING*, unsigned char> state;
    state.reserve(m_strings.size());
    std::vector<std::pair<const DCALC_LIBERTY_LEAF_STRING*, std::size_t>> path;
    for (const DCALC_LIBERTY_LEAF_STRING* start : m_strings) {
        if (state[start] != UNSEEN) continue;
        state[start] = OPEN;
        path.emplace_back(start, 0);
        while (!path.empty()) {
            auto& [group, next] = path.back();
            if (next == group->m_children.size()) {
                state[group] = DONE;
                path.pop_back();
                continue;
            }
            const DCALC_LIBERTY_KEY_CHILD& child = group->m_children[next++];
            if (child.m_value == nullptr) continue;
            unsigned char& seen = state[child.m_value];
            if (seen == OPEN)
                read_failure("Cyclic reference to " +
                             (child.m_reference != nullptr ? child.m_reference : child.m_key)->get_string());
            if (seen == UNSEEN) {
                seen = OPEN;
                path.emplace_back(child.m_value, 0);
            }
        }
    }
    return true;
}

// ---------------------------------------------------------------- reading

bool DCALC_LIBERTY_DB_MGR::read_stored_text(std::istream& in, const char* source, const DCALC_CUSTOM_BUFFER* buffer) {
    const std::size_t strings_before = m_strings.size();
    const std::size_t roots_before = m_roots.size();
    m_read_source = source;
    try {
        std::vector<const DCALC_LIBERTY_TOKEN*> tokens;
        std::vector<std::pair<std::string, int>> kept;  // sorted reading: line and its number
        auto handle = [&](const std::string& line, int number) {
            m_read_line = number;
            tokens.clear();
            std::string error;
            if (!tokenise(line.c_str(), tokens, error)) read_failure(error);
            int position = 0;
            DCALC_LIBERTY_STRING_COLLECTION::parse_string(tokens, position, 0);
        };

        std::streambuf* const sb = in.rdbuf();
        std::string line;
        line.reserve(1000);
        int lines = 0;
        bool after_line_end = true;  // the text is empty so far, or the last byte read was '\n'
        bool skipping = false;       // inside a comment
        char chunk[65536];
        for (;;) {
            const std::streamsize got = sb == nullptr ? 0 : sb->sgetn(chunk, sizeof chunk);
            if (got <= 0) break;
            for (std::streamsize k = 0; k < got; ++k) {
                const char c = chunk[k];
                after_line_end = c == '\n';
                if (skipping) {
                    skipping = c != '\n';
                    continue;
                }
                if (c != '\n' && c != '#') {
                    if (c == '\0') {
                        m_read_line = lines + 1;
                        read_failure("NUL byte in " + std::string(source) + " at line " + std::to_string(lines + 1));
                    }
                    line.push_back(c);
                    continue;
                }
                ++lines;
                if (!line.empty()) {
                    if (s_sort_verilog)
                        kept.emplace_back(line, lines);
                    else
                        handle(line, lines);
                    line.clear();
                }
                skipping = c == '#';
            }
        }
        if (buffer != nullptr && buffer->failed()) {
            m_read_line = lines + 1;
            read_failure(std::string("can't read file: ") + source);
        }
        if (!line.empty()) {
            ++lines;
            if (s_sort_verilog)
                kept.emplace_back(line, lines);
            else
                handle(line, lines);
        } else if (after_line_end) {
            ++lines;
        }
        if (s_sort_verilog) {
            std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            for (const auto& [text, number] : kept) handle(text, number);
        }
        std::printf("Processed %d lines of data\n", lines);
        std::fflush(stdout);
        m_read_line = lines;
        resolve_hierarchies();
    } catch (...) {
        truncate_strings(strings_before, roots_before);
        m_read_source = nullptr;
        throw;
    }
    m_read_source = nullptr;
    return true;
}

bool DCALC_LIBERTY_DB_MGR::parse_verilog_output(std::istream& in) { return read_stored_text(in, STORED_TEXT); }

bool DCALC_LIBERTY_DB_MGR::load_parsed_verilog(std::string& text) {
    std::istringstream in(text);
    return parse_verilog_output(in);
}

bool DCALC_LIBERTY_DB_MGR::parse_file(const char* file_name) {
    DCALC_CUSTOM_BUFFER buffer(file_name);
    if (!buffer.is_open()) {
        std::printf("Could not open file: %s\n", file_name == nullptr ? "" : file_name);
        std::fflush(stdout);
        return false;
    }
    std::istream in(&buffer);
    return read_stored_text(in, file_name, &buffer);
}

// ---------------------------------------------------------------- listing

bool DCALC_LIBERTY_DB_MGR::dump_to_file(const char* file_name) const {
    std::FILE* out = osi_fopen(file_name, "wb");
    if (out == nullptr) return false;
    const DCALC_LIBERTY_TOKEN* gs = find_token("GS");
    std::string attributes;
    for (DCALC_LIBERTY_DFS_ITERATOR it(*this); !it.at_end(); it.advance()) {
        const DCALC_LIBERTY_LEAF_STRING* group = it.current_group();
        if (group == nullptr) continue;
        for (std::size_t tab = 0; tab < it.depth(); ++tab) std::fputc('\t', out);
        attributes.clear();
        group->get_string(attributes);
        const DCALC_LIBERTY_TOKEN* key = it.depth() == 0 ? gs : it.current_key();
        if (key != nullptr)
            std::fprintf(out, "%s: %s\n", key->c_str(), attributes.c_str());
        else
            std::fprintf(out, "%s\n", attributes.c_str());
    }
    return std::fclose(out) == 0;
}
