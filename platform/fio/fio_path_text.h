// The extension of a path text, by the rules of FIO_PATH::extension, for
// callers that ask it of many names and want no copy of each.
#pragma once

#include <string_view>

// The extension of `text`'s file name without its dot ("" when there is
// none), a view into `text`.
std::string_view fio_path_extension(std::string_view text);
