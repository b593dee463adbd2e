// Stand-in for the programming-information library: a device's programming
// description ("devprog.json"), a list of items each of a kind with a single
// value or a pair of values.
//
// The text is JSON of this stand-in's own layout, read strictly:
//
//     {"items": [{"kind": 0, "value": 64},
//                {"kind": 2, "pair": [10, 20]},
//                {"kind": 1}]}
//
// "items" is required and is the only key; an item needs "kind" and may
// carry "value" and "pair" (both 0 when absent); numbers are 32-bit
// integers. A text that breaks the layout (a syntax error, an unknown key, a
// wrong type, a NUL byte) is refused with PGMIO_PARSE_ERROR "Unable to parse
// devprog.json: <reason>", a read error that carries the line where the text
// fails (the library reads a stream: the reader that opened the file adds its
// path). A text with a NUL byte is refused there, before the rest is read.
//
//     std::unique_ptr<PGMIO_DEVPROG> devprog = pgmio_devprog_parse(stream);
//     for (int i = 0; i < devprog->get_item_count(); ++i) devprog->get_item(i).get_kind();
#pragma once

#include <cstddef>
#include <istream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/msg/msg_read_error.h"

// The refusal of a description: "Unable to parse devprog.json: <reason>" and
// the 1-based line the text fails at (0 when the text is JSON but breaks the
// layout, whose values carry no line).
class PGMIO_PARSE_ERROR : public MSG_READ_ERROR_EXCEPTION {
  public:
    PGMIO_PARSE_ERROR(const std::string& text, std::size_t line) : MSG_READ_ERROR_EXCEPTION(text), m_line(line) {}
    ~PGMIO_PARSE_ERROR() override;
    std::size_t line() const { return m_line; }

  private:
    std::size_t m_line;
};

class PGMIO_DEVPROG_ITEM {
  public:
    PGMIO_DEVPROG_ITEM(int kind, int value, std::pair<int, int> pair) : m_kind(kind), m_value(value), m_pair(pair) {}
    int get_kind() const { return m_kind; }
    int get_value() const { return m_value; }
    std::pair<int, int> get_pair() const { return m_pair; }

  private:
    int m_kind;
    int m_value;
    std::pair<int, int> m_pair;
};

class PGMIO_DEVPROG {
  public:
    int get_item_count() const { return int(m_items.size()); }
    const PGMIO_DEVPROG_ITEM& get_item(int i) const { return m_items.at(std::size_t(i)); }

    std::vector<PGMIO_DEVPROG_ITEM> m_items;
};

// The description read from the whole stream; the caller owns it.
// PGMIO_PARSE_ERROR when the text is refused.
std::unique_ptr<PGMIO_DEVPROG> pgmio_devprog_parse(std::istream& stream);
