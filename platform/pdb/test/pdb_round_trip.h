// Test helpers of every library's persistence tests: a root's graph written
// to a stream and read back, an object written and read in place, the text of
// a refused read, and the check of a library's table of registered entries.
//
//     using SEG = PDB_SEGMENT_TEMPLATE<PDB_TDB_SEG_BASE>;
//     const auto bytes = pdb_write_root<SEG>(&netlist, true, "tdb");
//     std::unique_ptr<TDB_NETLIST> copy = pdb_read_root<SEG, TDB_NETLIST>(bytes, true, "tdb");
//     bytes.resize(bytes.size() / 2);
//     EXPECT_NE(pdb_error_of([&] { pdb_read_root<SEG, TDB_NETLIST>(bytes, true, "tdb"); }).find("is corrupt"), npos);
//
// The archive name ("tdb") is the one the reader's messages name.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/msg/velmora_error.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/pdb_errc.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_thunk_info.h"

// ---------------------------------------------------------------- streams

// The stream of the graph `xfr` writes from `root`.
inline std::vector<std::uint8_t> pdb_write_stream(PDB_XFR_PTR_FUNC xfr, const void* root, bool kinds,
                                                  const char* name) {
    PDB_SEGMENT writer(kinds, name);
    void* p = const_cast<void*>(root);
    writer.run(xfr, p);
    return writer.take_payload();
}

// The root `xfr` reads back from `bytes`, owned by the caller; a refused read
// throws.
template <class T>
std::unique_ptr<T> pdb_read_stream(PDB_XFR_PTR_FUNC xfr, const std::vector<std::uint8_t>& bytes, bool kinds,
                                   const char* name, MEM_UTILS_CHUNK_ALLOC* chunk = nullptr) {
    PDB_SEGMENT reader(bytes.data(), bytes.size(), kinds, chunk, name);
    void* p = nullptr;
    reader.run(xfr, p);
    return std::unique_ptr<T>(static_cast<T*>(p));
}

// The same through the root class's own transfer in the segment type SEG.
template <class SEG, class T>
std::vector<std::uint8_t> pdb_write_root(T* root, bool kinds, const char* name) {
    return pdb_write_stream(&pdb_xfr_ptr_func<SEG, T>, root, kinds, name);
}
template <class SEG, class T>
std::unique_ptr<T> pdb_read_root(const std::vector<std::uint8_t>& bytes, bool kinds, const char* name) {
    return pdb_read_stream<T>(&pdb_xfr_ptr_func<SEG, T>, bytes, kinds, name);
}
// `root`'s graph written and read back as new objects.
template <class SEG, class T>
std::unique_ptr<T> pdb_round_trip(T* root, bool kinds, const char* name) {
    return pdb_read_root<SEG, T>(pdb_write_root<SEG>(root, kinds, name), kinds, name);
}

// An object that is not a root (a member's value) written by its own
// `operator<<` in the segment type SEG, and read the same way into an object
// that already exists.
template <class SEG, class T>
std::vector<std::uint8_t> pdb_write_value(T& source, bool kinds, const char* name) {
    static thread_local T* s_source = nullptr;
    s_source = &source;
    PDB_SEGMENT writer(kinds, name);
    void* p = nullptr;
    writer.run([](PDB_BASE_SEGMENT& segment, void*&) { *s_source << segment.as<SEG>(); }, p);
    return writer.take_payload();
}
template <class SEG, class T>
void pdb_read_value(T& target, const std::vector<std::uint8_t>& bytes, bool kinds, const char* name) {
    static thread_local T* s_target = nullptr;
    s_target = &target;
    PDB_SEGMENT reader(bytes.data(), bytes.size(), kinds, nullptr, name);
    void* p = nullptr;
    reader.run([](PDB_BASE_SEGMENT& segment, void*&) { *s_target << segment.as<SEG>(); }, p);
}

// ---------------------------------------------------------------- refusals

// The text of the persistence error `f` throws, "" when it throws none (for
// damage a reader may accept). Another kind of exception fails the test.
// `*invalid_path` tells whether the error is an invalid path.
inline std::string pdb_error_if_any(const std::function<void()>& f, bool* invalid_path = nullptr) {
    try {
        f();
    } catch (const VELMORA_EXCEPTION& e) {
        EXPECT_TRUE(e.get_error().is_a<PDB_ERRC>()) << e.what();
        if (invalid_path != nullptr) *invalid_path = e.get_error().is_a<PDB_INVALID_PATH_ERRC>();
        return e.get_error().text();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "not a persistence error: " << e.what();
        return e.what();
    }
    return {};
}

// The same where `f` must throw: no error fails the test.
inline std::string pdb_error_of(const std::function<void()>& f, bool* invalid_path = nullptr) {
    bool returned = false;
    std::string text = pdb_error_if_any(
        [&] {
            f();
            returned = true;
        },
        invalid_path);
    if (returned) ADD_FAILURE() << "no error";
    return text;
}

// ---------------------------------------------------------------- entries

// A row of a library's table of persistence entries.
struct PDB_ENTRY_ROW {
    const char* name;
    const PDB_THUNK_INFO* entry;
    const PDB_THUNK_INFO* parent;  // null: the entry is the root of its family
    std::uint32_t class_id;
    bool is_virtual;
    std::uint64_t size;
    bool template_static = false;  // its line is its template's, not a row of the table
};

// Each row's entry carries the row's class id, family, kind and size, and was
// registered by `module`'s unit `file` in table order (each row's source line
// after the previous row's).
inline void pdb_expect_entry_rows(std::span<const PDB_ENTRY_ROW> rows, const char* module, const char* file) {
    int previous_line = 0;
    for (const PDB_ENTRY_ROW& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(row.entry, nullptr);
        EXPECT_EQ(row.entry->get_parent(), row.parent != nullptr ? row.parent : row.entry);
        EXPECT_EQ(row.entry->get_class_id(), row.class_id);
        EXPECT_EQ(row.entry->is_polymorphic(), row.is_virtual);
        EXPECT_FALSE(row.entry->is_first());
        EXPECT_EQ(row.entry->get_size(), row.size);
        EXPECT_STREQ(row.entry->get_module(), module);
        EXPECT_STREQ(row.entry->get_file(), file);
        if (!row.template_static) {
            EXPECT_GT(row.entry->get_line(), previous_line);
            previous_line = row.entry->get_line();
        }
    }
}
