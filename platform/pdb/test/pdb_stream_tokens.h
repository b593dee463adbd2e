// Test helper: the transfers of a stream written with transfer kinds, so that
// damage tests can change one stored field (a count, an id, a reference) of
// one record and hand the reader a stream that is otherwise intact.
//
// Each token is one transfer: its kind, where its value lies in the stream
// with kinds and where the same value lies in the stream the same graph makes
// without kinds (the kinds stream only adds kind bytes, widths and counts),
// and the record it belongs to (the object's number, 0 for the root
// transfer and the extensions' section; its class's type name).
//
//     const std::vector<PDB_STREAM_TOKEN> tokens = pdb_stream_tokens(stream_with_kinds);
//     const PDB_STREAM_TOKEN& count = pdb_find_token(tokens, "CDB_ATOM_OTERM", 0, PDB_XFR_INT32, -1);
//     pdb_poke<std::int32_t>(plain_stream, count.plain_at, -1);
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/pdb/pdb_segment.h"

struct PDB_STREAM_TOKEN {
    PDB_XFR_KIND kind;
    std::size_t kinds_at;  // the value's offset in the stream with kinds
    std::size_t plain_at;  // the value's offset in the stream without kinds
    std::size_t size;      // the value's bytes (for a reference: the number's 4)
    std::size_t record;    // the object whose record holds it (1, 2, ...), 0 outside records
    std::string record_class;
    // A collection count: an enumeration of 32 bits right before a group.
    bool is_count = false;
};

// The tokens of a stream with kinds, up to its end marker. A stream the
// helper cannot walk fails the test.
inline std::vector<PDB_STREAM_TOKEN> pdb_stream_tokens(const std::vector<std::uint8_t>& s) {
    std::vector<PDB_STREAM_TOKEN> tokens;
    std::vector<std::string> classes;
    std::vector<std::string> object_classes;  // by number - 1
    std::size_t at = 0, plain = 0, record = 0;
    int depth = 0, groups = 0;
    // A record is an object's begin to its end, a group's begin to its end
    // (a class stored as a group), or (a class stored without either: a
    // standard container, a forest) a count, its group and what follows up
    // to the next record; the root transfer comes first, outside records.
    bool in_record = false, object_record = false;
    const auto u32 = [&](std::size_t where) {
        std::uint32_t v = 0;
        if (where + 4 <= s.size()) std::memcpy(&v, s.data() + where, 4);
        return v;
    };
    while (at < s.size()) {
        const auto kind = static_cast<PDB_XFR_KIND>(s[at++]);
        PDB_STREAM_TOKEN t{kind, at, plain, 0, 0, {}};
        if ((!in_record || !object_record) && depth == 0 && groups == 0 && !tokens.empty() &&
            record < object_classes.size() &&
            (kind == PDB_XFR_BEGIN_OBJECT || kind == PDB_XFR_ENUM32 ||
             (kind == PDB_XFR_BEGIN_GROUP && tokens.back().kind != PDB_XFR_ENUM32))) {
            in_record = true;
            object_record = kind != PDB_XFR_ENUM32;
            ++record;
        }
        std::size_t extra = 0;  // bytes of the kinds stream only, before the value
        std::size_t value = 0;  // bytes present in both streams
        switch (kind) {
            case PDB_XFR_INT8:
            case PDB_XFR_ENUM8:
            case PDB_XFR_BOOL:
                value = 1;
                break;
            case PDB_XFR_INT16:
            case PDB_XFR_ENUM16:
                value = 2;
                break;
            case PDB_XFR_INT32:
            case PDB_XFR_ENUM32:
            case PDB_XFR_FLOAT:
                value = 4;
                break;
            case PDB_XFR_INT64:
            case PDB_XFR_DOUBLE:
                value = 8;
                break;
            case PDB_XFR_BITFIELD: {
                const unsigned width = s[at];
                extra = 1;
                value = width <= 8 ? 1 : width <= 16 ? 2 : 4;
                break;
            }
            case PDB_XFR_BYTES: {
                std::uint64_t n = 0;
                std::memcpy(&n, s.data() + at, 8);
                extra = 8;
                value = static_cast<std::size_t>(n);
                break;
            }
            case PDB_XFR_CHARS:
                extra = 4;
                value = u32(at);
                break;
            case PDB_XFR_CSTRING:
                value = 4 + (u32(at) == 0 ? 0 : u32(at) - 1);
                break;
            case PDB_XFR_ARRAY:
                extra = 4;
                break;
            case PDB_XFR_REF:
            case PDB_XFR_OWNED_REF: {
                value = 4;
                const std::uint32_t number = u32(at);
                if (number != 0 && number == object_classes.size() + 1) {
                    const std::uint32_t class_number = u32(at + 4);
                    value += 4;
                    if (class_number == classes.size()) {
                        const std::uint32_t length = u32(at + 12);
                        classes.emplace_back(reinterpret_cast<const char*>(s.data() + at + 16), length);
                        value += 8 + length;
                    }
                    object_classes.push_back(class_number < classes.size() ? classes[class_number] : "?");
                }
                break;
            }
            case PDB_XFR_BEGIN_OBJECT:
                // The marker is the kind byte itself, in both streams.
                ++depth;
                t.kinds_at = at - 1;
                plain += 1;
                break;
            case PDB_XFR_END_OBJECT:
                --depth;
                break;
            case PDB_XFR_BEGIN_GROUP:
                if (!tokens.empty() && tokens.back().kind == PDB_XFR_ENUM32) tokens.back().is_count = true;
                ++groups;
                break;
            case PDB_XFR_END_GROUP:
                --groups;
                break;
            case PDB_XFR_END_OF_STREAM:
                return tokens;
            default:
                ADD_FAILURE() << "no transfer kind " << int(kind) << " at " << at - 1;
                return tokens;
        }
        if (kind != PDB_XFR_BEGIN_OBJECT) {
            t.kinds_at = at + extra;
            t.plain_at = plain;
            t.size = kind == PDB_XFR_REF || kind == PDB_XFR_OWNED_REF ? 4 : value;
            at += extra + value;
            plain += value;
        }
        t.record = in_record ? record : 0;
        if (t.record != 0 && t.record <= object_classes.size()) t.record_class = object_classes[t.record - 1];
        tokens.push_back(std::move(t));
        if (in_record && object_record && depth == 0 && groups == 0) in_record = false;
    }
    ADD_FAILURE() << "the stream has no end marker";
    return tokens;
}

// The `ordinal`-th token of `kind` (counting from the last for a negative
// ordinal; only counts when `count` is set) in the `nth` record whose class
// name contains `record_class`. Fails the test when there is none.
inline const PDB_STREAM_TOKEN* pdb_find_token(const std::vector<PDB_STREAM_TOKEN>& tokens,
                                              const std::string& record_class, std::size_t nth, PDB_XFR_KIND kind,
                                              int ordinal, bool count = false) {
    std::vector<std::size_t> records;
    for (const PDB_STREAM_TOKEN& t : tokens) {
        if (t.record == 0 || t.record_class.find(record_class) == std::string::npos) continue;
        if (records.empty() || records.back() != t.record) records.push_back(t.record);
    }
    const std::size_t record = nth < records.size() ? records[nth] : 0;
    std::vector<const PDB_STREAM_TOKEN*> matches;
    for (const PDB_STREAM_TOKEN& t : tokens) {
        if (t.record == record && t.kind == kind && (!count || t.is_count)) matches.push_back(&t);
    }
    const long index = ordinal >= 0 ? ordinal : static_cast<long>(matches.size()) + ordinal;
    if (record == 0 || index < 0 || index >= static_cast<long>(matches.size())) {
        ADD_FAILURE() << "no token " << ordinal << " of kind " << pdb_xfr_kind_name(kind) << " in record " << nth
                      << " of class " << record_class;
        return nullptr;
    }
    return matches[static_cast<std::size_t>(index)];
}

template <class T>
T pdb_peek(const std::vector<std::uint8_t>& s, std::size_t at) {
    T v{};
    std::memcpy(&v, s.data() + at, sizeof v);
    return v;
}
template <class T>
void pdb_poke(std::vector<std::uint8_t>& s, std::size_t at, T v) {
    std::memcpy(s.data() + at, &v, sizeof v);
}
// Replaces the signed integer of `size` bytes (2, 4 or 8) at `at` by what
// `change` makes of it; false for another size.
template <class CHANGE>
bool pdb_change_value(std::vector<std::uint8_t>& s, std::size_t at, std::size_t size, CHANGE&& change) {
    switch (size) {
        case 2:
            pdb_poke<std::int16_t>(s, at, static_cast<std::int16_t>(change(pdb_peek<std::int16_t>(s, at))));
            return true;
        case 4:
            pdb_poke<std::int32_t>(s, at, static_cast<std::int32_t>(change(pdb_peek<std::int32_t>(s, at))));
            return true;
        case 8:
            pdb_poke<std::int64_t>(s, at, static_cast<std::int64_t>(change(pdb_peek<std::int64_t>(s, at))));
            return true;
        default:
            return false;
    }
}

// One field of a stored stream damaged on purpose, as a row of a table:
//     {"atom list count +1", "CDB_ATOM_NETLIST", 0, PDB_XFR_ENUM32, 0, true, pdb_plus(1)}
using PDB_VALUE_CHANGE = std::function<std::int64_t(std::int64_t)>;
inline PDB_VALUE_CHANGE pdb_plus(std::int64_t d) {
    return [d](std::int64_t v) { return v + d; };
}
inline PDB_VALUE_CHANGE pdb_set(std::int64_t x) {
    return [x](std::int64_t) { return x; };
}
struct PDB_STREAM_DAMAGE {
    const char* what;
    const char* record_class;
    std::size_t nth;  // which record of the class, in stream order
    PDB_XFR_KIND kind;
    int ordinal;  // which transfer of the kind in the record (negative: from the last)
    bool count;   // only collection counts
    PDB_VALUE_CHANGE change;
};

// Damages the field `row` names in the stream written with transfer kinds and
// in the plain one, and hands each damaged stream to `check(stream, kinds)`.
template <class CHECK>
void pdb_check_damaged_streams(const std::vector<std::uint8_t>& kinds_stream,
                               const std::vector<std::uint8_t>& plain_stream,
                               const std::vector<PDB_STREAM_TOKEN>& tokens, const PDB_STREAM_DAMAGE& row,
                               CHECK&& check) {
    SCOPED_TRACE(row.what);
    const PDB_STREAM_TOKEN* t = pdb_find_token(tokens, row.record_class, row.nth, row.kind, row.ordinal, row.count);
    ASSERT_NE(t, nullptr);
    for (const bool kinds : {true, false}) {
        SCOPED_TRACE(kinds ? "with transfer kinds" : "without transfer kinds");
        std::vector<std::uint8_t> stream = kinds ? kinds_stream : plain_stream;
        ASSERT_TRUE(pdb_change_value(stream, kinds ? t->kinds_at : t->plain_at, t->size, row.change));
        ASSERT_NE(stream, kinds ? kinds_stream : plain_stream);
        check(stream, kinds);
    }
}
