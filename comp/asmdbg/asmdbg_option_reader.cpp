// The option reader of the debug flows (rules in asmdbg_option_reader.h).
#include "comp/asmdbg/asmdbg_option_reader.h"

#include "comp/asmdbg/asmdbg_sys.h"
#include "platform/zoltra/zoltra_fmt.h"

#include <cctype>

namespace {

// Reads a flow's words into a map from option name to values, in one pass. asmdbg_read returns an
// error text instead of stopping, so it can serve both the constructor, which turns the text into
// an internal error, and asmdbg_check_flow_arguments, which hands it back. The query methods then
// only look into the finished map.
constexpr const char* s_unit = "comp/asmdbg/asmdbg_option_reader";
ASMDBG_UNIT_REGISTRATION const s_registration("ASMDBG");

enum class ASMDBG_WORD { SKIP, LONE_DASH, NUMBER, OPTION, VALUE };

// The order of the tests matters: the digit test reads word[1], so the empty word and the lone
// dash must be gone by then. "-5" is a NUMBER, but "-.5" is an OPTION because only the first
// character after the dash is tested.
ASMDBG_WORD asmdbg_classify(std::string const& word) {
    if (word.empty()) return ASMDBG_WORD::SKIP;
    if (word[0] != '-') return ASMDBG_WORD::VALUE;
    if (word.size() == 1) return ASMDBG_WORD::LONE_DASH;
    if (std::isdigit(static_cast<unsigned char>(word[1]))) return ASMDBG_WORD::NUMBER;
    return ASMDBG_WORD::OPTION;
}

// Reads `arguments` into `map`; "" or the error text at the first element
// that breaks the rules.
std::string asmdbg_read(std::list<std::string> const& arguments, std::map<std::string, std::list<std::string>>& map) {
    std::list<std::string>* current = nullptr;
    for (std::string const& word : arguments) {
        switch (asmdbg_classify(word)) {
            case ASMDBG_WORD::SKIP:
                break;
            case ASMDBG_WORD::LONE_DASH:
                return "Unvalid Option \"-\"";
            case ASMDBG_WORD::NUMBER:
                if (current == nullptr)
                    return ZOLTRA::fmt_sprintf("Value \"%s\" is not associated with any option/argument", word);
                current->push_back(word);
                break;
            case ASMDBG_WORD::OPTION:
                // Map elements do not move when others are inserted, so the pointer stays valid
                // for the values that follow. {"-fit", "a", "-fit", "b"} leaves only "b" under
                // "fit".
                current = &map[word.substr(1)];
                current->clear();
                break;
            case ASMDBG_WORD::VALUE:
                if (current == nullptr)
                    return ZOLTRA::fmt_sprintf(
                        "Value \"%s\" is not associated with any option/argument (did you forget the \"-\" ? )", word);
                current->push_back(word);
                break;
        }
    }
    return std::string();
}

}  // namespace

ASMDBG_OPTION_READER::ASMDBG_OPTION_READER(std::list<std::string> const& arguments) {
    std::string const error = asmdbg_read(arguments, m_opt_map);
    if (!error.empty()) MSG_INTERNAL_ERROR::report(error, "ASMDBG", s_unit, __LINE__);
}

bool ASMDBG_OPTION_READER::has_value(std::string const& option) const {
    auto const found = m_opt_map.find(option);
    return found != m_opt_map.end() && !found->second.empty();
}

std::string ASMDBG_OPTION_READER::option_value(std::string const& option) const {
    auto const found = m_opt_map.find(option);
    return found != m_opt_map.end() && !found->second.empty() ? found->second.front() : std::string();
}

const std::list<std::string>* ASMDBG_OPTION_READER::option_value_list(std::string const& option) const {
    auto const found = m_opt_map.find(option);
    // An option given without values yields an empty list, not null. The pointer leads into the
    // reader's map, so it must not outlive the reader.
    return found != m_opt_map.end() ? &found->second : nullptr;
}

std::string asmdbg_check_flow_arguments(std::list<std::string> const& arguments) {
    std::map<std::string, std::list<std::string>> map;
    return asmdbg_read(arguments, map);
}
