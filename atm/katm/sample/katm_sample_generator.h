// A generated description for katm_make_sample (the format of
// sample_design.txt): `rams` RAM atoms over `files` memory-initialisation
// files, the same text for the same two numbers, so that timings and
// compared outputs of design_db_tool --update_mif at any size start from
// the same project.
//
// What the description holds, for file number f (0 <= f < files) and RAM
// number r (0 <= r < rams):
// - The files are recorded from the last number to the first (the update
//   reports them sorted), named "f<5 digits>" with ".hex" for every fourth
//   number and ".mif" otherwise; each holds a few lines derived from f.
// - Every file whose number is 47 modulo 64 is recorded but not written:
//   the "Can't find" warning. Every file whose number is 5 modulo 64 is
//   recorded a second time as "./name": two source files of one full path.
// - RAM r uses file r % files, named plainly, as "./name" (r % 5 == 1) or
//   as "sub/../name" (r % 5 == 2); every eighth RAM is a LUT RAM. A RAM
//   whose file number is 17 modulo 32 names a file no source records
//   instead, so that file is recorded, written and used by no RAM.
//
//     std::ofstream(dir / "design.txt") << katm_generated_description(16000, 4096);
//     // katm_make_sample design.txt <project directory>
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

inline std::string katm_generated_file_name(std::size_t f) {
    char name[32];
    std::snprintf(name, sizeof name, "f%05zu.%s", f, f % 4 == 3 ? "hex" : "mif");
    return name;
}

inline std::string katm_generated_description(std::size_t rams, std::size_t files) {
    std::string text = "# generated: " + std::to_string(rams) + " RAM atoms, " + std::to_string(files) +
                       " files\n"
                       "compiled top Jadeon SYN_J300_C1\nsetting FAMILY=Jadeon\nsetting DEVICE=SYN_J300_C1\n";
    for (std::size_t i = 0; i < files; ++i) {
        std::size_t const f = files - 1 - i;
        if (f % 64 == 47) {
            text += "source " + katm_generated_file_name(f) + "\n";
            continue;
        }
        text += "file " + katm_generated_file_name(f) + " ";
        for (std::size_t word = 0; word < 4; ++word) {
            char cell[32];
            std::snprintf(cell, sizeof cell, "%s%zu:%02zx", word == 0 ? "" : ";", word, (f * 31 + word * 7) % 256);
            text += cell;
        }
        text += "\n";
        if (f % 64 == 5) text += "source ./" + katm_generated_file_name(f) + "\n";
    }
    for (std::size_t r = 0; files != 0 && r < rams; ++r) {
        std::size_t const f = r % files;
        std::string name = katm_generated_file_name(f);
        if (f % 32 == 17) {
            name = "never_recorded_" + std::to_string(f) + ".mif";
        } else if (r % 5 == 1) {
            name = "./" + name;
        } else if (r % 5 == 2) {
            name = "sub/../" + name;
        }
        text += (r % 8 == 7 ? "lutram ram_" : "ram ram_") + std::to_string(r) + " " + name + "\n";
    }
    return text;
}
