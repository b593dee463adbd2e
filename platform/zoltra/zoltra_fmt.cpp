// The out-of-line halves of ZOLTRA::fmt_sprintf, compiled into each library.
#include "platform/zoltra/zoltra_fmt.h"

namespace ZOLTRA {

bool fmt_sprintf_helper(std::string& out, std::string_view format, fmt::printf_args args) {
    try {
        std::string text = fmt::vsprintf(format, args);
        out = std::move(text);
        return true;
    } catch (...) {
        out = "(unprintable)";
        return false;
    }
}

void fmt_args_error(std::string& out, std::string_view format, unsigned long count, fmt::format_args args) {
    out = fmt::format("ERROR: args not compatible with format string\nformat: {}\n", format);
    for (unsigned long i = 0; i < count; ++i) {
        out += fmt::format("arg[{}]: ", i);
        try {
            // "{%d}\n" through printf gives "{i}\n": argument i in fmt's default presentation.
            std::string const one = fmt::sprintf("{%d}\n", i);
            out += fmt::vformat(one, args);
        } catch (...) {
            out += "(unprintable)\n";
        }
    }
}

}  // namespace ZOLTRA
