// The command lines of the shell executable (see mdb_velmora_sh.h).
#include "sys/mdb/mdb_velmora_sh.h"

#include "platform/mem/mem_initializer.h"

namespace {

MEM_INITIALIZER s_mem_initializer("MDB");

}  // namespace

std::string mdb_velmora_sh_quoted(std::string const& value) {
    std::string word = "\"";
    for (char const c : value) {
        // The backslash is escaped along with the quote: a value ending in one, such as end\,
        // would otherwise turn the closing quote into a plain character and the word would run on.
        if (c == '"' || c == '\\') word.push_back('\\');
        word.push_back(c);
    }
    word.push_back('"');
    return word;
}

std::string mdb_velmora_sh_bare(std::string const& value) {
    return value.find_first_of(" \t\"\\") == std::string::npos ? value : mdb_velmora_sh_quoted(value);
}
