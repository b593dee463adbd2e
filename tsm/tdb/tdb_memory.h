// TDB_MEMORY: a report of memory by container. Every store of a timing
// netlist adds its lines through its get_memory_usage(TDB_MEMORY&); the
// netlist's memory report prints them.
//
//     TDB_MEMORY report("TDB_NETLIST");
//     report.add_line("Nodes", nodes, node_bytes);   // nothing when nodes == 0
//     std::size_t total = report.print();             // level-2 debug lines
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class TDB_MEMORY {
  public:
    struct LINE {
        std::string m_name;
        std::size_t m_entries = 0;
        std::size_t m_bytes = 0;
    };

    TDB_MEMORY() = default;
    explicit TDB_MEMORY(std::string title) : m_title(std::move(title)) {}

    // Appends a line only when `entries` is not 0.
    void add_line(const char* name, std::size_t entries, std::size_t bytes) {
        if (entries != 0) m_lines.push_back(LINE{name, entries, bytes});
    }
    std::size_t get_total_bytes() const {
        std::size_t total = 0;
        for (const LINE& line : m_lines) total += line.m_bytes;
        return total;
    }
    // Writes "Total <title> memory: <n> bytes", then one line per container
    // with its share of the total, as level-2 debug lines; returns the total.
    std::size_t print() const;

    std::vector<LINE> m_lines;
    std::string m_title;
};
