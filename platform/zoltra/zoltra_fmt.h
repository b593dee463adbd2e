// printf-style formatting into a std::string, over the fmt library.
//
//   std::string s = ZOLTRA::fmt_sprintf("Unsupported family %d", 29);
//
// A format that does not fit its arguments never throws: the result is then an
// error text that names the format and lists each argument, one per line:
//
//   ERROR: args not compatible with format string
//   format: <the format>
//   arg[0]: <argument 0 in fmt's default presentation>
//   ...
//
// Internal-error reports are built with it, so a wrong format in a rarely taken
// error path still yields a readable report instead of a second failure.
//
// fmt_sprintf is a thin template at each call site; the work is done by two
// functions that each library compiles once, with hidden visibility, so no
// library's copy interposes another's.
#pragma once

#include <fmt/format.h>
#include <fmt/printf.h>

#include <string>
#include <string_view>

namespace ZOLTRA {

#define ZOLTRA_PER_LIBRARY __attribute__((visibility("hidden")))

// Formats with fmt's printf formatting into `out`; on any failure sets `out` to
// "(unprintable)" and returns false.
ZOLTRA_PER_LIBRARY bool fmt_sprintf_helper(std::string& out, std::string_view format, fmt::printf_args args);

// Replaces `out` with the error text for `format` and its `count` arguments.
ZOLTRA_PER_LIBRARY void fmt_args_error(std::string& out, std::string_view format, unsigned long count,
                                       fmt::format_args args);

template <typename FORMAT, typename... ARGS>
std::string fmt_sprintf(FORMAT const& format, ARGS const&... args) {
    std::string result;
    std::string_view const view(format);
    if (!fmt_sprintf_helper(result, view, fmt::make_printf_args(args...))) {
        fmt_args_error(result, view, sizeof...(ARGS), fmt::make_format_args(args...));
    }
    return result;
}

}  // namespace ZOLTRA
