/*
 * Gives the tool language three kinds of object over data: a list of objects, a view of a timing
 * database and a parsed cell library. Each class has one static table that first declares its
 * commands into the object and later finds the handler for an accepted call. The list stores its
 * elements twice, in order with ownership and by name without it, and the two stores must be
 * filled together. The timing-database object reaches its data through one accessor for reading
 * and another for changing, and corner creation calls the second only after the whole summary file
 * has passed its checks.
 */
#include "ddb/dcalc/dcalc_tool_object_collection.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_msgs.h"
#include "ddb/dcalc/dcalc_output_file.h"
#include "ddb/dcalc/dcalc_timing_database.h"
#include "ddb/dcalc/dcalc_timing_liberty_db.h"
#include "ddb/dcalc/dcalc_tool_command_call.h"
#include "ddb/dcalc/dcalc_tool_command_table.h"
#include "ddb/dcalc/dcalc_tool_object_netlist.h"
#include "ddb/dcalc/dcalc_tool_object_tracker.h"
#include "ktl/ktl_hash_set_lite.h"
#include "platform/dev/dstr.h"
#include "platform/fio/fio_text_file.h"

namespace {
DCALC_TOOL_COMMAND_ARG required(const char* name) { return DCALC_TOOL_COMMAND_ARG(name, nullptr, nullptr); }

// The words of a line separated by white space.
std::vector<std::string> words_of(std::string_view line) {
    std::vector<std::string> words;
    // isspace is undefined for negative values other than EOF, which a plain char above 127 can
    // be; hence the cast.
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    for (auto it = line.begin(); it != line.end();) {
        // Skips the blanks before a word. After trailing blanks both iterators stand at the end of
        // the line, so no empty word is added: " a  b " gives "a" and "b", and a blank line gives
        // no words.
        it = std::find_if_not(it, line.end(), blank);
        const auto end = std::find_if(it, line.end(), blank);
        if (it != end) words.emplace_back(it, end);
        it = end;
    }
    return words;
}
}  // namespace

// ---------------------------------------------------------------- collection
DCALC_TOOL_OBJECT_COLLECTION::~DCALC_TOOL_OBJECT_COLLECTION() = default;

// A null object is ignored. Otherwise the object goes into both the name table and the element
// list, even when its name is already taken.
void DCALC_TOOL_OBJECT_COLLECTION::add_object(DCALC_TOOL_OBJECT* obj) {
    if (obj == nullptr) return;
    const std::string name = obj->get_name();
    if (auto it = m_names.find(name); it != m_names.end()) {
        // The newer object takes over the name, but the older one stays in m_elements and can
        // still be had by index. Two objects named "A" make a size of 2 with one name, and
        // get_element A returns the second.
        it->second = obj;
    } else {
        m_names.insert_impl(name, obj);
    }
    // This share keeps the plain pointer in m_names valid. Elements are never removed here; code
    // that removes one has to drop its name entry as well.
    m_elements.push_back(dcalc_tool_share_object(obj));
}

// Lists distinct names in the order of the name table, so the result can be shorter than size()
// and its positions are no arguments for `index`.
bool DCALC_TOOL_OBJECT_COLLECTION::get_collection(std::vector<std::string>& names) const {
    for (const auto& entry : m_names) names.push_back(entry.first);
    return true;
}

// Lists each element in insertion order, those with repeated names included. The pointers carry no
// ownership and are good only while the collection, or another holder, keeps the elements.
bool DCALC_TOOL_OBJECT_COLLECTION::get_collection(std::vector<DCALC_TOOL_OBJECT*>& objects) const {
    for (const auto& element : m_elements) objects.push_back(element.get());
    return true;
}

void DCALC_TOOL_OBJECT_COLLECTION::add_derived_command_options() { command_table().declare(m_derived_commands); }

// Offers the present contents as the values of the first argument: with three elements `index`
// gets "0", "1" and "2". The lists reflect the moment of the call, so elements added afterwards
// need another call.
void DCALC_TOOL_OBJECT_COLLECTION::update_valid_derived_cmd_arguments() {
    std::vector<std::string> positions;
    for (int i = 0; i < size(); ++i) positions.push_back(std::to_string(i));
    m_derived_commands.set_valid_args("index", 0, positions);
    std::vector<std::string> names;
    get_collection(names);
    m_derived_commands.set_valid_args("get_element", 0, names);
}

namespace {
using COLLECTION_TABLE = DCALC_TOOL_COMMAND_TABLE<DCALC_TOOL_OBJECT_COLLECTION, DCALC_OBJECT_CONTEXT_TRACKER*>;
using TIMING_DB_TABLE = DCALC_TOOL_COMMAND_TABLE<DCALC_TOOL_OBJECT_TIMING_DB, DCALC_OBJECT_CONTEXT_TRACKER*>;
using LIBERTY_DB_TABLE = DCALC_TOOL_COMMAND_TABLE<DCALC_TOOL_OBJECT_LIBERTY_DB, DCALC_OBJECT_CONTEXT_TRACKER*>;
using CALL = DCALC_TOOL_COMMAND_CALL;
using TRACKER = DCALC_OBJECT_CONTEXT_TRACKER*;
using RESULT = DCALC_TOOL_OBJECT*;
}  // namespace

const DCALC_TOOL_COMMAND_LIST& DCALC_TOOL_OBJECT_COLLECTION::command_table() {
    using SELF = DCALC_TOOL_OBJECT_COLLECTION;
    static const COLLECTION_TABLE s_table({
        {"print_size",
         "return size of collection",
         {},
         [](SELF& self, CALL&, TRACKER&) -> RESULT {
             // Goes to standard output and leaves nothing on the call; code that needs the number
             // uses get_size, which returns it as an output.
             std::printf("\t%d\n", self.size());
             return &self;
         }},
        {"get_size",
         "return size of collection",
         {},
         [](SELF& self, CALL& call, TRACKER&) -> RESULT {
             call.add_output("%d", self.size());
             return &self;
         }},
        {"get_element",
         "return element based on element name",
         {required("element_name")},
         [](SELF& self, CALL& call, TRACKER&) -> RESULT {
             const char* element_name = call.get_argument(0);
             const auto it = self.m_names.find(element_name);
             if (it == self.m_names.end()) {
                 call.add_error("\tobject %s does not exist in collection\n", element_name);
                 return nullptr;
             }
             return it->second;
         }},
        {"index",
         "return element at index",
         {required("index")},
         [](SELF& self, CALL& call, TRACKER&) -> RESULT {
             long i = 0;
             // The bounds follow the current size: three elements allow 0 to 2, while an empty
             // collection gives 0 to -1, a range that holds no number. The cast to an unsigned
             // index further down relies on this check.
             if (!dcalc_tool_read_whole(call.get_argument(0), 0, self.size() - 1L, i)) {
                 // An empty collection gets words of its own, since a range of 0 to -1 would tell
                 // the user nothing.
                 const std::string taken = self.size() == 0 ? std::string(": the collection is empty")
                                                            : dcalc_tool_whole_text(0, self.size() - 1L);
                 call.add_error("\tobject index: %s is invalid does not exist in collection%s\n",
                                fio_text_excerpt(call.get_argument(0)).c_str(), taken.c_str());
                 return nullptr;
             }
             return self.m_elements[static_cast<std::size_t>(i)].get();
         }},
        {"print",
         "return element at index",
         {},
         [](SELF& self, CALL&, TRACKER&) -> RESULT {
             for (const auto& element : self.m_elements) std::printf("\t%s\n", element->get_name().c_str());
             return &self;
         }},
    });
    return s_table;
}

DCALC_TOOL_OBJECT* DCALC_TOOL_OBJECT_COLLECTION::process_derived_cmd(DCALC_TOOL_COMMAND_CALL& call,
                                                                     DCALC_OBJECT_CONTEXT_TRACKER* tracker) {
    // process_cmd comes here only after the command database has accepted the name, so a missing
    // handler matters mainly to code that calls this public method directly. It then gets null
    // with no error added.
    const auto handler = static_cast<const COLLECTION_TABLE&>(command_table()).find(call.m_name);
    return handler != nullptr ? handler(*this, call, tracker) : nullptr;
}

// ---------------------------------------------------------------- timing database
const DCALC_TOOL_COMMAND_LIST& DCALC_TOOL_OBJECT_TIMING_DB::command_table() {
    using SELF = DCALC_TOOL_OBJECT_TIMING_DB;
    // Commands that only look at the database use m_read and those that change it use m_write.
    // Over a manager's database the choice matters, because the first m_write makes the manager's
    // own copy; a reading command moved to m_write would cause that copy for nothing.
    static const TIMING_DB_TABLE s_table({
        {"save_to_txt",
         "saves the timing db into txt format",
         {required("filename")},
         [](SELF& self, CALL& call, TRACKER&) -> RESULT {
             std::string failure;
             if (!self.m_read()->save_to_txt(call.get_argument(0), &failure))
                 dcalc_write_failed(call.get_argument(0), failure);
             return &self;
         }},
        {"load_from_txt",
         "loads the timing db from txt format",
         {required("filename")},
         [](SELF& self, CALL& call, TRACKER&) -> RESULT {
             if (self.m_write()->load_from_txt(call.get_argument(0))) return &self;
             call.add_error("One or more errors found while trying to load db_file: %s", call.get_argument(0));
             return nullptr;
         }},
        {"get_built_corners",
         "Return a list of all built corners in the design",
         {},
         [](SELF& self, CALL& call, TRACKER&) -> RESULT {
             // Each corner becomes a separate output on the call. A database without corners gives
             // no output, and the command still succeeds.
             for (const auto& entry : self.m_read()->m_corners) {
                 call.add_output("%s", dcalc_tool_corner_line(entry.first).c_str());
             }
             return &self;
         }},
        {"create_corner",
         "creates all the corners associated with this db",
         {required("corner summary file")},
         [](SELF& self, CALL& call, TRACKER&) { return self.create_corner(call); }},
    });
    return s_table;
}

void DCALC_TOOL_OBJECT_TIMING_DB::add_derived_command_options() { command_table().declare(m_derived_commands); }

DCALC_TOOL_OBJECT* DCALC_TOOL_OBJECT_TIMING_DB::process_derived_cmd(DCALC_TOOL_COMMAND_CALL& call,
                                                                    DCALC_OBJECT_CONTEXT_TRACKER* tracker) {
    // An unknown name puts an error on the call in addition to the null result, so a direct caller
    // can tell what went wrong.
    if (const auto handler = static_cast<const TIMING_DB_TABLE&>(command_table()).find(call.m_name))
        return handler(*this, call, tracker);
    call.add_error("command (%s) not yet supported\n", call.m_name.c_str());
    return nullptr;
}

DCALC_TOOL_OBJECT* DCALC_TOOL_OBJECT_TIMING_DB::create_corner(DCALC_TOOL_COMMAND_CALL& call) {
    const std::string file_name = call.get_argument(0);
    // The whole file is read and checked before a corner enters the
    // database: a file refused anywhere (the read error naming the file and
    // the line, thrown) adds none.
    FIO_TEXT_FILE file(file_name);
    // Used only for the look-ups in the loop. m_write may switch a manager to its own copy, so
    // this reference should not be relied on after that call.
    const DCALC_TIMING_DATABASE& db = *m_read();
    std::vector<std::pair<DCALC_TIMING_BLOCK_CORNER_KEY, DCALC_TIMING_BLOCK_CORNER_VALUE>> corners;
    // Holds the keys accepted from this file. They are not in the database yet, so the look-up in
    // m_corners alone would let the same corner through twice within one file.
    KTL_HASH_SET_LITE<DCALC_TIMING_BLOCK_CORNER_KEY, DCALC_TIMING_BLOCK_CORNER_KEY> keys;
    std::string_view line;
    while (file.read_line(line)) {
        const int line_number = static_cast<int>(std::min<std::size_t>(file.line_number(), INT_MAX));
        const std::vector<std::string> words = words_of(line);
        // A blank line names no corner.
        if (words.empty()) continue;
        // Must come before words[0] to words[7] are used; the thrown error keeps a short line from
        // being indexed past its end. Seven words are refused, while a ninth is never looked at.
        if (words.size() < 8) dcalc_read_failed(file_name, line_number, "a corner needs eight words");
        DCALC_TIMING_BLOCK_CORNER_KEY key;
        key.m_device = static_cast<std::uint32_t>(dstr_get_dev_device_enum_by_string(words[0]));
        key.m_speedgrade = static_cast<std::uint32_t>(dstr_get_dev_speed_enum_by_string(words[1]));
        key.m_voltage = static_cast<std::uint32_t>(dstr_get_dev_voltage_enum_by_string(words[2]));
        key.m_temperature = DCALC_TIMING_BLOCK_CORNER_KEY::to_temperature_enum(words[3].c_str());
        key.m_ip_type = KSYM::use(bcm_namespace(), words[4]);
        key.m_version =
            static_cast<std::uint8_t>(DCALC_TIMING_BLOCK_CORNER_KEY::to_dcalc_version_enum(words[5].c_str()));
        key.m_grade_revision = static_cast<std::uint32_t>(dstr_get_dev_grade_revision_enum_by_string(words[6]));
        // A corner names one device and grade revision: the wildcard forms
        // of a collapsed database are made by the database, never read.
        if (key.m_device == 0 || key.m_grade_revision == 0)
            dcalc_read_failed(file_name, line_number, "the corner names no device or grade revision");
        // A corner no model can reach would be kept for nothing.
        if (const char* unknown = key.unknown_condition())
            dcalc_read_failed(file_name, line_number, std::string("the corner names no ") + unknown);
        // A corner key is entered once.
        if (db.m_corners.find(key) != db.m_corners.end() || !keys.insert(key).second)
            dcalc_read_failed(file_name, line_number, "the corner is already in the database");
        DCALC_TIMING_BLOCK_CORNER_VALUE value;
        // The model is the corner's value and no part of its key. Two lines that agree in the
        // first seven words are therefore duplicates even when their models differ, and the second
        // one is refused.
        value.m_target_model = KSYM::use(bcm_namespace(), words[7]);
        corners.emplace_back(key, value);
    }
    // The loop ends in the same way at the end of the file and on a read error, and only ok()
    // tells them apart. Checking after the changes below would enter the corners of a file that
    // was read only in part.
    if (!file.ok()) dcalc_text_file_failed(file);
    // The first call of m_write in this method, placed after all checks, so a refused file does
    // not even cause a manager's copy to be made.
    DCALC_TIMING_DATABASE& target = *m_write();
    for (const auto& [key, value] : corners) {
        // Needs no look-up of its own: the loop has already established that each key is new to
        // both the database and the file.
        target.m_corners.insert_impl(key, value);
        // Keeps the set of block types in step with the corners; code that adds corners elsewhere
        // has to do the same. Corners that share a block type simply insert it again.
        target.m_all_netlist_types.insert(key.m_ip_type);
    }
    // A file without a corner gives no object, said in words.
    if (corners.empty()) {
        call.add_returned_null("the corner summary file " + file_name +
                               " names no corner: each of its lines names one in eight words, <device> <speed grade> "
                               "<voltage> <temperature> <block type> <version> <grade revision> <model>");
        return nullptr;
    }
    return this;
}

// ---------------------------------------------------------------- Liberty database
DCALC_TOOL_OBJECT_LIBERTY_DB::DCALC_TOOL_OBJECT_LIBERTY_DB(DCALC_LIBERTY_DB_MGR* db) : m_db(db) { initialize(); }

// Defined here, where DCALC_LIBERTY_DB_MGR is a complete type, because the unique_ptr member has
// to delete one. A destructor generated in the header would need the full definition there.
DCALC_TOOL_OBJECT_LIBERTY_DB::~DCALC_TOOL_OBJECT_LIBERTY_DB() = default;

const DCALC_TOOL_COMMAND_LIST& DCALC_TOOL_OBJECT_LIBERTY_DB::command_table() {
    using SELF = DCALC_TOOL_OBJECT_LIBERTY_DB;
    static const LIBERTY_DB_TABLE s_table({
        {"dump_to_file",
         "dumps all strings loaded into the current database",
         {required("file_name")},
         [](SELF& self, CALL& call, TRACKER&) -> RESULT {
             if (call.num_arguments() != 1) return nullptr;
             std::string failure;
             // The reason is filled in by the dump and joined to the file name in the call's
             // error, so the null result comes with an explanation.
             if (!self.m_db->dump_to_file(call.get_argument(0), &failure)) {
                 call.add_error("Failed to dump to %s: %s", call.get_argument(0), failure.c_str());
                 return nullptr;
             }
             return &self;
         }},
    });
    return s_table;
}

void DCALC_TOOL_OBJECT_LIBERTY_DB::add_derived_command_options() { command_table().declare(m_derived_commands); }

DCALC_TOOL_OBJECT* DCALC_TOOL_OBJECT_LIBERTY_DB::process_derived_cmd(DCALC_TOOL_COMMAND_CALL& call,
                                                                     DCALC_OBJECT_CONTEXT_TRACKER* tracker) {
    if (const auto handler = static_cast<const LIBERTY_DB_TABLE&>(command_table()).find(call.m_name))
        return handler(*this, call, tracker);
    call.add_error("command (%s) not supported\n", call.m_name.c_str());
    return nullptr;
}

// get_strings has to supply at least seven texts. The sixth, texts[5], is passed over in favour of
// the version's number, so a version stored as 3 shows as "3". The line has seven fields, one
// fewer than create_corner reads, because the target model is not in the key.
std::string dcalc_tool_corner_line(const DCALC_TIMING_BLOCK_CORNER_KEY& key) {
    std::vector<std::string> texts;
    key.get_strings(texts);
    return texts[0] + " " + texts[1] + " " + texts[2] + " " + texts[3] + " " + texts[4] + " " +
           std::to_string(static_cast<int>(key.m_version)) + " " + texts[6];
}
