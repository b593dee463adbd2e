// The configuration archive and the JSON map reader against the plain I/O
// and parsing they are built on.
//
// N = --size (default 10000000) locations. Each benchmark times its work and
// its baseline in the same iteration, in the same folder, and reports the
// ratio:
//   - BM_config_archive_write: write_to_pdb of an N-entry location table
//     (stored plain) against one write() of the same N x 16 bytes, the lower
//     bound; stored_bytes_per_entry is the archive's size over N;
//   - BM_config_archive_read: read_from_pdb of that archive (and freeing the
//     manager) against one read() of the N x 16 bytes;
//   - BM_read_from_json: read_from_json of a generated map of about
//     N x 5 bytes (50 MB at the default size) against the property tree's
//     read_json of the same file alone.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include "bench/dd_bench.h"
#include "db/u2b2/u2b2_cfg_db_manager.h"
#include "db/u2b2_generic/u2b2_generic_database_impl.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/hdb/hdb_name_mgr.h"
#include "platform/msg/msg.h"

namespace {

using CLOCK = std::chrono::steady_clock;

double seconds(CLOCK::duration d) { return std::chrono::duration<double>(d).count(); }

// The working folder and the revision the archive is named after.
struct SCENE {
    FIO_TEMP_WORKING_DIR m_cwd{"bench_config_archive"};
    HDB_NAME_MGR m_name_mgr;
    HDB_COMPILER_INSTANCE m_compiler{"bench"};
    SCENE() {
        msg_set_stderr_echo(false);
        m_name_mgr.set_compiler_instance(&m_compiler);
        HDB_NAME_MGR::set_current(&m_name_mgr);
    }
    std::string archive() const { return m_cwd.at("bench_u2b2_db_cfg_db.cdb"); }
};

SCENE& scene() {
    static SCENE s_scene;
    return s_scene;
}

void fill_manager(std::size_t n) {
    U2B2_CFG_DB_MANAGER* mgr = U2B2_CFG_DB_MANAGER::get_or_create_instance();
    mgr->set_atom_netlist_size(static_cast<unsigned>(n));
    for (unsigned id = 0; id < n; id += 3) mgr->set_location(id, U2B2_COORD(int(id % 200), int(id % 150), 0, 0));
}

std::size_t file_size(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<std::size_t>(st.st_size) : 0;
}

double write_plain(const std::string& path, const std::vector<char>& bytes) {
    const auto start = CLOCK::now();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
    ::close(fd);
    return seconds(CLOCK::now() - start);
}

double read_plain(const std::string& path, std::vector<char>& bytes) {
    const auto start = CLOCK::now();
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0 || ::read(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
    ::close(fd);
    return seconds(CLOCK::now() - start);
}

void BM_config_archive_write(benchmark::State& state) {
    const std::size_t n = dd_bench_size(10000000);
    SCENE& s = scene();
    fill_manager(n);
    std::vector<char> plain(n * 16, 'x');
    const std::string plain_path = s.m_cwd.at("plain.bin");
    double archive_time = 0;
    double plain_time = 0;
    for (auto _ : state) {
        const auto start = CLOCK::now();
        U2B2_CFG_DB_MANAGER::write_to_pdb();
        const double t = seconds(CLOCK::now() - start);
        archive_time += t;
        plain_time += write_plain(plain_path, plain);
        state.SetIterationTime(t);
    }
    U2B2_CFG_DB_MANAGER::destroy_instance();
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
    state.counters["ratio_to_write"] = archive_time / plain_time;
    state.counters["stored_bytes_per_entry"] = double(file_size(s.archive())) / double(n);
}

void BM_config_archive_read(benchmark::State& state) {
    const std::size_t n = dd_bench_size(10000000);
    SCENE& s = scene();
    fill_manager(n);
    U2B2_CFG_DB_MANAGER::write_to_pdb();
    U2B2_CFG_DB_MANAGER::destroy_instance();
    std::vector<char> plain(n * 16, 'x');
    const std::string plain_path = s.m_cwd.at("plain.bin");
    write_plain(plain_path, plain);
    double archive_time = 0;
    double plain_time = 0;
    for (auto _ : state) {
        const auto start = CLOCK::now();
        U2B2_CFG_DB_MANAGER::read_from_pdb();
        if (U2B2_CFG_DB_MANAGER::get_instance() == nullptr ||
            U2B2_CFG_DB_MANAGER::get_instance()->get_atom_netlist_size() != n) {
            state.SkipWithError("the archive did not read back");
            break;
        }
        U2B2_CFG_DB_MANAGER::destroy_instance();
        const double t = seconds(CLOCK::now() - start);
        archive_time += t;
        plain_time += read_plain(plain_path, plain);
        state.SetIterationTime(t);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
    state.counters["ratio_to_read"] = archive_time / plain_time;
}

// A map of about `bytes` bytes: parameter rows over a few locations.
std::string make_map(std::size_t bytes) {
    std::string text = R"({"bcm_name": "PAD", "atom_type": "io_obuf", "atom_basic_type": "lut", "parameters": [)";
    text.reserve(bytes + 4096);
    for (std::size_t i = 0; text.size() < bytes; ++i) {
        if (i != 0) text += ",\n";
        text += R"({"top_level_bcm": "T)" + std::to_string(i % 16) + R"(", "atom": {"location": "X)" +
                std::to_string(i % 97) + R"(Y1", "name": "p)" + std::to_string(i % 512) +
                R"(", "type": "x", "value": "v)" + std::to_string(i % 7) +
                R"("}, "bcm": {"block": "a/b", "name": "m", "value": "ON", "type": "enum"}})";
    }
    text += R"(], "ports": [], "unused": [], "blocks_to_solve": []})";
    return text;
}

void BM_read_from_json(benchmark::State& state) {
    const std::size_t n = dd_bench_size(10000000);
    SCENE& s = scene();
    const std::string path = s.m_cwd.at("map_atom2bcm_map.json");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << make_map(n * 5);
    double reader_time = 0;
    double parse_time = 0;
    for (auto _ : state) {
        const auto start = CLOCK::now();
        {
            U2B2_GENERIC::DATABASE_IMPL_IOSS db;
            db.read_from_json(path);
            benchmark::DoNotOptimize(db.m_attributes.size());
        }
        const double t = seconds(CLOCK::now() - start);
        reader_time += t;
        const auto parse_start = CLOCK::now();
        {
            boost::property_tree::ptree tree;
            boost::property_tree::read_json(path, tree);
            benchmark::DoNotOptimize(tree.size());
        }
        parse_time += seconds(CLOCK::now() - parse_start);
        state.SetIterationTime(t);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file_size(path)));
    state.counters["ratio_to_read_json"] = reader_time / parse_time;
}

}  // namespace

BENCHMARK(BM_config_archive_write)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_config_archive_read)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_read_from_json)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

DD_BENCH_MAIN();
