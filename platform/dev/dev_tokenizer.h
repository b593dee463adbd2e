// The device tokenizer: a text split at separator characters, read one
// token at a time (a face of ktl/ktl_tokenizer.h).
//
//     DEV_TOKENIZER tokenizer;
//     tokenizer.init("H_WIRE:X1Y2", ":", false, false);
//     std::string kind;
//     tokenizer.get_token(kind);      // true, "H_WIRE"
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "ktl/ktl_tokenizer.h"

class DEV_TOKENIZER {
  public:
    // Every character of `separators` separates; runs of separators make
    // empty tokens when `keep_empty` is set. With `trim_blanks`, blanks and
    // tabs are taken off both ends of each token.
    void init(const std::string& text, const std::string& separators, bool keep_empty, bool trim_blanks) {
        m_tokens.clear();
        m_next = 0;
        KTL_TOKENIZER(separators, keep_empty, "", "", trim_blanks ? " \t" : "", trim_blanks).tokenize(text, m_tokens);
    }
    // The next token; false when none is left.
    bool get_token(std::string& token) {
        if (m_next >= m_tokens.size()) return false;
        token = m_tokens[m_next++];
        return true;
    }

  private:
    std::vector<std::string> m_tokens;
    std::size_t m_next = 0;
};
