// A generated functional RBA file for the assembler readers' benchmarks:
// `lines` CRAM data lines of one block, in address spaces of
// `data_bits` bits, from a fixed seed (the same file on every run).
#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

inline void bench_write_rba(const std::filesystem::path& path, std::size_t lines, std::size_t data_bits = 2000) {
    std::mt19937 random(80);
    static const char* const s_words[] = {"lut", "mux", "ff", "cfg", "ram", "io", "alm", "lab"};
    std::ofstream out(path, std::ios::binary);
    out << "# generated\n$VERSIONS\nVERSION 1 0\n$CRAMSIZE\nDATA " << data_bits << "\nADD "
        << (lines + data_bits - 1) / data_bits << "\n$FUNCTIONAL_HEADER\nKIND BLOCK LOGICAL D A P S PHYSICAL POL X Y\n"
        << "$FUNCTIONAL_DATA\n";
    std::string line;
    for (std::size_t i = 0; i < lines; ++i) {
        line = "CRAM blk cfg_";
        line += std::to_string(random() % 4096);
        line += ' ';
        line += std::to_string(i % data_bits);
        line += ' ';
        line += std::to_string(i / data_bits);
        line += " - - blk/";
        line += s_words[random() % 8];
        line += '_';
        line += std::to_string(i);
        line += (random() % 4 == 0) ? " INV" : " PLAIN";
        line += " x y\n";
        out << line;
    }
}
