// The device-description readers on generated files.
//
//   BM_asmm_rba_functional_read   a functional RBA file of --size lines
//       (default 2,000,000, about 100 MB; fixed seed: one block's CRAM bits)
//       read by a parse control of one file source into the builder type
//       factory, against BM_asmm_rba_split_words: the same file read into
//       memory and split at white space (the lower bound; target 4x).
//   BM_asmm_rba_replay_bin   the same description recorded once (plain
//       form) and replayed into the builder (target: 3x faster than the read).
//   BM_asmm_floorplan_read   a generated floorplan of --size / 4 lines
//       (about 50 MB: sector blocks with grids, and the UID map) read by the
//       flat floorplan reader through the name-to-symbol adapter, against
//       BM_asmm_floorplan_text_format: protobuf's text parser alone on the
//       same text (target 1.5x).
//   BM_asmm_attributes_xml_read   a generated attributes XML of --size / 20
//       instances (default 100,000; fixed seed: CRAM, ERAM, CFF and option
//       instances) read from its file by the attributes XML reader into the builder type
//       factory (after a devprog.json naming the device), against BM_asmm_attributes_xml_sax: the SAX2 parse of the
//       same text with an empty handler (target 1.5x).
//   BM_asmm_older_default_control   the older family's default control of a
//       generated description (devprog.json, the functional RBA of lab, no
//       block RBA, the attributes XML of BM_asmm_attributes_xml_read) run
//       into the builder type factory, against BM_asmm_older_lower_bound: the
//       SAX2 parse of the XML with an empty handler plus the RBA files read
//       and split at white space (target 1.5x).
//   BM_asmm_check_consistency   db_asmm_check_consistency over that model and
//       a generated configuration device (one top-level block per CRAM and
//       ERAM instance of the XML, every tenth renamed, and the flattened
//       intents of the block types), against BM_asmm_check_set_difference:
//       std::set_difference both ways on the same sorted UID lists, the
//       device's and the model's (the RAM instances whose type is a block
//       type of the model; target 3x).
#include <google/protobuf/text_format.h>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <iterator>
#include <vector>

#include "bench/bench_rba_file.h"
#include "bench/dd_bench.h"
#include "platform/dbcm/dbcm_device.h"
#include "ddb/asmmdb/asmmdb.h"
#include "ddb/asmmdb/asmmdb_parse_attributes_xml.h"
#include "ddb/asmmdb/asmmdb_parse_device_info.h"
#include "ddb/asmmdb/asmmdb_parse_floorplan.h"
#include "ddb/asmmdb/asmmdb_parse_rba.h"

namespace {

constexpr std::size_t DEFAULT_LINES = 2000000;

struct FILES {
    std::filesystem::path dir, rba, bin;
    std::uintmax_t rba_bytes = 0;
    std::size_t lines = 0;
    std::string floorplan;
    std::size_t floorplan_lines = 0;

    ~FILES() {
        std::error_code error;
        std::filesystem::remove_all(dir, error);
    }
};

std::string make_floorplan(std::size_t lines) {
    std::mt19937 random(81);
    std::ostringstream text;
    const std::size_t blocks = lines / 2;
    text << "name: \"generated\"\nnum_instances: 4\nnum_block_instances: " << blocks << "\n";
    text << "sectors {\n  name: \"core\"\n";
    for (int s = 0; s < 4; ++s) text << "  instances { sector_id { type: CORE x0: " << s << " x1: 0 } }\n";
    for (std::size_t b = 0; b < blocks; ++b)
        text << "  blocks { uid: \"u" << b << "\" block_type: \"lab\" grid { type: CRAM badd: " << random() % 1000
             << " bdata: " << random() % 4000 << " } }\n";
    text << "}\n";
    for (std::size_t b = 0; b < blocks; ++b)
        text << "block_instances { uid: \"u" << b << "\" block_type: \"lab\" type: CRAM block_index: " << b
             << " sector_id { type: CORE x0: " << b % 4 << " x1: 0 } }\n";
    return text.str();
}

void record(const std::string& rba, const std::string& bin) {
    ASMMDB_PARSE_RBA_FACTORY factory;
    std::unique_ptr<ASMMDB_IPARSE> reader(factory.create_parser_rba_functional());
    ASMMDB_PARSE_CONTROL control;
    control.add_file_source("functional rba", rba, reader.get());
    std::unique_ptr<ASMMDB_ISYMBOLS> symbols(db_asmm_create_symbols());
    std::unique_ptr<ASMMDB_ISERIALIZE_FACTORY> serializer(asmmdb_create_serialize_factory());
    std::unique_ptr<ASMMDB_ISERIALIZE> writer(serializer->create_writer(control, *symbols, nullptr));
    serializer->write_file(writer.get(), bin.c_str());
    db_asmm_util_set_symbols(nullptr);
}

const FILES& files() {
    static const FILES s_files = [] {
        FILES f;
        f.lines = dd_bench_size(DEFAULT_LINES);
        f.dir = std::filesystem::temp_directory_path() / ("bench_asmm_readers_" + std::to_string(::getpid()));
        std::filesystem::create_directories(f.dir);
        f.rba = f.dir / "functional.rba";
        f.bin = f.dir / "functional.bin";
        bench_write_rba(f.rba, f.lines);
        f.rba_bytes = std::filesystem::file_size(f.rba);
        record(f.rba.string(), f.bin.string());
        f.floorplan_lines = f.lines / 4;
        f.floorplan = make_floorplan(f.floorplan_lines);
        return f;
    }();
    return s_files;
}

void BM_asmm_rba_functional_read(benchmark::State& state) {
    const FILES& f = files();
    ASMMDB_PARSE_RBA_FACTORY rba;
    std::unique_ptr<ASMMDB_IPARSE> reader(rba.create_parser_rba_functional());
    for (auto _ : state) {
        std::unique_ptr<ASMMDB_ITYPE_FACTORY> factory(asmmdb_create_type_factory());
        ASMMDB_PARSE_CONTROL control;
        control.add_file_source("functional rba", f.rba.string(), reader.get());
        control.set_parse_listener(factory->get_parse_listener_cstr());
        control.execute();
        state.PauseTiming();
        factory.reset();
        db_asmm_util_set_symbols(nullptr);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * f.rba_bytes));
}

void BM_asmm_rba_split_words(benchmark::State& state) {
    const FILES& f = files();
    for (auto _ : state) {
        std::ifstream in(f.rba, std::ios::binary);
        std::string text(std::size_t(f.rba_bytes), '\0');
        in.read(text.data(), std::streamsize(text.size()));
        std::size_t words = 0;
        bool in_word = false;
        for (char c : text) {
            const bool space = c == ' ' || (c >= '\t' && c <= '\r');
            words += !space && !in_word;
            in_word = !space;
        }
        benchmark::DoNotOptimize(words);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * f.rba_bytes));
}

void BM_asmm_rba_replay_bin(benchmark::State& state) {
    const FILES& f = files();
    for (auto _ : state) {
        std::unique_ptr<ASMMDB_ITYPE_FACTORY> factory(asmmdb_create_type_factory());
        factory->serialize_read(f.bin.string().c_str(), ASMMDB_ITYPE_FACTORY_REGISTRY::ASMM_BIN);
        state.PauseTiming();
        factory.reset();
        db_asmm_util_set_symbols(nullptr);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * f.rba_bytes));
}

void BM_asmm_floorplan_read(benchmark::State& state) {
    const FILES& f = files();
    ASMMDB_PARSE_FLOORPLAN_FACTORY floorplan;
    std::unique_ptr<ASMMDB_IPARSE> reader(floorplan.create_parser_flat_floorplan("icd"));
    for (auto _ : state) {
        std::unique_ptr<ASMMDB_ISYMBOLS> symbols(db_asmm_create_symbols());
        ASMMDB_LISTENERS::ASMMDB_PARSE_CSTR_TO_SYM adapter(*symbols, nullptr);
        std::istringstream stream(f.floorplan);
        reader->parse(&adapter, &stream, nullptr);
        state.PauseTiming();
        symbols.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * f.floorplan.size()));
}

void BM_asmm_floorplan_text_format(benchmark::State& state) {
    const FILES& f = files();
    for (auto _ : state) {
        PB::LSM::LIBRARY library;
        benchmark::DoNotOptimize(google::protobuf::TextFormat::ParseFromString(f.floorplan, &library));
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * f.floorplan.size()));
}

// An attributes XML of `instances` instances.
std::string make_attributes_xml(std::size_t instances) {
    std::mt19937 random(81);
    std::string text = "<?xml version=\"1.0\"?>\n<fullchip>\n";
    auto pair = [&text](const char* name, const std::string& value) {
        text += "    <attribute name=\"";
        text += name;
        text += "\" value=\"";
        text += value;
        text += "\"/>\n";
    };
    for (std::size_t i = 0; i < instances; ++i) {
        const unsigned kind = random() % 4;
        text += "  <instance>\n";
        pair("ref_name", kind == 3 ? "cs_css" : kind == 2 ? "ioreg" : kind == 1 ? "m20k" : "lab");
        pair("UID", "uid_" + std::to_string(i));
        if (kind <= 1) {
            pair("BADD", std::to_string(random() % 4096));
            pair("BDATA", std::to_string(random() % 4096));
            pair("IsSpareRow", "0");
        }
        if (kind == 1) {
            pair("BADD_ERAM", std::to_string(random() % 64));
            pair("BDATA_ERAM", std::to_string(random() % 64));
        }
        if (kind == 2)
            for (int b = 0; b < 4; ++b) pair(("BINDEX" + std::to_string(b)).c_str(), std::to_string(random() % 512));
        text += "  </instance>\n";
    }
    return text + "</fullchip>\n";
}

const std::string& attributes_xml() {
    static const std::string s_text = make_attributes_xml(dd_bench_size(DEFAULT_LINES) / 20);
    return s_text;
}

// The same text as a file, as the default control reads it.
struct XML_FILE {
    std::filesystem::path path;
    ~XML_FILE() {
        std::error_code error;
        std::filesystem::remove(path, error);
    }
};

const std::filesystem::path& attributes_xml_file() {
    static const XML_FILE s_file = [] {
        XML_FILE file;
        file.path =
            std::filesystem::temp_directory_path() / ("bench_asmm_attributes_" + std::to_string(::getpid()) + ".xml");
        std::ofstream(file.path, std::ios::binary) << attributes_xml();
        return file;
    }();
    return s_file.path;
}

void BM_asmm_attributes_xml_read(benchmark::State& state) {
    const std::string& text = attributes_xml();
    const std::filesystem::path& path = attributes_xml_file();
    const ASMMDB_PARSE_STANDALONE_FACTORY::OPTION_PREDICATE predicate;
    std::unique_ptr<ASMMDB_IPARSE> reader(
        ASMMDB_PARSE_ATTRIBUTES_XML_FACTORY().create_parser_attributes_xml("icd", predicate));
    // The device the blocks go to.
    std::unique_ptr<ASMMDB_IPARSE> device(
        ASMMDB_PARSE_DEVICE_INFO_FACTORY().create_parser_device_info("fam", "dev", "icd", "v1"));
    for (auto _ : state) {
        std::unique_ptr<ASMMDB_ITYPE_FACTORY> factory(asmmdb_create_type_factory());
        ASMMDB_PARSE_CONTROL control;
        control.add_string_source("devprog.json", R"({"items": [{"kind": 2, "pair": [4096, 4096]}]})", device.get());
        control.add_file_source("fullchip attributes_xml", path.string(), reader.get());
        control.set_parse_listener(factory->get_parse_listener_cstr());
        control.execute();
        state.PauseTiming();
        factory.reset();
        db_asmm_util_set_symbols(nullptr);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * text.size()));
}

void BM_asmm_attributes_xml_sax(benchmark::State& state) {
    const std::string& text = attributes_xml();
    xercesc::XMLPlatformUtils::Initialize();
    for (auto _ : state) {
        std::unique_ptr<xercesc::SAX2XMLReader> reader(xercesc::XMLReaderFactory::createXMLReader());
        reader->setFeature(xercesc::XMLUni::fgSAX2CoreValidation, false);
        reader->setFeature(xercesc::XMLUni::fgSAX2CoreNameSpaces, true);
        xercesc::DefaultHandler handler;
        reader->setContentHandler(&handler);
        reader->setErrorHandler(&handler);
        xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(text.data()), text.size(), "attributes");
        reader->parse(source);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * text.size()));
}

// ---------------------------------------------------------------- the older family's default control

// The block types of the generated XML that get a functional RBA of 64 CRAM
// bits (8 data by 8 address positions); the others are placed without bits.
const char* const s_older_blocks[] = {"lab"};

void write_block_rba(const std::filesystem::path& path, const std::string& block) {
    std::ofstream out(path, std::ios::binary);
    out << "$CRAMSIZE\nDATA 8\nADD 8\n$FUNCTIONAL_HEADER\nKIND BLOCK LOGICAL D A P S PHYSICAL POL X Y\n"
        << "$FUNCTIONAL_DATA\n";
    for (int i = 0; i < 64; ++i)
        out << "CRAM " << block << " b" << i << " " << i % 8 << " " << i / 8 << " - - " << block << "/c" << i
            << " PLAIN x y\n";
}

struct OLDER {
    std::filesystem::path dir;
    std::vector<std::string> rbas;
    std::string devprog, dbcm;
    std::vector<std::string> dbcm_uids;  // sorted
    std::unique_ptr<ASMMDB_IPARSE_LOCATOR> locator;
    ~OLDER() {
        std::error_code error;
        std::filesystem::remove_all(dir, error);
    }
};

// The UIDs of the CRAM and ERAM instances of the generated XML, as the
// model holds them.
std::vector<std::string> xml_ram_uids(const std::string& text) {
    std::vector<std::string> uids;
    const std::string marker = "name=\"UID\" value=\"";
    std::size_t at = 0;
    while ((at = text.find(marker, at)) != std::string::npos) {
        at += marker.size();
        const std::size_t end = text.find('"', at);
        const std::string uid = text.substr(at, end - at);
        const std::string ref_marker = "name=\"ref_name\" value=\"";
        const std::size_t ref = text.rfind(ref_marker, at) + ref_marker.size();
        const std::string type = text.substr(ref, text.find('"', ref) - ref);
        if (type == "lab" || type == "m20k") uids.push_back(uid);
        at = end;
    }
    return uids;
}

void fill_older(OLDER& o) {
    o.dir = std::filesystem::temp_directory_path() / ("bench_asmm_older_" + std::to_string(::getpid()));
    std::filesystem::create_directories(o.dir);
    for (const char* block : s_older_blocks) {
        o.rbas.push_back((o.dir / (std::string(block) + ".rba")).string());
        write_block_rba(o.rbas.back(), block);
    }
    o.devprog = (o.dir / "devprog.json").string();
    std::ofstream(o.devprog) << R"({"items": [{"kind": 2, "pair": [4104, 4104]}]})";
    // The configuration device: every tenth RAM block under another name.
    using BCM = KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>;
    DBCM_DEVICE_BUILDER b;
    const int chip = b.add_node(-1, BCM("chip_t"), BCM("dev"));
    std::vector<std::string> uids = xml_ram_uids(attributes_xml());
    for (std::size_t i = 0; i < uids.size(); ++i) {
        if (i % 10 == 9) uids[i] += "_dbcm";
        b.add_node(chip, BCM("lab"), BCM(uids[i]));
    }
    o.dbcm_uids = uids;
    std::sort(o.dbcm_uids.begin(), o.dbcm_uids.end());
    for (const char* block : s_older_blocks) {
        const std::string intent = std::string(block) + "~flattened";
        b.add_direct_attribute(BCM(intent), BCM("delay"), 4);
        b.add_custom_attribute(BCM(intent), BCM("mode"), {BCM("MODE__OFF"), BCM("MODE__ON")}, BCM("MODE__OFF"));
    }
    o.dbcm = (o.dir / "device.dbcm").string();
    b.build()->write_to_pdb(o.dbcm);

    std::vector<std::string> words = {"asm",
                                      "--device",
                                      "dev",
                                      "--family",
                                      "fam",
                                      "--icd_device_name",
                                      "icd",
                                      "--icd_version",
                                      "v1",
                                      "--bcm2bits_blocks",
                                      "--dbcm_ddb",
                                      o.dbcm,
                                      "--devprog_json",
                                      o.devprog,
                                      "--functional_rbas"};
    words.insert(words.end(), o.rbas.begin(), o.rbas.end());
    for (const char* rest : {"--interblock_rbas", "NOT_AVAILABLE", "--block_rba", "NOT_AVAILABLE", "--borrow_rba",
                             "NOT_AVAILABLE", "--attributes_xml"})
        words.emplace_back(rest);
    words.push_back(attributes_xml_file().string());
    std::vector<const char*> argv;
    for (const std::string& word : words) argv.push_back(word.c_str());
    o.locator.reset(db_asmm_create_parse_locator(int(argv.size()), argv.data()));
}

const OLDER& older() {
    static OLDER s_older;
    static const bool s_filled = (fill_older(s_older), true);
    (void)s_filled;
    return s_older;
}

std::unique_ptr<ASMMDB_ITYPE_FACTORY> build_older() {
    std::unique_ptr<ASMMDB_IPARSE_FACTORY> parsers(db_asmm_create_parse_factory());
    std::unique_ptr<ASMMDB_IPARSE_CONTROL> control(parsers->get_default_control(*older().locator));
    std::unique_ptr<ASMMDB_ITYPE_FACTORY> factory(asmmdb_create_type_factory());
    control->set_parse_listener(factory->get_parse_listener_cstr());
    control->execute();
    return factory;
}

void BM_asmm_older_default_control(benchmark::State& state) {
    const OLDER& o = older();
    for (auto _ : state) {
        std::unique_ptr<ASMMDB_ITYPE_FACTORY> factory = build_older();
        state.PauseTiming();
        factory.reset();
        db_asmm_util_set_symbols(nullptr);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * attributes_xml().size()));
    state.counters["rbas"] = double(o.rbas.size());
}

void BM_asmm_older_lower_bound(benchmark::State& state) {
    const OLDER& o = older();
    const std::string& text = attributes_xml();
    xercesc::XMLPlatformUtils::Initialize();
    for (auto _ : state) {
        std::unique_ptr<xercesc::SAX2XMLReader> reader(xercesc::XMLReaderFactory::createXMLReader());
        reader->setFeature(xercesc::XMLUni::fgSAX2CoreValidation, false);
        reader->setFeature(xercesc::XMLUni::fgSAX2CoreNameSpaces, true);
        xercesc::DefaultHandler handler;
        reader->setContentHandler(&handler);
        reader->setErrorHandler(&handler);
        xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(text.data()), text.size(), "attributes");
        reader->parse(source);
        std::size_t words = 0;
        for (const std::string& rba : o.rbas) {
            std::ifstream in(rba, std::ios::binary);
            std::string word;
            while (in >> word) ++words;
        }
        benchmark::DoNotOptimize(words);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * text.size()));
}

// The check's report goes to standard output: into a null stream here.
struct NULL_COUT {
    std::ofstream m_null{"/dev/null"};
    std::streambuf* m_saved = std::cout.rdbuf(m_null.rdbuf());
    ~NULL_COUT() { std::cout.rdbuf(m_saved); }
};

void BM_asmm_check_consistency(benchmark::State& state) {
    const OLDER& o = older();
    std::unique_ptr<ASMMDB_ITYPE_FACTORY> factory = build_older();
    for (auto _ : state) {
        NULL_COUT quiet;
        db_asmm_check_consistency(*factory, *o.locator);
    }
    factory.reset();
    db_asmm_util_set_symbols(nullptr);
    state.counters["uids"] = double(o.dbcm_uids.size());
}

// The UIDs the check compares the configuration device's with: those of
// the model's blocks (a RAM instance whose type is no block type of the
// model places no block), ascending.
std::vector<std::string> model_uids() {
    std::unique_ptr<ASMMDB_ITYPE_FACTORY> factory = build_older();
    std::vector<std::string> uids = ASMMDB_CONSISTENT_DBCM(*factory, "dev").get_uids("dev");
    factory.reset();
    db_asmm_util_set_symbols(nullptr);
    return uids;
}

void BM_asmm_check_set_difference(benchmark::State& state) {
    const OLDER& o = older();
    static const std::vector<std::string> s_model_uids = model_uids();
    const std::vector<std::string>& model = s_model_uids;
    for (auto _ : state) {
        std::vector<std::string> only_dbcm, only_model;
        std::set_difference(o.dbcm_uids.begin(), o.dbcm_uids.end(), model.begin(), model.end(),
                            std::back_inserter(only_dbcm));
        std::set_difference(model.begin(), model.end(), o.dbcm_uids.begin(), o.dbcm_uids.end(),
                            std::back_inserter(only_model));
        benchmark::DoNotOptimize(only_dbcm.data());
        benchmark::DoNotOptimize(only_model.data());
    }
    state.counters["uids"] = double(o.dbcm_uids.size());
    state.counters["model_uids"] = double(model.size());
}

}  // namespace

BENCHMARK(BM_asmm_rba_functional_read)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_asmm_rba_split_words)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_asmm_rba_replay_bin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_asmm_floorplan_read)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_asmm_floorplan_text_format)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_asmm_attributes_xml_read)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_asmm_attributes_xml_sax)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_asmm_older_default_control)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_asmm_older_lower_bound)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_asmm_check_consistency)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_asmm_check_set_difference)->Unit(benchmark::kMillisecond);
