// The dump request: what a request-driven debug dump of a netlist writes and
// how far it walks.
//
// A CDB_DUMP_STRUCT is filled by the caller and handed to the dump walks of a
// netlist library. m_outputs chooses the products (text, terminal marks, graph
// statements), m_options how they are written (depth limit, new text file,
// ports in graph nodes), m_neighborhood which side of an atom the walk follows
// and m_depth the remaining depth budget when the limit is on. The walks
// change m_neighborhood and m_depth while they run and restore them on return.
//
//     CDB_DUMP_STRUCT request;
//     request.m_text_file_name = "netlist.txt";
//     request.m_outputs = CDB_DUMP_STRUCT::OUTPUT_TEXT;
//     request.m_options = CDB_DUMP_STRUCT::OPTION_NEW_FILE;
//     netlist.dump_netlist(&request);
//
// text_prologue opens the request's text file in the given mode and writes the
// file's head; the caller writes the body only when it returns true, then
// calls text_epilogue, which writes the tail.
#pragma once

#include <cstdint>
#include <fstream>
#include <ios>
#include <string>

struct CDB_DUMP_STRUCT {
    // m_outputs values.
    static constexpr std::uint64_t OUTPUT_TEXT = 0x1;
    static constexpr std::uint64_t OUTPUT_MARK = 0x2;
    static constexpr std::uint64_t OUTPUT_GRAPH = 0x4;
    // m_options values.
    static constexpr std::uint64_t OPTION_LIMIT_DEPTH = 0x1;
    static constexpr std::uint64_t OPTION_NEW_FILE = 0x2;
    static constexpr std::uint64_t OPTION_DRAW_PORTS = std::uint64_t{1} << 24;
    // m_neighborhood values.
    static constexpr std::uint32_t NEIGHBORHOOD_NODE = 0;
    static constexpr std::uint32_t NEIGHBORHOOD_FANOUT = 1;
    static constexpr std::uint32_t NEIGHBORHOOD_FANIN = 2;
    static constexpr std::uint32_t NEIGHBORHOOD_BOTH = 3;

    std::uint64_t m_outputs = 0;
    std::uint64_t m_options = 0;
    std::uint32_t m_neighborhood = NEIGHBORHOOD_NODE;
    std::int32_t m_depth = 0;
    // The text file that text_prologue opens.
    std::string m_text_file_name;
};

// Opens request->m_text_file_name in `mode` (output is added) and writes the
// head; false, with nothing written, for a null request, an empty name or a
// file that does not open.
bool text_prologue(const CDB_DUMP_STRUCT* request, std::ofstream& file, std::ios::openmode mode);
// Writes the tail to an open file; nothing for a closed one.
void text_epilogue(std::ofstream& file);
