// The Tcl-script engine (see mdb_gtf_engine.h).
#include "sys/mdb/mdb_gtf_engine.h"

#include "platform/acf/acf_manager.h"
#include "platform/fio/fio_path.h"
#include "platform/gen/gen_process.h"
#include "platform/genv/gen_env.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "sys/mdb/mdb_check.h"
#include "sys/mdb/mdb_guard.h"

#include <cstring>
#include <vector>

// Writes the script in three parts through the single stream m_output: a comment header, Tcl code
// that opens or creates the project, and the assignments inside an "if {$make_assignments}" block.
// generate_tcl_file holds the read lock from before the file is opened until after it is closed,
// and process_assignments relies on both the lock and the open stream. The quoting helpers turn
// names and comments into text that Tcl reads back unchanged or ignores.
#define MDB_SOURCE_UNIT "sys/mdb/mdb_gtf_engine"

namespace {

MEM_INITIALIZER s_mem_initializer("MDB");

constexpr const char* MDB_GTF_TITLE = "# Velmora Sarnet: Generate Tcl File for Project";

// Writes `text` as one line after `tabs` tab characters.
void mdb_gtf_line(std::ofstream& out, int tabs, std::string const& text) {
    for (int i = 0; i < tabs; ++i) out << '\t';
    out << text << '\n';
}

// Writes `comment` as "# " lines, one for each of its lines. Braces and
// backslashes are escaped: the lines sit inside the braced assignment
// block, where an unbalanced brace would end it and a final backslash
// would join the next command to the comment.
void mdb_gtf_comment(std::ofstream& out, int tabs, std::string const& comment) {
    size_t start = 0;
    while (true) {
        // "a}\nb" becomes the two lines "# a\}" and "# b". An empty comment gives one bare "# "
        // line, and so does the end of a comment that closes with a line feed.
        size_t const end = comment.find('\n', start);
        std::string line = "# ";
        for (size_t i = start; i < (end == std::string::npos ? comment.size() : end); ++i) {
            char const c = comment[i];
            if (c == '{' || c == '}' || c == '\\') line.push_back('\\');
            // Tcl's default input translation takes a lone carriage return as a line end, which
            // would cut the comment and run the rest as a command; a space keeps it on one line.
            line.push_back(c == '\r' ? ' ' : c);
        }
        mdb_gtf_line(out, tabs, line);
        if (end == std::string::npos) break;
        start = end + 1;
    }
}

}  // namespace

// Example: a$b[1] becomes a\$b\[1\]. A line feed is spelled as backslash and n, so the generated
// command stays on one script line.
std::string mdb_gtf_quoted_text(std::string const& text) {
    std::string out;
    out.reserve(text.size());
    for (char const c : text) {
        // strchr also finds the terminating zero of its set, so a zero byte has to be excluded
        // explicitly.
        if (std::strchr("\"$[]{}\\", c) != nullptr && c != '\0') out.push_back('\\');
        if (c == '\n')
            out += "\\n";
        else
            out.push_back(c);
    }
    return out;
}

std::string mdb_gtf_list_element(std::string const& text) {
    if (text.empty()) return "{}";
    // A leading '#' would start a comment if the element came first in a command, so such text is
    // never left bare.
    bool plain = text[0] != '#';
    for (char const c : text)
        if (std::strchr(" \t\n\r\v\f;\"$[]{}\\", c) != nullptr || c == '\0') plain = false;
    if (plain) return text;
    // Braces keep the text as it is unless it holds braces or backslashes,
    // whose meaning inside braces depends on their balance.
    if (text.find_first_of("{}\\") == std::string::npos) return "{" + text + "}";
    std::string out;
    for (char const c : text) {
        // A backslash before a real line feed means a space in Tcl, so the line feed is spelled
        // out instead of being prefixed like the characters below.
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        if (c == '\t') {
            out += "\\t";
            continue;
        }
        if (std::strchr(" ;\"$[]{}\\#", c) != nullptr && c != '\0') out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

MDB_GTF_ENGINE::MDB_GTF_ENGINE(std::string const& file_name, bool include_defaults)
    : m_file_name(file_name), m_include_defaults(include_defaults) {}

// All refusals for a missing name, project or lock come before the file is opened, because opening
// truncates it. From read_lock on, each return path has to release the lock.
int MDB_GTF_ENGINE::generate_tcl_file() {
    ACF_REVISION_MANAGER* const acf = ACF_MANAGER::get_acf_manager();
    MDB_CHECK(acf != nullptr, "no acf mgr");
    std::string project;
    std::string revision;
    if (acf->is_project_open()) {
        project = acf->get_project_name();
        revision = acf->get_active_revision_name();
        // The script passes -revision in both branches, so an unnamed revision falls back to the
        // project's name.
        if (revision.empty()) revision = project;
    }
    if (m_file_name.empty()) return MDB_GTF_NO_FILENAME;
    if (project.empty()) return MDB_GTF_NO_PROJECT;
    if (!acf->read_lock(true)) return MDB_GTF_NO_PROJECT;

    m_output.open(m_file_name, std::ios::out | std::ios::trunc);
    if (!m_output.is_open()) {
        acf->read_unlock();
        return MDB_GTF_CANT_WRITE;
    }
    write_log_info(m_output, FIO_PATH(m_file_name));

    // Two forms of one name: the first goes inside existing double quotes, the second stands alone
    // as an argument. For the project "my top" they are my top and {my top}.
    std::string const quoted_project = mdb_gtf_quoted_text(project);
    std::string const project_word = mdb_gtf_list_element(project);
    std::string const revision_word = mdb_gtf_list_element(revision);
    std::ofstream& out = m_output;
    mdb_gtf_line(out, 0, "# Load Velmora Sarnet Tcl Project package");
    mdb_gtf_line(out, 0, "package require ::velmora::project");
    mdb_gtf_line(out, 0, "");
    mdb_gtf_line(out, 0, "set need_to_close_project 0");
    mdb_gtf_line(out, 0, "set make_assignments 1");
    mdb_gtf_line(out, 0, "");
    mdb_gtf_line(out, 0, "# Check that the right project is open");
    mdb_gtf_line(out, 0, "if {[is_project_open]} {");
    // string compare returns 0 for equal strings, so this branch of the script runs when a
    // different project is open. It then clears make_assignments, and nothing is assigned or
    // committed.
    mdb_gtf_line(out, 1, "if {[string compare $velmora(project) \"" + quoted_project + "\"]} {");
    mdb_gtf_line(out, 2, "puts \"Project " + quoted_project + " is not open\"");
    mdb_gtf_line(out, 2, "set make_assignments 0");
    mdb_gtf_line(out, 1, "}");
    mdb_gtf_line(out, 0, "} else {");
    mdb_gtf_line(out, 1, "# Only open if not already open");
    mdb_gtf_line(out, 1, "if {[project_exists " + project_word + "]} {");
    mdb_gtf_line(out, 2, "project_open -revision " + revision_word + " " + project_word);
    mdb_gtf_line(out, 1, "} else {");
    mdb_gtf_line(out, 2, "project_new -revision " + revision_word + " " + project_word);
    mdb_gtf_line(out, 1, "}");
    // Set only when the script opened or created the project itself; a project that was already
    // open stays open at the end.
    mdb_gtf_line(out, 1, "set need_to_close_project 1");
    mdb_gtf_line(out, 0, "}");
    mdb_gtf_line(out, 0, "");
    mdb_gtf_line(out, 0, "# Make assignments");
    mdb_gtf_line(out, 0, "if {$make_assignments} {");
    // Writes into the same m_output, inside the block opened just above and closed by the last "}"
    // below.
    process_assignments();
    mdb_gtf_line(out, 0, "");
    mdb_gtf_line(out, 1, "# Commit assignments");
    mdb_gtf_line(out, 1, "export_assignments");
    mdb_gtf_line(out, 0, "");
    mdb_gtf_line(out, 1, "# Close project");
    mdb_gtf_line(out, 1, "if {$need_to_close_project} {");
    mdb_gtf_line(out, 2, "project_close");
    mdb_gtf_line(out, 1, "}");
    mdb_gtf_line(out, 0, "}");

    // A full disk or an I/O error shows only once the buffer goes out: the
    // stream is checked after writing and after closing.
    out.flush();
    bool const written = out.good();
    out.close();
    // close() sets the fail bit when the final write-out fails. The lock is released before the
    // results are examined, so success and failure both give it back.
    bool const closed = !out.fail();
    acf->read_unlock();
    if (!written || !closed) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "writing %s failed", m_file_name.c_str());
        return MDB_GTF_CANT_WRITE;
    }
    return MDB_GTF_SUCCESS;
}

void MDB_GTF_ENGINE::write_log_info(std::ofstream& out, FIO_PATH const& path) const {
    out << gen_get_legal_text("# ") << '\n';
    out << MDB_GTF_TITLE << '\n';
    out << "# File: " << path.filename() << '\n';
    out << "# Generated on: " << gen_get_current_date_and_time() << '\n' << '\n';
}

void MDB_GTF_ENGINE::process_assignments() {
    ACF_REVISION_MANAGER* const acf = ACF_MANAGER::get_acf_manager();
    MDB_CHECK(acf != nullptr, "no acf mgr");
    MDB_CHECK(acf->is_project_open(), "no project");
    MDB_CHECK(acf->is_read_locked(), "no read lock");
    std::vector<ACF_ASSIGNMENT*> assignments;
    acf->get_assignment_coll(nullptr, assignments, true);
    DEV_FAMILY_ENUM const family = acf->get_project_family_enum();

    std::string command;
    auto const write = [&](ACF_ASSIGNMENT const& assignment) {
        assignment.get_variable_tcl_set_command(command, nullptr);
        // An assignment without a Tcl command is dropped together with its comment, so no comment
        // is left without its command.
        if (command.empty()) return;
        if (!assignment.get_comments().empty()) mdb_gtf_comment(m_output, 1, assignment.get_comments());
        mdb_gtf_line(m_output, 1, command);
    };
    // Filter shared by both passes: an assignment with either of these arguments or with this
    // trait is left out of the script, default or not.
    auto const plain_arguments = [](ACF_ASSIGNMENT const& a) {
        return !a.does_argument_exist(ACF_ARGUMENT_TYPE_ENUM(2)) && !a.does_argument_exist(ACF_ARGUMENT_TYPE_ENUM(3)) &&
               !a.test_trait_of(ACF_VARIABLE_TRAIT_TYPE_ENUM(6));
    };
    // is_default_value splits the collection, so no entry is written by both passes. This pass
    // does not test family or legality; the pass over the defaults also requires validity for the
    // project's family and a zero result from is_legal.
    for (ACF_ASSIGNMENT const* a : assignments)
        if (a != nullptr && a->is_present() && !a->is_default_value() && plain_arguments(*a)) write(*a);
    if (!m_include_defaults) return;
    mdb_gtf_line(m_output, 0, "");
    mdb_gtf_line(m_output, 1, "# Including default assignments");
    for (ACF_ASSIGNMENT const* a : assignments)
        if (a != nullptr && a->is_present() && a->is_default_value() && plain_arguments(*a) &&
            a->is_valid_for_family(family) && a->is_legal() == 0)
            write(*a);
}

int mdb_dyn_generate_tcl_file(std::string& file_name, void* /*unused*/, bool include_defaults) {
    // mdb_guard swallows a read error and returns normally. Starting from a failure value keeps
    // that case from looking like MDB_GTF_SUCCESS.
    int result = MDB_GTF_CANT_WRITE;
    mdb_guard([&] {
        MDB_GTF_ENGINE engine(file_name, include_defaults);
        result = engine.generate_tcl_file();
    });
    return result;
}
