// Splits a text into tokens at separator characters.
//
// Every character of the separator text is a separator; runs of separators
// make no empty tokens unless `keep_empty` is set. The three texts name the
// escape, quote and trim characters (empty: none); with `trim_tokens` the trim
// characters are taken off both ends of each token.
//
//     KTL_TOKENIZER tokenizer(", ", false, "", "", "", false);
//     std::vector<std::string> tokens;
//     tokenizer.tokenize("3, 16", tokens);   // {"3", "16"}
#pragma once

#include <string>
#include <string_view>
#include <vector>

class KTL_TOKENIZER {
  public:
    KTL_TOKENIZER(std::string separators, bool keep_empty, std::string escapes, std::string quotes,
                  std::string trim_chars, bool trim_tokens)
        : m_separators(std::move(separators)),
          m_escapes(std::move(escapes)),
          m_quotes(std::move(quotes)),
          m_trim_chars(std::move(trim_chars)),
          m_keep_empty(keep_empty),
          m_trim_tokens(trim_tokens) {}

    // Appends the tokens of `text` to `tokens`, in order.
    void tokenize(std::string_view text, std::vector<std::string>& tokens) const {
        std::string token;
        bool quoted = false;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (is_one_of(c, m_escapes) && i + 1 < text.size()) {
                token += text[++i];
            } else if (is_one_of(c, m_quotes)) {
                quoted = !quoted;
            } else if (!quoted && is_one_of(c, m_separators)) {
                flush(token, tokens);
            } else {
                token += c;
            }
        }
        flush(token, tokens);
    }

  private:
    static bool is_one_of(char c, const std::string& set) { return set.find(c) != std::string::npos; }
    void flush(std::string& token, std::vector<std::string>& tokens) const {
        if (m_trim_tokens && !m_trim_chars.empty()) {
            const std::size_t first = token.find_first_not_of(m_trim_chars);
            token = first == std::string::npos ? std::string()
                                               : token.substr(first, token.find_last_not_of(m_trim_chars) - first + 1);
        }
        if (!token.empty() || m_keep_empty) tokens.push_back(token);
        token.clear();
    }

    std::string m_separators;
    std::string m_escapes;
    std::string m_quotes;
    std::string m_trim_chars;
    bool m_keep_empty;
    bool m_trim_tokens;
};
