// Parasitics of the Liberty build: the side inputs of the SPEF reader (the
// decoupling-factor file, the hierarchy line, the drop list), reading the
// SPEF file into the builder's SPEF tree, and turning the tree's entries
// into resistors, capacitors, connections and declared totals of the
// per-corner nets, once for every instance of the SPEF's cell.
//
// An entry of the tree is a group carrying `node` (capacitance, resistance)
// or `total_capacitance` (a net), or a connection group of a net; `cell`,
// `net` and `delay_type` come from the enclosing header and net groups. The
// full name of a net is the instance's name, "/" and the SPEF net name.
#include <cmath>
#include <cstdio>
#include <deque>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_timing_builder.h"
#include "platform/fio/fio_text_file.h"
#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_msgs.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_spef_parser.h"
#include "ddb/dcalc/dcalc_timing_liberty_db.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "platform/gen/gen_number.h"
#include "platform/gen/gen_profile_bins.h"
#include "platform/msg/msg.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/msg/msg_read_error.h"
#include "platform/zoltra/zoltra_fmt.h"
#include "ddb/dcalc/dcalc_check.h"

#define DCALC_SOURCE_UNIT "ddb/dcalc/dcalc_bcm_timing_builder"

namespace {

constexpr const char* MODULES_UNIT = "ddb/dcalc/dcalc_timing_modules";
// Recorded once per entry: made once, not per call.
const std::string DUPLICATE_ENTRY_RULE = "LIB_MULTIPLE_ENTRIES_FOR_THE_SAME_SPEF_NET_ARE_NOT_ALLOWED";
const std::string NODE_ON_NET_RULE =
    "LIB_AT_LEAST_ONE_PIN_OR_INTERNAL_POINT_IN_EACH_LINE_OF_CAP_SECTION_SHOULD_BELONG_TO_NET_IN_TIMING_NETLIST";

bool is_comment_or_empty(const std::string& line) { return line.empty() || line.find('#') != std::string::npos; }

void remove_spaces(std::string& text) { std::erase(text, ' '); }

std::string group_text(const DCALC_LIBERTY_LEAF_STRING* group) {
    std::string text;
    group->get_string(text);
    return text;
}

// The text of a node name up to its pin delimiter (all of it when there is
// none): an inner node's net, or a pin's instance.
std::string_view node_prefix(const std::string& node) {
    return std::string_view(node).substr(0, find_parasitic_pin_delimiter(node));
}

// Where a node of a coupling capacitance lies, seen from the net whose
// parasitics are being built: no pin of the netlist (an inner node, named
// after its own net), a pin of this net (or of a net not yet bound to a
// netlist net), or a pin of another net than the one `full_net` is bound to
// (by its first pin).
enum class NODE_PLACE { INNER, PIN_OF_THIS_NET, PIN_OF_OTHER_NET };

NODE_PLACE node_place(const DCALC_TIMING_MODULES* modules, DCALC_PER_CORNER_TIMING_MODULES* pcm,
                      const std::string& full_net, const std::string& instance, const std::string& node) {
    std::string name;
    std::int32_t pin = -1, pin_net = -1;
    if (!match_net_node_to_pin(modules, instance, node, name, pin, pin_net)) return NODE_PLACE::INNER;
    const auto it = pcm->m_net_manager.m_net_builders.find(full_net);
    if (it == pcm->m_net_manager.m_net_builders.end()) return NODE_PLACE::PIN_OF_THIS_NET;
    const std::int32_t bound = it->second.get_net_id();
    return bound != DCALC_TIMING_NET_ILLEGAL_ID && pin_net != DCALC_TIMING_NET_ILLEGAL_ID && pin_net != bound
               ? NODE_PLACE::PIN_OF_OTHER_NET
               : NODE_PLACE::PIN_OF_THIS_NET;
}

}  // namespace

// The scope of the SPEF tree's group a walk stands on: that group and the
// groups enclosing it, in which an attribute is looked up innermost first,
// as the walk's own lookup does. Values are read from the attributes
// themselves: the walk's lookup would make an entry in every group it is
// asked about, for each name, and a tree has a group per RC element.
class DCALC_SPEF_ENTRY_SCOPE {
  public:
    explicit DCALC_SPEF_ENTRY_SCOPE(const DCALC_LIBERTY_DFS_ITERATOR& keys) : m_keys(keys) {}

    // Follows the walk to its current group (in pre-order, so the groups
    // enclosing it are those kept for the depths above).
    void follow() {
        m_groups.resize(m_keys.depth());
        m_groups.push_back(m_keys.current_group());
    }
    const DCALC_LIBERTY_LEAF_STRING* group() const { return m_groups.back(); }

    bool exists(const char* name) const { return holder(name) != nullptr; }
    // The single value of the attribute in scope (in the tree).
    const DCALC_LIBERTY_KEY_VALUE& only(const char* name) const {
        const DCALC_LIBERTY_LEAF_STRING* holding = holder(name);
        if (holding == nullptr) {
            // An absent name: the walk's lookup on the root, and its failure.
            (void)m_keys[name].get_only_leaf();
            DCALC_FAIL("No matching string value was found");
        }
        return holding->get_only_value(name);
    }
    const std::string& text(const char* name) const { return only(name).m_value->get_string(); }
    float number(const char* name) const { return only(name).m_value->get_float_value(0); }
    // The SPEF file of the walk's root.
    const char* file() const { return m_keys.file(); }

  private:
    const DCALC_LIBERTY_LEAF_STRING* holder(const char* name) const {
        for (auto it = m_groups.rbegin(); it != m_groups.rend(); ++it) {
            if (*it != nullptr && (*it)->leaf_exists(name)) return *it;
        }
        return nullptr;
    }

    const DCALC_LIBERTY_DFS_ITERATOR& m_keys;
    std::vector<const DCALC_LIBERTY_LEAF_STRING*> m_groups;  // by depth, the root first
};

namespace {

bool same_text(const DCALC_LIBERTY_TOKEN* a, const DCALC_LIBERTY_TOKEN* b) {
    return a == b || a->get_string() == b->get_string();
}

// The entries of a SPEF tree by their keys, to find an entry given twice.
// The key of an entry is the cell, the net and the delay type in its scope,
// then its own attributes without its values, in order: two entries that
// differ only in their values collide. A key is kept as the entry's group
// and the three attributes in scope (the tree does not change while the
// keys are held), the entries of one net sharing them, in an
// open-addressing table of indices into them: an entry costs some twenty
// bytes, not a group of its own.
class DCALC_SPEF_ENTRY_KEYS {
  public:
    using SCOPE = std::array<const DCALC_LIBERTY_KEY_VALUE*, 3>;  // cell, net, delay_type
    struct KEY {
        const DCALC_LIBERTY_LEAF_STRING* m_group;
        const SCOPE* m_scope;
    };

    // False when an equal key is held already.
    bool insert(const DCALC_LIBERTY_LEAF_STRING* group, const SCOPE& scope) {
        if (m_scopes.empty() || m_scopes.back() != scope) m_scopes.push_back(scope);
        const KEY key{group, &m_scopes.back()};
        if (4 * (m_keys.size() + 1) > 3 * m_slots.size()) grow();
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = hash(key) & mask;; i = (i + 1) & mask) {
            if (m_slots[i] == 0) {
                m_keys.push_back(key);
                m_slots[i] = static_cast<std::uint32_t>(m_keys.size());
                return true;
            }
            if (equal(m_keys[m_slots[i] - 1], key)) return false;
        }
    }
    // The key of group and scope as the text of a group: "{cell=...}{net=...}...".
    static std::string text(const DCALC_LIBERTY_LEAF_STRING* group, const SCOPE& scope) {
        const KEY key{group, &scope};
        std::string out;
        const auto add = [&out](const DCALC_LIBERTY_KEY_VALUE& kv) {
            out += '{';
            out += kv.m_key->get_string();
            out += '=';
            out += kv.m_value->get_string();
            out += '}';
        };
        for (const DCALC_LIBERTY_KEY_VALUE* kv : *key.m_scope) add(*kv);
        for (const DCALC_LIBERTY_KEY_VALUE& kv : key.m_group->m_key_values)
            if (!is_value(kv)) add(kv);
        return out;
    }

  private:
    static bool is_value(const DCALC_LIBERTY_KEY_VALUE& kv) {
        const std::string& name = kv.m_key->get_string();
        return name == "resistance" || name == "capacitance" || name == "total_capacitance";
    }
    // FNV-1a of the texts (the tokens' own hashes give many equal values for
    // names that differ in a digit or two), finished so that the low bits
    // the table indexes by depend on every byte.
    static std::size_t hash(const KEY& key) {
        std::uint64_t h = DCALC_LIBERTY_TOKEN_TABLE::TEXT_HASH_START;
        const auto add = [&h](const DCALC_LIBERTY_KEY_VALUE& kv) {
            for (const DCALC_LIBERTY_TOKEN* token : {kv.m_key, kv.m_value}) {
                const std::string& text = token->get_string();
                h = DCALC_LIBERTY_TOKEN_TABLE::text_hash(h, text.data(), text.size());
                h = DCALC_LIBERTY_TOKEN_TABLE::text_hash(h, "=", 1);
            }
        };
        for (const DCALC_LIBERTY_KEY_VALUE* kv : *key.m_scope) add(*kv);
        for (const DCALC_LIBERTY_KEY_VALUE& kv : key.m_group->m_key_values)
            if (!is_value(kv)) add(kv);
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdull;
        h ^= h >> 33;
        return static_cast<std::size_t>(h);
    }
    static bool equal(const KEY& a, const KEY& b) {
        const auto same = [](const DCALC_LIBERTY_KEY_VALUE& x, const DCALC_LIBERTY_KEY_VALUE& y) {
            return same_text(x.m_key, y.m_key) && same_text(x.m_value, y.m_value);
        };
        for (int i = 0; i < 3; ++i)
            if (!same(*(*a.m_scope)[i], *(*b.m_scope)[i])) return false;
        const auto& x = a.m_group->m_key_values;
        const auto& y = b.m_group->m_key_values;
        std::size_t i = 0, j = 0;
        for (;;) {
            while (i < x.size() && is_value(x[i])) ++i;
            while (j < y.size() && is_value(y[j])) ++j;
            if (i == x.size() || j == y.size()) return i == x.size() && j == y.size();
            if (!same(x[i], y[j])) return false;
            ++i;
            ++j;
        }
    }
    void grow() {
        std::vector<std::uint32_t> slots(std::max<std::size_t>(64, 2 * m_slots.size()), 0);
        m_slots.clear();
        m_slots.shrink_to_fit();
        const std::size_t mask = slots.size() - 1;
        for (std::size_t k = 0; k < m_keys.size(); ++k) {
            std::size_t i = hash(m_keys[k]) & mask;
            while (slots[i] != 0) i = (i + 1) & mask;
            slots[i] = static_cast<std::uint32_t>(k + 1);
        }
        m_slots = std::move(slots);
    }

    // Deques: their entries never move, and growing copies nothing.
    std::deque<SCOPE> m_scopes;
    std::deque<KEY> m_keys;
    std::vector<std::uint32_t> m_slots;  // 1 + the index of a key, 0 for an empty slot
};

// Refuses a file read a second time: a header of the new root `root` whose
// design and delay type an earlier root's header has, and which holds a net
// of that header (the build would find it twice). The read error names the
// new file, the net's line in it and the earlier file.
void refuse_nets_read_before(DCALC_LIBERTY_DB_MGR& db, const DCALC_LIBERTY_LEAF_STRING* root,
                             const DCALC_SPEF_PARSER& parser, const char* file_name, std::size_t first_string,
                             std::size_t first_root) {
    // Text tokens are interned by the store: one text, one token.
    const auto token_of = [](const DCALC_LIBERTY_LEAF_STRING* group, const char* name) -> const DCALC_LIBERTY_TOKEN* {
        return group->leaf_exists(name) ? group->get_only_value(name).m_value.get() : nullptr;
    };
    for (const DCALC_LIBERTY_KEY_CHILD& header : root->m_children) {
        const DCALC_LIBERTY_LEAF_STRING* group = header.m_value;
        const DCALC_LIBERTY_TOKEN* cell = token_of(group, "cell");
        const DCALC_LIBERTY_TOKEN* delay_type = token_of(group, "delay_type");
        if (cell == nullptr || delay_type == nullptr || group->m_children.empty()) continue;
        for (std::size_t r = 0; r + 1 < db.m_roots.size(); ++r) {
            for (const DCALC_LIBERTY_KEY_CHILD& earlier_header : db.m_roots[r]->m_children) {
                const DCALC_LIBERTY_LEAF_STRING* earlier = earlier_header.m_value;
                if (token_of(earlier, "cell") != cell || token_of(earlier, "delay_type") != delay_type) continue;
                std::unordered_set<const DCALC_LIBERTY_TOKEN*> nets;
                for (const DCALC_LIBERTY_KEY_CHILD& net : earlier->m_children) {
                    if (const DCALC_LIBERTY_TOKEN* name = token_of(net.m_value, "net")) nets.insert(name);
                }
                for (const DCALC_LIBERTY_KEY_CHILD& net : group->m_children) {
                    const DCALC_LIBERTY_TOKEN* name = token_of(net.m_value, "net");
                    if (name == nullptr || !nets.contains(name)) continue;
                    const DCALC_SPEF_ENTRY_KEYS::SCOPE scope{&group->get_only_value("cell"),
                                                             &net.m_value->get_only_value("net"),
                                                             &group->get_only_value("delay_type")};
                    const std::string key = DCALC_SPEF_ENTRY_KEYS::text(net.m_value, scope);
                    const int line = parser.net_line(scope[0]->m_value, scope[1]->m_value);
                    const std::string earlier_file = db.root_file(db.m_roots[r]);
                    db.truncate_strings(first_string, first_root);
                    dcalc_read_failed(file_name, line,
                                      "Found duplicate entry in SPEF file: " + key + ": the net " + name->get_string() +
                                          " of design " + cell->get_string() + " was read already from " +
                                          earlier_file + ": read_parasitics reads each file once");
                }
            }
        }
    }
}

}  // namespace

// The names of one SPEF file that match nothing in the netlist: its nets no
// node of which is a pin of the netlist, and the pins and ports of its *CONN
// sections that the netlist lacks, each taken once (on the first instance
// of the file's cell). Their parasitics annotate nothing; the file gets one
// warning, which shows the first few.
class DCALC_SPEF_UNMATCHED_NAMES {
  public:
    // A pin or port of a *CONN section, by its kind ("pin", "port").
    void add(const char* kind, const std::string& name) {
        ++m_count;
        if (m_shown.size() < SHOWN) m_shown.push_back(std::string(kind) + " " + name);
    }
    // A net of the file, by the full name of its first instance's copy.
    void add_net(const std::string& full_net, const std::string& name) { m_nets.push_back({full_net, name}); }
    // Warns of the names of `file` that matched nothing, nets whose builder
    // no pin has bound to a net of the netlist among them, and starts over
    // for the next file.
    void report(const std::string& file, const DCALC_PER_CORNER_TIMING_MODULES& pcm) {
        std::vector<std::string> shown;
        int nets = 0;
        for (const auto& [full_net, name] : m_nets) {
            const auto it = pcm.m_net_manager.m_net_builders.find(full_net);
            if (it != pcm.m_net_manager.m_net_builders.end() && it->second.get_net_id() != DCALC_TIMING_NET_ILLEGAL_ID)
                continue;
            ++nets;
            if (shown.size() < SHOWN) shown.push_back("net " + name);
        }
        const int count = m_count + nets;
        if (count > 0) {
            for (std::string& name : m_shown)
                if (shown.size() < SHOWN) shown.push_back(std::move(name));
            std::string text;
            if (!m_nets.empty() && nets == static_cast<int>(m_nets.size()))
                text = "none of its " + std::to_string(nets) + " nets matches a net of the netlist; ";
            for (std::size_t i = 0; i < shown.size(); ++i) text += (i == 0 ? "" : ", ") + shown[i];
            if (count > static_cast<int>(shown.size()))
                text += " and " + std::to_string(count - static_cast<int>(shown.size())) + " more";
            msg_post(MSG_DCALC::W::SPEF_NAMES_MATCH_NOTHING(file, count, text), nullptr);
        }
        *this = DCALC_SPEF_UNMATCHED_NAMES();
    }

  private:
    static constexpr std::size_t SHOWN = 5;
    int m_count = 0;
    std::vector<std::string> m_shown;
    std::vector<std::pair<std::string, std::string>> m_nets;
};

// ---------------------------------------------------------------- side inputs

bool DCALC_TIMING_NETLIST_LIB_DB::initialize_decoupling_factor(const char* file_name) {
    std::printf("--- Reading decoupling factor from: %s ---\n", file_name);
    KTL_HASH_LITE<std::string, float>& factors = m_timing_modules->get_capacitive_decoupling_factors();
    // Every line is checked before the model takes any factor, so a refused
    // file (a missing one too) leaves the factors as they were.
    std::vector<std::pair<std::string, int>> lines;
    read_side_file(file_name, lines);
    struct ENTRY {
        std::string m_name;
        float m_factor;
        int m_line;
    };
    std::vector<ENTRY> entries;   // the first: the default
    std::set<std::string> names;  // of this file's entries after the default
    // A name already in the map (from this file or an earlier one) stops the
    // reading there: the lines after it are not read, their nets keep the
    // default, and the call answers false.
    const ENTRY* repeated = nullptr;
    std::vector<std::string> line_parts;
    for (const auto& [line, number] : lines) {
        if (is_comment_or_empty(line)) continue;
        std::printf("%s\n", line.c_str());
        line_parts.clear();
        split(line, '=', line_parts);
        if (line_parts.size() != 2) dcalc_read_failed(file_name, number, "line_parts.size() == 2");
        // The whole piece is the number, a finite one (the standard
        // conversion's error texts, "stof", name what is wrong).
        const std::string& text = line_parts[1];
        const GEN_NUMBER<float> parsed = gen_parse_number<float>(text, gen_number_rules_sto());
        if (!parsed.ok()) dcalc_read_failed(file_name, number, "stof");
        const std::size_t used = parsed.m_used;
        const float factor = parsed.m_value;
        if (used != text.size() || !std::isfinite(factor))
            dcalc_read_failed(file_name, number, "stof: \"" + text + "\" is not a number");
        entries.push_back({line_parts[0], factor, number});
        if (entries.size() > 1 &&
            (factors.find(line_parts[0]) != factors.end() || !names.insert(line_parts[0]).second)) {
            repeated = &entries.back();
            break;
        }
    }
    // The first line of a file is the default factor; its name is not used.
    // Nothing was taken before the whole file (up to a repeat) had passed.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i == 0) {
            m_timing_modules->set_default_capacitive_decoupling_factor(entries[i].m_factor);
        } else if (&entries[i] != repeated) {
            factors[entries[i].m_name] = entries[i].m_factor;
        }
    }
    if (repeated != nullptr) {
        std::printf("%s:%d: decoupling factor of %s repeated, the rest of the file is not read\n", file_name,
                    repeated->m_line, repeated->m_name.c_str());
        return false;
    }
    std::printf("--- End of decoupling factor file, created %d entries ---\n", static_cast<int>(factors.size()));
    return true;
}

namespace {
// What the parts of a SPEF hierarchy line are, for a line that lacks some.
constexpr const char* SPEF_HIERARCHY_PARTS =
    ": <cell>,<design>,<prefix>[,<name>...], the cell name that replaces the SPEF's design name, the text of "
    "the SPEF's *DESIGN value that asks for it, the regular expression of the instance prefix removed from the "
    "SPEF's names (empty for none), then names taken as they are";
}  // namespace

bool DCALC_TIMING_NETLIST_LIB_DB::initialize_spef_hierarchy(const char* line) {
    std::vector<std::string> line_parts;
    split(line, ',', line_parts);
    for (std::string& part : line_parts) remove_spaces(part);
    // The line is the user's command argument: too few parts fail the command.
    if (line_parts.size() < 3) {
        msg_read_failed(std::string("line_parts.size() >= 3: the spef hierarchy line \"") + fio_text_excerpt(line) +
                        "\" needs three comma-separated parts or more" + SPEF_HIERARCHY_PARTS);
    }
    std::printf("Mapping spef at %s to %s\n", line_parts[1].c_str(), line_parts[0].c_str());
    // The first piece names the top module only for the message: the
    // builder's own top module stands in its place.
    std::vector<std::string>& hierarchy = m_timing_modules->get_spef_hierarchy();
    hierarchy.push_back(m_top_module);
    hierarchy.insert(hierarchy.end(), line_parts.begin() + 1, line_parts.end());
    std::printf("--- End of spef hierarchy file, created %d entries ---\n", static_cast<int>(hierarchy.size()));
    return hierarchy.size() >= 3;
}

bool DCALC_TIMING_NETLIST_LIB_DB::initialize_spef_droplist(const char* file_name) {
    std::printf("--- Reading nets to drop from spef from: %s ---\n", file_name);
    std::vector<std::pair<std::string, int>> lines;
    read_side_file(file_name, lines);
    std::vector<std::string> nets;
    for (auto& [line, number] : lines) {
        if (line.find('#') != std::string::npos) continue;
        remove_spaces(line);
        if (!line.empty()) nets.push_back(line);
    }
    std::vector<std::string>& droplist = m_timing_modules->get_spef_droplist();
    droplist = std::move(nets);
    std::printf("--- End of spef droplist file, read %d nets to drop ---\n", static_cast<int>(droplist.size()));
    return !droplist.empty();
}

bool DCALC_TIMING_NETLIST_LIB_DB::load_spef(const char* file_name) {
    // The reader writes the operating condition into every header it reads:
    // without one no file can be read, so none is opened.
    if (m_op_cond.empty()) {
        msg_post(MSG_DCALC::E::SPEF_NO_OPERATING_CONDITION(file_name), nullptr);
        return false;
    }
    std::printf("Loading data from \"%s\"\n", file_name);
    DCALC_SPEF_PARSER parser(file_name, m_timing_modules->get_default_capacitive_decoupling_factor(), m_op_cond,
                             m_delay_type);
    std::vector<std::string>& hierarchy = m_timing_modules->get_spef_hierarchy();
    std::vector<std::string>& droplist = m_timing_modules->get_spef_droplist();
    parser.m_decoupling_factors = &m_timing_modules->get_capacitive_decoupling_factors();
    if (!hierarchy.empty()) parser.m_spef_hierarchy = &hierarchy;
    if (!droplist.empty()) parser.m_spef_droplist = &droplist;
    const std::size_t first_string = m_spef_db.m_strings.size();
    const std::size_t first_root = m_spef_db.m_roots.size();
    bool parsed = false;
    try {
        parsed = parser.parse_file(m_spef_db);
    } catch (const std::bad_alloc&) {
        m_spef_db.truncate_strings(first_string, first_root);
        dcalc_read_failed(file_name, 0, "out of memory while reading the file");
    }
    if (dcalc_builder_settings().m_dump_spef_parser) parser.dump_parser();
    if (!parsed) return false;
    const DCALC_LIBERTY_LEAF_STRING* root = m_spef_db.m_roots.back();
    m_spef_db.set_root_file(root, file_name);
    refuse_nets_read_before(m_spef_db, root, parser, file_name, first_string, first_root);
    // The designs whose nets the build will look for (test_spef_designs).
    for (const DCALC_LIBERTY_KEY_CHILD& header : root->m_children) {
        const DCALC_LIBERTY_LEAF_STRING* group = header.m_value;
        // Every entry is built under its design and delay type: nets of a
        // header without a *DESIGN line of its own (or of no header) belong
        // to none.
        const bool named = group->leaf_exists("cell") && group->leaf_exists("delay_type");
        const DCALC_LIBERTY_LEAF_STRING* net = group->leaf_exists("net") ? group : nullptr;
        if (net == nullptr && !named && !group->m_children.empty()) net = group->m_children[0].m_value;
        if (net != nullptr && net->leaf_exists("net")) {
            const DCALC_LIBERTY_KEY_VALUE& name = net->get_only_value("net");
            const DCALC_LIBERTY_TOKEN* cell =
                group->leaf_exists("cell") ? group->get_only_value("cell").m_value.get() : nullptr;
            // A design on the *SPEF line itself keys no net by it.
            int line = parser.net_line(cell, name.m_value);
            if (line == 0) line = parser.net_line(nullptr, name.m_value);
            m_spef_db.truncate_strings(first_string, first_root);
            dcalc_read_failed(file_name, line,
                              "keys.exists(\"cell\") && keys.exists(\"net\") && keys.exists(\"delay_type\"): the "
                              "net " +
                                  name.m_value->get_string() +
                                  " comes before a *DESIGN line of its own: the header names no design for its nets");
        }
        if (group->m_children.empty() || !group->leaf_exists("cell")) continue;
        const DCALC_LIBERTY_TOKEN* cell = group->get_only_value("cell").m_value;
        int line = 0;
        for (const auto& [design, at] : parser.m_design_lines)
            if (design == cell) line = at;
        m_spef_designs.push_back({root, cell, line});
    }
    m_spef_net_lines[root] = parser.take_net_lines();
    return true;
}

// ---------------------------------------------------------------- net details

bool DCALC_TIMING_NETLIST_LIB_DB::add_net_details() {
    GEN_PROFILE_BIN_SCOPE bin("DCALC", "DCALC BUILD ADD NET DETAILS");
    bool result = true;
    DCALC_SPEF_ENTRY_KEYS entry_keys;
    DCALC_SPEF_UNMATCHED_NAMES unmatched;
    // The file of the root the walk is in (each read made one root), and
    // the *D_NET lines its read recorded (null for none).
    std::size_t file = 0;
    const DCALC_SPEF_NET_LINES* file_lines = nullptr;
    const auto report_file = [&] {
        if (file > 0 && file <= m_spef_db.m_roots.size())
            unmatched.report(m_spef_db.root_file(m_spef_db.m_roots[file - 1]), *m_timing_model);
    };
    if (!m_spef_db.m_roots.empty()) {
        DCALC_LIBERTY_DFS_ITERATOR keys(m_spef_db);
        DCALC_SPEF_ENTRY_SCOPE scope(keys);
        for (; !keys.at_end(); keys.advance()) {
            if (keys.depth() == 0) {
                report_file();
                ++file;
                const auto lines = file <= m_spef_db.m_roots.size() ? m_spef_net_lines.find(m_spef_db.m_roots[file - 1])
                                                                    : m_spef_net_lines.end();
                file_lines = lines == m_spef_net_lines.end() ? nullptr : lines->second.get();
            }
            scope.follow();
            // The root and its headers are no entries, whatever their header
            // lines were named (a header without nets: every net dropped or
            // unnamed; a header line "*node ...").
            if (keys.depth() < 2) continue;
            const DCALC_LIBERTY_LEAF_STRING* group = scope.group();
            const bool net_group = group->leaf_exists("total_capacitance");
            if (net_group || group->leaf_exists("node")) {
                DCALC_CHECK(scope.exists("cell") && scope.exists("net") && scope.exists("delay_type"),
                            "keys.exists(\"cell\") && keys.exists(\"net\") && keys.exists(\"delay_type\")");
                const DCALC_SPEF_ENTRY_KEYS::SCOPE in_scope{&scope.only("cell"), &scope.only("net"),
                                                            &scope.only("delay_type")};
                if (!entry_keys.insert(group, in_scope)) {
                    set_di_rule_status(false, DUPLICATE_ENTRY_RULE, true);
                    const std::string text = ZOLTRA::fmt_sprintf("Found duplicate entry in SPEF file: %s",
                                                                 DCALC_SPEF_ENTRY_KEYS::text(group, in_scope).c_str());
                    // A tree of no file read is the caller's own.
                    if (*scope.file() == '\0') DCALC_FAIL(text);
                    dcalc_read_failed(scope.file(), 0, text + ": an entry of the net is given twice");
                }
                set_di_rule_status(true, DUPLICATE_ENTRY_RULE, false);
            }
            if (group->m_children.empty() || net_group) {
                // The net's *D_NET line, for a refusal of the net the build
                // makes of it.
                const int line = net_group && file_lines != nullptr
                                     ? file_lines->line(scope.only("cell").m_value, scope.only("net").m_value)
                                     : 0;
                try {
                    if (!add_net_detail(scope, &unmatched, static_cast<int>(file) - 1, line)) result = false;
                } catch (const DCALC_SPEF_CONTENT_ERROR& error) {
                    dcalc_read_failed(scope.file(), 0, error.what());
                }
            }
        }
        report_file();
    }
    // The files read, for a refusal of the nets they made: the file of the
    // refused net at its *D_NET line where the net knows them, else all.
    std::string files;
    std::vector<std::string> root_files;
    for (const DCALC_LIBERTY_LEAF_STRING* root : m_spef_db.m_roots) {
        const std::string file = m_spef_db.root_file(root);
        root_files.push_back(file);
        if (!file.empty() && files.find(file) == std::string::npos) files += (files.empty() ? "" : ", ") + file;
    }
    // The nets' builders hold what the tree gave them.
    release_reader_store(m_spef_db);
    m_spef_designs.clear();
    m_spef_net_lines.clear();
    try {
        m_timing_model->generate_detailed_nets();
    } catch (const DCALC_SPEF_CONTENT_ERROR& error) {
        const int index = error.spef_file();
        if (index >= 0 && static_cast<std::size_t>(index) < root_files.size() && !root_files[index].empty())
            dcalc_read_failed(root_files[index], error.spef_line(), error.what());
        if (files.empty()) throw;
        dcalc_read_failed(files, 0, error.what());
    }
    return result;
}

bool DCALC_TIMING_NETLIST_LIB_DB::add_net_detail(const DCALC_SPEF_ENTRY_SCOPE& scope,
                                                 DCALC_SPEF_UNMATCHED_NAMES* unmatched, int spef_file,
                                                 int spef_line) const {
    const DCALC_LIBERTY_LEAF_STRING* group = scope.group();
    if (!(scope.exists("cell") && scope.exists("net") && scope.exists("delay_type"))) {
        DCALC_FAIL(ZOLTRA::fmt_sprintf("cell, net and delay_type specifier is missing: %s", group_text(group).c_str()));
    }
    if (scope.text("delay_type") != "max") return true;
    const std::string& net = scope.text("net");
    const DCALC_TIMING_BLOCK_INFO* module = get_module(scope.text("cell").c_str());
    const std::vector<int>* instances = m_timing_modules->get_instances_of_block(module->get_id());
    // A design of the file that the netlist has but never instantiates.
    if (instances == nullptr) {
        if (*scope.file() == '\0') DCALC_FAIL("instances != NULL");
        dcalc_read_failed(scope.file(), 0,
                          "instances != NULL: the *DESIGN " + scope.text("cell") +
                              " of this file names a module with no instance in the design built");
    }

    const bool net_group = group->leaf_exists("total_capacitance");
    const bool has_node = scope.exists("node");
    const bool has_related_node = scope.exists("related_node");
    const DCALC_TIMING_STRING_DATABASE& instance_names = m_timing_modules->get_instance_name_db();
    bool ok = true;
    for (const int id : *instances) {
        if (!instance_names.has_id(id)) {
            MSG_INTERNAL_ERROR::report("m_instance_name_db.has_id(id.get_id_in_str_db())", "DCALC", MODULES_UNIT,
                                       __LINE__);
        }
        const std::string& instance = instance_names.get_string(id);
        const std::string full_net = instance + "/" + net;
        const bool first_instance = unmatched != nullptr && id == instances->front();
        if (net_group) {
            // The declared total of this instance's copy of the net, and
            // where the net was given.
            DCALC_TIMING_WIRE_BUILDER& builder = m_timing_model->m_net_manager.m_net_builders[full_net];
            builder.add_total_capacitance(group->get_only_value("total_capacitance").m_value->get_float_value(0));
            builder.set_spef_origin(net, spef_file, spef_line);
            if (first_instance) unmatched->add_net(full_net, net);
        } else if (has_node && has_related_node) {
            const std::string& node = scope.text("node");
            const std::string& related_node = scope.text("related_node");
            if (scope.exists("capacitance")) {
                // A coupling capacitance goes to the end that lies on this net.
                // When neither prefix is the net, the related end is taken
                // unless it lies on another net while the other end is a pin
                // of this one: a pin of another net, or an inner node (named
                // after its own net) facing a pin. Otherwise the capacitance
                // would sit on a node of no wire of this net and be lost.
                const float c = scope.number("capacitance");
                const auto place = [&](const std::string& end) {
                    return node_place(m_timing_modules, m_timing_model, full_net, instance, end);
                };
                const auto other_end_on_this_net = [&] {
                    const NODE_PLACE related = place(related_node);
                    if (related == NODE_PLACE::PIN_OF_OTHER_NET) return true;
                    return related == NODE_PLACE::INNER && place(node) == NODE_PLACE::PIN_OF_THIS_NET;
                };
                const std::string& chosen = net == node_prefix(related_node) ? related_node
                                            : net == node_prefix(node)       ? node
                                            : other_end_on_this_net()        ? node
                                                                             : related_node;
                if (ok) ok = m_timing_model->add_net_capacitor(full_net, instance, chosen, c);
            } else if (scope.exists("resistance")) {
                const float r = scope.number("resistance");
                int temperature = 25;
                float tc1 = 0.0f, tc2 = 0.0f;
                if (scope.exists("sc_0")) {
                    temperature = m_liberty_temperature;
                    tc1 = scope.number("sc_0");
                    if (scope.exists("sc_1")) tc2 = scope.number("sc_1");
                }
                m_timing_model->add_net_resistor(full_net, instance, related_node, node, r, temperature, tc1, tc2);
            } else {
                DCALC_FAIL("No useful information found for net details in line " + group_text(group));
            }
        } else if (has_node) {
            if (scope.exists("capacitance") && ok) {
                ok = m_timing_model->add_net_capacitor(full_net, instance, scope.text("node"),
                                                       scope.number("capacitance"));
            }
        } else {
            const char* connection = nullptr;
            if (is_parasitic_report_enabled()) {
                for (const char* name : {"internal_connection", "pexternal_connection", "internal_pnode_name"}) {
                    if (scope.exists(name)) {
                        connection = name;
                        break;
                    }
                }
            }
            if (connection == nullptr) {
                DCALC_FAIL("No useful information found for net details in line " + group_text(group));
            }
            m_timing_model->add_net_internal_connection(full_net, instance, net, scope.text(connection));
            // A pin or port of the connection section that the netlist lacks.
            const bool pin = std::strcmp(connection, "internal_connection") == 0;
            if (first_instance && (pin || std::strcmp(connection, "pexternal_connection") == 0)) {
                std::string name;
                std::int32_t pin_id = -1, net_id = -1;
                if (!match_net_node_to_pin(m_timing_modules, instance, scope.text(connection), name, pin_id, net_id))
                    unmatched->add(pin ? "pin" : "port", scope.text(connection));
            }
        }
    }
    set_di_rule_status(ok, NODE_ON_NET_RULE, false);
    return true;
}
