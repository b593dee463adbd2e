// DATABASE_IMPL_IOSS::read_from_json: a JSON atom-to-configuration map into
// the archive form of the mapping database.
//
// The document is parsed by the property tree's JSON reader (read_json's
// parser and tree-building callbacks) straight from the file, through a
// stream buffer that reads it block by block (the text is never held whole).
// The reader recurses once per nesting level: the buffer checks each block's
// nesting before the parser sees it, and a document nested deeper than the
// map format can use is the reader's own parse error, naming the file and
// the line of the bracket that goes too deep.
//
// The rows are taken out of the tree while it is built: each time an entry
// of a list closes, the entries a walk of the whole tree would have reached
// by then are read and dropped (MAP_READER), so the tree holds about one
// entry at a time and each is read while it is still in the cache. The walk's
// order is kept whatever the order of the document's members (the header,
// then parameters, ports, unused and blocks_to_solve, each in document
// order): what a walk cannot reach yet waits in the tree for the end of the
// parse. Symbols are interned, rows stored and errors raised as by a walk of
// the whole tree after the parse: a value that fails during the parse is
// reported only once the parse has succeeded (a syntax error anywhere comes
// first), from the entry read again. A value that does not read (a missing
// member, an index that is no unsigned 16-bit number, a bit vector with a
// character other than 0 and 1, an unknown attribute type or port direction)
// is the read error naming the file and the JSON path of the value
// ("parameters[3].bcm.value"), see db/u2b2/u2b2_read_error.h.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <istream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include <boost/optional.hpp>
#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include "db/u2b2/u2b2_read_error.h"
#include "db/u2b2_generic/u2b2_generic_check.h"
#include "db/u2b2_generic/u2b2_generic_convert.h"
#include "db/u2b2_generic/u2b2_generic_database_impl.h"
#include "db/u2b2_generic/u2b2_generic_utils.h"
#include "platform/msg/msg_vdebug_impl.h"

#define U2B2_GENERIC_SOURCE_UNIT "db/u2b2_generic/u2b2_generic_database_impl"

namespace U2B2_GENERIC {

namespace {

using PTREE = boost::property_tree::ptree;

// The deepest nesting of objects and lists a map may have (the format uses 5).
constexpr int MAX_JSON_DEPTH = 64;

// The file, read in blocks of 64 KiB on the parser's demand. Each block is
// scanned for nesting before it is handed out (brackets inside strings do
// not count); a bracket past MAX_JSON_DEPTH is the parse error.
class JSON_FILE_BUFFER : public std::streambuf {
  public:
    JSON_FILE_BUFFER(int fd, const std::string& path) : m_fd(fd), m_path(path), m_block(std::size_t(1) << 16) {}
    ~JSON_FILE_BUFFER() override { ::close(m_fd); }
    JSON_FILE_BUFFER(const JSON_FILE_BUFFER&) = delete;
    JSON_FILE_BUFFER& operator=(const JSON_FILE_BUFFER&) = delete;

  protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        ssize_t n = 0;
        do {
            n = ::read(m_fd, m_block.data(), m_block.size());
        } while (n < 0 && errno == EINTR);
        if (n < 0) u2b2_read_failed(m_path, std::string("read failed: ") + std::strerror(errno));
        if (n == 0) return traits_type::eof();
        char* const begin = m_block.data();
        check_depth(begin, begin + n);
        setg(begin, begin, begin + n);
        return traits_type::to_int_type(*gptr());
    }

  private:
    void check_depth(const char* p, const char* const end) {
        for (; p < end; ++p) {
            const char c = *p;
            if (c == '\n') ++m_line;
            if (m_in_string) {
                if (m_escaped) {
                    m_escaped = false;
                } else if (c == '\\') {
                    m_escaped = true;
                } else if (c == '"') {
                    m_in_string = false;
                }
            } else if (c == '"') {
                m_in_string = true;
            } else if (c == '[' || c == '{') {
                if (++m_depth > MAX_JSON_DEPTH) {
                    throw boost::property_tree::json_parser::json_parser_error(
                        "nesting deeper than " + std::to_string(MAX_JSON_DEPTH) + " levels", m_path, m_line);
                }
            } else if (c == ']' || c == '}') {
                --m_depth;
            }
        }
    }

    int m_fd;
    const std::string& m_path;
    std::vector<char> m_block;
    std::size_t m_line = 1;
    int m_depth = 0;
    bool m_in_string = false;
    bool m_escaped = false;
};

KSYM bcm_symbol(const std::string& text) { return KSYM::use(KSYM::from_id(KSYM_NAMESPACE_BCM), text); }

KSYM_PATH block_path(const std::string& text) { return UTILS::read_path(text, "/"); }

// Where a value sits in the document: a list element ("parameters", 3) and
// the objects below it, made into a JSON path only when a value fails.
struct JSON_PLACE {
    const char* list = nullptr;
    std::size_t index = 0;
    const char* object = nullptr;  // an object of the element ("atom"), or null
    const char* inner_list = nullptr;
    std::size_t inner_index = 0;

    std::string path(const std::string& key) const {
        std::string text;
        if (list != nullptr) text = std::string(list) + "[" + std::to_string(index) + "]";
        if (inner_list != nullptr) text += "." + std::string(inner_list) + "[" + std::to_string(inner_index) + "]";
        if (object != nullptr) text += "." + std::string(object);
        if (!key.empty()) text += text.empty() ? key : "." + key;
        return text.empty() ? std::string("(document)") : text;
    }
};

// A value that does not read while the rows are taken out during the parse:
// nothing is posted; the entry stays in the tree and is read again after the
// parse, where it fails as it would have in a walk of the whole tree.
struct DEFERRED_FAILURE {};

// The reading of the values of one file: each failure is the file's read
// error at the value's JSON path (or DEFERRED_FAILURE while quiet).
class JSON_VALUES {
  public:
    explicit JSON_VALUES(const std::string& path) : m_path(path) {}

    void set_quiet(bool quiet) { m_quiet = quiet; }

    [[noreturn]] void fail(const JSON_PLACE& place, const std::string& key, const std::string& why) const {
        if (m_quiet) throw DEFERRED_FAILURE{};
        u2b2_read_failed(m_path, place.path(key) + ": " + why);
    }

    // The child `key` of `node` (a key of one step: a member whose name
    // holds a dot is not matched by a dotted path, as the Part's key paths
    // read).
    const PTREE& child(const PTREE& node, const std::string& key, const JSON_PLACE& place) const {
        const auto found = node.find(key);
        if (found == node.not_found()) fail(place, key, "No such node (" + key + ")");
        return found->second;
    }
    // Its text: a scalar's literal text, the empty text for an object or a list.
    const std::string& text(const PTREE& node, const std::string& key, const JSON_PLACE& place) const {
        return child(node, key, place).data();
    }

    std::uint16_t index(const PTREE& node, const std::string& key, const JSON_PLACE& place) const {
        const PTREE& value = child(node, key, place);
        const boost::optional<std::uint16_t> number = value.get_value_optional<std::uint16_t>();
        if (!number) fail(place, key, "'" + value.data() + "' is not an unsigned 16-bit number");
        return *number;
    }

    // The value of a setting of type `type` ("enum" or "bitvec"); `place`
    // is the setting's object, `type_key` and `value_key` its members.
    FULL_BCM_SETTING::VALUE setting_value(const std::string& type, const std::string& value, const JSON_PLACE& place,
                                          const char* type_key, const char* value_key) const {
        if (type == "enum") return FULL_BCM_SETTING::VALUE(BCM_SYMBOL(value));
        if (type == "bitvec") {
            // The bits are assigned from the C text (to a NUL the text may hold).
            const char* const bits_text = value.c_str();
            const std::size_t length = std::strlen(bits_text);
            for (std::size_t i = 0; i < length; ++i) {
                if (bits_text[i] != '0' && bits_text[i] != '1') {
                    fail(place, value_key,
                         "Invalid character seen in bit vector '" + value.substr(0, length) + "' (only 0 and 1)");
                }
            }
            KTL_BOOL_VECTOR bits;
            bits = bits_text;
            return FULL_BCM_SETTING::VALUE(std::move(bits));
        }
        fail(place, type_key, "Invalid bcm attribute type '" + type + "'");
    }

  private:
    const std::string& m_path;
    bool m_quiet = false;
};

// The lists of a map, in the order their rows are read.
enum MAP_LIST { MAP_PARAMETERS, MAP_PORTS, MAP_UNUSED, MAP_BLOCKS_TO_SOLVE, MAP_LIST_COUNT };
constexpr const char* k_list_keys[MAP_LIST_COUNT] = {"parameters", "ports", "unused", "blocks_to_solve"};

// Takes the rows of one map into the database, in the order of a walk of
// the whole tree: the header, then each list's entries in document order,
// list after list. take_ready() is called by the parser each time an entry
// of a top-level member or the member itself is complete: it reads and drops
// every entry that such a walk would have reached by then (the lists before
// it complete), so that the tree holds only the entries whose turn has not
// come. finish() reads the rest after the parse, failing where the walk
// would have. The symbols are thus interned in the walk's order, and the
// rows, messages and errors are the walk's.
class MAP_READER {
  public:
    MAP_READER(DATABASE_IMPL_IOSS& db, const std::string& path) : m_db(db), m_json(path) {}

    void take_ready(PTREE& root, bool member_complete) {
        if (m_deferred || root.empty()) return;
        m_json.set_quiet(true);
        try {
            if (!m_have_header) {
                for (const char* key : {"bcm_name", "atom_type", "atom_basic_type"}) {
                    if (root.find(key) == root.not_found()) return;
                }
                read_header(root);
            }
            for (; m_next < MAP_LIST_COUNT; m_next = static_cast<MAP_LIST>(m_next + 1)) {
                const auto found = root.find(k_list_keys[m_next]);
                if (found == root.not_found()) return;
                read_entries(m_next, found->second);
                // The member being parsed may have more entries to come.
                if (!member_complete && &found->second == &root.back().second) return;
            }
        } catch (const DEFERRED_FAILURE&) {
            // The walk after the parse reads the failing entry again and reports it.
            m_deferred = true;
        }
    }

    void finish(PTREE& root) {
        m_json.set_quiet(false);
        const JSON_PLACE top_place;
        if (!m_have_header) read_header(root);
        for (; m_next < MAP_LIST_COUNT; m_next = static_cast<MAP_LIST>(m_next + 1)) {
            const char* const key = k_list_keys[m_next];
            const auto found = root.find(key);
            if (found == root.not_found()) m_json.fail(top_place, key, std::string("No such node (") + key + ")");
            read_entries(m_next, found->second);
        }
    }

  private:
    void read_header(const PTREE& root) {
        const JSON_PLACE top_place;
        m_db.m_bcm_type = bcm_symbol(m_json.text(root, "bcm_name", top_place));
        m_db.m_atom_type = KSYM::use(KSYM::from_id(KSYM_NAMESPACE_CDB_ATOM_TYPE),
                                     to_upper(std::string(m_json.text(root, "atom_type", top_place))));
        m_basic_type = to_upper(std::string(m_json.text(root, "atom_basic_type", top_place)));
        m_db.m_atom_basic_type = KSYM::use(KSYM::from_id(KSYM_NAMESPACE_CDB_ATOM_BASIC_TYPE), m_basic_type);
        m_short_names =
            m_basic_type == "IO_PAD" || m_basic_type == "VORNIM_IO_IBUF" || m_basic_type == "VORNIM_IO_OBUF";
        m_have_header = true;
    }

    // Reads the entries `entries` holds, dropping each once its rows are stored.
    void read_entries(MAP_LIST list, PTREE& entries) {
        JSON_PLACE place{k_list_keys[list]};
        place.index = m_taken[list];
        for (; !entries.empty(); entries.pop_front()) {
            const PTREE& entry = entries.front().second;
            switch (list) {
                case MAP_PARAMETERS:
                    read_parameter(entry, place);
                    break;
                case MAP_PORTS:
                    read_port(entry, place);
                    break;
                case MAP_UNUSED:
                    read_unused(entry, place);
                    break;
                default:
                    read_blocks(entry, place);
                    break;
            }
            place.index = ++m_taken[list];
        }
    }

    void read_parameter(const PTREE& entry, const JSON_PLACE& place) {
        // "atom.x" and "bcm.x" are read through their objects, found once.
        const KSYM top = bcm_symbol(m_json.text(entry, "top_level_bcm", place));
        const PTREE& atom = m_json.child(entry, "atom", place);
        JSON_PLACE atom_place = place;
        atom_place.object = "atom";
        const std::string& location = m_json.text(atom, "location", atom_place);
        const std::string name = to_upper(std::string(m_json.text(atom, "name", atom_place)));
        const std::string type = to_upper(std::string(m_json.text(atom, "type", atom_place)));
        const std::string param_text = m_short_names ? type + "_" + name : type + "_" + m_basic_type + "_" + name;
        // The parameter namespace is looked up by its name once, at the first entry.
        if (!m_have_param_namespace) {
            m_param_namespace = KSYM::use_namespace(ksym_get_debug_string(KSYM_NAMESPACE_CGA_PARAM));
            m_have_param_namespace = true;
        }
        const KSYM param = KSYM::use(m_param_namespace, param_text);
        const std::string& atom_value = m_json.text(atom, "value", atom_place);
        const PTREE& bcm = m_json.child(entry, "bcm", place);
        JSON_PLACE bcm_place = place;
        bcm_place.object = "bcm";
        PATH_AND_NAME attribute;
        attribute.sub_path = block_path(m_json.text(bcm, "block", bcm_place));
        attribute.name = BCM_SYMBOL(m_json.text(bcm, "name", bcm_place));
        const std::string& bcm_value = m_json.text(bcm, "value", bcm_place);
        const std::string& bcm_type = m_json.text(bcm, "type", bcm_place);
        DATABASE_IMPL_IOSS::ATTRIBUTE_VALUES& values = m_db.m_attributes[top][location][param];
        values[std::string()] = FULL_BCM_SETTING(attribute);
        values[atom_value] = FULL_BCM_SETTING(std::move(attribute),
                                              m_json.setting_value(bcm_type, bcm_value, bcm_place, "type", "value"));
    }

    void read_port(const PTREE& entry, const JSON_PLACE& place) {
        const KSYM top = bcm_symbol(m_json.text(entry, "top_level_bcm", place));
        const PTREE& atom = m_json.child(entry, "atom", place);
        JSON_PLACE atom_place = place;
        atom_place.object = "atom";
        const std::string& location = m_json.text(atom, "location", atom_place);
        const std::string& direction = m_json.text(atom, "direction", atom_place);
        const std::string& name = m_json.text(atom, "name", atom_place);
        KSYM port;
        if (direction == "in") {
            port = KSYM::use(KSYM::from_id(KSYM_NAMESPACE_DB_INPUT_PORT_TYPE), "DB_IPORT_" + name);
        } else if (direction == "out") {
            port = KSYM::use(KSYM::from_id(KSYM_NAMESPACE_DB_OUTPUT_PORT_TYPE), "DB_OPORT_" + name);
        } else {
            m_json.fail(atom_place, "direction", "Invalid port direction '" + direction + "'");
        }
        const std::uint16_t index = m_json.index(atom, "index", atom_place);
        const PTREE& timing_map = m_json.child(entry, "timing", place);
        JSON_PLACE timing_place = place;
        timing_place.object = "timing";
        PATH_AND_NAME timing;
        timing.name = BCM_SYMBOL(m_json.text(timing_map, "name", timing_place));
        timing.sub_path = block_path(m_json.text(timing_map, "block", timing_place));
        DATABASE_IMPL_IOSS::PORT_KINDS& kinds = m_db.m_ports[top][location][port][index];
        kinds[U2B2_PORT_MAP_TYPE_TIMING] = timing;
        if (const auto top_level_map = entry.find("top_level"); top_level_map != entry.not_found()) {
            JSON_PLACE top_level_place = place;
            top_level_place.object = "top_level";
            PATH_AND_NAME top_level;
            top_level.name = BCM_SYMBOL(m_json.text(top_level_map->second, "name", top_level_place));
            top_level.sub_path = timing.sub_path;
            kinds[static_cast<U2B2_PORT_MAP_TYPE_ENUM>(1)] = top_level;
        }
    }

    void read_unused(const PTREE& group, const JSON_PLACE& place) {
        const KSYM top = bcm_symbol(m_json.text(group, "top_level_bcm", place));
        const std::string& location = m_json.text(group, "atom_location", place);
        const PTREE& settings = m_json.child(group, "bcm", place);
        // The location's list is made with its first setting (a group
        // without settings stores nothing), sized once for the group.
        std::vector<FULL_BCM_SETTING>* list = nullptr;
        std::size_t kept = 0;
        JSON_PLACE setting_place = place;
        setting_place.inner_list = "bcm";
        try {
            for (const auto& [unused_setting_name, setting] : settings) {
                PATH_AND_NAME attribute;
                attribute.sub_path = block_path(m_json.text(setting, "block", setting_place));
                attribute.name = BCM_SYMBOL(m_json.text(setting, "name", setting_place));
                const std::string& type = m_json.text(setting, "type", setting_place);
                const std::string& value = m_json.text(setting, "value", setting_place);
                FULL_BCM_SETTING::VALUE made = m_json.setting_value(type, value, setting_place, "type", "value");
                if (list == nullptr) {
                    list = &m_db.m_unused_attributes[top][location];
                    kept = list->size();
                    list->reserve(kept + settings.size());
                }
                list->emplace_back(attribute, std::move(made));
                ++setting_place.inner_index;
            }
        } catch (const DEFERRED_FAILURE&) {
            // The group is read again after the parse: what it stored goes.
            if (list != nullptr) list->erase(list->begin() + static_cast<std::ptrdiff_t>(kept), list->end());
            throw;
        }
    }

    void read_blocks(const PTREE& group, const JSON_PLACE& place) {
        const KSYM top = bcm_symbol(m_json.text(group, "top_level_bcm", place));
        const PTREE& list = m_json.child(group, "blocks", place);
        std::vector<KSYM_PATH> blocks;
        blocks.reserve(list.size());
        for (const auto& [unused_block_name, block] : list) blocks.push_back(block_path(block.data()));
        m_db.m_blocks[top] = std::move(blocks);
    }

    DATABASE_IMPL_IOSS& m_db;
    JSON_VALUES m_json;
    bool m_have_header = false;
    std::string m_basic_type;
    bool m_short_names = false;
    KSYM m_param_namespace;
    bool m_have_param_namespace = false;
    MAP_LIST m_next = MAP_PARAMETERS;          // the list read next: those before it are read whole
    std::size_t m_taken[MAP_LIST_COUNT] = {};  // entries of each list read (the index of the next)
    bool m_deferred = false;                   // a value failed during the parse: the rest waits for finish()
};

// The property tree's JSON callbacks, which also hand the tree to the map
// reader each time an entry of a top-level member (depth 2) or such a member
// (depth 1) closes.
class MAP_CALLBACKS : public boost::property_tree::json_parser::detail::standard_callbacks<PTREE> {
    using BASE = boost::property_tree::json_parser::detail::standard_callbacks<PTREE>;

  public:
    explicit MAP_CALLBACKS(MAP_READER& reader) : m_reader(reader) {}

    void on_begin_array() {
        BASE::on_begin_array();
        ++m_depth;
    }
    void on_begin_object() {
        BASE::on_begin_object();
        ++m_depth;
    }
    void on_end_array() {
        BASE::on_end_array();
        closed();
    }
    void on_end_object() {
        BASE::on_end_object();
        closed();
    }

  private:
    void closed() {
        --m_depth;
        if (m_depth == 1 || m_depth == 2) m_reader.take_ready(output(), m_depth == 1);
    }

    MAP_READER& m_reader;
    int m_depth = 0;
};

}  // namespace

void DATABASE_IMPL_IOSS::read_from_json(const std::string& path) {
    // A FIFO is read as a file is (the open waits for its writer); a folder
    // cannot be read as one.
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    struct stat info {};
    if (fd >= 0 && (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode))) {
        ::close(fd);
        fd = -1;
    }
    if (fd < 0) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "failed to read json file '%s'", path.c_str());
        return;
    }
    MAP_READER reader(*this, path);
    MAP_CALLBACKS callbacks(reader);
    {
        JSON_FILE_BUFFER buffer(fd, path);
        std::istream stream(&buffer);
        namespace detail = boost::property_tree::json_parser::detail;
        detail::encoding<char> encoding;
        try {
            // read_json's own parse, with the callbacks above.
            detail::read_json_internal(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>(),
                                       encoding, callbacks, std::string());
        } catch (const boost::property_tree::json_parser::json_parser_error& e) {
            // A stream has no name: the error names the file.
            throw boost::property_tree::json_parser::json_parser_error(e.message(), path, e.line());
        }
    }
    reader.finish(callbacks.output());
}

}  // namespace U2B2_GENERIC
