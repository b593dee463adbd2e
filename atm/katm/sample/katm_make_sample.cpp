// katm_make_sample: writes the sample project of design_db_tool from its
// text description (sample_design.txt), so that no stored archive needs to
// be kept in the repository.
//
//     katm_make_sample <description> <project directory>
//
// The project is "top" in <project directory>: run
// `design_db_tool <project directory>/top --update_mif` on it.
// Exit codes: 0 written, 1 bad arguments or description, 2 the design could
// not be committed.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "db/cdb_atom/cdb_atom_netlist.h"
#include "platform/cmp/cmp_facade.h"
#include "platform/dev/dstr.h"
#include "suite/fam/fam_ram_atom.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/hdb/hdb_namespace.h"
#include "suite/khd/khd.h"

namespace {

// One ram or lutram line of the description. The file text is kept exactly as written, so "a.mif"
// and "./a.mif" stay two different names all the way into the atom.
struct SAMPLE_RAM {
    std::string instance;
    std::string file;
    bool lutram = false;
};

struct SAMPLE_FILE {
    std::string name;
    std::string contents;
    // False for a source line: main records the name in the database but creates no file on disk,
    // which gives a project that refers to an absent file.
    bool written = true;
};

// Everything read_sample gathers. The vectors keep the order of the description, and main writes
// the settings, records the files and adds the atoms in that order.
struct SAMPLE {
    std::string revision;
    std::string family;
    std::string device;
    std::vector<std::string> settings;
    std::vector<SAMPLE_FILE> files;
    std::vector<SAMPLE_RAM> rams;
};

// Returns false so that read_sample can report a problem and leave in one statement; stop() does
// the same for main with an exit code.
bool fail(const std::string& text) {
    std::cerr << "katm_make_sample: " << text << "\n";
    return false;
}

int stop(const std::string& text, int code) {
    fail(text);
    return code;
}

// Parses line by line and gives up at the first bad line. On false the sample may be partly
// filled, so the caller must not use it. A second compiled line overwrites the first.
bool read_sample(const std::string& path, SAMPLE& sample) {
    std::ifstream in(path);
    if (!in) return fail("cannot read " + path);
    std::string line;
    // Blank and comment lines are counted too, so the number in a message is the one an editor
    // shows.
    for (int number = 1; std::getline(in, line); ++number) {
        // A comment needs '#' in the first column. A line of blanks is not empty, so it goes on
        // with an empty key and is refused as an unknown kind.
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string key;
        words >> key;
        const std::string where = path + ":" + std::to_string(number) + ": ";
        std::string a;
        std::string b;
        if (key == "compiled") {
            if (!(words >> sample.revision >> sample.family >> sample.device))
                return fail(where + "compiled needs three words");
        } else if (key == "setting") {
            // Takes the rest of the line with its inner blanks, so a setting value may contain
            // spaces.
            std::getline(words >> std::ws, a);
            sample.settings.push_back(a);
        } else if (key == "file") {
            if (!(words >> a)) return fail(where + "file needs a name");
            // Contents are whatever follows the name on the same line. "file a.mif 0:00;1:07"
            // stores "a.mif" and "0:00;1:07"; main adds the final newline.
            std::getline(words >> std::ws, b);
            sample.files.push_back({a, b, true});
        } else if (key == "source") {
            if (!(words >> a)) return fail(where + "source needs a name");
            sample.files.push_back({a, "", false});
        } else if (key == "ram" || key == "lutram") {
            if (!(words >> a >> b)) return fail(where + key + " needs an instance and a file");
            sample.rams.push_back({a, b, key == "lutram"});
        } else {
            return fail(where + "unknown line kind \"" + key + "\"");
        }
    }
    // Checked after the loop because the compiled line may stand anywhere in the description.
    if (sample.revision.empty()) return fail(path + ": no compiled line");
    // Checking the family here means main converts only a name that is known to have an enum
    // value, and an unknown one is refused before the project directory is touched.
    if (!dstr_exists_dev_family_enum_by_string(sample.family)) return fail(path + ": unknown family " + sample.family);
    return true;
}

// The comparison is exact: only ".hex" gives the HEX type. ".HEX", another extension or none at
// all is recorded as MIF.
int source_file_type(const std::string& name) {
    const std::string ext = std::filesystem::path(name).extension().string();
    return ext == ".hex" ? HDB_SOURCE_FILE_TYPE_HEX : HDB_SOURCE_FILE_TYPE_MIF;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: katm_make_sample <description> <project directory>\n";
        return 1;
    }
    SAMPLE sample;
    if (!read_sample(argv[1], sample)) return 1;

    const std::filesystem::path dir = argv[2];
    std::error_code ec;
    // Deletes whatever the second argument names, with its contents, so it must be a directory
    // that can be discarded. It runs after the description is parsed: a bad description leaves an
    // earlier project untouched.
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir, ec);
    if (ec) return stop("cannot create " + dir.string() + ": " + ec.message(), 1);
    {
        // The enclosing block closes the stream, and so flushes the settings, before the facade is
        // built on this directory.
        std::ofstream settings(dir / (sample.revision + ".ksf"));
        for (const std::string& line : sample.settings) settings << line << "\n";
        if (!settings) return stop("cannot write the settings file", 1);
    }

    // The root is given the address of this local, so the facade has to stay alive while the
    // database is in use; root.reset() comes before the end of main for that reason.
    CMP_FACADE facade(std::filesystem::absolute(dir).string(), sample.revision, sample.revision);
    KHD_ROOT& root = KHD_ROOT::get();
    if (!root.bind_facade(&facade)) return stop("cannot open the design database", 2);
    KHD_DATABASE* db = root.get_design("")->get_database();
    db->set_compiled_for(sample.revision, dstr_get_dev_family_enum_by_string(sample.family), sample.device);
    db->get_current_view()->get_revision_namespace()->set_compile_status(4, true);

    for (const SAMPLE_FILE& file : sample.files) {
        if (file.written) {
            std::ofstream out(dir / file.name);
            out << file.contents << "\n";
            if (!out) return stop("cannot write " + file.name, 1);
        }
        // Recorded under the name as the description spells it, not joined with the directory. A
        // name listed twice is recorded twice.
        db->add_source_file(file.name, source_file_type(file.name));
    }

    auto netlist = std::make_unique<CDB_ATOM_NETLIST>();
    netlist->set_namespace(db->get_design_namespace());
    // Read back after set_namespace, since the name tree and source components used for every atom
    // name below come from it.
    HDB_NAMESPACE* const ns = netlist->get_namespace();
    for (const SAMPLE_RAM& ram : sample.rams) {
        auto* atom = new FAM_RAM_ATOM(ram.lutram, ram.file);
        atom->set_instance_name(HDB_INSTANCE_NAME::create_name(ns->get_action_pt_tree(), ram.instance.c_str(), 0, 0,
                                                               ns->get_source_components(), false));
        atom->create_atom_info();
        netlist->add_node(atom);
    }
    // The netlist is complete before it is moved into the partition state; the local pointer is
    // null from here on.
    db->get_partition("|")->get_state(KHD_PARTITION::s_unspecified)->set_atom_netlist(std::move(netlist));

    // The result is kept in a variable so that the root is reset after a failed commit as well as
    // after a good one.
    const bool committed = KHD_DATABASE_UTILS(root.get_design("")).commit_design(true);
    root.reset();
    if (!committed) return stop("the design was not committed", 2);
    std::cout << "katm_make_sample: wrote " << (dir / sample.revision).string() << " (" << sample.rams.size()
              << " RAM atoms, " << sample.files.size() << " source files)\n";
    return 0;
}
