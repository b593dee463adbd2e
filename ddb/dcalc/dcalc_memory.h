// DCALC_MEMORY: the collector of a memory usage report. The models add one
// line per container (a label, its entry count and its estimated bytes) in
// the order of the report; containers without entries add no line. A
// collector lives for one report.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ddb/dcalc/dcalc_fwd.h"

class DCALC_MEMORY {
  public:
    struct LINE {
        std::string m_label;
        std::uint64_t m_entry_count = 0;
        std::uint64_t m_byte_count = 0;
    };

    explicit DCALC_MEMORY(std::string title) : m_title(std::move(title)) {}

    // Appends the line unless it has no entries.
    void add_line(const std::string& label, std::uint64_t entries, std::uint64_t bytes) {
        if (entries == 0) return;
        m_lines.push_back(LINE{label, entries, bytes});
    }

    // "Total <title> memory: <bytes> bytes" and, when detailed, one line per
    // container with its share of the total.
    std::string dump(bool detailed) const;
    std::uint64_t get_total() const;

    const std::vector<LINE>& get_lines() const { return m_lines; }
    const std::string& get_title() const { return m_title; }

  private:
    std::vector<LINE> m_lines;
    std::string m_title;
};
