// The raw dump of a circuit database: the stored fields in a fixed order,
// positions for pointers, hash tables sorted by key.
#include <gtest/gtest.h>

#include <boost/interprocess/managed_mapped_file.hpp>

#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ddb/dspf/dspf_wire_info.h"
#include "ddb/dspf/test/dspf_mdb_test_support.h"
#include "platform/dev/test/udm_scoped_device.h"
#include "platform/fio/test/fio_temp_dir.h"

namespace {

namespace bip = boost::interprocess;
using DSPF_MDB_TEST::M;

// Every database is built in a real mapped file inside the fixture's temporary folder, so its
// containers and pointers behave as they do in a stored database. A test fills a database through
// the helpers, dumps it to a string and compares the text.
class DspfRawDump : public ::testing::Test {
  protected:
    // The returned reference points into the mapping owned by m_files and is valid until the
    // fixture is destroyed. Growing the vector moves only the owning pointers, so references to
    // earlier databases stay good.
    DSPF_WIRE_INFO& new_db() {
        // The number of files so far makes the name unique: db0.mdb, then db1.mdb. A repeated name
        // would fail, because create_only refuses an existing file.
        std::string const path = m_dir.path().string() + "/db" + std::to_string(m_files.size()) + ".mdb";
        // The segment has a fixed size of 1 MiB and does not grow; filling it makes the allocator
        // throw. The null address lets the system choose where to map it.
        m_files.push_back(std::make_unique<shm_mapped_file_t>(bip::create_only, path.c_str(), 1 << 20, nullptr,
                                                              shm_file_permissions()));
        // The database gets the allocator of its own segment, so everything its containers hold
        // lands in the same mapped file.
        return *m_files.back()->construct<DSPF_WIRE_INFO>("WIREINFO")(m_files.back()->get_allocator<char>());
    }
    // Stores a template in the database's segment and lists it. The dump prints a circuit's
    // template as a position in this list, so a circuit has to point at the object returned here,
    // not at an equal copy.
    DSPF_CIRCUIT_TEMPLATE const* add_template(DSPF_WIRE_INFO& db, DSPF_CIRCUIT_TEMPLATE::TEMPORARY const& t) {
        shm_allocator_t<char> const alloc = db.get_allocator();
        // Anonymous objects need no name, so one segment can take several templates without a
        // clash.
        auto* stored = alloc.get_segment_manager()->construct<DSPF_CIRCUIT_TEMPLATE>(bip::anonymous_instance)(alloc, t);
        db.m_dspf_circuit_templates.push_back(stored);
        return stored;
    }
    // The database of the format's worked example.
    DSPF_WIRE_INFO& example_db() {
        DSPF_WIRE_INFO& db = new_db();
        // The range covers three gids, M + 16 to M + 18. Only the first and last get a physical id
        // below, which is why the middle offset dumps as -1.
        db.m_gidmap.initialize(M + 16, M + 18);
        DSPF_CIRCUIT_TEMPLATE::TEMPORARY t;
        t.m_circuit_node_and_kspc_switch_model_ids = {{0, 3}};
        t.m_num_dygr_matched_loads = 1;
        t.m_total_num_physical_loads = 1;
        DSPF_CIRCUIT::TEMPORARY c;
        // The template is stored first because the circuit keeps its address.
        c.m_template = add_template(db, t);
        c.m_rc_data_index = 0;
        db.m_unique_dspf_circuits.emplace_back(db.get_allocator(), c);
        DSPF_TRANSIENT_RC_DATA rc;
        rc.set_number_of_resistors(1);
        // In the dump this is value 10.5 between nodes 0 and 1, with temperature coefficient entry
        // 0, the pair pushed below.
        rc.add_resistor(DSPF_RESISTOR{10.5f, 0, 1, 0});
        rc.set_number_of_nodes(2);
        // The second argument is the node; the dump lists the two values in node order without
        // printing the node numbers.
        rc.add_capacitor(0.001f, 0);
        rc.add_capacitor(0.002f, 1);
        db.m_rc_data_vector.emplace_back(db.get_allocator(), rc);
        db.m_resistor_temperature_coefficients.push_back({0.001f, 0.0f});
        db.m_gidmap.set_physical_id(M + 16, DSPF_PHYSICAL_ID(0));
        db.m_gidmap.set_physical_id(M + 18, DSPF_PHYSICAL_ID(0));
        return db;
    }
    // Dumps at depth 0. A null name leaves out the header line, and null compressed circuits leave
    // out the compressed_circuits section.
    static std::string dump(DSPF_WIRE_INFO const& db, DSPF_COMPRESSED_CIRCUITS const* compressed = nullptr,
                            char const* name = nullptr) {
        std::ostringstream out;
        db.raw_dump(out, db, compressed, 0, name);
        return out.str();
    }

    // Declared before m_files, so it is destroyed after it: the mappings are closed before the
    // folder goes away.
    FIO_TEMP_DIR m_dir{"dspf_raw_dump"};
    std::vector<std::unique_ptr<shm_mapped_file_t>> m_files;
};

// The base is 2147483648 + 16. An empty vector prints as [] and an empty hash table as {}, but the
// SRAM index of a circuit without one, and the empty list of unique SRAM indices, have no line at
// all.
constexpr char const* EXAMPLE_BODY = R"(m_gid_base : 2147483664
m_unique_dspf_circuits :
  -
    m_template : 0
    m_non_dygr_matched_load_gids : []
    m_rc_data_index : 0
m_gid_offset_to_dspf_circuit_index_vector :
  - 0
  - -1
  - 0
m_internal_gid_to_dspf_circuit_index_vector : []
m_dspf_circuit_templates :
  -
    m_circuit_node_and_kspc_switch_model_ids :
      - [0, 3]
    m_num_dygr_matched_loads : 1
    m_num_internal_loads : 0
    m_total_num_physical_loads : 1
m_rc_data_vector :
  -
    m_is_autofilled : 0
    m_number_of_nodes : 2
    m_capacitors :
      - 0.001
      - 0.002
    m_number_of_resistors : 1
    m_resistors :
      -
        m_res_value : 10.5
        m_node_1 : 0
        m_node_2 : 1
        m_temp_coef_index : 0
m_resistor_temperature_coefficients :
  -
    m_tc1 : 0.001
    m_tc2 : 0
m_internal_buffer_gid_hash : {}
m_reverse_internal_buffer_gid_hash : {}
)";

TEST_F(DspfRawDump, WorkedExampleAtDepthZeroWithAndWithoutName) {
    DSPF_WIRE_INFO& db = example_db();
    EXPECT_EQ(dump(db), EXAMPLE_BODY);
    // With a name: a header line and every field two spaces in.
    std::string indented = "db :\n";
    // Deriving the indented text from the plain one ties both forms together: nesting may differ
    // only by the two extra spaces on each line.
    std::istringstream body(EXAMPLE_BODY);
    for (std::string line; std::getline(body, line);) indented += "  " + line + "\n";
    EXPECT_EQ(dump(db, nullptr, "db"), indented);
}

TEST_F(DspfRawDump, ListsMapsAndCompressedCircuits) {
    DSPF_WIRE_INFO& db = example_db();
    // The circuit without RC data or SRAM list, then one with both.
    db.m_unique_dspf_circuits[0].m_rc_data_index = DSPF_CIRCUIT_ID::INVALID_VALUE;
    DSPF_CIRCUIT::TEMPORARY c;
    // Both circuits share the one listed template, so both must print position 0.
    c.m_template = db.m_dspf_circuit_templates[0].get();
    c.m_rc_data_index = 0;
    c.m_sram_indices_index = 1;
    // One gid is enough to switch the list from the inline [] to one line per element.
    c.m_non_dygr_matched_load_gids.push_back(33);
    db.m_unique_dspf_circuits.emplace_back(db.get_allocator(), c);
    // Inserted out of order so that the expected a, ab, b can come only from sorting by key.
    for (char const* name : {"b", "ab", "a"})
        db.m_internal_buffer_gid_hash.emplace(shm_string_t(name, db.get_allocator()), 7u);
    // As numbers these sort to 2, 10, 33; as text, 10 would come before 2, so the dump must
    // compare the keys as integers. Each round also appends an unset circuit id, giving the three
    // -1 lines.
    for (unsigned gid : {10u, 2u, 33u}) {
        db.m_reverse_internal_buffer_gid_hash.emplace(gid,
                                                      shm_string_t(std::to_string(gid).c_str(), db.get_allocator()));
        db.m_internal_gid_to_dspf_circuit_index_vector.push_back(DSPF_CIRCUIT_ID());
    }
    // Pushing copies the list, so the first stored entry stays empty when an element is added
    // afterwards. The second entry, position 1, is the one the new circuit's m_sram_indices_index
    // names.
    SHM_MMAP_VECTOR<DSPF_SRAM_INDICES> list(db.get_allocator());
    db.m_unique_sram_indices.push_back(list);
    list.push_back(DSPF_SRAM_INDICES(1, 2));
    db.m_unique_sram_indices.push_back(list);
    // The last file is the one example_db() opened, so the compressed circuits share the segment
    // of the database they belong to.
    auto* compressed = m_files.back()->construct<DSPF_COMPRESSED_CIRCUITS>("COMPRESSED_CIRCUITS")(db.get_allocator());
    compressed->m_compressed_dspf_circuits.push_back(db.m_unique_dspf_circuits[1]);
    compressed->m_circuit_mapping = std::vector<DSPF_CIRCUIT_ID>{DSPF_CIRCUIT_ID(0), DSPF_CIRCUIT_ID()};
    compressed->m_is_from_mcf = std::vector<std::uint8_t>{0, 1};
    // The key dumps in full as 2147483648 + 18 = 2147483666, not as an offset from the gid base.
    compressed->m_rpi_circuit_index.emplace(M + 18, DSPF_CIRCUIT_ID());

    std::string const text = dump(db, compressed);
    // Each part spans several lines, so it pins the order of neighbouring fields as well as their
    // values. An invalid RC index prints as the unsigned 4294967295, while an unset circuit id
    // prints as -1.
    for (char const* part : {"m_unique_dspf_circuits :\n  -\n    m_template : 0\n"
                             "    m_non_dygr_matched_load_gids : []\n    m_rc_data_index : 4294967295\n  -\n"
                             "    m_template : 0\n    m_non_dygr_matched_load_gids :\n      - 33\n"
                             "    m_rc_data_index : 0\n    m_sram_indices_index : 1\n",
                             "m_internal_gid_to_dspf_circuit_index_vector :\n  - -1\n  - -1\n  - -1\n",
                             "m_internal_buffer_gid_hash :\n  a : 7\n  ab : 7\n  b : 7\n"
                             "m_unique_sram_indices :\n  - []\n  -\n    -\n      m_sram_index1 : 1\n"
                             "      m_sram_index2 : 2\n"
                             "m_reverse_internal_buffer_gid_hash :\n  2 : 2\n  10 : 10\n  33 : 33\n"
                             "compressed_circuits :\n  m_compressed_dspf_circuits :\n    -\n      m_template : 0\n",
                             "      m_sram_indices_index : 1\n  m_circuit_mapping :\n    - 0\n    - -1\n"
                             "  m_is_from_mcf :\n    - 0\n    - 1\n  m_rpi_circuit_index :\n    2147483666 : -1\n"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n---\n" << text;

    // A circuit whose template is not listed: the lookup's error; what was
    // written stays.
    db.m_dspf_circuit_templates.pop_back();
    // The stream lives outside the try block so that its content can be read after the throw. The
    // gid base and the dash that opens circuit 0 are written before the template lookup fails, and
    // nothing follows them.
    std::ostringstream out;
    try {
        db.raw_dump(out, db, nullptr, 0, nullptr);
        ADD_FAILURE() << "no error";
    } catch (std::out_of_range const& e) {
        EXPECT_STREQ(e.what(), "Unable to find key in unordered_map.");
    }
    EXPECT_EQ(out.str(), "m_gid_base : 2147483664\nm_unique_dspf_circuits :\n  -\n");
}

// The gid map's two forms dump identically. Every lookup-form read of the
// process uses the graph of the device current at the first such read: this
// is the die of the gid map's own tests.
TEST(DspfRawDumpOnDevice, TableAndLookupFormsDumpAlike) {
    DYGR_DIE_PARAMS params;
    params.m_x_extent = 5;
    params.m_y_extent = 3;
    // The device stays current to the end of the test, because the lookup form reads its graph
    // instead of a stored table.
    UDM_SCOPED_DEVICE device(params);
    FIO_TEMP_DIR dir("dspf_raw_dump");
    std::string const path = dir.path().string() + "/db.mdb";
    shm_mapped_file_t file(bip::create_only, path.c_str(), 1 << 20, nullptr, shm_file_permissions());
    DSPF_WIRE_INFO& db = *file.construct<DSPF_WIRE_INFO>("WIREINFO")(file.get_allocator<char>());
    db.m_resistor_temperature_coefficients.push_back({0.0f, 0.0f});
    db.m_resistor_temperature_coefficients.push_back({0.001f, 0.0f});
    db.m_rc_data_vector.emplace_back(db.get_allocator(), DSPF_MDB_TEST::rc_data_0());
    DSPF_MDB_TEST::fill_circuits(db, DSPF_MDB_TEST::DB_PLAN());
    std::ostringstream table;
    // This dump has to come first: the conversion below works in place and empties the table.
    db.raw_dump(table, db, nullptr, 0, nullptr);
    db.m_gidmap.convert_to_udm_trg();
    // Without this check the second dump could still come from the table, and the comparison would
    // prove nothing.
    ASSERT_TRUE(db.m_gidmap.get_physical_ids().empty());
    std::ostringstream lookup;
    db.raw_dump(lookup, db, nullptr, 0, nullptr);
    EXPECT_EQ(lookup.str(), table.str());
    // Two equally empty dumps would also compare equal, so the start of the vector is checked too:
    // offsets 0 and 1 have circuits 0 and 1, offsets 2 and 3 have none.
    EXPECT_NE(table.str().find("m_gid_offset_to_dspf_circuit_index_vector :\n  - 0\n  - 1\n  - -1\n  - -1\n"),
              std::string::npos);
}

}  // namespace
