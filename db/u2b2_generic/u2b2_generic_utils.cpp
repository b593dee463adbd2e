#include "db/u2b2_generic/u2b2_generic_utils.h"

#include <cctype>
#include <string>
#include <utility>

namespace U2B2_GENERIC {

std::string to_upper(std::string&& text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return std::move(text);
}

}  // namespace U2B2_GENERIC
