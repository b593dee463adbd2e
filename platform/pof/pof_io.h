// Stand-in for the programming-file layer: the SOF description of a device
// read from a text input.
//
// The description says how a device's configuration image is cut into
// sectors: each sector with its sector-type name and id (kind code, two
// coordinates, id name), the extent of the sector grid per kind code, and
// the sections of each sector type with their section-type codes and layout.
// The text is JSON of this layer's own layout, read strictly:
//
//     {"sectors":  [{"type_name": "lab", "id": {"type": 0, "x0": 0, "x1": 1, "name": "N/A"}}],
//      "counts":   [{"code": 0, "x0": 2, "x1": 3}],
//      "sections": [{"name": "lab", "codes": [2, 10],
//                    "layout": {"first": 4, "second": 8, "subsections": [3, 5]}}]}
//
// Every key shown is required and no other is accepted; numbers are 32-bit
// integers. A text that is no JSON or breaks the layout is refused with
// POF_DECODE_ERROR "Unable to decode the SOF description: <reason>", a read
// error that carries the line of a syntax error (the layer reads text, not a
// file: the reader that opened the file adds its path). Nothing of a refused
// text is kept.
//
//     POF_IO_FACTORY* io = pof_get_io_factory();
//     POF_TEXT_INPUT* input = io->create_text_input(text, true);
//     input->set_swizzle(nullptr);
//     const POF_SOF_DESCRIPTION* sof = io->read(input)->get_sof_description();
//
// The factory keeps what it hands out: the text input until the next one is
// created (or until its read is refused), the file and its description until
// the next read that succeeds (or exit). The swizzle and the flag are
// recorded and change nothing.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/msg/msg_read_error.h"

// The refusal of a description text: "Unable to decode the SOF description:
// <reason>" and the 1-based line the text fails at (0 when the text is JSON
// but breaks the layout, whose values carry no line).
class POF_DECODE_ERROR : public MSG_READ_ERROR_EXCEPTION {
  public:
    POF_DECODE_ERROR(const std::string& text, std::size_t line) : MSG_READ_ERROR_EXCEPTION(text), m_line(line) {}
    ~POF_DECODE_ERROR() override;
    std::size_t line() const { return m_line; }

  private:
    std::size_t m_line;
};

struct POF_SOF_SECTOR_ID {
    int type = 0;
    int x0 = 0;
    int x1 = 0;
    std::string name;
};

struct POF_SOF_SECTOR {
    std::string type_name;
    POF_SOF_SECTOR_ID id;
};

struct POF_SOF_LAYOUT {
    int first = 0;
    int second = 0;
    std::vector<int> subsections;
};

struct POF_SOF_SECTION {
    std::string name;
    std::set<int> codes;  // visited in ascending order
    POF_SOF_LAYOUT layout;
};

class POF_SOF_DESCRIPTION {
  public:
    int get_sector_count() const { return int(m_sectors.size()); }
    const POF_SOF_SECTOR& get_sector(int i) const { return m_sectors.at(std::size_t(i)); }
    const POF_SOF_SECTOR_ID& get_sector_id(int i) const { return m_sectors.at(std::size_t(i)).id; }
    // The positions along x0 and x1 of a kind code; 0 for a code without counts.
    int get_count_x0(int code) const;
    int get_count_x1(int code) const;
    int get_section_count() const { return int(m_sections.size()); }
    const POF_SOF_SECTION& get_section(int j) const { return m_sections.at(std::size_t(j)); }

    std::vector<POF_SOF_SECTOR> m_sectors;
    std::map<int, std::pair<int, int>> m_counts;
    std::vector<POF_SOF_SECTION> m_sections;
};

class POF_FILE {
  public:
    const POF_SOF_DESCRIPTION* get_sof_description() const { return &m_description; }
    POF_SOF_DESCRIPTION m_description;
};

class POF_TEXT_INPUT {
  public:
    POF_TEXT_INPUT(std::string text, bool flag) : m_text(std::move(text)), m_flag(flag) {}
    // Null for none.
    void set_swizzle(const char* swizzle) {
        m_swizzle = swizzle == nullptr ? std::nullopt : std::optional(std::string(swizzle));
    }
    const std::string& get_text() const { return m_text; }
    bool get_flag() const { return m_flag; }
    const std::optional<std::string>& get_swizzle() const { return m_swizzle; }

  private:
    std::string m_text;
    bool m_flag;
    std::optional<std::string> m_swizzle;
};

class POF_IO_FACTORY {
  public:
    POF_TEXT_INPUT* create_text_input(std::string text, bool flag);
    // Decodes the input's text; POF_DECODE_ERROR when it cannot, and then
    // the input, when it is the last one created, is released.
    POF_FILE* read(POF_TEXT_INPUT* input);
    // The last text input created (tests read its flag and swizzle).
    const POF_TEXT_INPUT* get_last_input() const { return m_input.get(); }

  private:
    std::unique_ptr<POF_TEXT_INPUT> m_input;
    std::unique_ptr<POF_FILE> m_file;
};

POF_IO_FACTORY* pof_get_io_factory();
