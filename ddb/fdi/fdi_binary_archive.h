// The binary form of a timing-model body: a binary archive of the
// serialization library (boost), device independent for routing elements.
//
//     body.write_to_file("model.data");
//     std::string build;
//     std::unique_ptr<FDI_TIMING_MODEL> m(FDI_TIMING_MODEL::load_timing_model_from_file("model.data", &build));
//
// The file holds a format version (3), the build text, the names of the
// element kinds by value, a copy of the build key and the body. Reading goes
// through FDI_BINARY_IARCHIVE, which refuses any stored count or length that
// the bytes left in the file cannot hold before anything is sized from it
// (the archive exception of a short stream), so a damaged file cannot ask
// for more memory than its own size warrants.
#pragma once

#include <cstdint>
#include <vector>

#include "ddb/fdi/fdi_types.h"

// A routing element by kind and position, without the device's global id.
// The binary form stores x, y, z and index; the kind reads back as 0.
struct SERIALIZABLE_RE_COORD {
    DEV_ELEMENT_ENUM type = DEV_ELEMENT_INVALID;
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    std::uint16_t z = 0;
    std::uint16_t index = 0;
};

// The binary format version this build writes and reads without asking.
inline constexpr std::uint32_t FDI_BINARY_FORMAT_VERSION = 3;

class FDI_TIMING_MODEL_BODY;

// Whether a fully sampled body's non-empty gid maps cover every routing
// element of its die; the path queries index them by gid unchecked, so the
// loaders refuse a body for which this fails. Partly sampled bodies (empty
// maps) pass.
bool fdi_gid_maps_cover_the_die(const FDI_TIMING_MODEL_BODY& body);

// The build-key check of a model file's key (41 bytes): true, or the
// internal error of a mismatch when fdi_ddb_bypass_key_check is off.
bool fdi_check_ddb_key(const char* key);
