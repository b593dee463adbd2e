// The text form of a timing database's corners, as the tool's timing-database
// object reads and writes it.
//
// A timing-database text file is a record file (dcalc_netlist_parser.h). The
// reader here takes its CORNER records, each
//     CORNER,<device>,<speed grade>,<voltage>,<temperature>,<block type>,<version>,<grade revision>,<target model>[,<modifier>...]
// with device-database names for device, speed grade, voltage and grade
// revision (a real device and grade revision), a temperature name ("n40",
// "0", "85", ...) and a version name ("1", "VERSION_HS", ...); fields 9 on
// are not read. Every corner is entered with the database's shared
// collection of no modifiers (the one named ""), and the corners are then
// collapsed by device and grade revision: corners that differ only there and
// agree on target model and collection become one wildcard corner ("*").
// MATCHER, MODIFIER and SCALING records are not read here: a file that holds
// any is reported and the load answers false, keeping the corners it read.
//
//     DCALC_TIMING_DATABASE db;
//     bool clean = dcalc_timing_database_load_from_txt(db, "corners.txt");   // messages on stdout
//     dcalc_timing_database_save_to_txt(db, "saved.txt");                   // CORNER lines only
//
// Saving writes one CORNER record per corner that has a collection: the key's
// seven texts ("*" for a wildcard device or grade revision), the target model
// and the collection's modifier names. A saved wildcard corner does not read
// back (its device is "*"), so saving and loading is no round trip.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_timing_database.h"

// Temperatures by name: "n55" -55, "n45", "n40", "0", "85", "100", "110",
// "125"; any other name is DCALC_INVALID_TEMPERATURE, which (like any value
// outside the table) prints as "DCALC_INVALID_TEMPERATURE".
constexpr std::int32_t DCALC_INVALID_TEMPERATURE = 2147483647;
std::int32_t dcalc_to_temperature_enum(const char* name);
const char* dcalc_temperature_debug_string(std::int32_t temperature);
// Timing-database versions by name: "1" is 0, "VERSION_HS" 1 ... "VERSION_DEFAULT"
// 8; any other name is 8, and a value outside 0 .. 8 prints as "VERSION_DEFAULT".
std::uint8_t dcalc_to_dcalc_version_enum(const char* name);
const char* dcalc_version_debug_string(std::uint8_t version);

// The seven texts of a corner key: device ("*" for 0), speed grade, voltage,
// temperature, block type, version, grade revision ("*" for 0); device-database
// debug names.
void dcalc_corner_key_get_strings(const DCALC_TIMING_BLOCK_CORNER_KEY& key, std::vector<std::string>& texts);

// Reads the CORNER records of the file into the database (see above); false
// when any record was reported or the file cannot be opened.
bool dcalc_timing_database_load_from_txt(DCALC_TIMING_DATABASE& db, const char* path);
// Writes the corners as CORNER records; true (the record store reports a
// file it cannot write).
bool dcalc_timing_database_save_to_txt(const DCALC_TIMING_DATABASE& db, const char* path);
// Replaces the corner table by its collapse by device and grade revision.
void dcalc_timing_database_collapse_corners(DCALC_TIMING_DATABASE& db);
