// The command lines of the suite's shell executable `velmora_sh` that the
// archive, restore, copy and design-template dialogs run.
//
// A line is its program followed by literal pieces (" -revision ") and
// their values, concatenated in the caller's order. The line is read back
// by the word splitting of thr_process_create, so every value is written so
// that it comes back as the one word meant:
// - a quoted value is always one double-quoted word, with '"' and '\'
//   inside escaped by a backslash;
// - a bare value (a revision or project name, the program's path) stays as
//   it is unless it holds a blank, a double quote or a backslash, and is
//   then written as a quoted value.
// Plain values therefore give the plain text of the line.
//
//     MDB_VELMORA_SH_COMMAND line("velmora_sh");
//     line.text(" --ipc_mode --kar").text(" -revision ").bare(revision);
//     line.text(" -output ").quoted(archive).text(" ").bare(project);
//     run(line.str());
#pragma once

#include <string>

// `value` as one double-quoted word, '"' and '\' escaped.
std::string mdb_velmora_sh_quoted(std::string const& value);
// `value` as it is, or as a quoted word when it holds a blank, a double
// quote or a backslash.
std::string mdb_velmora_sh_bare(std::string const& value);

class MDB_VELMORA_SH_COMMAND {
  public:
    // A line that starts with the program `program` (a bare value).
    explicit MDB_VELMORA_SH_COMMAND(std::string const& program) : m_line(mdb_velmora_sh_bare(program)) {}

    MDB_VELMORA_SH_COMMAND& text(std::string const& literal) {
        m_line += literal;
        return *this;
    }
    MDB_VELMORA_SH_COMMAND& quoted(std::string const& value) {
        m_line += mdb_velmora_sh_quoted(value);
        return *this;
    }
    MDB_VELMORA_SH_COMMAND& bare(std::string const& value) {
        m_line += mdb_velmora_sh_bare(value);
        return *this;
    }
    std::string const& str() const { return m_line; }

  private:
    std::string m_line;
};
