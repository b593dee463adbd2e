// Tests of the persistence entries, their registry and the chunk allocator.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/msg/msg_internal_error.h"
#include "platform/pdb/test/pdb_test_samples.h"

using namespace PDB_SAMPLES;

namespace PDB_THUNK_TEST {

// NODE registered a second time, as a second library registering the same
// class with a private entry of its own would.
const PDB_CLASS_THUNK<NODE> s_node_entry_of_another_library(&s_node_entry_of_another_library, 0x0DE0DE01u, false, false,
                                                            typeid(NODE), sizeof(NODE), "PDB_OTHER",
                                                            "pdb/test/pdb_thunk_test", __LINE__);

TEST(PdbThunk, a_class_registered_twice_has_two_entries_and_reads_through_either) {
    const std::vector<const PDB_THUNK_INFO*> entries = pdb_find_thunks(NODE::s_thunk.get_type_name());
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]->get_class_id(), entries[1]->get_class_id());
    std::string why;
    EXPECT_EQ(pdb_resolve_thunk(NODE::s_thunk.get_type_name(), &s_node_entry_of_another_library, &why),
              &s_node_entry_of_another_library);
    EXPECT_NE(pdb_resolve_thunk(NODE::s_thunk.get_type_name(), nullptr, &why), nullptr);
    EXPECT_EQ(pdb_resolve_thunk("NO_SUCH_CLASS", nullptr, &why), nullptr);
    EXPECT_NE(why.find("no persistence entry is registered for class NO_SUCH_CLASS"), std::string::npos);
    {
        // An entry unregisters when destroyed (a library unloaded).
        const PDB_CLASS_THUNK<NODE> third(nullptr, 0x0DE0DE01u, false, false, typeid(NODE), sizeof(NODE), "PDB_THIRD",
                                          "pdb/test/pdb_thunk_test", __LINE__);
        EXPECT_EQ(pdb_find_thunks(NODE::s_thunk.get_type_name()).size(), 3u);
        EXPECT_EQ(third.get_parent(), &third);  // no parent given: its own
    }
    EXPECT_EQ(pdb_find_thunks(NODE::s_thunk.get_type_name()).size(), 2u);
    // Objects written through one entry read through the other.
    std::unique_ptr<CHAIN> chain(CHAIN::make(3));
    std::unique_ptr<CHAIN> copy(read_stream<CHAIN>(write_stream(chain.get(), true), true));
    EXPECT_EQ(copy->m_head->m_next->m_next->m_value, 2);
}

TEST(PdbThunk, the_entry_of_a_polymorphic_class_reaches_the_dynamic_class) {
    LABELLED_CIRCLE labelled;
    SHAPE* shape = &labelled;
    ASSERT_NE(static_cast<void*>(shape), static_cast<void*>(&labelled));  // the base part is inside
    const PDB_THUNK_INFO& shape_entry = SHAPE::s_thunk;
    EXPECT_EQ(&shape_entry.virtual_thunk(shape)->thunk(), &LABELLED_CIRCLE::s_thunk);
    EXPECT_EQ(shape_entry.this_ptr(shape), static_cast<const void*>(&labelled));
    EXPECT_EQ(shape_entry.upcast(LABELLED_CIRCLE::s_thunk, &labelled), shape);
    EXPECT_EQ(NODE::s_thunk.upcast(LABELLED_CIRCLE::s_thunk, &labelled), nullptr);
    EXPECT_TRUE(shape_entry.is_polymorphic());
    EXPECT_EQ(CIRCLE::s_thunk.get_parent(), &SHAPE::s_thunk);
    EXPECT_EQ(SHAPE::s_thunk.get_parent(), &SHAPE::s_thunk);
    // A plain record is its own class and its own address.
    NODE node;
    EXPECT_EQ(&NODE::s_thunk.virtual_thunk(&node)->thunk().get_type(), &typeid(NODE));
    EXPECT_EQ(NODE::s_thunk.this_ptr(&node), &node);
}

TEST(PdbThunk, allocation_follows_the_chunk_allocator) {
    const PDB_THUNK_INFO& entry = POINT::s_thunk;
    // malloc_fn: as many zero bytes as asked, whatever the class.
    auto* raw = static_cast<unsigned char*>(entry.malloc_storage(100));
    EXPECT_EQ(std::count(raw, raw + 100, 0), 100);
    ::operator delete(raw);

    MEM_UTILS_CHUNK_ALLOC chunks;
    chunks.set_chunk_allocation_enabled(false);
    void* one = entry.allocate(&chunks);  // single objects always come from the allocator
    EXPECT_EQ(chunks.get_bytes_allocated(), sizeof(POINT));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(one) % 8, 0u);
    auto* heap_array = static_cast<POINT*>(entry.allocate_array(4, &chunks));  // arrays then use the heap
    EXPECT_EQ(chunks.get_bytes_allocated(), sizeof(POINT));
    EXPECT_EQ(heap_array[3], POINT{});
    delete[] heap_array;
    chunks.set_chunk_allocation_enabled(true);
    auto* chunk_array = static_cast<POINT*>(entry.allocate_array(4, &chunks));
    EXPECT_GE(chunks.get_bytes_allocated(), sizeof(POINT) + 8 + 4 * sizeof(POINT));
    std::uint64_t count = 0;
    std::memcpy(&count, reinterpret_cast<char*>(chunk_array) - 8, 8);
    EXPECT_EQ(count, 4u);
    auto* none = static_cast<POINT*>(entry.allocate_array(0, nullptr));
    EXPECT_NE(none, nullptr);
    delete[] none;
    // Containers never build arrays in chunks.
    auto* vectors = static_cast<WEIGHTS*>(WEIGHTS_THUNK::s_thunk.allocate_array(2, &chunks));
    EXPECT_TRUE(vectors[1].empty());
    delete[] vectors;

    // Construct, destroy and release through the entry.
    void* storage = CIRCLE::s_thunk.allocate(nullptr);
    CIRCLE::s_thunk.construct(storage);
    EXPECT_STREQ(static_cast<CIRCLE*>(storage)->kind(), "circle");
    EXPECT_TRUE(CIRCLE::s_thunk.release(storage));
}

TEST(PdbThunk, an_abstract_entry_refuses_to_make_objects) {
    const PDB_THUNK_INFO& entry = SHAPE::s_thunk;
    EXPECT_FALSE(entry.is_instantiable());
    const struct {
        std::function<void()> call;
        const char* text;
    } refusals[] = {
        {[&] { entry.allocate(nullptr); }, "Class was declared abstract, but it is not.\n"},
        {[&] { entry.allocate_array(1, nullptr); }, "Class was declared abstract, but it is not 2.\n"},
        {[&] { entry.construct(nullptr); }, "Class was declared abstract, but it is not 3.\n"},
    };
    for (const auto& refusal : refusals) {
        try {
            refusal.call();
            ADD_FAILURE() << "no refusal: " << refusal.text;
        } catch (const MSG_INTERNAL_ERROR_EXCEPTION& e) {
            EXPECT_EQ(e.get_condition_text(), refusal.text);
            EXPECT_EQ(e.get_module_tag(), "PDB_TEST");
            EXPECT_EQ(e.get_source_unit(), "pdb/test/pdb_test_samples");
            EXPECT_EQ(e.get_line(), entry.get_line());
        }
    }
}

TEST(PdbThunk, chunk_storage_is_aligned_and_zeroed) {
    MEM_UTILS_CHUNK_ALLOC chunks(65536);
    for (const std::size_t alignment : {1u, 8u, 16u, 64u, 4096u}) {
        for (const std::size_t size : {0u, 1u, 24u, 20000u}) {
            auto* p = static_cast<unsigned char*>(chunks.chunk_malloc(size, alignment));
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % std::max<std::size_t>(alignment, 8), 0u);
            EXPECT_EQ(std::count(p, p + size, 0), static_cast<std::ptrdiff_t>(size));
            std::memset(p, 0xAB, size);
        }
    }
    EXPECT_THROW(chunks.chunk_malloc(8, 24), MSG_INTERNAL_ERROR_EXCEPTION);
}

}  // namespace PDB_THUNK_TEST
