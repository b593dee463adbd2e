// Check waivers of a block model: the consistency checks of a build ask
// whether a waiver text, searched as a Perl-syntax regular expression in the
// check's key, waives them; a few read arguments from waivers written
// "name:arg,arg".
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_timing_modules.h"
#include "ktl/ktl_regexp.h"
#include "platform/cfg/cfg.h"

namespace {

// Read once when the library is loaded.
const bool s_print_waiver_checking = cfg_is_on("dcalc_enable_waiver_check_printing", false);

// Appends the pieces of `text` between `delimiter`s as a line reader does: an
// empty piece between two delimiters is kept, a final delimiter adds no empty
// piece, an empty text adds nothing.
void split(const std::string& text, char delimiter, std::vector<std::string>& pieces) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t end = text.find(delimiter, begin);
        if (end == std::string::npos) {
            pieces.push_back(text.substr(begin));
            return;
        }
        pieces.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
}

}  // namespace

bool DCALC_TIMING_MODULES::waive_key(const std::string& key) const {
    if (s_print_waiver_checking) std::printf("checking: %s\n", key.c_str());
    for (const std::string& waiver : m_check_waivers) {
        // A text that is no valid regular expression never matches: the
        // completeness checks of every build call this, and one bad line of a
        // waiver file must not end them. It stays in the set, where
        // get_waiver_args still reads it as plain text.
        KTL_REGEXP pattern(waiver, true);
        if (pattern.search(key.c_str(), 0, key.size()) != KTL_REGEXP::not_found()) {
            std::printf("Waived check on: %s\n", key.c_str());
            return true;
        }
    }
    return false;
}

bool DCALC_TIMING_MODULES::waive_check(const char* check_name) const { return waive_key(check_name); }

bool DCALC_TIMING_MODULES::waive_check(const char* check_name, int count, ...) const {
    std::string key = check_name;
    std::va_list args;
    va_start(args, count);
    for (int i = 0; i < count; ++i) {
        key += ':';
        key += va_arg(args, const char*);
    }
    va_end(args);
    return waive_key(key);
}

bool DCALC_TIMING_MODULES::waive_check(const char* check_name, const char* argument) const {
    return waive_key(std::string(check_name) + ":" + argument);
}

void DCALC_TIMING_MODULES::get_waiver_args(const char* check_name, std::vector<std::string>& args) const {
    if (s_print_waiver_checking) std::printf("getting waiver args for: %s\n", check_name);
    std::vector<std::string> pieces;
    for (const std::string& waiver : m_check_waivers) {
        pieces.clear();
        split(waiver, ':', pieces);
        if (pieces.size() < 2 || pieces[0] != check_name) continue;
        split(pieces[1], ',', args);
    }
}
