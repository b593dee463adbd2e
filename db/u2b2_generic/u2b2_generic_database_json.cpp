// DATABASE_IMPL_IOSS::read_from_json: a JSON atom-to-configuration map into
// the archive form of the mapping database.
//
// The document is parsed by the property tree's JSON reader straight from
// the file, through a stream buffer that reads it block by block (the text
// is never held whole). The reader recurses once per nesting level: the
// buffer checks each block's nesting before the parser sees it, and a
// document nested deeper than the map format can use is the reader's own
// parse error, naming the file and the line of the bracket that goes too deep.
//
// The rows are then taken out of the tree list entry by entry, each entry
// freed as soon as its rows are stored, so that the tree and the tables
// built from it are not both held whole. A value that does not read (a
// missing member, an index that is no unsigned 16-bit number, a bit vector
// with a character other than 0 and 1, an unknown attribute type or port
// direction) is the read error naming the file and the JSON path of the
// value ("parameters[3].bcm.value"), see db/u2b2/u2b2_read_error.h.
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

// The reading of the values of one file: each failure is the file's read
// error at the value's JSON path.
class JSON_VALUES {
  public:
    explicit JSON_VALUES(const std::string& path) : m_path(path) {}

    [[noreturn]] void fail(const JSON_PLACE& place, const std::string& key, const std::string& why) const {
        u2b2_read_failed(m_path, place.path(key) + ": " + why);
    }

    // The child `key` of `node` (a key of one step: a member whose name
    // holds a dot is not matched by a dotted path, as the Part's key paths
    // read).
    PTREE& child(PTREE& node, const std::string& key, const JSON_PLACE& place) const {
        const auto found = node.find(key);
        if (found == node.not_found()) fail(place, key, "No such node (" + key + ")");
        return found->second;
    }
    const PTREE& child(const PTREE& node, const std::string& key, const JSON_PLACE& place) const {
        return child(const_cast<PTREE&>(node), key, place);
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
    PTREE root;
    {
        JSON_FILE_BUFFER buffer(fd, path);
        std::istream stream(&buffer);
        try {
            boost::property_tree::read_json(stream, root);
        } catch (const boost::property_tree::json_parser::json_parser_error& e) {
            // A stream has no name: the error names the file.
            throw boost::property_tree::json_parser::json_parser_error(e.message(), path, e.line());
        }
    }
    const JSON_VALUES json(path);
    const JSON_PLACE top_place;

    m_bcm_type = bcm_symbol(json.text(root, "bcm_name", top_place));
    m_atom_type = KSYM::use(KSYM::from_id(KSYM_NAMESPACE_CDB_ATOM_TYPE),
                            to_upper(std::string(json.text(root, "atom_type", top_place))));
    const std::string basic_type = to_upper(std::string(json.text(root, "atom_basic_type", top_place)));
    m_atom_basic_type = KSYM::use(KSYM::from_id(KSYM_NAMESPACE_CDB_ATOM_BASIC_TYPE), basic_type);
    const bool short_names = basic_type == "IO_PAD" || basic_type == "VORNIM_IO_IBUF" || basic_type == "VORNIM_IO_OBUF";

    // Each list is walked in document order and each entry dropped from the
    // tree once its rows are stored.
    KSYM param_namespace;
    bool have_param_namespace = false;
    PTREE& parameters = json.child(root, "parameters", top_place);
    for (JSON_PLACE place{"parameters"}; !parameters.empty(); parameters.pop_front(), ++place.index) {
        const PTREE& entry = parameters.front().second;
        // "atom.x" and "bcm.x" are read through their objects, found once.
        const KSYM top = bcm_symbol(json.text(entry, "top_level_bcm", place));
        const PTREE& atom = json.child(entry, "atom", place);
        JSON_PLACE atom_place = place;
        atom_place.object = "atom";
        const std::string& location = json.text(atom, "location", atom_place);
        const std::string name = to_upper(std::string(json.text(atom, "name", atom_place)));
        const std::string type = to_upper(std::string(json.text(atom, "type", atom_place)));
        const std::string param_text = short_names ? type + "_" + name : type + "_" + basic_type + "_" + name;
        // The parameter namespace is looked up by its name once, at the first entry.
        if (!have_param_namespace) {
            param_namespace = KSYM::use_namespace(ksym_get_debug_string(KSYM_NAMESPACE_CGA_PARAM));
            have_param_namespace = true;
        }
        const KSYM param = KSYM::use(param_namespace, param_text);
        const std::string& atom_value = json.text(atom, "value", atom_place);
        const PTREE& bcm = json.child(entry, "bcm", place);
        JSON_PLACE bcm_place = place;
        bcm_place.object = "bcm";
        PATH_AND_NAME attribute;
        attribute.sub_path = block_path(json.text(bcm, "block", bcm_place));
        attribute.name = BCM_SYMBOL(json.text(bcm, "name", bcm_place));
        const std::string& bcm_value = json.text(bcm, "value", bcm_place);
        const std::string& bcm_type = json.text(bcm, "type", bcm_place);
        ATTRIBUTE_VALUES& values = m_attributes[top][location][param];
        values[std::string()] = FULL_BCM_SETTING(attribute);
        values[atom_value] =
            FULL_BCM_SETTING(std::move(attribute), json.setting_value(bcm_type, bcm_value, bcm_place, "type", "value"));
    }

    PTREE& ports = json.child(root, "ports", top_place);
    for (JSON_PLACE place{"ports"}; !ports.empty(); ports.pop_front(), ++place.index) {
        const PTREE& entry = ports.front().second;
        const KSYM top = bcm_symbol(json.text(entry, "top_level_bcm", place));
        const PTREE& atom = json.child(entry, "atom", place);
        JSON_PLACE atom_place = place;
        atom_place.object = "atom";
        const std::string& location = json.text(atom, "location", atom_place);
        const std::string& direction = json.text(atom, "direction", atom_place);
        const std::string& name = json.text(atom, "name", atom_place);
        KSYM port;
        if (direction == "in") {
            port = KSYM::use(KSYM::from_id(KSYM_NAMESPACE_DB_INPUT_PORT_TYPE), "DB_IPORT_" + name);
        } else if (direction == "out") {
            port = KSYM::use(KSYM::from_id(KSYM_NAMESPACE_DB_OUTPUT_PORT_TYPE), "DB_OPORT_" + name);
        } else {
            json.fail(atom_place, "direction", "Invalid port direction '" + direction + "'");
        }
        const std::uint16_t index = json.index(atom, "index", atom_place);
        const PTREE& timing_map = json.child(entry, "timing", place);
        JSON_PLACE timing_place = place;
        timing_place.object = "timing";
        PATH_AND_NAME timing;
        timing.name = BCM_SYMBOL(json.text(timing_map, "name", timing_place));
        timing.sub_path = block_path(json.text(timing_map, "block", timing_place));
        PORT_KINDS& kinds = m_ports[top][location][port][index];
        kinds[U2B2_PORT_MAP_TYPE_TIMING] = timing;
        if (const auto top_level_map = entry.find("top_level"); top_level_map != entry.not_found()) {
            JSON_PLACE top_level_place = place;
            top_level_place.object = "top_level";
            PATH_AND_NAME top_level;
            top_level.name = BCM_SYMBOL(json.text(top_level_map->second, "name", top_level_place));
            top_level.sub_path = timing.sub_path;
            kinds[static_cast<U2B2_PORT_MAP_TYPE_ENUM>(1)] = top_level;
        }
    }

    PTREE& unused = json.child(root, "unused", top_place);
    for (JSON_PLACE place{"unused"}; !unused.empty(); unused.pop_front(), ++place.index) {
        const PTREE& group = unused.front().second;
        const KSYM top = bcm_symbol(json.text(group, "top_level_bcm", place));
        const std::string& location = json.text(group, "atom_location", place);
        const PTREE& settings = json.child(group, "bcm", place);
        // The location's list is made with its first setting (a group
        // without settings stores nothing), sized once for the group.
        std::vector<FULL_BCM_SETTING>* list = nullptr;
        JSON_PLACE setting_place = place;
        setting_place.inner_list = "bcm";
        for (const auto& [unused_setting_name, setting] : settings) {
            PATH_AND_NAME attribute;
            attribute.sub_path = block_path(json.text(setting, "block", setting_place));
            attribute.name = BCM_SYMBOL(json.text(setting, "name", setting_place));
            const std::string& type = json.text(setting, "type", setting_place);
            const std::string& value = json.text(setting, "value", setting_place);
            FULL_BCM_SETTING::VALUE made = json.setting_value(type, value, setting_place, "type", "value");
            if (list == nullptr) {
                list = &m_unused_attributes[top][location];
                list->reserve(list->size() + settings.size());
            }
            list->emplace_back(attribute, std::move(made));
            ++setting_place.inner_index;
        }
    }

    PTREE& blocks_to_solve = json.child(root, "blocks_to_solve", top_place);
    for (JSON_PLACE place{"blocks_to_solve"}; !blocks_to_solve.empty(); blocks_to_solve.pop_front(), ++place.index) {
        const PTREE& group = blocks_to_solve.front().second;
        const KSYM top = bcm_symbol(json.text(group, "top_level_bcm", place));
        const PTREE& list = json.child(group, "blocks", place);
        std::vector<KSYM_PATH> blocks;
        blocks.reserve(list.size());
        for (const auto& [unused_block_name, block] : list) blocks.push_back(block_path(block.data()));
        m_blocks[top] = std::move(blocks);
    }
}

}  // namespace U2B2_GENERIC
