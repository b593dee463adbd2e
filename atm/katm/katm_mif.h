// The memory-initialisation update of design_db_tool: carries edited
// memory-initialisation files (MIF or HEX files) into the compiled design
// without compiling again.
//
// Model
// -----
// - A memory-initialisation pair is (full path, source file): one file of
//   the design name space whose source-file type is a memory-initialisation
//   type (12 or 13), with its full path normalised by FIO_PATH::fullpath().
// - The update collects the pairs of the files it can find (warning about
//   each it cannot), offers the files to every RAM and LUT RAM atom of the
//   top partition's netlist (through blackboxes into child netlists), atom
//   by atom and each atom's files in list order, and appends each pair that
//   an atom took to the processed list: once per atom,
//   so a file shared by two memories is listed twice until the report step
//   sorts the list by path (stably) and folds equal neighbours together.
//   When any atom took a file the configuration-translation driver runs over
//   the chip once. Each processed file then gets its digest and the one time
//   stamp of the update, and the processed or none-processed messages are
//   posted.
// - The processed list is the caller's (the program's is the framework
//   object's, KATM_FRAMEWORK::m_processed_mif_files); each update empties it
//   first and it keeps its pairs afterwards.
//
//     if (katm_update_mif_files_khd(framework->m_processed_mif_files)) commit();   // false: an error was posted
//
// The per-netlist step stands alone, for a netlist and a list of files that
// the caller brings:
//
//     KATM_MIF_FILE_LIST files{{FIO_PATH(dir, "rom.mif").fullpath(), source_file}};
//     KATM_MIF_FILE_LIST processed;
//     bool changed = katm_update_mif_files_for_atom_netlist_khd(netlist, files, processed, chip);
//
// Threads: the update runs on the program's thread.
#pragma once

#include <list>
#include <string>
#include <utility>

class CDB_ATOM_NETLIST;
class CDB_CHIP_DB_ENTRY;
class KHD_SOURCE_FILE;

using KATM_MIF_FILE = std::pair<std::string, KHD_SOURCE_FILE*>;
using KATM_MIF_FILE_LIST = std::list<KATM_MIF_FILE>;

// The whole update, reporting into `processed` (emptied first); true when no
// error was posted during the run (kexe_found_errors() false at its end).
bool katm_update_mif_files_khd(KATM_MIF_FILE_LIST& processed);

// Offers the pairs of `mif_files` to every RAM and LUT RAM atom of `netlist`
// (flattened through blackboxes), appends each pair an atom took to
// `processed`, and runs the configuration-translation driver over `chip` once
// when any atom took a file. True when an atom took a file. A family RAM atom
// (FAM_RAM_ATOM) is offered only the files whose full path is its own, which
// are the only ones it takes, so the cost is that of the atoms plus the files,
// not of their product; an atom of another class is offered every file. The
// processed pairs come in the order of offering every file to every atom.
bool katm_update_mif_files_for_atom_netlist_khd(CDB_ATOM_NETLIST* netlist, KATM_MIF_FILE_LIST const& mif_files,
                                                KATM_MIF_FILE_LIST& processed, CDB_CHIP_DB_ENTRY& chip);

// Ascending byte order of the paths.
bool katm_mif_file_sort_fn(KATM_MIF_FILE const& a, KATM_MIF_FILE const& b);
