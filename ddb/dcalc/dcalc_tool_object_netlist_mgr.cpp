/*
 * Carries out the script commands that load, build, save and install timing models, keep the
 * timing database, choose corners, make netlists and run batch dumps. process_derived_cmd looks
 * the command up in one static table; its handler puts errors and output on the call and returns
 * an object, or null. State lives in m_state, which the netlist and database objects handed out
 * share, so they can outlive this object. Order matters: a database must be loaded before
 * load_corner, a corner chosen before a netlist, and link_design run before a built model is saved
 * or installed.
 */
#include "ddb/dcalc/dcalc_tool_object_netlist_mgr.h"

#include <oneapi/tbb/parallel_for_each.h>
#include <oneapi/tbb/task_group.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_output_file.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_arc.h"
#include "ddb/dcalc/dcalc_timing_liberty_db.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_modules_cache.h"
#include "ddb/dcalc/dcalc_timing_netlist_impl.h"
#include "ddb/dcalc/dcalc_timing_netlist_mgr.h"
#include "ddb/dcalc/dcalc_tool_command_call.h"
#include "ddb/dcalc/dcalc_tool_command_table.h"
#include "ddb/dcalc/dcalc_tool_object_collection.h"
#include "ddb/dcalc/dcalc_tool_object_netlist.h"
#include "ddb/dcalc/dcalc_tool_object_netlist_builder.h"
#include "platform/genv/gen_data_path.h"
#include "platform/cfg/cfg.h"
#include "platform/dev/dstr.h"
#include "platform/fio/fio_text_file.h"
#include "platform/gen/gen_profile_bins.h"
#include "platform/mem/mem_initializer.h"
#include "ddb/dcalc/dcalc_check.h"
#include "platform/msg/velmora_error.h"
#include "platform/pdb/pdb_errc.h"

#define DCALC_SOURCE_UNIT "ddb/dcalc/dcalc_tool_object_netlist_mgr"

namespace {

MEM_INITIALIZER s_mem_initializer("DCALC");

// Read once when the library is loaded.
const bool s_dump_sorted_netlists = cfg_is_on("tdb_dump_sorted_netlists", false);

// Printed on standard output by ensure_timing_db when it announces its load of the installed
// database. The texts after it are errors put on a call instead.
constexpr const char* NO_TIMING_DB_LOADING = "Timing Database is NULL loading installed timing db";
constexpr const char* NEED_TIMING_DB =
    "Need to load timing_db (ie -kload_timing_db VARERUZIZ) before you can call load_netlist";
constexpr const char* TIMING_DB_EXISTS = "Timing DB already exists!";
constexpr const char* NO_TIMING_DB =
    "No Timing Databse Loaded. run -kload_timing_db to load the db from the installation directory or "
    "-create_timing_db to create a new timing database";

// The null third argument stands where optional arguments give a default text, such as "UNKNOWN"
// for release_tag. Handlers of commands declared with it read those positions without testing the
// argument count.
DCALC_TOOL_COMMAND_ARG required(const char* name, const char* help = nullptr) {
    return DCALC_TOOL_COMMAND_ARG(name, help, nullptr);
}

// The symbol can be null for a name, so whoever uses it has to allow for that:
// can_generate_netlist tests is_null and then quotes the word the user typed in its refusal.
KSYM block_symbol(const char* name) { return KSYM::get(bcm_namespace(), name); }

// with_common: false only for a second argument "no_common" (case ignored).
// Any other second word would be dropped: it is refused (an error on the
// call, false).
bool read_with_common(DCALC_TOOL_COMMAND_CALL& call, bool& with_common) {
    // With the model name alone the common model is included. For "lab no_common" the count is 2,
    // so with_common becomes false and the comparison returns success with it still false; "lab
    // nocommon" falls through to the error.
    with_common = call.num_arguments() < 2;
    if (with_common || strcasecmp(call.get_argument(1), "no_common") == 0) return true;
    call.add_error("%s takes no_common or nothing after the model name, given %s", call.m_name.c_str(),
                   call.get_argument(1));
    return false;
}

// The installed archive of a corner's target model at the corner's
// version, with the family override.
std::string installed_file(const DCALC_TIMING_DATABASE& db, const DCALC_TIMING_DATABASE::CORNER& corner) {
    // The path comes back without the ".ddb" ending; missing_model_archive appends it before it
    // looks for the file. The family is the one recorded in the database, not the manager's.
    std::string path;
    DCALC_TIMING_DATABASE::get_default_timing_model_installed_file(
        static_cast<DEV_FAMILY_ENUM>(db.m_family), corner.second.m_target_model.cname(), path, false,
        static_cast<DCALC_TIMING_DB_VERSION_ENUM>(corner.first.m_version));
    return path;
}

// Runs a read of archives (a timing database, a model); a missing or
// unreadable archive is said (the persistence service's message naming the
// file) and the read counts as failed; `failure`, when given, is set to the
// posted text.
template <typename READ>
bool read_archives(READ read, std::string* failure = nullptr) {
    // Only VELMORA_EXCEPTION is turned into a failed read; any other exception passes through to
    // the caller. When the read returns false without throwing, `failure` is left as it was, so
    // callers hand in an empty string and test it for text afterwards.
    try {
        return read();
    } catch (const VELMORA_EXCEPTION& e) {
        const std::string text = dcalc_post_archive_error(e);
        if (failure != nullptr) *failure = text;
        return false;
    }
}

// The installed archive of a corner's model when no such file is there ("" when it is).
std::string missing_model_archive(DEV_FAMILY_ENUM family, const DCALC_TIMING_DATABASE::CORNER& corner) {
    // Without a device family no installed path is formed, so nothing is reported as missing and
    // the caller carries on with its own handling.
    if (family == DEV_FAMILY_INVALID) return {};
    std::string path;
    DCALC_TIMING_DATABASE::get_default_timing_model_installed_file(
        family, corner.second.m_target_model.cname(), path, false,
        static_cast<DCALC_TIMING_DB_VERSION_ENUM>(corner.first.m_version));
    path += ".ddb";
    struct stat st {};
    // Whatever makes stat fail counts as missing, a folder on the way that may not be searched as
    // well as an absent file. Callers that need to tell these apart check the folder with
    // folder_problem.
    return ::stat(path.c_str(), &st) == 0 ? std::string() : path;
}

// Why a corner cannot be used: its model is not installed, and what installs it.
std::string model_not_installed(const DCALC_TIMING_DATABASE::CORNER& corner, const std::string& archive) {
    std::vector<std::string> words;
    corner.first.get_strings(words);
    std::string named;
    // Joins the corner's words with single blanks, the form in which a user would type them; the
    // first word gets no blank before it.
    for (const std::string& word : words) named += (named.empty() ? "" : " ") + word;
    const char* model = corner.second.m_target_model.cname();
    return std::string("the corner ") + named + " names model " + model + ", which is not installed (no file " +
           archive + "): install_model " + model + " installs it";
}

// The folder part of a path ("." when it has none).
std::string folder_of(const std::string& path) {
    // Works on the text alone and never touches the disk: "/a/b.ddb" gives "/a", "b.ddb" gives "."
    // and "/b.ddb" gives "/". The last case needs its own branch, since cutting at position 0
    // would leave an empty path.
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Why `folder` cannot be used to find (`access` X_OK) or make (W_OK | X_OK)
// a file in it, as the system says it ("" when it looks usable): absent,
// not a folder, not allowed.
std::string folder_problem(const std::string& folder, int access) {
    // The order of the tests picks the most basic reason: an absent folder is said before a wrong
    // kind of file, and that before missing rights. Each errno is turned into text at once, before
    // another call can overwrite it. For a folder X_OK means the right to search it.
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return std::strerror(errno);
    if (!S_ISDIR(st.st_mode)) return std::strerror(ENOTDIR);
    if (::access(folder.c_str(), access) != 0) return std::strerror(errno);
    return {};
}

// Why `name` cannot name a model, or "": a model name may hold letters,
// digits and the characters _ . + - only.
std::string model_name_problem(const std::string& name) {
    // Plain character ranges are used, so the answer does not depend on the locale and a byte
    // outside ASCII is refused.
    const auto allowed = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
               c == '+' || c == '-';
    };
    const auto bad = std::find_if_not(name.begin(), name.end(), allowed);
    // An empty name also reaches end() in the search, so emptiness is tested on its own. Past this
    // line either the name is empty or `bad` points at a real character, which makes reading *bad
    // below valid. For "la lab" it is the blank, and the message adds "(a blank)".
    if (!name.empty() && bad == name.end()) return {};
    const std::string what = name.empty() ? std::string("is empty")
                                          : "holds the character " + fio_text_excerpt(std::string(1, *bad)) +
                                                (*bad == ' ' ? " (a blank)" : "");
    return "model name \"" + fio_text_excerpt(name) + "\" " + what +
           ": a model name may hold letters, digits and the characters _ . + - only (it is one word of a corner "
           "summary file and part of the installed model's file name)";
}

// What a command that writes or reads the installed models adds when their
// folders are missing, or "": the folders, and the two environment
// variables that choose them (a build tree and an installed prefix have no
// folder ddb beside libplatform_core.so, the default).
std::string installed_folders_advice() {
    // The text starts with "; " so that it can be appended to a message. An empty result means
    // both folders can be searched, and save_or_install_model uses that to decide whether a failed
    // install is a matter of folders at all.
    const std::string models = gen_get_ddb_data_fullpath();
    const std::string debug = gen_get_debug_ddb_data_fullpath();
    std::string missing;
    // Both folders are checked even when the first is unusable, so that one message lists
    // everything the user has to set up.
    for (const std::string* folder : {&models, &debug}) {
        if (const std::string problem = folder_problem(*folder, X_OK); !problem.empty())
            missing += (missing.empty() ? "" : ", ") + *folder + " (" + problem + ")";
    }
    if (missing.empty()) return {};
    return "; the folders of installed models are " + models + " and, for debug models, " + debug +
           " (DD_DDB_DATA_DIR and DD_DEBUG_DDB_DATA_DIR when set, else ddb and ddb_debug beside "
           "libplatform_core.so); missing: " +
           missing + ": set env(DD_DDB_DATA_DIR) and env(DD_DEBUG_DDB_DATA_DIR) to folders that exist, or create these";
}

// A per-corner model fetched from the model cache for one task, given back
// (one reference, the one taken here) however the task ends.
class CACHED_MODEL {
  public:
    // A missing or unreadable archive is said and gives no model.
    CACHED_MODEL(const std::string& file, DEV_FAMILY_ENUM family) : m_file(file) {
        // The result of read_archives is not needed: after an exception, or when the cache gives
        // null, m_model keeps its initial null, and users test get(). The file name is stored
        // first because the destructor needs the same name to give the reference back.
        read_archives([&] {
            m_model = DCALC_TIMING_MODULES_CACHE::get_instance()->get_model(m_file.c_str(), true, family, nullptr,
                                                                            VERSION_DEFAULT);
            return true;
        });
    }
    ~CACHED_MODEL() {
        if (m_model != nullptr) DCALC_TIMING_MODULES_CACHE::get_instance()->delete_model(m_file.c_str(), m_model);
    }
    // A copy would give the one reference back twice, so copying is ruled out.
    CACHED_MODEL(const CACHED_MODEL&) = delete;
    CACHED_MODEL& operator=(const CACHED_MODEL&) = delete;

    // The pointer is valid only while this object lives. Anything built over the model, such as a
    // netlist, has to be declared after it so that it is destroyed first.
    const DCALC_PER_CORNER_TIMING_MODULES* get() const { return m_model; }

  private:
    std::string m_file;
    DCALC_PER_CORNER_TIMING_MODULES* m_model = nullptr;
};

// Runs `body` over the entries of `work` in parallel, in a task-group
// context of its own.
template <typename BODY>
void for_each_in_parallel(const std::map<std::string, std::string>& work, BODY body) {
    // The call returns when all entries are done. The body runs on several entries at once, so it
    // may write only to things of its own; the callers take output file names from the map's keys,
    // which are unique. An exception from one body cancels the entries not yet started and comes
    // out of this call.
    tbb::task_group_context context;
    tbb::parallel_for_each(
        work.begin(), work.end(), [&](const std::pair<const std::string, std::string>& entry) { body(entry); },
        context);
}

// The words of load_corner that the device database or the temperature
// table do not know, as " (C7 names no speed grade, 86 names no temperature
// of the table)"; "" when it knows them all.
std::string unknown_corner_words(const std::vector<std::string>& words, const DCALC_TIMING_MODEL& point) {
    // Fewer than five words means that no load_corner has stored its words yet, so there is
    // nothing to explain.
    if (words.size() < 5) return {};
    // The order of this array, of s_what and of the words has to stay the same: device, speed
    // grade, voltage, temperature, grade revision. The temperature is tested twice, because a word
    // may be no number at all, or a whole number such as 86 for which the table gives the same
    // text as for the invalid temperature.
    const bool unknown[] = {
        point.m_device == 0,
        point.m_speedgrade == static_cast<std::uint32_t>(DEV_SPEED_INVALID),
        point.m_voltage == static_cast<std::uint32_t>(DEV_VOLTAGE_INVALID),
        point.m_temperature == DCALC_INVALID_TEMPERATURE ||
            std::strcmp(DCALC_TIMING_BLOCK_CORNER_KEY::get_debug_string(point.m_temperature),
                        DCALC_TIMING_BLOCK_CORNER_KEY::get_debug_string(DCALC_INVALID_TEMPERATURE)) == 0,
        point.m_grade_revision == 0,
    };
    static const char* const s_what[] = {"device", "speed grade", "voltage", "temperature of the table",
                                         "grade revision"};
    std::string text;
    for (std::size_t i = 0; i < 5; ++i) {
        // The first unknown word opens the bracket and later ones follow a comma; the bracket is
        // closed at the end only when something was added.
        if (unknown[i]) text += (text.empty() ? " (" : ", ") + words[i] + " names no " + s_what[i];
    }
    return text.empty() ? text : text + ")";
}

// What a netlist asked for and the timing database have: the operating
// points load_corner chose and the corners the database holds (the first
// few), so that a corner or block the database lacks shows. The point that
// load_corner's `words` gave is named by those words, as the user typed them.
std::string corners_held(const DCALC_TIMING_DATABASE* db, const std::vector<DCALC_TIMING_MODEL>& points,
                         const std::vector<std::string>& words, const DCALC_TIMING_MODEL& words_point) {
    if (db == nullptr) return ": no timing database is loaded";
    const auto point_text = [&](const DCALC_TIMING_MODEL& point) {
        // The stored words are quoted only for the point they produced. A point set by other
        // means, such as kload_model, falls through to the names that the tables give for it.
        if (words.size() >= 5 && point == words_point) {
            return words[0] + " " + words[1] + " " + words[2] + " " + words[3] + " " + words[4] +
                   unknown_corner_words(words, point);
        }
        std::vector<std::string> texts;
        // The key is made only to borrow its naming of values, with a null block and the default
        // version as fillers. Texts 0 to 3 and 6 take the places of the five words of load_corner.
        DCALC_TIMING_BLOCK_CORNER_KEY::of_model(point, KSYM(), VERSION_DEFAULT).get_strings(texts);
        return texts[0] + " " + texts[1] + " " + texts[2] + " " + texts[3] + " " + texts[6];
    };
    // A point of words none of which the tables know equals the unset one,
    // and was chosen all the same.
    const bool chosen = std::any_of(points.begin(), points.end(), [&](const DCALC_TIMING_MODEL& point) {
        return !(point == DCALC_TIMING_MODEL()) || (words.size() >= 5 && point == words_point);
    });
    std::string text = chosen ? ": load_corner chose " : ": no corner was chosen (load_corner)";
    for (std::size_t i = 0; chosen && i < points.size(); ++i) text += (i == 0 ? "" : ", ") + point_text(points[i]);
    // At most eight corners are listed, but the loop counts them all. With 11 corners the text
    // names eight and ends in " and 3 more"; with exactly eight it ends after the last name.
    constexpr std::size_t SHOWN = 8;
    std::size_t count = 0;
    for (const auto& corner : db->m_corners) {
        if (count < SHOWN)
            text += (count == 0 ? "; the timing database holds " : ", ") + dcalc_tool_corner_line(corner.first);
        ++count;
    }
    if (count == 0) text += "; the timing database holds no corner";
    if (count > SHOWN) text += " and " + std::to_string(count - SHOWN) + " more";
    return text;
}

}  // namespace

// `work` maps the first part of each output file's name to the path of an installed model. Every
// entry is handled on its own: fetch the model, build a netlist over it, annotate its arcs and
// write them to "<key>.<suffix>". A model that cannot be read is skipped and the others go on.
void dcalc_tool_dump_union_mode_arcs(const std::map<std::string, std::string>& work, DEV_FAMILY_ENUM family,
                                     const std::string& suffix) {
    for_each_in_parallel(work, [&](const std::pair<const std::string, std::string>& entry) {
        // Declared before the netlist, so it is destroyed after it: the netlist reads the model,
        // which goes back to the cache only once the netlist is gone.
        CACHED_MODEL model(entry.second, family);
        if (model.get() == nullptr) return;
        DCALC_TIMING_NETLIST_IMPL netlist(model.get(), nullptr);
        netlist.register_all_pins();
        std::vector<DCALC_TIMING_ARC> arcs;
        netlist.annotate_timing(arcs, false);
        // The arcs are written in the order annotate_timing gives them unless the setting asks for
        // sorted output.
        if (s_dump_sorted_netlists) sort_timing_arcs(netlist, arcs);
        const std::string file_name = entry.first + "." + suffix;
        DCALC_OUTPUT_FILE out(file_name);
        for (const DCALC_TIMING_ARC& arc : arcs) netlist.dump_timing_arc(out.get(), arc, 0, false);
        out.close();
    });
}

// ---------------------------------------------------------------- shared state
DCALC_TOOL_MANAGER_STATE::DCALC_TOOL_MANAGER_STATE(DEV_FAMILY_ENUM family)
    : m_manager(std::make_unique<DCALC_TIMING_NETLIST_MANAGER_IMPL>(family)) {}

// The manager first (it files only names), then the models made for building.
DCALC_TOOL_MANAGER_STATE::~DCALC_TOOL_MANAGER_STATE() { m_manager.reset(); }

// ---------------------------------------------------------------- object
DCALC_TOOL_OBJECT_NETLIST_MANAGER::DCALC_TOOL_OBJECT_NETLIST_MANAGER(DEV_FAMILY_ENUM family)
    : m_state(std::make_shared<DCALC_TOOL_MANAGER_STATE>(family)) {
    // m_state is already set by the initializer list here. That order has to stay, because
    // update_valid_derived_cmd_arguments stops with a failure when there is no state or no
    // manager.
    initialize();
}

DCALC_TOOL_OBJECT_NETLIST_MANAGER::~DCALC_TOOL_OBJECT_NETLIST_MANAGER() = default;

// The object is named by its device family. The get_family_name command outputs this same text.
std::string DCALC_TOOL_OBJECT_NETLIST_MANAGER::get_name() const {
    return dstr_get_debug_string(get_manager().get_family());
}

namespace {
using MANAGER_TABLE = DCALC_TOOL_COMMAND_TABLE<DCALC_TOOL_OBJECT_NETLIST_MANAGER, DCALC_TIMING_NETLIST_MANAGER_IMPL>;
}  // namespace

// build_model and parse_lib are declared without a handler: they are
// answered as unknown names are.
const DCALC_TOOL_COMMAND_LIST& DCALC_TOOL_OBJECT_NETLIST_MANAGER::command_table() {
    using SELF = DCALC_TOOL_OBJECT_NETLIST_MANAGER;
    using CALL = DCALC_TOOL_COMMAND_CALL;
    using MANAGER = DCALC_TIMING_NETLIST_MANAGER_IMPL;
    using RESULT = DCALC_TOOL_OBJECT*;
    static const char* const s_model_name_help =
        "a unique name identifing this timing model(output pdb name is derived form this name)";
    static const char* const s_target_help = "the atom name for the target sw block";
    // This is the fifth argument of create_netlist_builder, so a user who wants load_common_model
    // has to type the release tag as well: "lab lab_common la_lab UNKNOWN load_common_model".
    static const auto s_common_model_mode = [] {
        DCALC_TOOL_COMMAND_ARG mode("common_model_mode", "controls whether a common model is created or loaded",
                                    "create_common_model");
        mode.add_argv("load_common_model");
        mode.add_argv("create_common_model");
        return mode;
    }();
    // One handler serves the five commands that create, load, save or install the database. It
    // tells them apart by call.m_name, so a new row using it needs a branch of its own in
    // timing_db_command, or it would run as install_timing_db.
    static constexpr auto timing_db = [](SELF& self, CALL& call, MANAGER&) { return self.timing_db_command(call); };
    // A row holds the name, the help text, the declared arguments, the handler and, last, the
    // further words that may follow. Names match in any case, which is why a handler that looks at
    // call.m_name has to compare without regard to case. The table is built once, on first use.
    static const MANAGER_TABLE s_table(
        {
            {"build_model",
             "The old style of building a BCM timing model. Requires running dcalc_main first in order to build "
             "liberty pdb database",
             {required("lib_pdb_file", "ddb file generated form liberty definition"),
              required("netlist_file", "textual definition of the netlist generated by perl script"),
              required("top_level_module", "the top level IP module in the netlist .ie la_lab"),
              required("model_name", s_model_name_help), required("target_sw_atom", s_target_help)},
             nullptr},
            {"save_model",
             "save a BCM timing model to pdb format",
             {required("model_name", "name of the file")},
             [](SELF& self, CALL& call, MANAGER&) { return self.save_or_install_model(call, false); },
             {"no_common"}},
            {"load_model",
             "load a BCM timing model from pdb format",
             {required("pdb_file")},
             [](SELF& self, CALL& call, MANAGER& manager) -> RESULT {
                 // The debug part goes by the archive's name with "_debug" added: "lab" is read
                 // together with "lab_debug".
                 const std::string debug_name = std::string(call.get_argument(0)) + "_debug";
                 const bool read = read_archives([&] {
                     manager.load_model(call.get_argument(0), false, debug_name.c_str(), VERSION_DEFAULT);
                     return true;
                 });
                 return read ? &self : nullptr;
             }},
            {"load_any_model",
             "load any model of a given block from disk",
             {required("block_name")},
             [](SELF& self, CALL& call, MANAGER&) { return self.load_any_model(call); }},
            {"dump_memory",
             "dump_memory for a given block",
             {required("block_name")},
             [](SELF& self, CALL& call, MANAGER&) { return self.dump_memory(call); },
             {"detailed"}},
            {"remove_model",
             "removes the reference to a loaded model",
             {required("model_name")},
             [](SELF& self, CALL& call, MANAGER&) { return self.remove_model(call); }},
            {"install_model",
             "install a timing model ddb file into the appropriate device folder",
             {required("model_name", "name of the model")},
             [](SELF& self, CALL& call, MANAGER&) { return self.save_or_install_model(call, true); },
             {"no_common"}},
            {"kload_model",
             "load an installed timing model ddb file from the appropriate device folder",
             {required("model_name")},
             [](SELF& self, CALL& call, MANAGER&) { return self.kload_model(call); }},
            {"get_models",
             "returns a list of all currently loaded models",
             {},
             [](SELF& self, CALL& call, MANAGER& manager) -> RESULT {
                 std::vector<std::string> names;
                 manager.get_timing_models(names);
                 call.add_output(names);
                 return &self;
             }},
            {"load_corner",
             "load a set of BCM timing models using the definitions in the timing database",
             {required("device", "corner temperature"), required("speedgrade", "corner temperature"),
              required("voltage", "corner temperature"), required("temperature", "corner temperature"),
              required("grade_revision", "grade revision")},
             [](SELF& self, CALL& call, MANAGER&) { return self.load_corner(call); },
             {"version"}},
            {"create_netlist",
             "create a bcm timing netlist",
             {required("timing_model_name", "name of the timing model used for the netlist (ie la_lab)")},
             [](SELF& self, CALL& call, MANAGER&) { return self.create_netlist(call, false); },
             {"version"}},
            {"kcreate_netlist",
             "creates a netlist by using the corresponding corner loaded in memory",
             {required("netlist_type")},
             [](SELF& self, CALL& call, MANAGER&) { return self.create_netlist(call, true); },
             {"version"}},
            {"load_netlist",
             "load netlist from a txt file",
             {required("netlist_file")},
             [](SELF& self, CALL& call, MANAGER&) { return self.load_netlist(call); }},
            {"save_netlist",
             "save netlist in db to a txt file",
             {required("netlist_file")},
             [](SELF& self, CALL& call, MANAGER&) { return self.save_netlist(call); }},
            {"create_timing_db",
             "create a timing data base to store all logical corner definitions",
             {DCALC_TOOL_COMMAND_ARG("txt_file", "txt file that defines all logical corners", "")},
             timing_db},
            {"load_timing_db", "load timing database file from pdb format", {required("pdb_file")}, timing_db},
            {"save_timing_db",
             "saves the current timing database to pdb format, in the file <pdb_file>.ddb (the name given and "
             ".ddb)",
             {required("pdb_file")},
             timing_db},
            {"kload_timing_db", "load timing database file from pdb format", {}, timing_db},
            {"install_timing_db", "saves the current timing database to pdb format", {}, timing_db},
            {"get_timing_db",
             "returns currently loaded timing database",
             {},
             [](SELF& self, CALL& call, MANAGER& manager) -> RESULT {
                 // The installed database is not loaded here, unlike in load_corner or
                 // kcreate_netlist: the command shows what is loaded, and otherwise tells the user
                 // how to get one.
                 if (manager.get_timing_db() == nullptr) {
                     call.add_error("%s", NO_TIMING_DB);
                     return nullptr;
                 }
                 return self.timing_db_object();
             }},
            {"create_db",
             "create database from text (format {key=value}{...)",
             {required("db_file")},
             [](SELF&, CALL& call, MANAGER&) -> RESULT {
                 // The parsed data is given to the new object only after the parse succeeded;
                 // after a failed parse the unique_ptr frees it on return.
                 auto db = std::make_unique<DCALC_LIBERTY_DB_MGR>();
                 if (!db->parse_file(call.get_argument(0))) return nullptr;
                 return new DCALC_TOOL_OBJECT_LIBERTY_DB(db.release());
             }},
            {"parse_lib", "create database from a liberty file", {required("lib_file")}, nullptr},
            {"verify_models",
             "verification routine to compare spice delays vs liberty models",
             {required("db_file")},
             [](SELF& self, CALL& call, MANAGER&) { return self.verify_models(call); }},
            {"create_netlist_builder",
             "create a builder utility. Used to create a liberty netlist definition",
             {required("model_name", s_model_name_help),
              required("common_model_name",
                       "a unique name identifing this common timing model(output pdb name is derived form this name)"),
              required("target_sw_atom", s_target_help),
              DCALC_TOOL_COMMAND_ARG("release_tag", "the current OSMIR release tag for the model", "UNKNOWN"),
              s_common_model_mode},
             [](SELF& self, CALL& call, MANAGER&) { return self.create_netlist_builder(call); }},
            {"get_family_name",
             "returns the family name associtated with this manager",
             {},
             [](SELF& self, CALL& call, MANAGER&) -> RESULT {
                 call.add_output("%s", self.get_name().c_str());
                 return &self;
             }},
            {"dump_all_union_mode_arcs",
             "Dump annotated timing arcs for all blocks and for all corners",
             {required("suffix")},
             [](SELF& self, CALL& call, MANAGER&) { return self.dump_all_union_mode_arcs(call); },
             {"model_filter", DCALC_TOOL_ANY_MORE}},
            {"dump_all_top_instance_dots",
             "Dump top-level instance dot files for all models",
             {required("suffix")},
             [](SELF& self, CALL& call, MANAGER&) { return self.dump_all_top_instance_dots(call); }},
            {"print_release_tags",
             "Print the release tag for the data used for all block types",
             {},
             [](SELF& self, CALL& call, MANAGER&) { return self.print_release_tags(call); }},
        },
        DCALC_TOOL_NAME_MATCH::ANY_CASE);
    return s_table;
}

void DCALC_TOOL_OBJECT_NETLIST_MANAGER::add_derived_command_options() { command_table().declare(m_derived_commands); }

void DCALC_TOOL_OBJECT_NETLIST_MANAGER::update_valid_derived_cmd_arguments() {
    if (m_state == nullptr || m_state->m_manager == nullptr) DCALC_FAIL("m_manager != NULL");
    std::vector<std::string> names;
    get_manager().get_timing_models(names);
    // Position 0 of these four commands takes a model that is loaded now, so the list is a
    // snapshot and has to be renewed after models come or go. load_model and kload_model are not
    // among them, as they name models that are not loaded yet.
    for (const char* command : {"create_netlist", "save_model", "install_model", "remove_model"})
        m_derived_commands.set_valid_args(command, 0, names);
}

DCALC_TIMING_DB_VERSION_ENUM DCALC_TOOL_OBJECT_NETLIST_MANAGER::get_default_version_for_block(KSYM block) {
    // Asking for a version can load the installed database as a side effect, without announcing
    // it. With no database, or no corner for the block, the answer is VERSION_DEFAULT; otherwise
    // it is the version of whichever corner get_any_corner picks.
    if (!ensure_timing_db(false)) return VERSION_DEFAULT;
    const DCALC_TIMING_DATABASE::CORNER* corner = get_manager().get_timing_db()->get_any_corner(block);
    if (corner == nullptr) return VERSION_DEFAULT;
    return static_cast<DCALC_TIMING_DB_VERSION_ENUM>(corner->first.m_version);
}

bool DCALC_TOOL_OBJECT_NETLIST_MANAGER::ensure_timing_db(bool announce) {
    DCALC_TIMING_NETLIST_MANAGER_IMPL& manager = get_manager();
    // A database that is already there is kept, whether it was created, loaded from a file or
    // installed, so repeated calls cost nothing.
    if (manager.get_timing_db() != nullptr) return true;
    if (announce) std::printf("%s\n", NO_TIMING_DB_LOADING);
    std::string failure;
    // The outcome is judged by whether the manager has a database afterwards, not by the value
    // returned. `failure` gets text only when an archive could not be read.
    read_archives([&manager] { return manager.load_installed_timing_db(); }, &failure);
    if (manager.get_timing_db() != nullptr) return true;
    // Said by the commands that need the database: where it was looked for.
    const std::string file = manager.installed_timing_db_file() + ".ddb";
    const std::string folder = folder_of(file);
    // The text begins with ": " because callers append it straight to their own message. It is
    // made anew on each failed attempt, so it describes the latest one.
    m_no_timing_db = ": no installed timing database was read: it is looked for as the file " + file +
                     " in the folder " + folder + " (install_timing_db puts it there)";
    struct stat st {};
    // Goes from the outside in and gives one reason: an unusable folder, then a file that cannot
    // be found, then the reader's own message for a file that is there but could not be read.
    if (const std::string problem = folder_problem(folder, X_OK); !problem.empty()) {
        m_no_timing_db += "; the folder: " + problem;
    } else if (::stat(file.c_str(), &st) != 0) {
        m_no_timing_db += "; the file: " + std::string(std::strerror(errno));
    } else if (!failure.empty()) {
        m_no_timing_db += "; " + failure;
    }
    m_no_timing_db += installed_folders_advice();
    return false;
}

DCALC_TOOL_OBJECT* DCALC_TOOL_OBJECT_NETLIST_MANAGER::process_derived_cmd(DCALC_TOOL_COMMAND_CALL& call,
                                                                          DCALC_OBJECT_CONTEXT_TRACKER*) {
    // The cast is valid because command_table returns this very table type behind its base
    // reference. A row without a handler gives null here just as an unknown name does, and both
    // get the error below.
    if (const auto handler = static_cast<const MANAGER_TABLE&>(command_table()).find(call.m_name))
        return handler(*this, call, get_manager());
    call.add_error("command: %s not implemented\n", call.m_name.c_str());
    return nullptr;
}

// ---------------------------------------------------------------- models
std::string DCALC_TOOL_OBJECT_NETLIST_MANAGER::unbuilt(const char* model, const char* command) const {
    // The states are keyed by the model's address and entered only by create_netlist_builder, so a
    // model loaded from an archive has no entry and passes. m_built_models keeps every built model
    // alive beside its entry, so the address cannot be taken by another model while the entry
    // stands.
    const auto it = m_state->m_build_states.find(get_manager().get_model(model));
    if (it == m_state->m_build_states.end() || it->second->m_built) return {};
    return std::string("model ") + model +
           " holds nothing: link_design of its netlist builder failed or never ran (link_design builds the model "
           "before " +
           command + ")";
}

DCALC_TOOL_OBJECT* DCALC_TOOL_OBJECT_NETLIST_MANAGER::save_or_install_model(DCALC_TOOL_COMMAND_CALL& call,
                                                                            bool install) {
    DCALC_TIMING_NETLIST_MANAGER_IMPL& manager = get_manager();
    if (install && manager.get_family() == DEV_FAMILY_INVALID) return nullptr;
    const char* model = call.get_argument(0);
    bool with_common = true;
    if (!read_with_common(call, with_common)) return nullptr;
    // A name that is no loaded model is the user's typo, not a broken manager.
    if (!manager.has_model(model)) {
        call.add_error("Model %s not loaded", model);
        return nullptr;
    }
    // Asked after has_model, so that a mistyped name is reported as not loaded. The check keeps a
    // model that link_design has not filled from being written out as if it were complete.
    if (const std::string why = unbuilt(model, install ? "install_model" : "save_model"); !why.empty()) {
        call.add_error("%s", why.c_str());
        return nullptr;
    }
    if (install) {
        GEN_PROFILE_BIN_SCOPE bin("DCALC", "DCALC INSTALL MODEL");
        try {
            manager.install_model(model, with_common, true);
        } catch (const VELMORA_EXCEPTION& e) {
            // The folder of installed models may not exist: said with the remedy.
            const std::string advice = installed_folders_advice();
            // The remedy is added only when both hold: the persistence layer raised the error and
            // a folder of installed models is unusable. In every other case the exception goes on
            // unchanged, since advice about folders would mislead.
            if (advice.empty() || !e.get_error().is_a<PDB_ERRC>()) throw;
            call.add_error("%s%s", e.what(), advice.c_str());
            return nullptr;
        }
    } else {
        manager.save_model(model, with_common, true, nullptr, nullptr);
    }
    return this;
}

DCALC_TOOL_OBJECT* DCALC_TOOL_OBJECT_NETLIST_MANAGER::remove_model(DCALC_TOOL_COMMAND_CALL& call) {
    // Takes the model out of the manager's list of names. A model made by create_netlist_builder
    // stays in m_built_models, so a builder or netlist that still uses it is not left with a
    // dangling pointer.
    if (!get_manager().remove_model(call.get_argument(0))) {
        call.add_error("model: %s does not exist and thus cannot be deleted", call.get_argument(0));
        return nullptr;
    }
    return this;
}

DCALC_TOOL_OBJECT* DCALC_TOOL_OBJECT_NETLIST_MANAGER::kload_model(DCALC_TOOL_COMMAND_CALL& call) {
    DCALC_TIMING_NETLIST_MANAGER_IMPL& manager = get_manager();
    if (manager.get_family() == DEV_FAMILY_INVALID) return nullptr;
    GEN_PROFILE_BIN_SCOPE bin("DCALC", "DCALC KLOAD MODEL");
    const char* model = call.get_argument(0);
    // The result is ignored on purpose: the model may load without a database, which is needed
    // only further down to find the model's operating point.
    ensure_timing_db(false);
    if (!manager.load_installed_model(model, true)) {
        call.add_error(
            "Could not load model %s\n Is the timing data base loaded?\n Is the model installed in the corvessa V "
            "directory?",
            model);
        return nullptr;
    }
    // Fills in an operating point only when none has been chosen, so a point set earlier by
    // load_corner is kept.
    if (manager.get_current_timing_model().m_device == 0) {
        const DCALC_TIMING_DATABASE* db = manager.get_timing_db();
        const DCALC_TIMING_DATABASE::CORNER* found = nullptr;
        if (db != nullptr) {
            for (const auto& corner : db->m_corners) {
                // Names are compared exactly, and the first corner that names the model wins when
                // several do.
                if (std::strcmp(corner.second.m_target_model.cname(), model) == 0) {
                    found = &corner;
                    break;
                }
            }
        }
        // A model that no corner names (or no timing database at all) leaves
        // the timing model unchosen: the user's data to fix, said on the call.
        // The model itself stays loaded.
        if (found == nullptr) {
            call.add_error("No corner of the timing database names model %s", model);
            return nullptr;
        }
        // Takes over the five values that make up an operating point. The block and version of the
        // corner are not part of it; create_netlist gets those from its own arguments.
        DCALC_TIMING_MODEL timing_model;
        timing_model.m_device = found->first.m_device;
        timing_model.m_speedgrade = found->first.m_speedgrade;
        timing_model.m_voltage = found->first.m_voltage;
        timing_model.m_temperature = found->first.m_temperature;
        timing_model.m_grade_revision = found->first.m_grade_revision;
        manager.set_timing_model(timing_model);
    }
    return this;
}

// ---------------------------------------------------------------- timing database
DCALC_TOOL_OBJECT* DCALC_TOOL_OBJECT_NETLIST_MANAGER::timing_db_object() {
    // The object shares this manager's state: the database it shows lives in
    // it. It reads the database in use and changes only the manager's own
    // copy, so a cached database that other managers share stays as read.
    const std::shared_ptr<DCALC_TOOL_MANAGER_STATE> state = m_state;
    // Functions are passed rather than pointers, so the object can ask the manager anew and follow
    // it when a change makes it switch to a copy of its own. Both capture the state by shared
    // pointer, which keeps the manager valid after this object is deleted.
    return new DCALC_TOOL_OBJECT_TIMING_DB([state] { return state->m_manager->get_timing_db(); },
                                           [state] { return state->m_manager->get_writable_timing_db(); },
                                           std::shared_ptr<const void>(state));
}

DCALC_TOOL_OBJECT* DCALC_TOOL_OBJECT_NETLIST_MANAGER::timing_db_command(DCALC_TOOL_COMMAND_CALL& call) {
    DCALC_TIMING_NETLIST_MANAGER_IMPL& manager = get_manager();
    const std::string& name = call.m_name;
    // The comparisons ignore case because the command table does: "Create_Timing_DB" also arrives
    // here. save_timing_db and install_timing_db are left out, since they need an existing
    // database rather than being barred by one.
    const bool creates = strcasecmp(name.c_str(), "create_timing_db") == 0 ||
                         strcasecmp(name.c_str(), "load_timing_db") == 0 ||
                         strcasecmp(name.c_str(), "kload_timing_db") == 0;
    // A manager takes one timing database; asking for another is refused on
    // the call (the manager itself treats it as an internal error).
    if (creates && manager.get_timing_db() != nullptr) {
        call.add_error("%s", TIMING_DB_EXISTS);
        return nullptr;
    }
    if (strcasecmp(name.c_str(), "create_timing_db") == 0) {
        const char* file = call.get_argument(0);
        // An empty or absent file name is passed on as null, the manager's sign that no text file
        // of corners was given. The second test below makes sure that the object returned has a
        // database to show.
        const bool ok = manager.create_timing_db(file != nullptr && *file != '\0' ? file : nullptr);
        if (!ok || manager.get_timing_db() == nullptr) return nullptr;
        return timing_db_object();
    }
    if (strcasecmp(name.c_str(), "load_timing_db") == 0) {
        GEN_PROFILE_BIN_SCOPE bin("DCALC", "DCALC PDB LOADING");
        return read_archives([&] { return manager.load_timing_db(call.get_argument(0)); }) ? this : nullptr;
    }
    if (strcasecmp(name.c_str(), "kload_timing_db") == 0) {
        GEN_PROFILE_BIN_SCOPE bin("DCALC", "DCALC PDB LOADING");
        return read_archives([&] { return manager.load_installed_timing_db(); }) ? this : nullptr;
    }
    if (strcasecmp(name.c_str(), "save_timing_db") == 0) {
        // Nothing to save before one is created or loaded.
        if (manager.get_timing_db() == nullptr) {
            call.add_error("%s", NO_TIMING_DB);
            return nullptr;
        }
        return manager.save_timing_db(call.get_argument(0)) ? this : nullptr;
    }
    // A corner naming a model of nothing would be installed as done.
    if (const DCALC_TIMING_DATABASE* db = manager.get_timing_db()) {
        for (const auto& corner : db->m_corners) {
            const std::string why = unbuilt(corner.second.m_target_model.cname(), "install_timing_db");
            if (!why.empty()) {
                call.add_error("%s", why.c_str());
                return nullptr;
            }
        }
    }
    // Nor is a corner naming a model of this manager that is not installed
    // (its install_model failed or never ran): load_corner could not load
    // it. A folder that is not there is said by the install below.
    if (const DCALC_TIMING_DATABASE* db = manager.get_timing_db()) {
        for (const auto& corner : db->m_corners) {
            // Models this manager does not hold are not checked, so a database may name models
            // that are installed elsewhere or later.
            if (!manager.has_model(corner.second.m_target_model.cname())) continue;
            const std::string archive = missing_model_archive(manager.get_family(), corner);
            // A missing archive is blamed on the model only when its folder is usable. If the
            // folder itself is the trouble, the loop goes on and the install reports the folder
            // with its advice.
            if (!archive.empty() && folder_problem(folder_of(archive), X_OK).empty()) {
                call.add_error("\tCould not install timing database: %s, then install_timing_db installs the database",
                               model_not_installed(corner, archive).c_str());
                return nullptr;
            }
        }
    }
    std::string failure;
    std::string installed;
    if (!manager.install_timing_db(&failure, &installed)) {
        // With a database, the folder or the write failed: where and why.
        std::string why;
        // `installed` is set when there was a database and a target path. When it is empty, `why`
        // stays empty and the message only asks whether a database was created.
        if (!installed.empty()) {
            const std::string folder = folder_of(installed);
            const std::string problem = folder_problem(folder, W_OK | X_OK);
            // The system's reason for the folder comes before the text of the failed write, as it
            // names the cause more directly; the write's own text is used when the folder looks
            // usable.
            why = "Cannot write the timing database " + installed + ".ddb into the folder " + folder + ": " +
                  (problem.empty() ? failure : problem) + installed_folders_advice();
        }
        call.add_error("\tCould not install timing database. has timing db been created?\n%s", why.c_str());
        return nullptr;
    }
    return this;
}

// ---------------------------------------------------------------- builder
DCALC_TOOL_OBJECT* DCALC_TOOL_OBJECT_NETLIST_MANAGER::create_netlist_builder(DCALC_TOOL_COMMAND_CALL& call) {
    DCALC_TIMING_NETLIST_MANAGER_IMPL& manager = get_manager();
    const char* model_name = call.get_argument(0);
    const char* common_name = call.get_argument(1);
    const KSYM target = KSYM::use(bcm_namespace(), call.get_argument(2));
    const char* release_tag = call.num_arguments() > 3 ? call.get_argument(3) : "UNKNOWN";
    // The names stand as one word in a corner summary file and in the file
    // names of the installed models: refused now, not first by create_corner.
    for (const char* name : {model_name, common_name}) {
        // Both names are checked before anything is created, so a refused command leaves no
        // half-made model in the manager.
        if (const std::string why = model_name_problem(name); !why.empty()) {
            call.add_error("%s", why.c_str());
            return nullptr;
        }
    }
    // A model name filed already would be the manager's internal error.
    if (manager.has_model(model_name)) {
        call.add_error(
            "model: %s already exists: a new builder of the name comes after remove_model of the model, "
            "typed:\n%s(or give the builder another model name)",
            model_name, dcalc_tool_typed_command(get_id(), {"remove_model", model_name}).c_str());
        return nullptr;
    }
    // The mode is compared exactly, and a call without a fifth argument means that a common model
    // is created.
    const bool load_common = call.num_arguments() >= 5 && std::strcmp(call.get_argument(4), "load_common_model") == 0;
    DCALC_TIMING_MODULES* common = nullptr;
    std::shared_ptr<DCALC_TIMING_MODULES> owned_common;
    // A loaded common model is held for the building model as well, which
    // its builder object may keep after the manager is gone: the reference
    // goes back with the model, or here when the command fails before the
    // model is made.
    std::shared_ptr<const DCALC_TIMING_MODULES> held_common;
    if (load_common) {
        read_archives([&] {
            std::string key;
            DCALC_TIMING_MODULES* taken = DCALC_TIMING_MODULES_CACHE::get_instance()->take_common_model(
                common_name, true, manager.get_family(), VERSION_DEFAULT, key);
            if (taken == nullptr) return true;
            // The cache counts references by key, so the deleter carries a copy of the key and
            // gives the reference back under it. Every way out of this function, the error return
            // below included, therefore releases it exactly once.
            held_common.reset(taken, [key](const DCALC_TIMING_MODULES* model) {
                DCALC_TIMING_MODULES_CACHE::get_instance()->give_back_common_model(key, model);
            });
            // The manager has to end up with the very object taken above. If it returns another
            // one or null, `common` stays null and the command fails, because the reference held
            // would then protect the wrong object.
            if (manager.load_installed_common_model(common_name) == taken) common = taken;
            return true;
        });
        if (common == nullptr) {
            call.add_error("common model: %s could not be loaded", common_name);
            return nullptr;
        }
    } else {
        // The new common model gets three holders: the shared state, this object and, below, the
        // builder. The last of them to go frees it, so deleting the manager object does not pull
        // it away from a builder still at work.
        owned_common.reset(manager.create_common_timing_model(common_name, model_name, target, release_tag));
        m_state->m_built_common_models.push_back(owned_common);
        m_common_model = owned_common;
        common = owned_common.get();
    }
    // The deleter fixes the order of release: first the per-corner model, which points into the
    // common model, then the reference to the loaded common model. It is mutable because it resets
    // its own capture. For a created common model `held` is empty and the reset does nothing.
    std::shared_ptr<DCALC_PER_CORNER_TIMING_MODULES> model(
        manager.create_timing_model(model_name, common_name, common->get_built_model_key()),
        [held = held_common](DCALC_PER_CORNER_TIMING_MODULES* doomed) mutable {
            delete doomed;
            held.reset();
        });
    // A plain pointer without ownership. What keeps its target alive is the reference inside the
    // deleter for a loaded common model, and owned_common, which the builder shares, for a created
    // one.
    model->m_timing_modules = common;
    m_state->m_built_models.push_back(model);
    const auto build_state = std::make_shared<DCALC_TOOL_BUILD_STATE>();
    // The flag starts as false and is shared with the builder, whose successful link_design sets
    // it. Until then unbuilt() refuses the commands that would save or install this model.
    m_state->m_build_states[model.get()] = build_state;
    m_builder_model = model;
    auto* builder =
        new DCALC_TOOL_OBJECT_NETLIST_BUILDER(model, owned_common, manager.get_family(), load_common, build_state);
    builder->set_model_name(model_name);
    // The creation's words after the model name as a user types them: the
    // release tag and the common model's mode only when not their defaults.
    std::vector<std::string> creation{common_name, call.get_argument(2)};
    // Arguments go by position, so the release tag has to be written out whenever the mode follows
    // it, even at its default: "lab_common la_lab UNKNOWN load_common_model". For a created common
    // model with the default tag just the first two words remain.
    if (load_common || std::strcmp(release_tag, "UNKNOWN") != 0) creation.emplace_back(release_tag);
    if (load_common) creation.emplace_back(call.get_argument(4));
    builder->set_creation(get_id(), std::move(creation));
    // A weak pointer, so that a builder does not keep the manager's state alive merely for this
    // callback. Once the state is gone there is no list to take the model from, and the callback
    // does nothing.
    builder->set_model_withdrawal([state = std::weak_ptr(m_state), name = std::string(model_name)] {
        if (const auto alive = state.lock(); alive != nullptr && alive->m_manager != nullptr)
            alive->m_manager->remove_model(name.c_str());
    });
    return builder;
}

// ---------------------------------------------------------------- corners
DCALC_TOOL_OBJECT* DCALC_TOOL_OBJECT_NETLIST_MANAGER::load_any_model(DCALC_TOOL_COMMAND_CALL& call) {
    // A missing database and a block without a usable corner both end in a null corner, so they
    // share one message.
    const DCALC_TIMING_CORNER* corner =
        ensure_timing_db(false) ? get_manager().load_any_corner(block_symbol(call.get_argument(0))) : nullptr;
    if (corner == nullptr) {
        call.add_error("block: %s does not have any installed model", call.get_argument(0));
        return nullptr;
    }
    std::printf("loaded %s\n", corner->second.m_target_model.cname());
    return this;
}

DCALC_TOOL_OBJECT* DCALC_TOOL_OBJECT_NETLIST_MANAGER::dump_memory(DCALC_TOOL_COMMAND_CALL& call) {
    DCALC_TIMING_NETLIST_MANAGER_IMPL& manager = get_manager();
    const DCALC_TIMING_CORNER* corner =
        ensure_timing_db(false) ? manager.load_any_corner(block_symbol(call.get_argument(0))) : nullptr;
    if (corner == nullptr) {
        call.add_error("block: %s does not have any installed model", call.get_argument(0));
        return nullptr;
    }
    bool detailed = false;
    // An unknown second word is not an error: the hint is printed and the report follows in its
    // short form.
    if (call.num_arguments() == 2) {
        detailed = std::strcmp(call.get_argument(1), "detailed") == 0;
        if (!detailed) std::printf("accepted options are \"detailed\"");
    }
    // Uses the version of the corner just loaded, so that the netlist is made from the same
    // version and not from the block's default.
    const auto version = static_cast<DCALC_TIMING_DB_VERSION_ENUM>(corner->first.m_version);
    if (!can_generate_netlist(corner->first.m_ip_type, version, &call)) return nullptr;
    std::unique_ptr<DCALC_TIMING_NETLIST_IMPL> netlist =
        manager.generate_netlist(corner->first.m_ip_type, version, true);
    if (netlist == nullptr || netlist->m_corners.empty()) return this;
    const std::string report = netlist->m_corners.front().m_per_corner_modules->dump_memory_usage(detailed);
    // A run of line breaks separates like one; a final one leaves an empty line.
    std::size_t begin = 0;
    // Splits the report into output lines. For "a\n\nb\n" the first pass adds "a" and jumps over
    // both breaks to "b"; the second adds "b" and finds nothing but the final break, so an empty
    // line is added and the loop ends. The result is "a", "b" and "".
    while (true) {
        const std::size_t end = report.find('\n', begin);
        if (end == std::string::npos) {
            call.m_outputs.push_back(report.substr(begin));
            break;
        }
        call.m_outputs.push_back(report.substr(begin, end - begin));
        begin = report.find_first_not_of('\n', end);
        if (begin == std::string::npos) {
            call.m_outputs.emplace_back();
            break;
        }
    }
    return this;
}

DCALC_TOOL_OBJECT* DCALC_TOOL_OBJECT_NETLIST_MANAGER::load_corner(DCALC_TOOL_COMMAND_CALL& call) {
    GEN_PROFILE_BIN_SCOPE bin("DCALC", "DCALC PDB LOADING");
    DCALC_TIMING_NETLIST_MANAGER_IMPL& manager = get_manager();
    if (!ensure_timing_db(true)) {
        call.add_error("Need to load timing_db (ie -kload_timing_db VARERUZIZ) before you can call load_corner%s",
                       m_no_timing_db.c_str());
        return nullptr;
    }
    DCALC_TIMING_MODEL model;
    // Words that the device tables do not know are not refused here. They leave an invalid value
    // in the model, and corners_held quotes them later when a netlist cannot be made.
    model.m_device = static_cast<std::uint32_t>(dstr_get_dev_device_enum_by_string(call.get_argument(0)));
    model.m_speedgrade = static_cast<std::uint32_t>(dstr_get_dev_speed_enum_by_string(call.get_argument(1)));
    model.m_voltage = static_cast<std::uint32_t>(dstr_get_dev_voltage_enum_by_string(call.get_argument(2)));
    // The temperature is a whole integer in degrees, a leading 'n' for its
    // minus as the table names it ("n40"); any other word ("85C", "0x55", "",
    // a number beyond the range) names no temperature, which create_netlist
    // then names, rather than a prefix or a wrapped value standing for one.
    std::string temperature = call.get_argument(3);
    // "n40" becomes "-40" and is then read as -40; "-40" is taken as it stands. The whole text has
    // to be a number, so "85C" gives the invalid temperature and not 85.
    if (!temperature.empty() && temperature[0] == 'n') temperature[0] = '-';
    long degrees = 0;
    model.m_temperature = dcalc_tool_read_whole(temperature.c_str(), INT32_MIN, INT32_MAX, degrees)
                              ? static_cast<std::int32_t>(degrees)
                              : DCALC_INVALID_TEMPERATURE;
    model.m_grade_revision =
        static_cast<std::uint32_t>(dstr_get_dev_grade_revision_enum_by_string(call.get_argument(4)));
    manager.set_timing_model(model);
    // Taking five words relies on the table declaring five required arguments. A sixth, the
    // version, is not part of the operating point and is left out.
    m_corner_words.assign(call.m_arguments.begin(), call.m_arguments.begin() + 5);
    // Read back from the manager rather than copied from `model`, because corners_held compares it
    // with the points the manager lists, and the two have to match exactly for the user's words to
    // be quoted.
    m_corner_words_model = manager.get_current_timing_model();
    try {
        if (call.num_arguments() > 5) {
            manager.load_timing_corner(DCALC_TIMING_BLOCK_CORNER_KEY::to_dcalc_version_enum(call.get_argument(5)));
        } else {
            manager.load_timing_corner(true);
        }
    } catch (const VELMORA_EXCEPTION& e) {
        // A chosen corner whose model archive is not there: which model, and what installs it.
        if (!e.get_error().is_a<PDB_ERRC>()) throw;
        // Looks among the corners at the chosen point for one whose archive is absent and names
        // that model together with the command that installs it. When no archive is missing, the
        // original exception goes on from the end of this block.
        for (const auto& corner : manager.get_timing_db()->m_corners) {
            if (!(corner.first.get_model() == manager.get_current_timing_model())) continue;
            if (const std::string archive = missing_model_archive(manager.get_family(), corner); !archive.empty()) {
                call.add_error("%s: %s (then install_timing_db)", e.what(),
                               model_not_installed(corner, archive).c_str());
                return nullptr;
            }
        }
        throw;
    }
    return this;
}

// ---------------------------------------------------------------- netlists
bool DCALC_TOOL_OBJECT_NETLIST_MANAGER::can_generate_netlist(KSYM block, DCALC_TIMING_DB_VERSION_ENUM version,
                                                             DCALC_TOOL_COMMAND_CALL* call) {
    DCALC_TIMING_NETLIST_MANAGER_IMPL& manager = get_manager();
    const DCALC_TIMING_DATABASE* db = manager.get_timing_db();
    // verify_models passes no call, as it reports the failure in its own words; the refusal is
    // then only the return value.
    const auto refuse = [&](const std::string& text) {
        if (call != nullptr) call->add_error("%s", text.c_str());
        return false;
    };
    // The refusal's text is made only when refusing: this check runs for
    // every netlist made.
    const auto no_corners = [&] {
        const char* typed = call != nullptr ? call->get_argument(0) : nullptr;
        const std::string block_name = !block.is_null() ? block.cname() : typed != nullptr ? typed : "";
        return refuse("No BCM timing corners found for " + block_name +
                      " (version: " + std::to_string(static_cast<int>(version)) + ")" +
                      corners_held(db, manager.get_timing_model_list(), m_corner_words, m_corner_words_model));
    };
    if (db == nullptr || block.is_null()) return no_corners();
    // The manager's own fallback for the family override decides itself.
    if (version == VERSION_FAMILY_OVERRIDE) return true;
    const std::vector<DCALC_TIMING_MODEL>& models = manager.get_timing_model_list();
    // One corner per chosen operating point is required. With two points and a corner found for
    // just one of them, the sizes are 1 and 2 and the request is refused, as the netlist would
    // lack one point.
    std::vector<const DCALC_TIMING_DATABASE::CORNER*> corners;
    db->get_corners(models, corners, block, version);
    if (corners.empty() || corners.size() != models.size()) return no_corners();
    for (const DCALC_TIMING_DATABASE::CORNER* corner : corners) {
        const char* model = corner->second.m_target_model.cname();
        // Models are loaded on demand, so create_netlist works without an earlier kload_model. The
        // second has_model is what counts: it confirms that the model is filed under the name the
        // corner gives.
        if (!manager.has_model(model)) manager.load_installed_model(model, true);
        if (!manager.has_model(model)) return refuse(std::string("Model ") + model + " not loaded");
    }
    return true;
}

// Takes ownership of the raw pointer. Replacing the current netlist does not harm netlist objects
// already handed out, since they share the old one and keep it alive. Null clears the current
// netlist, after which save_netlist refuses.
void DCALC_TOOL_OBJECT_NETLIST_MANAGER::set_netlist(DCALC_TIMING_NETLIST_IMPL* netlist) {
    if (netlist == nullptr) {
        m_netlist.reset();
        return;
    }
    // The netlist reads models this manager files: its deleter keeps them,
    // and the manager, alive for as long as anybody holds the netlist.
    std::shared_ptr<DCALC_TOOL_MANAGER_STATE> state = m_state;
    // The netlist is deleted before the state is released, because this may be the last holder of
    // the state and the netlist still refers to models in it.
    m_netlist = std::shared_ptr<DCALC_TIMING_NETLIST_IMPL>(netlist, [state](DCALC_TIMING_NETLIST_IMPL* doomed) mutable {
        delete doomed;
        state.reset();
    });
}

DCALC_TOOL_OBJECT* DCALC_TOOL_OBJECT_NETLIST_MANAGER::netlist_object() {
    // The object shares the current netlist rather than copying it. Callers test m_netlist for
    // null first.
    return new DCALC_TOOL_OBJECT_NETLIST(m_netlist);
}

DCALC_TOOL_OBJECT* DCALC_TOOL_OBJECT_NETLIST_MANAGER::create_netlist(DCALC_TOOL_COMMAND_CALL& call, bool from_corner) {
    GEN_PROFILE_BIN_SCOPE bin("DCALC", from_corner ? "DCALC CLI KCREATE NETLIST" : "DCALC CREATE NETLIST");
    DCALC_TIMING_NETLIST_MANAGER_IMPL& manager = get_manager();
    if (from_corner && !ensure_timing_db(true)) return nullptr;
    const KSYM block = block_symbol(call.get_argument(0));
    // A version typed by the user wins; otherwise the block's default is looked up, and that
    // lookup may itself load the installed database. This is why create_netlist can do without the
    // explicit load that kcreate_netlist makes above.
    const DCALC_TIMING_DB_VERSION_ENUM version =
        call.num_arguments() > 1 ? DCALC_TIMING_BLOCK_CORNER_KEY::to_dcalc_version_enum(call.get_argument(1))
                                 : get_default_version_for_block(block);
    // A block or corner the database does not have is the user's to fix, not
    // the end of the process.
    if (!can_generate_netlist(block, version, &call)) {
        // The earlier netlist is dropped on refusal, so that a following save_netlist cannot write
        // the old one as if it were the one just asked for.
        set_netlist(nullptr);
        return nullptr;
    }
    set_netlist(manager.generate_netlist(block, version, true).release());
    if (m_netlist == nullptr) {
        if (from_corner) {
            call.add_error("create netlist returned NULL. Did you remeber to load a specific timing corner?\n");
        }
        return nullptr;
    }
    return netlist_object();
}

DCALC_TOOL_OBJECT* DCALC_TOOL_OBJECT_NETLIST_MANAGER::load_netlist(DCALC_TOOL_COMMAND_CALL& call) {
    if (!ensure_timing_db(true)) {
        call.add_error("%s%s", NEED_TIMING_DB, m_no_timing_db.c_str());
        return nullptr;
    }
    // A failed load also clears the current netlist, since null replaces it before the test below.
    set_netlist(get_manager().load_netlist(call.get_argument(0), true).release());
    if (m_netlist == nullptr) return nullptr;
    return netlist_object();
}

DCALC_TOOL_OBJECT* DCALC_TOOL_OBJECT_NETLIST_MANAGER::save_netlist(DCALC_TOOL_COMMAND_CALL& call) {
    if (m_netlist == nullptr) {
        call.add_error("no netlist to save: create or load one first");
        return nullptr;
    }
    std::string failure;
    if (!m_netlist->save_netlist(call.get_argument(0), &failure)) dcalc_write_failed(call.get_argument(0), failure);
    return this;
}

// ---------------------------------------------------------------- batch jobs
DCALC_TOOL_OBJECT* DCALC_TOOL_OBJECT_NETLIST_MANAGER::dump_all_top_instance_dots(DCALC_TOOL_COMMAND_CALL& call) {
    if (!ensure_timing_db(true)) {
        call.add_error("%s%s", NEED_TIMING_DB, m_no_timing_db.c_str());
        return this;
    }
    const DCALC_TIMING_DATABASE& db = *get_manager().get_timing_db();
    const std::string suffix = call.get_argument(0);
    std::map<std::string, std::string> work;
    // Keyed by block type, so one file is written per block however many corners it has. A later
    // corner overwrites an earlier one, which makes the last corner listed for a block the one
    // whose model is drawn.
    for (const auto& corner : db.m_corners) work[corner.first.m_ip_type.cname()] = installed_file(db, corner);
    const auto family = static_cast<DEV_FAMILY_ENUM>(db.m_family);
    for_each_in_parallel(work, [&](const std::pair<const std::string, std::string>& entry) {
        // As in the arc dump, the model comes first so that it outlives the netlist over it. An
        // unreadable archive drops only this block's file.
        CACHED_MODEL model(entry.second, family);
        if (model.get() == nullptr) return;
        DCALC_TIMING_NETLIST_IMPL netlist(model.get(), nullptr);
        const std::string file = entry.first + "." + suffix;
        netlist.dump_inst_dot_file(netlist.get_top_level_instance_id(), file.c_str());
    });
    return this;
}

DCALC_TOOL_OBJECT* DCALC_TOOL_OBJECT_NETLIST_MANAGER::print_release_tags(DCALC_TOOL_COMMAND_CALL& call) {
    if (!ensure_timing_db(true)) return this;
    const DCALC_TIMING_DATABASE& db = *get_manager().get_timing_db();
    const auto family = static_cast<DEV_FAMILY_ENUM>(db.m_family);
    std::map<std::string, std::string> tags;  // sorted by type name
    for (const auto& corner : db.m_corners) {
        const std::string type = corner.first.m_ip_type.cname();
        // One model per type is enough, so after the first corner of a type the others are skipped
        // and their archives are not opened.
        if (tags.count(type) != 0) continue;
        CACHED_MODEL model(installed_file(db, corner), family);
        const DCALC_TIMING_MODULES* common = model.get() != nullptr ? model.get()->get_timing_modules() : nullptr;
        // The tag is copied into the map here, because the model goes back to the cache at the end
        // of each pass. When no model could be read the tag is empty, and the type still gets its
        // output line.
        tags[type] = common != nullptr ? common->get_release_tag() : std::string();
    }
    for (const auto& [type, tag] : tags)
        call.add_output("Velmora IP: %s -> Release Tag(s): %s", type.c_str(), tag.c_str());
    return this;
}

DCALC_TOOL_OBJECT* DCALC_TOOL_OBJECT_NETLIST_MANAGER::dump_all_union_mode_arcs(DCALC_TOOL_COMMAND_CALL& call) {
    if (!ensure_timing_db(true)) {
        call.add_error("%s%s", NEED_TIMING_DB, m_no_timing_db.c_str());
        return this;
    }
    const DCALC_TIMING_DATABASE& db = *get_manager().get_timing_db();
    const std::string suffix = call.get_argument(0);
    // Skipping the first argument relies on the suffix being required. All further words are
    // filters; with none, every model passes.
    const std::vector<std::string> filters(call.m_arguments.begin() + 1, call.m_arguments.end());
    std::map<std::string, std::string> work;
    for (const auto& corner : db.m_corners) {
        const std::string type = corner.first.m_ip_type.cname();
        // These four block types are left out of the dump whatever the filters say.
        if (type == "io_48_lvds_tile" || type == "rt_hiol" || type == "rt_hior" || type == "soc_sdm") continue;
        const std::string model = corner.second.m_target_model.cname();
        // A model stays when its name contains at least one of the filters, case respected: "lab"
        // keeps "la_lab". The filters look at the model's name, not the block type.
        if (!filters.empty() && std::none_of(filters.begin(), filters.end(), [&](const std::string& filter) {
                return model.find(filter) != std::string::npos;
            }))
            continue;
        // Keyed by model name, not by block type as in dump_all_top_instance_dots: a block with
        // several corner models gets a file for each, while corners that share a model lead to one
        // file.
        work[model] = installed_file(db, corner);
    }
    dcalc_tool_dump_union_mode_arcs(work, static_cast<DEV_FAMILY_ENUM>(db.m_family), suffix);
    return this;
}

DCALC_TOOL_OBJECT* DCALC_TOOL_OBJECT_NETLIST_MANAGER::verify_models(DCALC_TOOL_COMMAND_CALL& call) {
    DCALC_TIMING_NETLIST_MANAGER_IMPL& manager = get_manager();
    DCALC_LIBERTY_DB_MGR checks;
    checks.parse_file(call.get_argument(0));  // an unreadable file has no entries
    static const char* const KEYS[] = {"model",       "bcm_name",        "cell", "pin",
                                       "related_pin", "transition_time", "cap",  "tolerance"};
    static const char* const DELAY_KEYS[] = {"min_rr", "min_rf", "min_fr", "min_ff", "rr", "rf", "fr", "ff"};
    // These two helpers use the leaf without testing for it, so they may be called only for keys
    // already found with leaf_exists: the required ones checked at the top of the loop and the
    // delay keys checked one by one.
    const auto text = [](const DCALC_LIBERTY_LEAF_STRING& entry, const char* key) {
        return entry.get_leaf(key)->get_only_leaf().m_value->get_string();
    };
    const auto number = [](const DCALC_LIBERTY_LEAF_STRING& entry, const char* key) {
        return entry.get_leaf(key)->get_float_value(0);
    };

    // One netlist per model, made on its first entry (a failed one kept as null).
    std::map<std::string, std::unique_ptr<DCALC_TIMING_NETLIST_IMPL>> netlists;
    bool compared = false;
    bool loaded = false;
    for (const DCALC_LIBERTY_LEAF_STRING* entry : checks.m_roots) {
        // An incomplete entry is reported and skipped, and the remaining entries are still
        // verified.
        if (!std::all_of(std::begin(KEYS), std::end(KEYS), [&](const char* key) { return entry->leaf_exists(key); })) {
            call.add_error(
                "verification entries must include model, bcm_name, cell, pin, related_pin, transition_time, cap, "
                "and tolerance");
            continue;
        }
        const std::string model = text(*entry, "model");
        // Loads the model when the manager lacks it. A failed load is reported but does not end
        // the entry, because whether a netlist can be made is decided below.
        if (!manager.has_model(model.c_str()) && manager.get_family() != DEV_FAMILY_INVALID) {
            if (manager.load_installed_model(model.c_str(), true)) {
                loaded = true;
            } else {
                call.add_error(
                    "Could not load model %s.\n Is the timing data base loaded?\nIs the model installed in the "
                    "<family> directory?",
                    model.c_str());
            }
        }
        // A failed netlist is remembered as null, so further entries for that model repeat the
        // error without trying to build it again.
        auto found = netlists.find(model);
        if (found == netlists.end()) {
            // The model's name also serves as the name of the block to look up, so an entry has to
            // give a name under which the database has corners.
            const KSYM block = KSYM::use(bcm_namespace(), model);
            const DCALC_TIMING_DB_VERSION_ENUM version = get_default_version_for_block(block);
            found = netlists
                        .emplace(model, can_generate_netlist(block, version, nullptr)
                                            ? manager.generate_netlist(block, version, true)
                                            : nullptr)
                        .first;
        }
        if (found->second == nullptr) {
            call.add_error("Could not generate netlist for model %s", model.c_str());
            continue;
        }
        const std::string bcm_name = text(*entry, "bcm_name");
        const std::string cell = text(*entry, "cell");
        const std::string pin = text(*entry, "pin");
        const std::string related_pin = text(*entry, "related_pin");
        const float tolerance = number(*entry, "tolerance");
        std::vector<DCALC_DELAY_NS> delays;
        std::string error;
        // The related pin is passed before the pin, the reverse of their order in the list of
        // required keys. On failure `error` holds the reason and the entry is skipped.
        if (!found->second->get_edge_delays(bcm_name.c_str(), cell.c_str(), related_pin.c_str(), pin.c_str(),
                                            DCALC_TRANSITION_TIME_NS(number(*entry, "transition_time")),
                                            DCALC_CAPACITANCE_PF(number(*entry, "cap")),
                                            static_cast<DCALC_TIMING_TYPE_ENUM>(-1), delays, error)) {
            call.add_error("%s", error.c_str());
            continue;
        }
        // DELAY_KEYS and `delays` share the same index, so the order of the keys must not change
        // on its own. An entry may give any subset of the eight values, and only those given are
        // compared.
        for (std::size_t i = 0; i < 8; ++i) {
            if (!entry->leaf_exists(DELAY_KEYS[i])) continue;
            compared = true;
            const float expected = number(*entry, DELAY_KEYS[i]);
            const float computed = static_cast<float>(delays[i]);
            const float difference = std::fabs(computed - expected);
            // A difference equal to the tolerance passes. With expected 0.100, computed 0.112 and
            // tolerance 0.010 the difference of 0.012 is reported; with 0.108 computed it is not.
            if (difference > tolerance) {
                call.add_error("Tolerance exceeded: %.3e, %s, %s, %s, %s, %s, %s, %.3e, %.3e", difference,
                               model.c_str(), bcm_name.c_str(), cell.c_str(), related_pin.c_str(), pin.c_str(),
                               DELAY_KEYS[i], expected, computed);
            }
        }
    }
    // Null comes back only when no value was compared and no model was loaded. Differences beyond
    // the tolerance do not change the result, so a script has to look at the errors on the call to
    // find them.
    return compared || loaded ? this : nullptr;
}
