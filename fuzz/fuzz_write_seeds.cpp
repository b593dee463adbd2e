// Writes the fuzz harnesses' starting corpora: valid files of every format,
// made by the system's own writers wherever it has one (the persistence
// service, the routing model handler and its routing-constraints library,
// the design database's commit, the project manager's store, the timing
// netlist's model handlers, the timing-builder data's archive saves, the
// timing netlist's save, the tool's replay log, the database-information
// writer and the project-database service).
//
//     fuzz_write_seeds <folder>        writes <folder>/<harness>/<seed>
//
// The atoms of the stored netlists are of classes this tree persists
// (boundary ports, blackboxes, the family's RAM atoms); the routing is laid
// over test atoms, as the routing tests lay it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <sqlite3.h>

#include "ddb/asmmdb/asmmdb.h"
#include "ddb/asmmdb/test/asmmdb_test_description.h"

#include "bench/bench_dcalc_block.h"
#include "ddb/dcalc/dcalc_netlist_parser.h"
#include "ddb/dcalc/dcalc_timing_database.h"
#include "ddb/dcalc/dcalc_tool_command_call.h"
#include "ddb/dcalc/test/dcalc_liberty_test_util.h"
#include "ddb/dcalc/test/dcalc_pdb_test_model.h"
#include "ddb/dcalc/test/dcalc_timing_netlist_test_model.h"
#include "ddb/dspf/dspf_mcf_builder.h"
#include "ddb/dspf/test/dspf_mdb_test_support.h"
#include "ddb/dspf/test/dspf_delay_test_builder.h"
#include "ddb/dspf/test/dspf_port_name_fixture.h"
#include "ddb/fdi/test/fdi_sampled_body.h"
#include "ddb/fdi/test/fdi_test_device.h"
#include "ddb/dspf/test/dspf_route_info_access.h"
#include "ddb/tbld/tbld_constants_interface.h"
#include "ddb/tbld/tbld_corner_mapping.h"
#include "ddb/tbld/tbld_scaling_interface.h"
#include "db/cdb_atom/cdb_atom_blackbox.h"
#include "db/cdb_atom/cdb_atom_boundary_port.h"
#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "db/cdb_atom/test/cdb_atom_test_atoms.h"
#include "db/cdb_re/cdb_re_netlist.h"
#include "db/cdb_re/cdb_re_routing_model.h"
#include "db/cdb_re/cdb_re_routing_sys.h"
#include "db/u2b2/u2b2_cfg_db_manager.h"
#include "db/u2b2_generic/u2b2_generic_convert.h"
#include "db/u2b2_generic/u2b2_generic_database_impl.h"
#include "fuzz/fuzz_routing.h"
#include "ktl/ktl_bool_vector.h"
#include "ktl/ktl_hash_set_lite.h"
#include "ktl/ktl_zstream.h"
#include "platform/acf/acf_manager.h"
#include "platform/acf/acf_project_file.h"
#include "platform/cfg/cfg.h"
#include "platform/cmp/cmp_facade.h"
#include "platform/dbm/dbm_info.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "suite/fam/fam_ram_atom.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/hdb/hdb_name_mgr.h"
#include "platform/hdb/hdb_namespace.h"
#include "suite/khd/khd.h"
#include "platform/ksym/ksym.h"
#include "platform/msg/msg.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_stl.h"
#include "platform/pdb/test/pdb_round_trip.h"
#include "platform/pdb/kdb_model_handler.h"
#include "platform/pdb/kdb_service.h"
#include "platform/pdb/pdb_thunk.h"
#include "tsm/tdb/tdb_corner.h"
#include "tsm/tdb/tdb_corner_manager.h"
#include "tsm/tdb/tdb_models.h"
#include "tsm/tdb/tdb_netlist.h"
#include "tsm/tdb/tdb_xml_reader.h"

namespace {

namespace fs = std::filesystem;
using SEG = PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>;
using BYTES = std::vector<std::uint8_t>;

// Root of the output tree, set once by main from its only argument before the first writer runs.
// Both forms of put build their paths below it, and write_liberty_seeds also keeps a temporary
// file directly in it.
fs::path s_out;

// Makes the harness folder on demand and truncates, so a second run, or a second put under the
// same two names, replaces the earlier seed without notice; names within one harness must
// therefore differ. The stream is tested once, after the write: a failed open leaves the stream in
// its failed state, so that single test reports it as well.
void put(const std::string& harness, const std::string& name, const BYTES& bytes) {
    fs::create_directories(s_out / harness);
    std::ofstream out(s_out / harness / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + (s_out / harness / name).string());
}
// Copies the whole string by its length, so zero bytes inside the text reach the file and no
// terminator is added. Several seeds rely on this, as they join parts with NUL bytes or begin with
// a selector byte of 0.
void put(const std::string& harness, const std::string& name, const std::string& text) {
    put(harness, name, BYTES(text.begin(), text.end()));
}
// Binary mode keeps CR LF pairs and zero bytes as they are on disk. A file that cannot be opened
// throws, which ends the whole run in main, while an empty file gives an empty vector. Callers
// have to finish and close their writer first, since this reads whatever is on disk at the moment
// of the call.
BYTES file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return BYTES(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
// A stream behind one leading byte that says whether it records transfer kinds.
BYTES with_kinds_byte(const BYTES& stream, bool kinds, std::uint8_t selector = 0) {
    // Bit 0 carries the kinds flag and the selector is or-ed over it, so selectors have to be
    // even. For example selector 4 with kinds gives the byte 5 and without kinds 4; an odd
    // selector would read as kinds recorded in both cases.
    BYTES out{static_cast<std::uint8_t>(selector | (kinds ? 1 : 0))};
    out.insert(out.end(), stream.begin(), stream.end());
    return out;
}
// PDB_XFR_PTR_FUNC does not carry the root's type, so the compiler cannot check that xfr and root
// belong together; the caller has to pair them. The routing seeds, for instance, pass a
// CDB_RE_ROUTING with the function made for CDB_RE_ROUTING_THUNK.
template <class T>
BYTES stream_of(PDB_XFR_PTR_FUNC xfr, T* root, bool kinds) {
    return pdb_write_stream(xfr, root, kinds, "seed");
}

// meta and bcm differ only in the namespace id the symbol is taken from. make_netlist uses meta
// for the A2C mappings of terminals, and bcm for the metadata and the LUT mask of the RAM atom.
KSYM meta(const char* name) { return KSYM::use(KSYM::from_id(KSYM_NAMESPACE_ATOM_METADATA), name); }
KSYM bcm(const char* name) { return KSYM::use(KSYM::from_id(KSYM_NAMESPACE_BCM), name); }

// ---------------------------------------------------------------- atom netlists
// in (boundary port) -> ram.a, bb.a ; bb.q -> out (boundary port) ; a LUT RAM
// unconnected; A2C annotations, regions, register records and flags.
std::unique_ptr<CDB_ATOM_NETLIST> make_netlist(HDB_NAMESPACE* ns) {
    // Returns a fresh netlist that the caller owns, so each call gives an independent copy of the
    // same design. The atoms are made with plain new and handed over through add_node; nothing
    // here deletes them. The namespace is only borrowed and has to outlive the result, which is
    // why write_atom_seeds declares it before the netlist.
    auto n = std::make_unique<CDB_ATOM_NETLIST>();
    if (ns != nullptr) n->set_namespace(ns);
    auto* port_in = new CDB_ATOM_BOUNDARY_PORT();
    port_in->set_is_top_level_io(true);
    port_in->set_dup_name_id(7);
    n->add_node(port_in);
    // This output ends up with two fanouts, the RAM's data input and the blackbox's input a, so
    // the stored form has a net with more than one load. The terminal is created first and then
    // bound to its port type at index 0.
    CDB_ATOM_OTERM* const pin = port_in->create_output_term(DB_OPORT_DATAOUT);
    port_in->set_output_term_by_type(pin, DB_OPORT_DATAOUT, 0);
    pin->set_a2c_mapping(meta("A2C_OUT"), false);

    auto* ram = new FAM_RAM_ATOM(false, "rom.mif");
    n->add_node(ram);
    CDB_ATOM_ITERM* const ram_a = ram->create_input_term(DB_IPORT_DATAIN);
    pin->insert_fanout(ram_a);
    ram_a->set_a2c_mapping(meta("A2C_PORT"), false);
    ram->set_a2c_metadata(bcm("LUT_MODE"), bcm("LUT6"));
    ram->set_a2c_lutmask(bcm("LUT_MASK"), 0xF0F0ull);
    ram->set_location(static_cast<DEV_ELEMENT_ENUM>(2), 12345);
    // The second RAM takes the other value of the constructor's flag and another file name, and
    // gets no terminals, so a node without any connection is stored too.
    n->add_node(new FAM_RAM_ATOM(true, "table.hex"));

    auto* bb = new CDB_ATOM_BLACKBOX();
    n->add_node(bb);
    CDB_ATOM_ITERM* const bb_a = bb->create_input_term(DB_IPORT_DATAIN);
    CDB_ATOM_OTERM* const bb_q = bb->create_output_term(DB_OPORT_REGOUT);
    // Each call fills one side and passes null for the other: a is an input terminal only and q an
    // output terminal only. The names are those the blackbox is looked up by, independent of the
    // port types DB_IPORT_DATAIN and DB_OPORT_REGOUT given above.
    bb->set_port_by_name("a", bb_a, nullptr);
    bb->set_port_by_name("q", nullptr, bb_q);
    bb->set_block_name("sub_block");
    std::string p = "WIDTH", v = "8", e = "int";
    bb->set_parameter(p, v, e);
    pin->insert_fanout(bb_a);
    // Only the blackbox's input is inverted. The RAM input on the same net stays as it was, so the
    // two loads of one driver differ in this flag.
    bb_a->set_invert();

    auto* port_out = new CDB_ATOM_BOUNDARY_PORT();
    port_out->set_is_ocp_port(true);
    n->add_node(port_out);
    CDB_ATOM_ITERM* const pout = port_out->create_input_term(DB_IPORT_DATAIN);
    pout->set_usage_as(DB_IPORT_DATAIN);
    port_out->set_input_term_by_type(pout, DB_IPORT_DATAIN, 0);
    bb_q->insert_fanout(pout);

    CDB_ATOM_REGION region;
    region.name_id = 5;
    region.bbox[0] = 10;
    region.bbox[3] = 40;
    n->add_compiler_placed_region(region);
    // The verification info is initialized before the first record goes in. The register ids 11,
    // 12, 14 and 15 all differ, so a stored inversion, stuck-at or merge record can be told from
    // the others by its id alone.
    n->initialize_verification_info();
    n->record_register_inversion(11);
    n->record_stuck_at_register(12, "1'b0");
    n->record_register_merge(14, 15);
    n->set_cga_object_bool_modified_by_ace(true);
    return n;
}

void write_atom_seeds() {
    // Gives eight seeds from the loop, four as bare streams and four as archives, and one archive
    // of the empty netlist. The namespace is declared before the netlist that points to it, so it
    // is destroyed after it. The archive is opened on the base name top, and the suffix passed to
    // pdb_write_ptr makes the file top.cdb.
    constexpr PDB_XFR_PTR_FUNC xfr = &pdb_xfr_ptr_func<SEG, CDB_ATOM_NETLIST>;
    std::unique_ptr<HDB_NAMESPACE> ns(HDB_NAMESPACE::create("top", "top"));
    std::unique_ptr<CDB_ATOM_NETLIST> full = make_netlist(ns.get());
    CDB_ATOM_NETLIST empty;
    const FIO_TEMP_DIR dir("dd_fuzz_seed_archives");
    PDB_ARCHIVE archive;
    archive.open((dir / "top").string().c_str());
    for (const bool kinds : {false, true}) {
        const std::string k = kinds ? "_kinds" : "";
        put("atom_stream", "netlist" + k, with_kinds_byte(stream_of(xfr, full.get(), kinds), kinds));
        put("atom_stream", "empty" + k, with_kinds_byte(stream_of(xfr, &empty, kinds), kinds));
        // A bare stream gets the kinds flag as an argument of stream_of, but pdb_write_ptr has no
        // such argument, so for the archives the setting has to carry it. It is set and refreshed
        // ahead of the two archive writes of this pass.
        cfg_set_value("pdb_record_transfer_kinds", kinds ? "on" : "off");
        cfg_refresh_all();
        for (const CLW_COMPRESSION_TYPE storage : {CLW_COMPRESSION_NONE, CLW_COMPRESSION_LZMA}) {
            // pdb_write_ptr takes the address of a root pointer, not the root itself, hence the
            // local variable. Every pass writes the same top.cdb, so its bytes have to be read
            // back before the next write replaces them.
            const CDB_ATOM_NETLIST* root = full.get();
            pdb_write_ptr(archive, "", ".cdb", xfr, &root, 32768, 0, storage);
            put("archive", std::string(storage == CLW_COMPRESSION_NONE ? "netlist_plain" : "netlist_xz") + k,
                file_bytes(dir / "top.cdb"));
        }
    }
    // The empty netlist goes through the same open archive and replaces top.cdb once more. The
    // setting still holds the loop's last value, on, at this point and is cleared just after.
    const CDB_ATOM_NETLIST* root = &empty;
    pdb_write_ptr(archive, "", ".cdb", xfr, &root, 32768, 0, CLW_COMPRESSION_NONE);
    put("archive", "empty_plain", file_bytes(dir / "top.cdb"));
    // Puts the process-wide setting back, so the writers that run later in the same process begin
    // from its default.
    cfg_clear_value("pdb_record_transfer_kinds");
    archive.close();
}

// ---------------------------------------------------------------- routing
// src.q -> e5 -> e7 -> a.d ; e5 -> virtual -> b.d ; e9 -> e11
struct ROUTED_DESIGN {
    // The order of the members matters. The constructor uses the namespace and the netlist, and
    // destruction runs backwards, so the netlist goes before the namespace it refers to, and both
    // go before the device.
    DYGR_SCOPED_DEVICE device;
    std::unique_ptr<HDB_NAMESPACE> ns{HDB_NAMESPACE::create("rev", "top")};
    CDB_ATOM_NETLIST netlist;
    CDB_ATOM_NODE* src = nullptr;
    CDB_ATOM_NODE* a = nullptr;
    CDB_ATOM_NODE* b = nullptr;

    // Builds the logical net that route() then lays wires for: one driver, src.q, with the two
    // loads a.d and b.d. The routing's source and sinks are these same terminals, so a change of
    // the fanouts here has to be matched there.
    ROUTED_DESIGN() {
        netlist.set_namespace(ns.get());
        src = add_ff("src");
        a = add_ff("a");
        b = add_ff("b");
        q(src)->insert_fanout(d(a));
        q(src)->insert_fanout(d(b));
    }
    // d and q look up a flip-flop's data input and registered output, each at index 0. They are
    // static and keep nothing, so they serve the constructor, add_ff and route alike.
    static CDB_ATOM_ITERM* d(CDB_ATOM_NODE* ff) { return ff->get_input_term_by_type(DB_IPORT_DATAIN, 0); }
    static CDB_ATOM_OTERM* q(CDB_ATOM_NODE* ff) { return ff->get_output_term_by_type(DB_OPORT_REGOUT, 0); }
    // Names both the atom and its output terminal: add_ff("src") makes an atom src whose output is
    // named src_q in the same namespace. The returned pointer is borrowed, as the atom is added to
    // the netlist.
    CDB_ATOM_NODE* add_ff(const char* name) {
        CDB_ATOM_NODE* ff = cdb_atom_test::add_named_atom(netlist, *ns, cdb_atom_test::make_ff(), name);
        q(ff)->set_instance_name(HDB_INSTANCE_NAME::create_name(
            ns->get_action_pt_tree(), (std::string(name) + "_q").c_str(), 0, 0, ns->get_source_components(), true));
        return ff;
    }
    // Keeps no state of its own, so it can fill several routings from one design;
    // write_routing_seeds calls it for a bare routing and again for the one inside the model. The
    // netlist is attached first, since the source and the sinks are given as its terminals. In the
    // last line INVALID_ID as the parent starts a separate tree, 9 with the child 11, which has
    // neither source nor sink.
    void route(CDB_RE_ROUTING& r) {
        r.attach_atom_netlist(&netlist, CDB_TRAVERSE::LOCAL);
        const int root = r.insert_source(q(src)).first;
        const int e5 = r.append_child(root, 5);
        r.insert_sink(r.append_child(e5, 7), d(a));
        r.insert_sink(r.insert_virtual_sink(e5), d(b));
        r.append_child(r.append_child(KGL::INVALID_ID, 9), 11);
    }
};

void write_routing_seeds() {
    // Declared first so that it outlives the routings and the model below, which refer to its
    // netlist and terminals.
    ROUTED_DESIGN design;
    CDB_RE_ROUTING routing;
    design.route(routing);
    CDB_RE_ROUTING empty;
    KTL_HASH_SET_LITE<unsigned int> gids;
    for (unsigned g : {0x80000005u, 0x80000007u, 0x8000000Bu}) gids.insert(g);
    std::vector<CDB_PWR_TILE_SETTING_ENUM> tiles{CDB_PWR_TILE_SETTING_ENUM(0), CDB_PWR_TILE_SETTING_ENUM(3),
                                                 CDB_PWR_TILE_SETTING_ENUM(1)};
    // 37 entries do not fill a whole number of 32-bit words, and the set ones are index 1 and
    // index 36, the last. A reader that drops the partly filled tail would lose the second of
    // them.
    KTL_BOOL_VECTOR usage(37, false);
    usage.set(1, true);
    usage.set(36, true);
    // The first byte of these streams holds the root's type in its upper bits and kinds in bit 0:
    // 0 or 1 for a store, 2 or 3 for the gid set, 4 or 5 for the tile settings, 6 or 7 for the
    // tile usage. With the empty store that makes five seeds in each pass, ten in all.
    for (const bool kinds : {false, true}) {
        const std::string k = kinds ? "_kinds" : "";
        put("routing_store", "store" + k,
            with_kinds_byte(stream_of(&pdb_xfr_ptr_func<SEG, CDB_RE_ROUTING_THUNK>, &routing, kinds), kinds, 0));
        put("routing_store", "empty_store" + k,
            with_kinds_byte(stream_of(&pdb_xfr_ptr_func<SEG, CDB_RE_ROUTING_THUNK>, &empty, kinds), kinds, 0));
        put("routing_store", "gid_set" + k,
            with_kinds_byte(stream_of(&pdb_xfr_ptr_func<SEG, CDB_RE_GID_SET_THUNK>, &gids, kinds), kinds, 2));
        put("routing_store", "tile_settings" + k,
            with_kinds_byte(stream_of(&pdb_xfr_ptr_func<SEG, CDB_RE_TILE_SETTINGS_THUNK>, &tiles, kinds), kinds, 4));
        put("routing_store", "tile_usage" + k,
            with_kinds_byte(stream_of(&pdb_xfr_ptr_func<SEG, CDB_RE_BOOL_VECTOR_THUNK>, &usage, kinds), kinds, 6));
    }

    // The model, as an archive and in its bak form (plain and compressed).
    const FIO_TEMP_DIR dir("dd_fuzz_seeds");
    // The handler hands out its model through a base pointer, and the cast relies on it having
    // made a CDB_ROUTING_MODEL. The path only needs a name here, as the files are written to
    // explicit places.
    CDB_ROUTING_MODEL_HANDLER handler;
    KDB_PATH path;
    path.set_name("routing");
    std::unique_ptr<CDB_ROUTING_MODEL> model(dynamic_cast<CDB_ROUTING_MODEL*>(handler.create_new_model(path)));
    // The netlist is lent: it is a member of design, which is declared earlier and so lives longer
    // than the model. The routing, the tile settings and the tile usage are instead allocated for
    // the model alone, the last two as copies of the values streamed above.
    model->m_netlist = &design.netlist;
    model->m_routing = new CDB_RE_ROUTING();
    design.route(*model->m_routing);
    // Network 0 becomes a forest of two trees, 5 with the child 7 and a lone 9, and network 2 gets
    // the single root 11. Network 1 is left as created, so filled and untouched networks stand
    // side by side in the file.
    KGL::FOREST<int, int>& blc = *model->m_networks[0];
    blc.append_child(blc.insert_root(5), 7);
    blc.insert_root(9);
    model->m_networks[2]->insert_root(11);
    model->m_tile_settings = new std::vector<CDB_PWR_TILE_SETTING_ENUM>(tiles);
    model->m_tile_usage = new KTL_BOOL_VECTOR(usage);
    model->m_dangling_wires = {5, 12};
    // Only the first character of level is looked at: 3 turns the transfer kinds on and adds the
    // suffix _kinds, 0 turns them off. Both passes write the same file, which is therefore read
    // before the next pass.
    for (const char* level : {"0", "3"}) {
        cfg_set_value("pdb_record_transfer_kinds", level[0] == '3' ? "on" : "off");
        cfg_refresh_all();
        const fs::path file = dir / "top.routing.cdb";
        if (!handler.write_model_to_file(model.get(), KDB_FILE(file.string()), false)) {
            throw std::runtime_error("cannot write the routing model");
        }
        put("routing_model", std::string("model") + (level[0] == '3' ? "_kinds" : ""), file_bytes(file));
    }
    cfg_clear_value("pdb_record_transfer_kinds");
    // Written after the setting is cleared, so at its default. The result of the write is not
    // tested here, but with no file made file_bytes throws on the next line.
    std::unique_ptr<CDB_ROUTING_MODEL> empty_model(dynamic_cast<CDB_ROUTING_MODEL*>(handler.create_new_model(path)));
    handler.write_model_to_file(empty_model.get(), KDB_FILE((dir / "empty.cdb").string()), false);
    put("routing_model", "empty_model", file_bytes(dir / "empty.cdb"));

    // The setting disables compression, so its value is the reverse of the flag: compressed true
    // sets it to off. The last argument of write_model_to_file is true here, which asks for the
    // bak form; the handler is given the name top.routing.cdbx and leaves several files beside it,
    // one for each suffix below.
    for (const bool compressed : {false, true}) {
        cfg_set_value("katm_disable_compression", compressed ? "off" : "on");
        cfg_refresh_all();
        if (!handler.write_model_to_file(model.get(), KDB_FILE((dir / "top.routing.cdbx").string()), true)) {
            throw std::runtime_error("cannot write the routing model's bak form");
        }
        BYTES joined;
        // The order of this array is the order of the parts in the joined seed, so it has to agree
        // with the order in which the harness splits its input.
        const char* const suffixes[] = {".blc", ".crf", ".fcd", ".dangling_wires"};
        for (const char* suffix : suffixes) {
            const BYTES bytes = file_bytes(dir / (std::string("top.routing") + suffix));
            // Compares pointers, not texts, which works because suffix is copied from the same
            // array. The separator goes before each part but the first, so four parts are joined
            // by three separators and the seed neither begins nor ends with one.
            if (suffix != suffixes[0])
                joined.insert(joined.end(), FUZZ::BAK_FILE_SEPARATOR.begin(), FUZZ::BAK_FILE_SEPARATOR.end());
            joined.insert(joined.end(), bytes.begin(), bytes.end());
            // Each part is also a seed of its own, named by its form and suffix, for example
            // gz.blc or plain.crf. Two passes over four suffixes make eight of them next to the
            // two joined ones.
            put("routing_constraints", std::string(compressed ? "gz" : "plain") + suffix, bytes);
        }
        put("routing_model_bak", compressed ? "bak_gz" : "bak_plain", joined);
    }
    cfg_clear_value("katm_disable_compression");
}

// ram -> ff_a, ff_b as routing-element atoms, with an implicit LEIM map.
void write_re_netlist_seeds() {
    // The device comes first, so it is there for every location made below and is destroyed last.
    DYGR_SCOPED_DEVICE device;
    CDB_ATOM_NETLIST netlist;
    CDB_ATOM_NODE* ram = new cdb_atom_test::TEST_ATOM(CDB_ATOM_WYVERNEL_RAM_BLOCK_ENUM);
    netlist.add_node(ram);
    CDB_ATOM_OTERM* out0 = cdb_atom_test::add_bus_output(ram, 0);
    CDB_ATOM_OTERM* out1 = cdb_atom_test::add_bus_output(ram, 1);
    CDB_ATOM_NODE* ff_a = cdb_atom_test::make_ff();
    CDB_ATOM_NODE* ff_b = cdb_atom_test::make_ff();
    netlist.add_node(ff_a);
    netlist.add_node(ff_b);
    CDB_ATOM_ITERM* d_a = ff_a->get_input_term_by_type(DB_IPORT_DATAIN, 0);
    CDB_ATOM_ITERM* d_b = ff_b->get_input_term_by_type(DB_IPORT_DATAIN, 0);
    // The connections are crossed on purpose of the index: output 1 drives the first flip-flop and
    // output 0 the second, so a reader that confuses the bus index with the order of insertion
    // ends up with the wrong pairs.
    out1->insert_fanout(d_a);
    out0->insert_fanout(d_b);

    // create_atom is given a plain pointer to its location, so the locations have to stay put and
    // stay alive. Holding each in its own unique_ptr keeps its address when the vector grows, and
    // the vector is declared before the routing-element netlist, so it is destroyed after it.
    std::vector<std::unique_ptr<CDB_RE_DEV_LOCATION>> locations;
    const auto atom = [&](CDB_ATOM_NODE* a, int gid) {
        locations.push_back(std::make_unique<CDB_RE_DEV_LOCATION>(dygr_make_gid_from_router_id(gid)));
        return CDB_RE_NETLIST::create_atom(a, locations.back().get());
    };
    CDB_RE_NETLIST re;
    re.set_associated_atom_netlist(&netlist);
    CDB_RE_ATOM* re_ram = atom(ram, 101);
    CDB_RE_ATOM* re_a = atom(ff_a, 102);
    CDB_RE_ATOM* re_b = atom(ff_b, 103);
    // These connections repeat the atom netlist's fanouts with the same bus indexes, 1 to the
    // first flip-flop and 0 to the second. Both descriptions go into one file, so they have to be
    // changed together.
    CDB_RE_NETLIST::connect_nodes(re_ram, DB_OPORT_PORTADATAOUT, 1, re_a, DB_IPORT_DATAIN, 0);
    CDB_RE_NETLIST::connect_nodes(re_ram, DB_OPORT_PORTADATAOUT, 0, re_b, DB_IPORT_DATAIN, 0);
    // Runs once the connections stand, as it follows them from the atom it is given. It is called
    // for each of the three atoms, so none depends on being reached from another.
    re.recursively_add_nodes_linked_to_re(re_ram);
    re.recursively_add_nodes_linked_to_re(re_a);
    re.recursively_add_nodes_linked_to_re(re_b);
    // The map is keyed by the input terminals of the atom netlist, not by the routing-element
    // atoms, and the two entries hold different indexes, 4 and 12.
    re.set_implicit_leim_index(d_a, 4);
    re.set_implicit_leim_index(d_b, 12);
    CDB_RE_NETLIST empty;
    constexpr PDB_XFR_PTR_FUNC xfr = &pdb_xfr_ptr_func<SEG, CDB_RE_NETLIST>;
    for (const bool kinds : {false, true}) {
        const std::string k = kinds ? "_kinds" : "";
        put("re_netlist", "netlist" + k, with_kinds_byte(stream_of(xfr, &re, kinds), kinds));
        put("re_netlist", "empty" + k, with_kinds_byte(stream_of(xfr, &empty, kinds), kinds));
    }
}

// ---------------------------------------------------------------- text files
void write_project_seeds() {
    // Everything happens in one scratch project. The settings file is written first, in a block of
    // its own so that it is closed before the project is used; later the settings manager stores
    // over the same top.ksf.
    const FIO_TEMP_DIR dir("dd_fuzz_seed_project");
    { std::ofstream(dir / "top.ksf") << "FAMILY=Jadeon\nDEVICE=SYN_J300_C1\n"; }
    // The design database's index and snapshot, by its own commit.
    CMP_FACADE facade(dir.string(), "top", "top");
    // The design database root is shared by the whole process. It is reset before the facade is
    // bound, so nothing from earlier use remains, and again after the commits; db is owned by it
    // and must not be used after that second reset.
    KHD_ROOT& root = KHD_ROOT::get();
    root.reset();
    if (!root.bind_facade(&facade)) throw std::runtime_error("cannot bind the design database");
    KHD_DATABASE* db = root.get_design("")->get_database();
    db->set_compiled_for("top", DEV_FAMILY_JADEON, "SYN_J300_C1");
    db->get_current_view()->get_revision_namespace()->set_compile_status(4, true);
    // The two source files cover a relative name with a folder and a blank, carrying a digest and
    // a time stamp, and an absolute name with neither set.
    KHD_SOURCE_FILE* mif = db->add_source_file("mem/ram a.mif", HDB_SOURCE_FILE_TYPE_MIF);
    mif->set_md5_digest("0123456789abcdef0123456789abcdef");
    mif->set_time_stamp(1700000000);
    db->add_source_file("/abs/rom.hex", HDB_SOURCE_FILE_TYPE_HEX);
    // The netlist is made in the design's own namespace, not in a private one, because it is
    // stored as part of that design. The state takes over the unique_ptr, so nothing is left here
    // to free.
    db->get_partition("|")
        ->get_state(KHD_PARTITION::s_unspecified)
        ->set_atom_netlist(make_netlist(db->get_design_namespace()));
    // Commits twice in a row, and both have to succeed; after a failed first commit the second is
    // not tried. The files read below are the index as it stands after both and the files of
    // snapshot 1.
    if (!db->commit() || !db->commit()) throw std::runtime_error("cannot commit the seed design");
    root.reset();
    // Leaves no current device behind for the writers that run after this one and set up devices
    // of their own.
    DMGR_UTILITY::set_current_device(nullptr);
    const BYTES index = file_bytes(dir / "db" / "design.khd");
    // The harness gets one input, so the index and the snapshot are joined with a single zero byte
    // between them. The next seeds give the index alone, with no zero byte, and an index text that
    // lists two snapshots and brings neither.
    BYTES joined = index;
    joined.push_back(0);
    const BYTES snapshot = file_bytes(dir / "db" / "snapshot_1.khd");
    joined.insert(joined.end(), snapshot.begin(), snapshot.end());
    put("khd", "index_and_snapshot", joined);
    put("khd", "index", index);
    put("khd", "index_then_no_snapshot", std::string("snapshot=1\nsnapshot=2\n"));
    // The commit stores the partition's netlist as an archive of the same kind as the ones
    // write_atom_seeds makes, so it joins the same corpus, here in the form the database itself
    // writes.
    put("archive", "partition_netlist", file_bytes(dir / "db" / "snapshot_1_p0.cdb"));

    // The project settings file, as the project manager stores it.
    ACF_REVISION_MANAGER* acf = ACF_MANAGER::get_acf_manager();
    // The manager is shared as well, so a project left open is closed first. The file is read only
    // after store and the second close, when the manager is done with it.
    acf->close_project();
    if (!acf->open_project(dir.string(), "top", "top", false, true, true, true, true, true)) {
        throw std::runtime_error("cannot open the seed project");
    }
    acf->set_value(ACF_VARIABLE_TYPE_ENUM(963), "NORMAL");
    if (!acf->store(false, false)) throw std::runtime_error("cannot store the seed settings");
    acf->close_project();
    put("ksf", "stored", file_bytes(dir / "top.ksf"));
    // Keys given as numbers, once with blanks around the equals sign and once without, then an
    // empty line and a line that has no equals sign at all.
    put("ksf", "by_number", std::string("# revision settings\n383 = Jadeon\n707=SYN_J300_P1\n\nno equals sign\n"));
    // Assignments with options before the value. The -from text stands in the file as \"a
    // \\\"b\\\\\" in C++ spelling, which is an escaped quote inside it and an escaped backslash
    // right before the closing quote; a reader that takes that last quote for an escaped one runs
    // on past the end of the option.
    put("ksf", "assignments",
        std::string("FAMILY=Jadeon\n@global SYNTHESIS_SEED -entity \"top\" -section \"s\" -comment \"c\" = 3\n"
                    "@instance CREATED_FROM -to \"top|u1\" -from \"a \\\"b\\\\\" = u0\n"));

    // The project file, as the project manager writes it, and by hand.
    std::string error;
    // The project lists three revisions, one with a dot in its name, and marks fast as the active
    // one. The reason for a failure comes back in error and is passed on in the exception.
    if (!acf_write_project_file((dir / "top.kpf").string(), ACF_PROJECT_FILE{{"top", "fast", "r.2"}, "fast"}, error))
        throw std::runtime_error("cannot write the seed project file: " + error);
    put("kpf", "written", file_bytes(dir / "top.kpf"));
    // Written by hand with CR LF ends, a comment and an empty line, two revisions and no line for
    // the active one.
    put("kpf", "crlf_no_active", std::string("# by hand\r\nKPF_VERSION=1\r\n\r\nREVISION=top\r\nREVISION=b\r\n"));
}

void write_kar_info_seeds() {
    // The three texts differ in what a reader finds under kpf: a relative file name, an absolute
    // path with a blank in it next to a nested list it has to step over, and no key at all because
    // the top level is an array.
    put("kar_info", "relative", std::string("{\n  \"kpf\": \"top.kpf\",\n  \"version\": \"1.2\"\n}\n"));
    put("kar_info", "absolute", std::string("{\"kpf\": \"/work/p q/top.kpf\", \"files\": [\"a.v\", {\"n\": 1}]}"));
    put("kar_info", "not_an_object", std::string("[\"kpf\", \"top.kpf\"]"));
}

void write_revision_summary_seeds() {
    // The first value contains colons of its own, so only the first colon of a line may split it.
    // The text also has an indented key, a line with no colon, a line whose key is empty, and a
    // last line that is not ended.
    put("revision_summary", "keyed",
        std::string("Flow Status : Successful - Tue Dec 29 12:30:05 2026\nFamily : Brava\n\n   Total pins : 12 / 300\n"
                    "no colon here\n:empty key\nLast: no newline"));
    // The same keys, Type and Slack, come once in each of two groups parted by an empty line, so a
    // plain map from key to value would keep only one of them. Only the first group has a TNS
    // line.
    put("revision_summary", "timing_groups",
        std::string("Type  : Setup 'clk'\nSlack : 0.250\nTNS : 0.000\n\nType  : Hold 'clk'\nSlack : 0.100\n"));
    // The first line is 306 characters long, six of Key and its colon and 300 letters, and is
    // followed by a short one, so it matters what a reader does with the rest of a line that is
    // longer than its buffer.
    put("revision_summary", "long_line", "Key : " + std::string(300, 'v') + "\nAfter : unread\n");
}

void write_flow_report_seeds() {
    // A table as the report prints it: frame lines of plus and minus signs, and cells between
    // semicolons.
    put("flow_report", "summary",
        std::string("+------------------+\n; Flow Summary ;\n+------------------+\n"
                    "; Flow Status ; Successful - Tue Dec 29 12:30:05 2026 ;\n; Met timing ; Yes ;\n"
                    "; Timing Models ; Final ;\n"));
    // The same rows without frame lines. The Met timing row has no closing semicolon, and the last
    // row has no line end.
    put("flow_report", "unterminated", std::string("; Flow Summary ;\n; Met timing ; No\n; Timing Models ; Final ;"));
}

void write_description_store_seeds() {
    put("description_store", "lines", std::string("REVISION_DESCRIPTION=1\n|first line\n|\n|tab\\x09 and \\\\\n"));
    put("description_store", "damaged", std::string("REVISION_DESCRIPTION=1\n|ok\nno bar\n"));
}

void write_text_seeds() {
    // One setting of each value form: a word, an integer, a quoted text with blanks, a number with
    // an exponent, and a key with nothing after the equals sign.
    put("settings", "typed",
        std::string("# a comment line\ncdb_verbose = on\n"
                    "get_port_type_max_size_for_linear_search = 16\n"
                    "some_text = \"value with spaces\"\nratio = 2.5e-3\nempty =\n"));
    // Starts with the UTF-8 byte order mark and mixes CR LF with plain ends. A hex escape runs on
    // as long as hex digits follow: \xBF ends here because the next letter is m, but a first key
    // beginning with a to f would be swallowed by it and the literal would have to be split.
    put("settings", "bom_crlf_malformed",
        std::string("\xEF\xBB\xBFmsg_debug_level = 2\r\nmsg_debug_level_CDB_ATOM=3\r\nno equals\n = x\n"
                    "bad name = 1\nq = \"unterminated\n"));
    // Fields are parted by tabs, and the text escapes tab, backslash and line feed, so each
    // message stays on one line. Among the lines are one ended by CR LF, one with the id
    // 4294967295, the largest 32-bit unsigned value, and one whose text is empty although its last
    // tab is there.
    put("msgfile", "messages",
        std::string("KMSG 1\n# an earlier run\n\n1\t20030\tIKEXE_START_BANNER_PRODUCT\tRunning design_db_tool\n"
                    "2\t16579\tIKATM_NO_ACTION\tNo action: a tab\\there and a \\\\ backslash\\nand a line\r\n"
                    "5\t12\tX_1\tcritical\n0\t4294967295\tE\terror text\n4\t0\tEXTRA\t\n"));
    // The escape \q is none of those used in the seed above, and it stands in an otherwise
    // complete message line.
    put("msgfile", "bad_escape", std::string("KMSG 1\n1\t1\tA\tbad \\q escape\n"));
    // The layout of Linux's /proc/buddyinfo: eleven counts for each zone, where column k counts
    // free blocks of 2 to the power k pages. The last count of the DMA zone, 3, thus stands for 3
    // x 1024 pages, more than all the columns before it together.
    put("buddy_info", "two_zones",
        std::string(
            "Node 0, zone      DMA      0      0      0      0      0      0      0      0      1      1      3\n"
            "Node 0, zone   Normal  22160  10676   3911    598    244    121     35     22     10      0     13\n"));
    // A count that is not a number, a line that names no node, and a full row of eleven counts
    // whose tenth, twenty nines, is above 18446744073709551615 and so does not fit an unsigned
    // 64-bit integer.
    put("buddy_info", "odd",
        std::string("Node 0, zone Normal 1 2 x\nfree: 3\nNode 1, zone Movable 0 0 0 0 0 0 0 0 0 "
                    "99999999999999999999 5\n"));
    put("mif", "rom_init.mif", std::string("0:00;1:11;2:22;3:33\n"));
    // The checksum of the data record is right: length 04 and the data 01 to 04 add up to 0E, and
    // F2 brings the sum to 00 in eight bits. The second line is the end record, 01 + FF, again 00.
    // Whoever changes a byte has to change its checksum too.
    put("mif", "coeff.hex", std::string(":0400000001020304F2\n:00000001FF\n"));
    // The address range 1 to 3 fills three words with one value; with word 0 that makes the four
    // words DEPTH declares.
    put("mif", "table.mif",
        std::string("WIDTH=8;\nDEPTH=4;\nADDRESS_RADIX=HEX;\nDATA_RADIX=HEX;\n"
                    "CONTENT BEGIN\n0 : 00;\n[1..3] : FF;\nEND;\n"));
}

// Small netlists of each construct the front end reads, a generated block of
// the library's cells, and the real netlists of the shared data when present.
void write_vfx_seeds() {
    // The first module in each of these files has to be the top, because fuzz_vfx.cpp elaborates
    // the first module name it finds. The leaf cells used in the texts, such as INV here, are
    // those its pin table defines; this one is two inverters in series.
    put("vfx", "ports_and_instances.v",
        std::string("module top(a, y);\n input a;\n output y;\n wire n;\n INV u1 (.A(a), .Y(n));\n"
                    " INV u2 (.A(n), .Y(y));\nendmodule\n"));
    // In the port list b takes the range of a, as it gives none of its own. The selects cover
    // single bits, a part of a bus (four of the eight bits of d) and a concatenation with a
    // constant.
    put("vfx", "ansi_buses_selects.v",
        std::string("module top(input wire [1:0] a, b, input [7:0] d, input [1:0] s, output y, output [1:0] z);\n"
                    " wire [1:0] n; assign z = {n[0], 1'b0};\n NAND2 g0 (.A(a[0]), .B(b[1]), .Y(n[0]));\n"
                    " MUX4 m (.D(d[3:0]), .S(s), .Y(y));\nendmodule\n"));
    // An escaped Verilog name runs up to the next blank, so the blank after \n[0] is part of the
    // syntax; without it the closing parenthesis would belong to the name. The module sub is
    // defined only after its use, and WAIVED is neither a module nor a cell of the pin table but
    // the one name the harness passes as waived.
    put("vfx", "hierarchy_escaped_inout.v",
        std::string(
            "(* keep *) module top(a, pad, y);\n input a; inout pad; output y; wire \\n[0] ;\n"
            " sub s1 (a, \\n[0] );\n IOBUF io (.A(\\n[0] ), .OE(1'b1), .PAD(pad), .Y(y));\n"
            " WAIVED w (.x(a));\nendmodule\n`define X 1\n"
            "module sub(i, o);\n input i; output o; supply0 gnd;\n DFF f (.D(i), .CK(gnd), .Q(o));\nendmodule\n"));
    // The generated block is built of the cells of bench_dcalc_block_cells, which the harness also
    // puts into its pin table.
    put("vfx", "block.v", bench_dcalc_block_make(40).verilog);
#ifdef DD_SHARED_DATA_DIR
    // This part exists only when the build defines the data folder, and a file that is absent is
    // skipped, so the corpus may differ between machines. Seeds are named by the last part of the
    // path: designs/reg1_asap7.v becomes reg1_asap7.v.
    const fs::path data = DD_SHARED_DATA_DIR;
    for (const char* name : {"designs/gcd_sky130hd.v.gz", "designs/reg1_asap7.v"}) {
        if (fs::exists(data / name)) put("vfx", fs::path(name).filename().string(), file_bytes(data / name));
    }
#endif
}

// Cell libraries of each form the Liberty reader takes, and the shared
// data's small libraries when present; stored tree text with keys, references,
// nesting, numbers and comments.
void write_record_text_seeds() {
    // Blanks around fields, a comment after a record, and a record that begins with two empty
    // fields and ends with a comma.
    put("record_text", "model.txt",
        std::string("# a block\nMODULE,lab\nPIN,lab,clk,input\n  PIN, lab ,q,output # out\n,,EDGE,,a,b,\n"));
    // The length is given because the text has a zero byte between a and b; built from the bare
    // literal the string would stop there, after 17 characters. 39 counts the whole text, so it
    // has to be recounted with every change.
    put("record_text", "odd_lines.txt", std::string("K\r\n\n   \n#only\nK,a\0b,c\nlast,no_line_feed", 39));
}

// Timing-database texts: matchers, modifiers and scaling rules, corners that
// collapse and ones that keep their full keys, and records the reader reports.
void write_timing_database_text_seeds() {
    // The first two corners differ in device and grade letter and name the same target, lab_fast,
    // while the third, at another speed, voltage and temperature, has a target of its own.
    put("timing_database_text", "full.txt",
        std::string("SCALING,labs,lab,hold,setup\nSCALING,labs,C1,cell\nSCALING,slow,n40,cell,cell\n"
                    "MODIFIER,HOLD_OFFSET,hold,1e-10,5,2e-10,5,clk,data\nMODIFIER,SETUP_OFFSET,setup,7,1e-10,7,2e-10\n"
                    "MODIFIER,SCALE,cell,1.05,1.05,1.05,1.05\nMODIFIER,OCV_SCALE,ocv,1.1,0.9,1.2,0.8\n"
                    "MATCHER,EDGE,clk,*|clk,*|q\nMATCHER,EDGE,data,*|d,*|q\n"
                    "CORNER,SYN_W100,C1,1100MV,85,lab,1,A,lab_fast\nCORNER,SYN_J300,C1,1100MV,85,lab,1,B,lab_fast\n"
                    "CORNER,SYN_W100,C6,1000MV,n40,lab,1,A,lab_cold\n"));
    // Records that are cut short or name things the text does not define, such as the place
    // nowhere. One scaling rule opens a parenthesis that is not closed. The corner at the end is
    // complete, so something valid follows the bad records.
    put("timing_database_text", "bad_records.txt",
        std::string("MATCHER,EDGE,m\nMATCHER,PATH,p,a,b\nMODIFIER,scale,x,1,1,1,1\n"
                    "MODIFIER,OFFSET,o,1,1,1,1,nowhere\nSCALING,alone\nSCALING,broken,(lab,o\n"
                    "SCALING,all,.,o,missing\nCORNER,SYN_W100,C1,1100MV,85,lab,1,A,x\n"));
    // Two pairs of corners, each at the same conditions on two devices. The lab pair leads to one
    // target, lab_fast, and the dsp pair to two, dsp_a and dsp_b, so for the second pair the
    // device is needed to tell the targets apart.
    put("timing_database_text", "corners.txt",
        std::string("# corners\nCORNER,SYN_W100,C1,1100MV,85,lab,1,A,lab_fast,m1\n"
                    "CORNER,SYN_J300,C1,1100MV,85,lab,1,B,lab_fast\n"
                    "CORNER,SYN_W100,C6,1000MV,n40,dsp,VERSION_HS,A,dsp_a\n"
                    "CORNER,SYN_J300,C6,1000MV,n40,dsp,VERSION_HS,A,dsp_b\n"));
    // A corner cut off after its second field, one with stars in place of the device and the
    // grade, and at the end two corners that agree in every field but the target, x against y.
    put("timing_database_text", "reported.txt",
        std::string("CORNER,SYN_W100,C1\nCORNER,*,C1,1100MV,85,lab,1,*,x\nMODIFIER,SCALE,m,1,1,1,1\n"
                    "CORNER,SYN_W100,C1,1100MV,0,lab,1,A,x\nCORNER,SYN_W100,C1,1100MV,0,lab,1,A,y\n"));
}

void write_liberty_seeds() {
    // Covers the statement forms in one library: simple attributes, quoted and bare, an attribute
    // with a value list, nested groups, a comment, and a values list that runs over two lines by a
    // backslash at the line end.
    put("liberty", "forms.lib",
        std::string("/* header */\nlibrary (demo) {\n  delay_model : table_lookup ;\n"
                    "  capacitive_load_unit (1, pf) ;\n  lu_table_template (t2) {\n"
                    "    variable_1 : input_net_transition ;\n    index_1 (\"0.1, 0.2\") ;\n  }\n"
                    "  cell (INV1) {\n    area : 1.5 ;\n    mode : \"m/a\" ;\n"
                    "    pin (A) { direction : input ; capacitance : 0.002 ; }\n"
                    "    pin (Y) {\n      direction : output ;\n      function : \"(!A)\" ;\n"
                    "      timing () {\n        related_pin : \"A\" ;\n        cell_rise (t2) {\n"
                    "          values (\"1, 2\", \\\n                  \"3, 4\") ;\n        }\n      }\n    }\n"
                    "    ff (IQ, IQN) { next_state : \"D\" ; }\n  }\n}\n"));
    // CR LF ends throughout, and the direction attributes stand right before a closing brace
    // without the semicolon.
    put("liberty", "open_statements.lib",
        std::string("library (m) {\r\n cell (ram) {\r\n  bus (d) { bus_type : b8 ;\r\n"
                    "   pin (\"d[0]\") { direction : input }\r\n  }\r\n  pin (clk) { direction : input }\r\n"
                    " }\r\n}\r\n"));
    // Quoted names that stand for several pins: a list parted by a blank, bus ranges counted down
    // and up, as in A[1:0] and x_Q[0:1], and a list in which one entry is a range.
    put("liberty", "buses.lib",
        std::string("library (b) {\n  cell (ram) {\n"
                    "    pin (\"A B\") { direction : input ; timing () { related_pin : \"CK EN\" ; } }\n"
                    "    bus (D) { bus_type : d4 ; timing () { related_pin : \"A[1:0]\" ; }\n"
                    "      pin (\"D[3:0]\") { direction : output ; capacitance : 0.1 ;\n"
                    "        timing () { related_pin : \"x_Q[0:1] CK\" ; } } }\n  }\n}\n"));
    // A value in braces names the record whose _KEY_ it repeats. Here inv is referred to twice, by
    // u1 and u2, and A once; the record design at the end has no key and leads to top. The next
    // seed has each record referred to once and ends with an empty line.
    put("stored_text", "references.txt",
        std::string("# a netlist\n{_KEY_=top}{u1={inv}}{u2={inv}}\n{_KEY_=inv}{cell=INV1}{pin={A}}\n"
                    "{_KEY_=A}{direction=input}\n{design={top}}\n"));
    put("stored_text", "references_odd.txt",
        std::string("{_KEY_=top}{u1={inv}}\n{_KEY_=inv}{cell=INV1}{pin={A}}\n{_KEY_=A}{direction=input}\n"
                    "{design={top}}\n\n"));
    // Groups inside groups, a value of two numbers, an equals sign with blanks around it, an entry
    // that is a bare name without a value, and a comment directly after a closing brace.
    put("stored_text", "nested_numbers.txt",
        std::string("{cell=c}{n={x=1}{y={z=2,3}}}{w = 4}\n\n{a=b}{c}# trailing\n"));
    // Compressions the reader names instead of reading: xz, zstd and bzip2
    // by their magic numbers in a file named *.lib, and gzip inside gzip.
    const std::string header = "library (z) {\n  time_unit : \"1ns\" ;\n}\n";
    // The length 8 is needed because the magic holds zero bytes: without it the string would end
    // after the fifth byte. The zstd and bzip2 magics below contain none, so plain literals do for
    // them.
    const std::string xz_magic("\xfd\x37\x7a\x58\x5a\x00\x00\x04", 8);
    put("liberty", "xz_magic.lib", xz_magic + header);
    put("liberty", "zstd_magic.lib", "\x28\xb5\x2f\xfd" + header);
    put("liberty", "bzip2_magic.lib", "BZh91AY&SY" + header);
    {
        // Lies in the output folder itself, which exists by now because the puts above have
        // created it, and is removed at the end, so it does not stay among the harness folders.
        const fs::path inner = s_out / "gzip_inner.tmp";
        // Compresses the header, reads the result back and compresses that again into the same
        // file, which gives gzip inside gzip. Each close has to come before the read, as the
        // stream's last bytes are only then on disk, and its result is tested for that reason. The
        // one stream object is opened twice.
        KTL_ZOFSTREAM out;
        if (!out.open(inner.string(), true)) throw std::runtime_error("cannot write " + inner.string());
        out << header;
        if (!out.close()) throw std::runtime_error("cannot write " + inner.string());
        const BYTES once = file_bytes(inner);
        if (!out.open(inner.string(), true)) throw std::runtime_error("cannot write " + inner.string());
        out << std::string(once.begin(), once.end());
        if (!out.close()) throw std::runtime_error("cannot write " + inner.string());
        put("liberty", "gzip_twice.lib", file_bytes(inner));
        fs::remove(inner);
    }
#ifdef DD_SHARED_DATA_DIR
    const fs::path data = DD_SHARED_DATA_DIR;
    for (const char* name : {"liberty/fakeram7_256x32.lib", "liberty/asap7_small_ff.lib.gz"}) {
        if (fs::exists(data / name)) put("liberty", fs::path(name).filename().string(), file_bytes(data / name));
    }
#endif
}

// Parasitics files: each section and entry kind, the optional sections, CRLF
// ends, and the real files of the shared data when present.
void write_spef_seeds() {
    const std::string header =
        "*SPEF \"IEEE 1481-1998\"\n*DESIGN \"top_x\"\n*DIVIDER /\n*DELIMITER :\n*BUS_DELIMITER [ ]\n"
        "*T_UNIT 1 PS\n*C_UNIT 1 FF\n*R_UNIT 1 OHM\n*L_UNIT 1 HENRY\n";
    // The map skips from 3 to 8, so its numbers cannot serve as positions. The first net has a
    // coupling capacitor to a node of net 2, which has no section of its own, and the third net
    // has capacitors only, with neither connections nor resistors.
    const std::string full = header +
                             "*NAME_MAP\n*1 top/u1/w1\n*2 top/u1/w2\n*3 top/u1/drop\n*8 keep\n*PORTS\nin1 I\n"
                             "*VARIATION_PARAMETERS\n0 CRT1 0\n1 CRT2 25\n"
                             "*D_NET *1 2.5 // comment\n*CONN\n*I u1:A I *D INVX1\n*P in1 O\n*N *1:9 B\n*CAP\n"
                             "1 *1:1 0.5\n2 *1:2 *2:1 0.2\n*RES\n1 *1:1 *1:2 2500 *SC 1:0.01 2:0.002\n"
                             "2 *1:2 u@1:A 500\n*END\n*D_NET *3 1.0\n*CAP\n1 *3:1 0.5\n*END\n";
    put("spef", "full.spef", full);
    // Each line feed becomes CR LF. The source text holds no carriage return, so none is doubled,
    // and the content is otherwise equal to full.spef.
    std::string crlf;
    for (char c : full) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    put("spef", "full_crlf.spef", crlf);
    // These three leave out parts of the usual order: the ports section, then the name map with
    // the net given by its plain name, and at last the *END of the only net, so the file stops
    // inside it.
    put("spef", "no_ports.spef", header + "*NAME_MAP\n*1 w\n*D_NET *1 1\n*CONN\n*I *1:A I\n*END\n");
    put("spef", "no_name_map.spef", header + "*D_NET w 1\n*CAP\n1 w:1 1\n*END\n");
    put("spef", "truncated.spef", header + "*PORTS\n*D_NET n 1\n*CAP\n1 n:1 1\n");
    put("spef", "joined.spef",
        std::string("*SPEF \"a\"\n*NAME_MAP\n*1 n1\n*PORTS\n*D_NET *1 0\n*END\n"
                    "*SPEF \"b\"\n*NAME_MAP\n*1 n2\n*PORTS\n*D_NET *1 0\n*END\n"));
    // Unit lines in each form of their number (exponent, fraction, run into
    // the unit), the base units alone, and the numbers refused: zero,
    // negative, missing, and a negative resistance.
    const std::string nets = "*PORTS\n*D_NET n 1\n*CAP\n1 n:1 1\n*RES\n1 n:1 n:2 2\n*END\n";
    // The number carries the scale while the unit has no prefix: 1e-9 S is a nanosecond, 1e-15 F a
    // femtofarad and 1E+3 OHM a kiloohm. Exponents come in both letter cases.
    put("spef", "base_units.spef",
        "*SPEF \"u\"\n*DESIGN \"top_x\"\n*T_UNIT 1e-9 S\n*C_UNIT 1e-15 F\n*R_UNIT 1E+3 OHM\n*L_UNIT 1 H\n" + nets);
    // No blank parts the number from its unit, so the reader has to find where the number ends:
    // .5PF is 500 fF, 2.KOHM is 2000 ohm, and in 1e-6HENRY the exponent ends at the H.
    put("spef", "glued_units.spef",
        "*SPEF \"u\"\n*T_UNIT 1PS\n*C_UNIT .5PF\n*R_UNIT 2.KOHM\n*L_UNIT 1e-6HENRY\n" + nets);
    // The capacitance line is in order and the resistance line is not, so the reader has to get
    // past a good unit to reach the bad one.
    put("spef", "zero_unit.spef", "*SPEF \"u\"\n*C_UNIT 1 FF\n*R_UNIT 0 KOHM\n" + nets);
    put("spef", "negative_unit.spef", "*SPEF \"u\"\n*C_UNIT -1 FF\n*R_UNIT -1e-3 KOHM\n" + nets);
    // The numbers stand without any unit, and the second has an exponent, whose e could be
    // mistaken for the start of one.
    put("spef", "unit_without_unit.spef", "*SPEF \"u\"\n*T_UNIT 100\n*C_UNIT 1e-15\n" + nets);
    // Does not use the shared nets text, since that has a resistance of 2 and this seed needs -2;
    // the units are in order, so the resistance is the only odd value.
    put("spef", "negative_resistance.spef",
        "*SPEF \"u\"\n*C_UNIT 1 FF\n*R_UNIT 1 OHM\n*PORTS\n*D_NET n 1\n*RES\n1 n:1 n:2 -2\n*END\n");
    // Names of another divider, pin and bus delimiter, escaped characters
    // among them.
    put("spef", "other_syntax.spef",
        std::string("*SPEF \"c\"\n*DIVIDER .\n*DELIMITER |\n*BUS_DELIMITER < >\n*T_UNIT 1 NS\n*C_UNIT 1 PF\n"
                    "*NAME_MAP\n*1 u1\\/x\n*PORTS\nq<0> O\n*D_NET n\\:1 1\n*CONN\n*I *1|A I\n*CAP\n1 a.b|Y 1\n"
                    "2 n\\:1|2 c:d|Z 1\n*RES\n1 *1|A q<0> 1\n*END\n"));
#ifdef DD_SHARED_DATA_DIR
    // As for the Verilog seeds, files that are absent from the data folder are passed over without
    // an error, and the names drop their folder.
    const fs::path data = DD_SHARED_DATA_DIR;
    for (const char* name : {"designs/gcd_sky130hd.spef.gz", "designs/reg1_asap7.spef", "spef/c17.spef"}) {
        if (fs::exists(data / name)) put("spef", fs::path(name).filename().string(), file_bytes(data / name));
    }
#endif
}

// Side files of the Liberty build: the first byte picks the reader (the
// order of fuzz_builder_side_files.cpp), the rest is the file.
void write_builder_side_file_seeds() {
    // Each entry pairs a reader's number with a text for it. The texts include oddities for their
    // reader: a repeated line and an unclosed parenthesis for 0, a name given twice and a second
    // equals sign for 4, empty fields after trailing commas for 6.
    const std::pair<char, const char*> seeds[] = {
        {0, "# waivers\n\ntest_pin_capacitance\nallow_inconsistent_temperatures:true\nx\nx\nbad(\n"},
        {1, "top/a,port_a,PRESERVE\n# c\ntop/nope,n,RETIMER\ntop/b,p,CARRY_SKIP\n"},
        {2, "tinfo_a\n# c\n\ntinfo_b,\n"},
        {3,
         "set_timing_derate -aocvm_guardband -clock 1.05 -cell_delay [get_cells u1/reg] -late\n"
         "set_timing_derate -aocvm_guardband -data 0.9 -cell_delay [ get_cells u2 ] -late\n"},
        {4, "DEFAULT=0.5\n# c\nname_a=0.3\nname_b=0.2=\nname_a=0.1\n"},
        {5, "  \n# top/u1/n\nn1\n n 2 \n"},
        {6, "top, reg1 ,,"},
        {7, "io_48\nlab\n"},
    };
    // Counts the entries for the file names. seed3.txt belongs to reader 3 only because the table
    // has one entry for each reader, in order. The selector is added as a one-character string, so
    // reader 0 gives a real zero byte at the front.
    int n = 0;
    for (const auto& [reader, text] : seeds)
        put("builder_side_files", "seed" + std::to_string(n++) + ".txt", std::string(1, reader) + text);
}

// JSON delay-data lists: numbers and tables of each shape, equal tags, keys
// in another order, escapes and line breaks between tokens.
void write_delay_data_seeds() {
    put("delay_data", "empty.json", std::string("[]"));
    // A plain number in place of a table, laid out over many lines with tabs between the tokens.
    put("delay_data", "number.json",
        std::string("[\n\t{\n\t\t\"type\" : \"delay\",\n\t\t\"use_for_min\" : true,\n\t\t\"use_for_max\" : true,\n"
                    "\t\t\"delay\" : {\n\t\t\t\"data\" : 0.25\n\t\t}\n\t}\n]"));
    // The sizes fit each other: two values in index1 and three in index2 go with two rows of
    // three. The second entry has only index2, so one row of two, and puts its type after its
    // delay; the third has only index1 and also one row of two values.
    put("delay_data", "tables.json",
        std::string("[{\"type\" : \"slew\", \"use_for_min\" : false, \"delay\" : {\"index1\" : [0.1, 0.2], "
                    "\"index2\" : [0.01, 0.02, 0.03], \"lookup_table\" : [[1, 2, 3], [4, 5, 6]]}},\n"
                    " {\"delay\" : {\"index2\" : [1e-3, 2E+0], \"lookup_table\" : [[-7, 0]]}, \"type\" : \"delay\"},\n"
                    " {\"use_for_max\" : false, \"type\" : \"delay\", \"delay\" : {\"index1\" : [0, 1], "
                    "\"lookup_table\" : [[3.5, 4]]}},\n {\"type\" : \"receiver_cap1\", \"delay\" : {\"data\" : 2}}]"));
}

// The timing netlist XML writer's golden documents.
void write_tdb_xml_seeds() {
    // Unlike the shared data files these must exist: file_bytes throws on a missing one and the
    // run ends.
    for (const char* name : {"tdb_xml_single_corner.xml", "tdb_xml_multi_corner.xml"})
        put("tdb_xml", name, file_bytes(fs::path(DD_TDB_XML_SEED_DIR) / name));
}

// A selector byte before a file.
BYTES selected(std::uint8_t selector, const BYTES& file) {
    // The whole byte is the selector here, odd values included, unlike with_kinds_byte, which
    // keeps bit 0 for a flag.
    BYTES out{selector};
    out.insert(out.end(), file.begin(), file.end());
    return out;
}
// Lets texts written by hand go through the same path; they are taken by length, so zero bytes in
// them are kept.
BYTES selected(std::uint8_t selector, const std::string& text) {
    return selected(selector, BYTES(text.begin(), text.end()));
}

// The timing netlist and corner model files, written by their handlers from
// the netlists the XML writer's golden documents read into.
void write_tdb_model_seeds() {
    // Reads each XML document into a netlist and writes that, and its current corner if it has
    // one, through the model handlers. Both handlers write to one scratch file, so each result is
    // read before the next write.
    const FIO_TEMP_DIR scratch("dd_fuzz_seed_tdb");
    std::unique_ptr<HDB_NAMESPACE> ns(HDB_NAMESPACE::create("rev", "top"));
    HDB_NAME_MGR names(ns.get());
    // The current name manager is a process-wide pointer and names is a local variable, so the
    // function sets the pointer back to null at its end; otherwise later code would find the
    // address of a destroyed object.
    HDB_NAME_MGR::set_current(&names);
    const std::string ext = KDB_PDB_MODEL<TDB_NETLIST>::get_pdb_type_extension();
    KDB_PDB_MODEL_HANDLER<TDB_NETLIST, CLW_COMPRESSION_DEFAULT> netlists(ext, ext);
    KDB_PDB_MODEL_HANDLER<TDB_CORNER, CLW_COMPRESSION_DEFAULT> corners("tdbc", ext);
    const std::string file = scratch.at("model." + ext);
    int n = 0;
    // The empty name stands for no document: the parse is skipped and a netlist as constructed is
    // written, which becomes netlist2.
    for (const char* name : {"tdb_xml_single_corner.xml", "tdb_xml_multi_corner.xml", ""}) {
        TDB_NETLIST netlist;
        if (*name != '\0') {
            TDB_XML_NETLIST_ATTRIBUTES attributes{&netlist};
            if (tdb_xml_parse(attributes, (fs::path(DD_TDB_XML_SEED_DIR) / name).string().c_str(), false) == nullptr)
                throw std::runtime_error(std::string("cannot read ") + name);
        }
        KDB_PDB_MODEL<TDB_NETLIST> model(KDB_PATH(), ext, &netlist);
        const bool written = netlists.write_model_to_file(&model, KDB_FILE(file), false);
        // The model only borrows the netlist, which is a local variable. The pointer is taken out
        // before the model is destroyed, and before the throw below as well, so the model has
        // nothing left to free on either path; the write's result is kept in written for that.
        model.m_object = nullptr;
        if (!written) throw std::runtime_error("cannot write a timing netlist model");
        put("tdb_models", "netlist" + std::to_string(n), selected(0, file_bytes(file)));
        // A netlist without a current corner gives no corner seed, so the corner numbers may have
        // gaps; a corner has the number of the netlist it came from. The corner belongs to the
        // netlist and is detached from its model in the same way.
        if (TDB_CORNER* corner = netlist.get_corner_mgr()->get_current_corner_ptr()) {
            KDB_PDB_MODEL<TDB_CORNER> corner_model(KDB_PATH(), "tdbc", corner);
            const bool corner_written = corners.write_model_to_file(&corner_model, KDB_FILE(file), false);
            corner_model.m_object = nullptr;
            if (!corner_written) throw std::runtime_error("cannot write a timing corner model");
            put("tdb_models", "corner" + std::to_string(n), selected(1, file_bytes(file)));
        }
        ++n;
    }
    HDB_NAME_MGR::set_current(nullptr);
}

// The delay calculation's archives of the persistence test model.
void write_dcalc_model_seeds() {
    const FIO_TEMP_DIR scratch("dd_fuzz_seed_dcalc");
    using namespace dcalc_pdb_test;
    // Writes one root into a fresh archive and gives back its bytes. The file a.ddb is used again
    // for every call, and the archive is closed before it is read. The root is passed as a void
    // pointer, so the caller has to choose the function that fits its type.
    const auto archive_of = [&](PDB_XFR_PTR_FUNC xfr, const void* root) {
        PDB_ARCHIVE archive;
        archive.open(scratch.at("a").c_str());
        pdb_write_ptr(archive, "", ".ddb", xfr, &root, 32768, 3, CLW_COMPRESSION_NONE);
        archive.close();
        return file_bytes(scratch.at("a.ddb"));
    };
    // The corner model is built on the common one, so common is made first and, being declared
    // first, is destroyed after it.
    std::unique_ptr<DCALC_TIMING_MODULES> common = make_common_model();
    std::unique_ptr<DCALC_PER_CORNER_TIMING_MODULES> corner = make_corner_model(*common);
    std::unique_ptr<DCALC_TIMING_DATABASE> db = make_timing_database();
    std::unique_ptr<DCALC_DEBUG_DDB> debug = make_debug_record();
    // The selector names the type of the root: 0 common modules, 1 per-corner modules, 2 timing
    // database, 3 debug record. The empty database at the end uses 2 again, so that reader gets
    // both a filled and an empty one.
    put("dcalc_models", "common", selected(0, archive_of(MODULES_XFR, common.get())));
    put("dcalc_models", "corner", selected(1, archive_of(CORNER_XFR, corner.get())));
    put("dcalc_models", "timing_db", selected(2, archive_of(DATABASE_XFR, db.get())));
    put("dcalc_models", "debug", selected(3, archive_of(DEBUG_XFR, debug.get())));
    DCALC_TIMING_DATABASE empty;
    put("dcalc_models", "empty_timing_db", selected(2, archive_of(DATABASE_XFR, &empty)));
}

// The timing-builder tables of the library's tests and the archives their
// objects save.
void write_tbld_seeds() {
    const FIO_TEMP_DIR scratch("dd_fuzz_seed_tbld");
    // Selectors 0 to 3 are the tables as text and 4 to 6 the archives made from them: scaling 0
    // and 4, constants 1 and 5, while the corner archive 6 is made from both the corners table, 2,
    // and the block groups, 3.
    const fs::path tables = DD_TBLD_SEED_DIR;
    put("tbld", "scaling.csv", selected(0, file_bytes(tables / "scaling.csv")));
    put("tbld", "constants.csv", selected(1, file_bytes(tables / "constants.csv")));
    put("tbld", "corners.csv", selected(2, file_bytes(tables / "corners.csv")));
    put("tbld", "block_groups.json", selected(3, file_bytes(tables / "block_groups.json")));
    // The constructor reads the table and the save writes what was read. The save call takes the
    // path without its extension and adds .ddb, as the name read back on the next line shows; the
    // two objects below work the same way.
    TBLD_SCALING_INTERFACE scalings(DEV_DEVICE_SYN_W930, (tables / "scaling.csv").string(), "");
    scalings.save_scaling_map(scratch.at("scaling"));
    put("tbld", "scaling.ddb", selected(4, file_bytes(scratch.at("scaling.ddb"))));
    TBLD_CONSTANTS_INTERFACE constants(DEV_DEVICE_SYN_W930, (tables / "constants.csv").string(), "");
    constants.save_constants_map(scratch.at("constants"));
    put("tbld", "constants.ddb", selected(5, file_bytes(scratch.at("constants.ddb"))));
    TBLD_CORNER_MAPPING corners(DEV_FAMILY_WYVERNEL_II, (tables / "corners.csv").string(),
                                (tables / "block_groups.json").string(), "");
    corners.save_corner_map(scratch.at("corners"));
    put("tbld", "corners.ddb", selected(6, file_bytes(scratch.at("corners.ddb"))));
}

// Route-info archives as the parasitics tests write them: an empty manager
// and a filled one, plain and compressed.
void write_dspf_route_info_seeds() {
    const FIO_TEMP_DIR scratch("dd_fuzz_seed_dspf");
    // The empty manager has only its data mode set, through the tests' access class, while the
    // other is filled by the tests' own helper.
    DSPF_ROUTE_INFO_MANAGER empty;
    DSPF_ACCESS::mode(empty) = DSPF_DATA_MODE_XTALK;
    DSPF_ROUTE_INFO_MANAGER filled;
    dspf_fill_test_manager(filled);
    // The setting turns compression off, so on gives the _plain seeds and off the _xz ones. Both
    // managers are saved again under each value, which makes four seeds; the setting is cleared
    // after the loop.
    for (const char* compression : {"on", "off"}) {
        cfg_set_value("disable_lzma_compression", compression);
        const std::string storage = std::string(compression) == "on" ? "_plain" : "_xz";
        empty.raw_save_dspf_route_info_manager(scratch.at("empty").c_str());
        put("dspf_route_info", "empty" + storage, file_bytes(scratch.at("empty.ddb")));
        filled.raw_save_dspf_route_info_manager(scratch.at("filled").c_str());
        put("dspf_route_info", "filled" + storage, file_bytes(scratch.at("filled.ddb")));
    }
    cfg_clear_value("disable_lzma_compression");
}

// Routing-delay archives as the parasitics tests write them: a corner table
// (its common part "xtalk_common", which the harness keeps beside it) and its
// common part with and without the linker table, plain and compressed.
void write_dspf_delay_seeds() {
    const FIO_TEMP_DIR scratch("dd_fuzz_seed_delays");
    constexpr unsigned M = 0x80000000u;
    DSPF_DELAY_TEST::PLAN plan;
    // The gid range spans ten ids, M to M + 9, but only the first four get a physical id and only
    // three get wires. The wires cover two delays, an empty list under a name already used, and
    // one marked as missing.
    plan.m_min_gid = M;
    plan.m_max_gid = M + 9;
    plan.m_wires = {{M, "a", {DSPF_DELAY(1, 2, 3, 4), DSPF_DELAY(5, 6, 7, 8)}},
                    {M + 1, "a", {}},
                    {M + 2, "c", {DSPF_DELAY(DSPF_MISSING_DELAY)}}};
    plan.m_physical_ids = {{M, 0}, {M + 1, 1}, {M + 2, 2}, {M + 3, DSPF_EMPTY_BUT_EXPECTED}};
    for (const char* compression : {"on", "off"}) {
        cfg_set_value("disable_lzma_compression", compression);
        const std::string storage = std::string(compression) == "on" ? "_plain" : "_xz";
        // A new table for each pass, since build and the lines below fill it. The invalid arc and
        // the partial slew arc are the same pair, M to M + 1, and both go into the common part.
        DSPF_DELAY_INFO table;
        DSPF_DELAY_TEST::build(table, plan);
        table.m_common->m_invalid_arcs[M] = {M + 1};
        DSPF_GID_PAIR_SET arcs;
        arcs.insert({M, M + 1});
        table.m_common->set_partial_slew_arcs(arcs);
        // Saves the corner table first and then its common part twice. The flag true leaves out
        // the linker table, as the seed's name says. Both common saves write common.ddb, so the
        // first is read before the second.
        DSPF_DELAY_INFO::save_dspf_delays(&table, scratch.at("slow").c_str());
        put("dspf_delays", "table" + storage, file_bytes(scratch.at("slow.ddb")));
        table.save_trd_common_db(scratch.at("common"), false);
        put("dspf_delays", "common" + storage, file_bytes(scratch.at("common.ddb")));
        table.save_trd_common_db(scratch.at("common"), true);
        put("dspf_delays", "common_without_linker_table" + storage, file_bytes(scratch.at("common.ddb")));
    }
    cfg_clear_value("disable_lzma_compression");
}

// Circuit databases as the parasitics tests build them: a whole corner, a
// split corner, a common database, compressed circuits, a cyclic chain.
void write_dspf_mdb_seeds() {
    const FIO_TEMP_DIR scratch("dd_fuzz_seed_mdb");
    // The same files seed the record harness and the whole-file harness.
    const auto put_mdb = [](const std::string& name, const BYTES& bytes) {
        put("dspf_mdb", name, bytes);
        put("dspf_mdb_file", name, bytes);
    };
    // Four plans that each change little: split turns the circuits off, compressed sets one flag,
    // and cyclic is copied from compressed after that flag is set and adds the buffer that leads
    // to itself. Moving the copy up would lose the compression.
    DSPF_MDB_TEST::DB_PLAN whole;
    DSPF_MDB_TEST::DB_PLAN split;
    split.m_circuits = false;
    DSPF_MDB_TEST::DB_PLAN compressed;
    compressed.m_compressed = true;
    DSPF_MDB_TEST::DB_PLAN cyclic = compressed;
    cyclic.m_buffer_to_itself = true;
    // The first pair spells out its type because a braced list needs one to deduce the others
    // from. The database whole is written in this loop and opened again below, so the loop has to
    // come first.
    for (auto const& [name, plan] : {std::pair<char const*, DSPF_MDB_TEST::DB_PLAN>{"whole", whole},
                                     {"split", split},
                                     {"compressed", compressed},
                                     {"cyclic", cyclic}}) {
        DSPF_MDB_TEST::write_db(scratch.at(name), plan);
        put_mdb(std::string(name) + ".mdb", file_bytes(scratch.at(std::string(name) + ".mdb")));
    }
    // A database the RC-data compression built from the whole one, its
    // sub-compressed circuits included.
    DSPF_WIRE_INFO* base = nullptr;
    // base points into the file that base_file keeps mapped, so base_file has to live until the
    // last use of base, in the switch-model block further down.
    std::unique_ptr<shm_mapped_file_t> base_file = DSPF_WIRE_INFO::open_database(scratch.at("whole"), base);
    {
        // The inner block has a purpose: file is released at its closing brace, before built.mdb
        // is read. The compressed circuits are constructed by name inside the mapped file with
        // that database's allocator, so that they are stored in it.
        DSPF_WIRE_INFO* built = nullptr;
        DSPF_WIRE_INFO::CREATED_FILE file = DSPF_WIRE_INFO::create_database(scratch.at("built"), built, {}, 1 << 20);
        auto* out = file->construct<DSPF_COMPRESSED_CIRCUITS>("COMPRESSED_CIRCUITS")(built->get_allocator());
        built->compress_rc_data(*base, {base}, {built}, *out);
    }
    put_mdb("built_compressed.mdb", file_bytes(scratch.at("built.mdb")));
    // A database of switch-model circuits over a small die, the whole one's
    // circuits copied for the elements it covers: a chain of stages, an rpi
    // variant and a copied internal buffer.
    {
        // A die of two elements joined by one edge, from entry 0 to entry 1 of the list above it.
        // The device exists only for this block, and it has to be set up before the builder works
        // on the die.
        DYGR_DIE_PARAMS params;
        params.m_test_elements = {{static_cast<DEV_ELEMENT_ENUM>(911), 0, 0, 0}, {DEV_ELEMENT_H_WIRE, 0, 0, 0}};
        params.m_test_edges = {{0, 1}};
        DYGR_SCOPED_DEVICE device(params);
        DSPF_MCF_BUILDER builder;
        // The same pattern as for the built database: create, construct the named circuits inside
        // the file, fill them from the whole database, and let the end of the block release the
        // file before it is read.
        DSPF_WIRE_INFO* mcf = nullptr;
        DSPF_WIRE_INFO::CREATED_FILE file = DSPF_WIRE_INFO::create_database(scratch.at("mcf"), mcf, {}, 1 << 20);
        auto* out = file->construct<DSPF_COMPRESSED_CIRCUITS>("COMPRESSED_CIRCUITS")(mcf->get_allocator());
        builder.add_mcf_circuits(*mcf, *base, *out);
    }
    put_mdb("switch_model.mdb", file_bytes(scratch.at("mcf.mdb")));
}

// The renamer's inputs of the port-name tests, over the device the harness
// makes: translation file, block-uid file and parasitic lines, NUL-separated.
void write_dspf_port_name_seeds() {
    // The element names in the inputs come from this device and not from fixed text, so they fit
    // only a harness that makes the same one. The gid needs at least one fanout, because the first
    // one is dereferenced for the second name.
    DYGR_SCOPED_DEVICE device;
    const DYGR_ROUTE_INFO& ri = *device.get_die().get_route_info();
    const DEV_GLOBAL_ID a = ri.get_oport_gid(0, DB_OPORT_COMBOUT, 0);
    const DSPF_PORT_NAME_FIXTURE fixture =
        dspf_port_name_fixture(ri.get_element_name(a), ri.get_element_name(*ri.begin_fanout_gids(a)));
    // The fixture's lines are pairs, and only the first half of each goes into the parasitic text.
    std::string dspf = ".SUBCKT top a b\n";
    for (const auto& line : fixture.lines) dspf += line.first + "\n";
    // Built by count, since a string made from the literal \0 would be empty. The second seed
    // keeps both separators with nothing between them: the block-uid part is empty but still
    // there, and the parasitic part is a single line without an end.
    const std::string nul(1, '\0');
    put("dspf_port_names", "renaming", fixture.translation + nul + fixture.block_uids + nul + dspf);
    put("dspf_port_names", "no_block_uids", fixture.translation + nul + nul + fixture.lines.front().first);
}

// Family timing models in their project-database form: a body sampled over
// the synthetic die and finished, the same body partly sampled (its gid maps
// Family timing models in their binary form: the finished fixture body,
// the same body partly sampled and a body with empty tables.
void write_fdi_binary_seeds() {
    // Not named again below; it is there so that the device exists while the bodies are made and
    // written, and it is the first to be made and the last to go.
    FDI_TEST_DEVICE test;
    const fs::path dir = fs::temp_directory_path() / "fdi_binary_seeds";
    fs::create_directories(dir);
    // Writes a body to a scratch file and takes its bytes as the seed. The write's result is not
    // looked at here; when no file was made, file_bytes throws.
    const auto store = [&dir](const char* name, const FDI_TIMING_MODEL_BODY& body) {
        const std::string path = (dir / (std::string(name) + ".data")).string();
        body.write_to_file(path);
        put("fdi_binary", name, file_bytes(path));
    };
    // The three bodies stand at different stages: one sampled and finished by the fixture, one
    // sampled and finalized directly with false, and one as constructed, with nothing in it.
    FDI_SAMPLED_BODY finished;
    finished.finish();
    store("finished", *finished.body);
    FDI_SAMPLED_BODY partly;
    partly.body->finalize_data(false);
    store("partly_sampled", *partly.body);
    FDI_TIMING_MODEL_BODY empty;
    store("empty", empty);
    fs::remove_all(dir);
}

// emptied), and a body with empty tables.
void write_fdi_ddb_seeds() {
    FDI_TEST_DEVICE test;
    const fs::path dir = fs::temp_directory_path() / "fdi_ddb_seeds";
    fs::create_directories(dir);
    // Takes the path without an extension, as the writer adds .ddb itself. Otherwise this runs
    // like write_fdi_binary_seeds, with the same three bodies in another file form and a scratch
    // folder of its own, removed at the end.
    const auto store = [&dir](const char* name, const FDI_TIMING_MODEL_BODY& body) {
        const std::string base = (dir / name).string();
        fdi_write_pdb_timing_model_body(base, body);
        put("fdi_ddb", name, file_bytes(base + ".ddb"));
    };
    FDI_SAMPLED_BODY finished;
    finished.finish();
    store("finished", *finished.body);
    FDI_SAMPLED_BODY partly;
    partly.body->finalize_data(false);
    store("partly_sampled", *partly.body);
    FDI_TIMING_MODEL_BODY empty;
    store("empty", empty);
    fs::remove_all(dir);
}

// Libraries the fixed netlist of the Liberty build links over: INV (A -> Y)
// and BUF (A -> X) with tables, a bus cell for the bit blasting, and a
// library without the netlist's cells.
void write_liberty_build_seeds() {
    const std::string templates =
        "  lu_table_template (t2x2) {\n    variable_1 : input_net_transition ;\n"
        "    variable_2 : total_output_net_capacitance ;\n    index_1 (\"0.1, 0.2\") ;\n    index_2 (\"1, 2\") ;\n"
        "  }\n";
    // Builds one 2 by 2 table. Each quoted row belongs to one value of index_1, the input slew,
    // and its columns to index_2, the load. With the rows 0.1, 0.2 and 0.3, 0.4 the value at slew
    // 0.2 and load 1 is therefore 0.3.
    const auto table = [](const char* kind, const char* row1, const char* row2) {
        return std::string("        ") + kind + " (t2x2) { index_1 (\"0.1, 0.2\") ; index_2 (\"1, 2\") ; values (\"" +
               row1 + "\", \"" + row2 + "\") ; }\n";
    };
    // One input A, one output and one arc between them with all four tables. The caller has to
    // give a function and a sense that agree, as !A with negative_unate for INV and A with
    // positive_unate for BUF.
    const auto cell = [&](const char* name, const char* out, const char* function, const char* sense) {
        return std::string("  cell (") + name + ") {\n    pin (A) { direction : input ; capacitance : 2 ; }\n" +
               "    pin (" + out + ") { direction : output ; function : \"" + function + "\" ;\n" +
               "      timing () { related_pin : \"A\" ; timing_sense : " + sense + " ;\n" +
               table("cell_rise", "0.1, 0.2", "0.3, 0.4") + table("rise_transition", "0.04, 0.05", "0.05, 0.06") +
               table("cell_fall", "0.5, 0.6", "0.7, 0.8") + table("fall_transition", "0.4, 0.5", "0.5, 0.6") +
               "      }\n    }\n  }\n";
    };
    const std::string cells = cell("INV", "Y", "!A", "negative_unate") + cell("BUF", "X", "A", "positive_unate");
    // Only the capacitance unit is changed from the helper's defaults. The same header is used for
    // every library here, and the replacements below search for its text, so they rely on this
    // unit being ff.
    DCALC_TEST_LIBRARY_HEADER header;
    header.cap_unit = "ff";
    put("liberty_build", "two_cells.lib", dcalc_test_library("two", templates + cells, header));
    put("liberty_build", "bus_cell.lib",
        dcalc_test_library("bus",
                           templates + cells +
                               "  type (b4) { base_type : array ; data_type : bit ; bit_width : 4 ; "
                               "bit_from : 3 ; bit_to : 0 ; downto : true ; }\n"
                               "  cell (REG4) {\n    bus (D) { bus_type : b4 ; direction : input ; "
                               "capacitance : 1 ; }\n    pin (\"D[0]\") { capacitance : 1.5 ; }\n"
                               "    bus (Q) { bus_type : b4 ; direction : output ; function : \"D\" ; }\n"
                               "  }\n",
                           header));
    put("liberty_build", "no_cells.lib", dcalc_test_library("empty", templates, header));
    // The header's unit scales at the edges the build refuses (negative,
    // beyond the float range, infinite, carrying a capacitance beyond it,
    // a negative derate, thresholds upside down), and timing groups without
    // related_pin or naming a pin the cell lacks.
    const std::string two = dcalc_test_library("two", templates + cells, header);
    // Replaces the first match only, in a copy of the two-cell library. A text that is not found
    // throws, so a change in the library helper's wording stops the run and does not leave a seed
    // equal to the original. As INV comes before BUF, a change of related_pin touches INV's arc
    // and leaves BUF's.
    const auto with = [&](const std::string& from, const std::string& to) {
        std::string text = two;
        const std::size_t at = text.find(from);
        if (at == std::string::npos) throw std::runtime_error("liberty_build seed: no " + from);
        return text.replace(at, from.size(), to);
    };
    // The numbers sit at different limits: 1e300 fits a double but not a float, 1e999 fits
    // neither, and 3e38 still fits a float but no longer once it is multiplied by a pin
    // capacitance of 2. At the other end 1e-50 is below the smallest float above zero.
    for (const auto& [name, scale] :
         {std::pair{"negative", "-1, ff"}, std::pair{"huge", "1e300, ff"}, std::pair{"infinite", "1e999, pf"},
          std::pair{"carried", "3e38, pf"}, std::pair{"tiny", "1e-50, pf"}}) {
        put("liberty_build", std::string("cap_unit_") + name + ".lib",
            with("capacitive_load_unit (1, ff)", std::string("capacitive_load_unit (") + scale + ")"));
    }
    // The text to replace is put together from the header's own fields, so it still matches when
    // the helper's default values change.
    put("liberty_build", "derate_negative.lib",
        with("slew_derate_from_library : " + header.derate, "slew_derate_from_library : -0.5"));
    put("liberty_build", "thresholds_upside_down.lib",
        with("slew_lower_threshold_pct_rise : " + header.slew_lower +
                 "; slew_lower_threshold_pct_fall : " + header.slew_lower,
             "slew_lower_threshold_pct_rise : 90; slew_lower_threshold_pct_fall : 90"));
    put("liberty_build", "no_related_pin.lib", with("related_pin : \"A\" ;", ""));
    // Q is a pin neither cell has, as their pins are A, Y and X. The seed before it removes the
    // attribute, so one arc has no related pin and the other names one that does not exist.
    put("liberty_build", "related_pin_lacking.lib", with("related_pin : \"A\" ;", "related_pin : \"Q\" ;"));
}

// The whole flow over the two-cell fixture: each of its files, after the
// byte that picks it (0 the library, 1 the netlist, 2 the parasitics, 3 the
// corners file), run by the README's calls up to the build, the parasitics
// also on to the arcs (bit 2 of the byte set); and two with their calls
// given after "@@calls": the README's, and a user's mistakes (commands out of
// order, extra and empty arguments, a second builder after a refused link,
// queries of objects that are not there) before the flow that mends them;
// and one with number words after "@@numbers".
void write_dcalc_flow_seeds() {
    const char* const names[3] = {"dcalc_tool_two_cell.lib", "dcalc_tool_two_cell.v", "dcalc_tool_two_cell.spef"};
    BYTES files[4];
    for (int i = 0; i < 3; ++i) files[i] = file_bytes(fs::path(DD_DCALC_FIXTURE_DIR) / names[i]);
    const std::string corners = "SYN_J300 C6 1000MV 85 top default A top\n";
    files[3].assign(corners.begin(), corners.end());
    // The index becomes the first byte of its file in place, so from here on each entry of files
    // already carries its selector, and the later seeds made from them must not add it again.
    for (int i = 0; i < 4; ++i) {
        files[i].insert(files[i].begin(), static_cast<std::uint8_t>(i));
        put("dcalc_flow", i < 3 ? names[i] : "corners.txt", files[i]);
    }
    // The first half of the calls, up to the link. A number after & addresses an object by its id,
    // and the files are given as $lib, $verilog and $spef and not as paths. It is joined with
    // install below, in that order, as install uses the model that link produces.
    const std::string link =
        "-create_timing_manager Jadeon\n&1-create_netlist_builder top top_common top\n-set_top_module top\n"
        "-set_operating_condition tt\n-read_lib $lib\n-read_verilog $verilog\n-read_parasitics $spef\n"
        "-link_design top\n&1-get_models\n";
    const std::string install =
        "&1-install_model top\n&1-create_timing_db\n-create_corner $corners\n&1-install_timing_db\n"
        "-create_timing_manager Jadeon\n&4-load_corner SYN_J300 C6 1000MV 85 A\n&4-create_netlist top\n"
        "&5-register_all_pins\n&5-annotate_timing\n&6-get_arcs\n";
    // The later ids are one higher than in install, because a second builder is created on the
    // way: load_corner goes to &5 here and to &4 there, get_arcs to &7 and to &6. A call that
    // creates an object, added or removed further up, shifts all ids after it.
    const std::string mistakes =
        "-create_timing_manager Jadeon\n&1-create_netlist_builder top top_common top\n-link_design top\n"
        "-set_operating_condition tt\n-read_verilog $verilog\n-read_lib $lib $spef\n-set_top_module top extra\n"
        "-link_design top\n-read_parasitics $spef\n-link_design top\n&1-install_model top\n"
        "&1-create_netlist_builder top top_common top\n-set_top_module {}\n-set_operating_condition tt\n"
        "-read_lib $lib\n-read_verilog $verilog $verilog\n-read_parasitics $spef $spef\n-link_design top extra\n"
        "-link_design top\n&1-get_models\n&1-create_netlist top\n&1-install_model top\n&1-create_timing_db\n"
        "-create_corner\n-create_corner $corners $corners\n-create_corner $corners\n&1-install_timing_db\n"
        "-create_timing_manager Jadeon\n&5-load_corner SYN_J300 C6 1000MV 85\n"
        "&5-load_corner SYN_J300 C7 1000MV 85 A\n&5-load_corner SYN_J300 C6 1000MV 85 A\n&5-create_netlist top\n"
        "&6-annotate_timing\n&6-register_all_pins\n&6-annotate_timing\n&7-get_arcs\n&8-get_arcs\n"
        "&6-set_input_slew top/in 1 2 3\n&6-get_pin top/in\n&1-remove_model top\n&1-get_models\n";
    // Works on a copy, so files[2] stays as it is for the seed with the calls. Its first byte 2
    // with bit 2 set becomes 6: still the parasitics, now run on to the arcs.
    BYTES to_the_arcs = files[2];
    to_the_arcs[0] |= 4;
    put("dcalc_flow", "to_the_arcs.spef", to_the_arcs);
    // Takes the bytes by value, so the caller's file is not changed. The line feed in front of the
    // marker puts it on a line of its own even when the file does not end with one.
    const auto with_calls = [](BYTES bytes, const std::string& calls) {
        const std::string text = "\n@@calls\n" + calls;
        bytes.insert(bytes.end(), text.begin(), text.end());
        return bytes;
    };
    put("dcalc_flow", "readme_calls.spef", with_calls(files[2], link + install));
    put("dcalc_flow", "mistaken_calls.lib", with_calls(files[0], mistakes));
    // The number words at every number position of the commands that take one.
    BYTES numbers = files[3];
    // A fraction, a negative number, a large one in exponent form and a word that is no number.
    // They follow the corners file in the same input, after their marker.
    const std::string words = "\n@@numbers\n0.1\n-1\n1e9\nabc\n";
    numbers.insert(numbers.end(), words.begin(), words.end());
    put("dcalc_flow", "number_words.corners", numbers);
}

// A saved timing netlist of the persistence test model, every record kind.
void write_timing_netlist_text_seeds() {
    const FIO_TEMP_DIR scratch("dd_fuzz_seed_netlist_text");
    // Made for two corners; the loop below sets the slew for the corner indexes 0 and 1 to match.
    DCALC_NETLIST_FIXTURE f(2);
    auto netlist = f.make_netlist();
    TDB_SLEW slew;
    // The four values all differ, and each maximum is above its minimum, so a record that swaps
    // rise with fall or max with min can be noticed.
    slew.max_rise = 0.4f, slew.min_rise = 0.1f, slew.max_fall = 0.5f, slew.min_fall = 0.2f;
    netlist->register_pin(f.pin("top/in"), DCALC_INPUT);
    netlist->register_pin(f.pin("top/out"), DCALC_INOUT);
    netlist->register_pin(f.pin("top/u2/a"), DCALC_PORT_DIRECTION{});
    for (int c = 0; c < 2; ++c) netlist->set_slew(f.pin("top/in"), slew, c);
    netlist->set_skip_source_net_delay(true);
    netlist->unregister_clock_pin(f.pin("top/u1/b"));
    netlist->unregister_clock_data(f.pin("top/u1/b"), f.pin("top/u1/a"));
    // The attribute comes in two kinds, a symbol and a number. The explicit std::uint64_t makes
    // the second call choose the numeric form.
    netlist->set_bcm_attribute(dcalc_bcm_sym("speed"), dcalc_bcm_sym("slow"), f.inst("top/u1"));
    netlist->set_bcm_attribute(dcalc_bcm_sym("ctl"), std::uint64_t{255}, f.inst("top/u1"));
    netlist->add_debug_info({"a", "b"});
    if (!netlist->save_netlist(scratch.at("netlist.txt").c_str())) throw std::runtime_error("cannot save a netlist");
    // Kept because three seeds use it: alone behind the selector 0, after a corner record behind
    // 1, and alone again behind 3, where the corner has to be found from the block type.
    const BYTES saved = file_bytes(scratch.at("netlist.txt"));
    put("timing_netlist_text", "netlist.txt", selected(0, saved));
    // A second netlist from the same fixture without the calls above, so the corpus also has a
    // file with only the records the fixture itself produces.
    auto plain = f.make_netlist();
    if (!plain->save_netlist(scratch.at("plain.txt").c_str())) throw std::runtime_error("cannot save a netlist");
    put("timing_netlist_text", "plain.txt", selected(0, file_bytes(scratch.at("plain.txt"))));
    // For the manager's loader: the file's corner named by its record (the
    // harness's installed corner), or by the block type alone.
    DCALC_TIMING_MODEL point;
    point.m_device = 3;
    point.m_speedgrade = 1;
    point.m_voltage = 4;
    point.m_temperature = 85;
    point.m_grade_revision = 1;
    DCALC_NETLIST_PARSER records;
    // The key is made from the model's conditions, the block type lab and the default version, and
    // writes itself as a record into the parser object, which then prints it. Its text goes in
    // front of the saved netlist, so a reader meets the corner before the records that belong to
    // it.
    DCALC_TIMING_BLOCK_CORNER_KEY::of_model(point, dcalc_bcm_sym("lab"), VERSION_DEFAULT).save_corner_data(records);
    std::ostringstream corner_record;
    if (!records.dump_to_stream(corner_record)) throw std::runtime_error("cannot write a corner record");
    put("timing_netlist_text", "with_corner.txt",
        selected(1, corner_record.str() + std::string(saved.begin(), saved.end())));
    put("timing_netlist_text", "with_type.txt", selected(3, std::string(saved.begin(), saved.end())));
}

// A tool script as the replay log writes one, and a corner file whose lines
// are the built-corner texts of a timing database with their target models.
void write_tool_file_seeds() {
    const FIO_TEMP_DIR scratch("dd_fuzz_seed_tool");
    {
        // The calls are echoed by the same echo_command that writes the log, so the quoting is the
        // tool's own; the name with blank.lib is there to need it. The file is closed before it is
        // read, as buffered lines would otherwise be missing.
        std::FILE* log = std::fopen(scratch.at("replay.txt").c_str(), "w");
        if (log == nullptr) throw std::runtime_error("cannot write a replay log");
        DCALC_TOOL_COMMAND_CALL("create_netlist_mgr", "Jadeon").echo_command(log);
        DCALC_TOOL_COMMAND_CALL("read_liberty", "cells.lib", "with blank.lib").echo_command(log);
        DCALC_TOOL_COMMAND_CALL("link_design", "top").echo_command(log);
        DCALC_TOOL_COMMAND_CALL("dump_to_file", "out.txt").echo_command(log);
        std::fclose(log);
    }
    // The selectors 0 and 2 both mean a script and 1 a corner file, since fuzz_tool_files.cpp
    // looks only at the lowest bit of the first byte.
    put("tool_files", "replay_script", selected(0, file_bytes(scratch.at("replay.txt"))));
    put("tool_files", "objects_and_outputs",
        selected(2, std::string("# objects by id, outputs\n-create_db lib.txt\n&0-name >>names.txt\n"
                                "-dump_to_file \"a b.txt\" >out.txt\n")));
    std::unique_ptr<DCALC_TIMING_DATABASE> db = dcalc_pdb_test::make_timing_database();
    std::string corners;
    // Each corner becomes a line of eight words parted by blanks. The sixth is the version as a
    // number, taken from the key itself in place of texts[5], and the last is the target model, so
    // get_strings has to give at least seven texts.
    for (const auto& [key, value] : db->m_corners) {
        std::vector<std::string> texts;
        key.get_strings(texts);
        corners += texts[0] + " " + texts[1] + " " + texts[2] + " " + texts[3] + " " + texts[4] + " " +
                   std::to_string(key.m_version) + " " + texts[6] + " " + value.m_target_model.cname() + "\n";
    }
    // After an empty line the first corner is repeated, which gives the reader a duplicate. The
    // cut includes the line feed. With no corner at all find gives npos, npos + 1 wraps to 0, and
    // nothing is added.
    put("tool_files", "corners", selected(1, corners + "\n" + corners.substr(0, corners.find('\n') + 1)));
}

// The database-information file as the database writes it, and type records
// as the project-database service writes them.
void write_project_record_seeds() {
    const FIO_TEMP_DIR scratch("dd_fuzz_seed_records");
    // The file comes from the database's own writer. The variant after it is made by hand, with a
    // comment, an empty line, blanks around a key and its value, one CR LF end and a key the first
    // two lines do not use.
    if (!DBM_INFO::write_current(scratch.at(".db_info"))) throw std::runtime_error("cannot write .db_info");
    put("project_records", "db_info", selected(0, file_bytes(scratch.at(".db_info"))));
    put("project_records", "db_info_commented",
        selected(2, std::string("# database information\n\n  version_index = 2 \nversion=2.0\r\nother=x\n")));
    // The smallest handler the service accepts for this purpose. Its write reports success without
    // making a file, because the seed is the type record the service writes beside the model, not
    // the model's own file. Its type name has to equal the one passed to create_model.
    struct HANDLER : KDB_MODEL_HANDLER {
        std::string type = "tdb";
        const std::string& name_of_handled_type() const override { return type; }
        const std::string& get_type_extension() const override { return type; }
        KDB_MODEL* create_new_model(const KDB_PATH& path) override { return new KDB_MODEL(path, type); }
        KDB_MODEL* read_model_from_file(const KDB_PATH&, const KDB_FILE&) override { return nullptr; }
        bool write_model_to_file(KDB_MODEL*, const KDB_FILE&, bool) override { return true; }
    };
    KDB_SERVICE service(scratch.at("db"));
    service.register_handler(new HANDLER, false, nullptr);
    KDB_PATH path;
    // The snapshot element and the name decide where the record goes: db/snapshot_1/top.kdbtype.
    // The folder is made beforehand, so it is there when the service writes into it.
    path.set_element(KDB_PATH::SNAPSHOT_ELEMENT, "snapshot_1");
    path.set_name("top");
    fs::create_directories(scratch / "db" / "snapshot_1");
    std::unique_ptr<KDB_MODEL> model(service.create_model(path, "tdb", 0));
    // The service reports through this flag whether it wrote. It starts as false, so a call that
    // leaves it alone counts as a failure.
    bool written = false;
    service.write_model(model.get(), &written, false);
    if (!written) throw std::runtime_error("cannot write a type record");
    put("project_records", "type_record", selected(1, file_bytes(scratch / "db" / "snapshot_1" / "top.kdbtype")));
    put("project_records", "type_record_other", selected(3, std::string("type=routing_model\n")));
}

// The metadata and mapping files of the routing-element remapping.
void write_eco_file_seeds() {
    // The entries differ in form: one has no build, one a build of two numbers and one of three,
    // and the device names come in both letter cases. One entry has keys the others lack. As a raw
    // string the text needs no escaped quotes.
    put("eco_files", "metadata.json",
        selected(0, std::string(R"([{"version": "16.0", "device": "syn_j300", "filename": "old.map"},
  {"version": "16.1", "build": [100, 203], "device": "SYN_J300", "description": "renumbered wires",
   "fogbugz": 4242, "filename": "syn_j300.map"},
  {"version": "16.1", "build": [1, 2, 3], "device": "syn_b200", "filename": "b.map"}])")));
    // Each line maps an old wire name to a new one. Among the good lines are one without a blank,
    // so without a second name, one with the unknown type BOGUS, and one whose X of 70000 is above
    // 65535, the limit of 16 bits.
    put("eco_files", "mapping.map",
        selected(1,
                 std::string("H_WIRE:X1Y2Z0I7 H_WIRE:X1Y2Z0I9\nV_WIRE:X3Y4Z0I1 V_WIRE:X3Y4Z0I2\n"
                             "no_space_here\nBOGUS:X1Y1Z1I1 H_WIRE:X1Y1Z1I2\nH_WIRE:X70000Y0Z0I0 H_WIRE:X0Y0Z0I0\n")));
}
}  // namespace

// A small mapping file holding every table the translator reads, the same
// file truncated into its second page, and a mapping archive with every map
// filled, plain and compressed, with and without transfer kinds.
void write_mapping_db_seeds() {
    // Makes six seeds for one harness from two sources: an SQLite file, whole and cut, and four
    // archives of a map built in memory.
    const FIO_TEMP_DIR dir("dd_fuzz_seeds");
    const std::string path = dir.at("map.db");
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) throw std::runtime_error("cannot create " + path);
    // Adjacent literals join into one script, which sqlite3_exec runs in a single call, so every
    // statement needs its own semicolon. The columns have no types, which SQLite allows, and all
    // values are given as text, numbers and truth values too.
    const char* script =
        "create table atom_bcm_table (atom_type, param_name, param_type, param_value, param_accessor, bcm_name, "
        "bcm_type, bcm_value);"
        "insert into atom_bcm_table values ('LAB', 'mode', 'enum', 'on', 'MODE', 'lab_mode', 'enum', 'on'),"
        "  ('LAB', 'width', 'uint', '', 'WIDTH', 'lab_width', 'bitvec', '');"
        "create table blk_bcm_table (blk_type, bcm_name, bcm_type, bcm_value, bcm_value_off);"
        "insert into blk_bcm_table values ('LAB', 'lab_en', 'bool', 'true', 'false');"
        "create table path_bcm_table (blk_type, src_blk, src_port, dst_blk, dst_port, bcm_path, bcm_name, bcm_value);"
        "insert into path_bcm_table values ('LAB', 'a', 'o', 'b', 'i', 'x/y', 'sel', '1');"
        "create table blc_bcm_alignment_table (top_level_bcm, blc_path, bcm_path);"
        "insert into blc_bcm_alignment_table values ('LAB', 'NONE', 'x//y'), ('LAB', 'a/b', 'x/z');"
        "create table timing_port_map_table (atom_type, atom_port, atom_port_accessor, atom_index, map_entire_range, "
        "bcm_name, register_map, register_map_type, register_name, sta_name, data_clk_port_accessor, "
        "data_clk_port_index, data_clk_register_name);"
        "insert into timing_port_map_table values ('LAB', 'q', 'q', '0', 'true', 'q0', 'true', '1', 'r', 's', '', '0', "
        "''), ('LAB', 'q', 'q', '1', 'false', 'q1', 'true', '2', 'r1', 's1', 'q', '0', 'r');"
        "create table register_unmap_default_table (bcm_path, bcm_name, register_name);"
        "insert into register_unmap_default_table values ('x', 'q0', 'r');";
    // The result is kept and the database closed before it is tested, so the handle is released on
    // both paths and the file is complete on disk before it is read.
    const int rc = sqlite3_exec(db, script, nullptr, nullptr, nullptr);
    sqlite3_close(db);
    if (rc != SQLITE_OK) throw std::runtime_error("cannot fill " + path);
    const BYTES bytes = file_bytes(path);
    put("mapping_db", "all_tables", bytes);
    // Keeps the first half of the bytes, so the file's header is intact while what it describes
    // goes beyond the end.
    put("mapping_db", "truncated", BYTES(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2)));

    using namespace U2B2_GENERIC;
    DATABASE_IMPL_IOSS map;
    const KSYM top = BCM_SYMBOL("LAB");
    const KSYM param = KSYM::use(KSYM::use_namespace("CGA_PARAM"), "MODE");
    KTL_BOOL_VECTOR bits;
    bits = "101000000000000000000000000000001";  // 33 bits: two words
    map.m_bcm_type = top;
    // The keys are the block type, the atom's location or NONE, the parameter and its value. The
    // first entry has an empty value and only a target name; the next two give a value of their
    // own, once as a symbol and once as a bit vector.
    map.m_attributes[top]["NONE"][param][""] = FULL_BCM_SETTING(PATH_AND_NAME(KSYM_PATH(), "x/mode"));
    map.m_attributes[top]["NONE"][param]["on"] =
        FULL_BCM_SETTING(PATH_AND_NAME(KSYM_PATH(), "x/mode"), FULL_BCM_SETTING::VALUE(BCM_SYMBOL("ON")));
    map.m_attributes[top]["a/b"][param]["7"] =
        FULL_BCM_SETTING(PATH_AND_NAME(KSYM_PATH(), "w"), FULL_BCM_SETTING::VALUE(bits));
    // Copies the entry stored above under the empty value, so it has to come after it.
    map.m_unused_attributes[top]["NONE"].push_back(map.m_attributes[top]["NONE"][param][""]);
    // One port, q at index 0, has two targets told apart by the map type, timing and top level.
    map.m_ports[top]["NONE"][BCM_SYMBOL("q")][0][U2B2_PORT_MAP_TYPE_TIMING] = PATH_AND_NAME(KSYM_PATH(), "x/q0");
    map.m_ports[top]["NONE"][BCM_SYMBOL("q")][0][U2B2_PORT_MAP_TYPE_TOP_LEVEL] = PATH_AND_NAME(KSYM_PATH(), "pad");
    map.m_blocks[top] = {KSYM_PATH(), UTILS::read_path("x/y", "/")};
    PDB_ARCHIVE archive;
    archive.open(dir.at("map").c_str());
    const PDB_XFR_PTR_FUNC xfr = &pdb_xfr_ptr_func<PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>, DATABASE_IMPL_IOSS>;
    for (const bool kinds : {false, true}) {
        cfg_set_value("pdb_record_transfer_kinds", kinds ? "on" : "off");
        cfg_refresh_all();
        // Two kinds settings times two storages gives four archives of the same map. All go to
        // map.ddb, which is read after each write.
        for (const CLW_COMPRESSION_TYPE storage : {CLW_COMPRESSION_NONE, CLW_COMPRESSION_LZMA}) {
            const DATABASE_IMPL_IOSS* root = &map;
            pdb_write_ptr(archive, "", ".ddb", xfr, &root, 32768, 0, storage);
            put("mapping_db",
                std::string(storage == CLW_COMPRESSION_NONE ? "archive_plain" : "archive_xz") + (kinds ? "_kinds" : ""),
                file_bytes(dir.at("map.ddb")));
        }
    }
    cfg_clear_value("pdb_record_transfer_kinds");
    archive.close();
}

// A small configuration archive: a few located atoms and unlocated ones.
void write_config_archive_seeds() {
    // The configuration database is written into the working directory, not to a path given here,
    // so the scratch folder is made the current one for the time of this function.
    const FIO_TEMP_WORKING_DIR cwd("dd_fuzz_seeds");
    HDB_NAME_MGR name_mgr;
    // The compiler's name becomes the start of the file's name, as in fuzz_u2b2_db_cfg_db.cdb read
    // at the end. write_to_pdb takes no arguments and works on global state, so the name manager
    // has to be complete and current before the instance is used.
    HDB_COMPILER_INSTANCE compiler("fuzz");
    name_mgr.set_compiler_instance(&compiler);
    HDB_NAME_MGR::set_current(&name_mgr);
    U2B2_CFG_DB_MANAGER* mgr = U2B2_CFG_DB_MANAGER::get_or_create_instance();
    mgr->set_atom_netlist_size(12);
    // Steps by two, so of the twelve atoms the six with even ids get a location and the six odd
    // ones stay without. Id 10, for instance, lies at 10, 3, 10 % 4 = 2 and 10 % 3 = 1.
    for (unsigned id = 0; id < 12; id += 2) mgr->set_location(id, U2B2_COORD(int(id), 3, int(id % 4), int(id % 3)));
    U2B2_CFG_DB_MANAGER::write_to_pdb();
    // The instance goes first and the current name manager is reset next, while the local objects
    // both may refer to still exist; they end with the function.
    U2B2_CFG_DB_MANAGER::destroy_instance();
    HDB_NAME_MGR::set_current(nullptr);
    put("config_archive", "small", file_bytes(cwd.at("fuzz_u2b2_db_cfg_db.cdb")));
}

// A small JSON map with an entry of every list.
void write_atom2bcm_json_seeds() {
    // The parameters show a named value and a bit vector whose atom value is empty. The port has
    // both a timing and a top-level target, and the blocks to solve are a nested path and a simple
    // name.
    put("atom2bcm_json", "small",
        std::string(R"({"bcm_name": "PAD", "atom_type": "io_obuf", "atom_basic_type": "io_pad",
 "parameters": [{"top_level_bcm": "T", "atom": {"location": "X1Y2", "name": "mode", "type": "x", "value": "on"},
                 "bcm": {"block": "a/b", "name": "m", "value": "ON", "type": "enum"}},
                {"top_level_bcm": "T", "atom": {"location": "X1Y2", "name": "w", "type": "x", "value": ""},
                 "bcm": {"block": "a", "name": "w", "value": "0101", "type": "bitvec"}}],
 "ports": [{"top_level_bcm": "T", "atom": {"location": "L", "direction": "in", "name": "datain", "index": 7},
            "timing": {"name": "t", "block": "p/q"}, "top_level": {"name": "pad"}}],
 "unused": [{"top_level_bcm": "T", "atom_location": "L",
             "bcm": [{"block": "a", "name": "n", "type": "enum", "value": "OFF"}]}],
 "blocks_to_solve": [{"top_level_bcm": "T", "blocks": ["a/b", "c"]}]}
)"));
}

// The corner files of the routing delays: a scale-factor file, a
// sigma-factor file and a corner-mapping file joined by NUL bytes, as the
// harness splits its input.
void write_dspf_corner_file_seeds() {
    // Gives the sixteen numbers 1 to 16, each with a blank in front, so the text can follow a name
    // directly: ODV one 1 2 and so on up to 16. All three rows of the scale file use it.
    std::string sixteen;
    for (int i = 1; i <= 16; ++i) sixteen += " " + std::to_string(i);
    const std::string scale =
        "# scale factors\nODV one" + sixteen + "\nEOL two" + sixteen + "\nDEV_ELEM H_WIRE h1" + sixteen + "\n";
    const std::string sigma = "RANDOM s1 3 0.05\nSPATIAL s2 1 0.5\n";
    // The last columns refer to names of the other two files: one, two and h1 are scale rows, s1
    // and s2 sigma rows. A name changed there has to be changed here. Some lines name a device
    // first and others begin with the kind, and some list several grades or factors parted by
    // commas.
    const std::string mapping =
        "# corners\n"
        "SYN_W930 XTALK vuz_tblp one\n"
        "XTALK M47 900MV 0 A,B vuz_a two,one,h1\n"
        "CLOCKS M47 900MV 0 A vuz_b one s2,s1\n"
        "SYN_W930 CLOCKS M47 900MV 0 B vuz_c one\n"
        "SYN_W930 XTALK V52 VID2 100 A vuz_d one s1\n";
    // The zero bytes are added as counted strings, since a literal would end at them. The second
    // seed stops after the sigma part, with no second separator, so the mapping is absent and not
    // merely empty.
    put("dspf_corner_files", "all_three", scale + std::string(1, '\0') + sigma + std::string(1, '\0') + mapping);
    put("dspf_corner_files", "factors_only", scale + std::string(1, '\0') + sigma);
}

// The recorded streams of the device model's tests: a complete description
// and an empty control, each in the plain form (first byte 0) and as the
// archive member (first byte 1: the same primitives, strings without their
// zero byte, in the database transport's order).
class ASMM_MEMBER_BYTES final : public ASMMDB_ITRANSPORT {
  public:
    // Collects everything the writer sends, in order. write_asmm_replay_seeds appends it to the
    // seed after the first byte.
    BYTES m_bytes;
    void write_byte(std::uint8_t value) override { m_bytes.push_back(value); }
    // Lowest byte first, whatever the machine's own order: 0x01020304 is stored as 04 03 02 01.
    // Symbols and string lengths go through here too, so they have the same form.
    void write_uint32(std::uint32_t value) override {
        for (int shift = 0; shift < 32; shift += 8) m_bytes.push_back(std::uint8_t(value >> shift));
    }
    void write_sym(ASMMDB_SYMBOL value) override { write_uint32(value.get_index()); }
    // A length of four bytes and then the characters with no terminator: ab becomes 02 00 00 00 61
    // 62.
    void write_str(const std::string& value) override {
        write_uint32(std::uint32_t(value.size()));
        m_bytes.insert(m_bytes.end(), value.begin(), value.end());
    }
    // The interface also asks for the reading half. This class is only written to here, so the
    // readers give back zeros and empty values, and check_count has nothing to compare.
    std::uint8_t read_byte() override { return 0; }
    std::uint32_t read_uint32() override { return 0; }
    std::int32_t read_int32() override { return 0; }
    ASMMDB_SYMBOL read_sym() override { return ASMMDB_SYMBOL(); }
    std::string read_str() override { return std::string(); }
    void check_count(std::uint32_t, std::uint32_t) override {}
};

// Runs the four combinations of a full or empty description and a plain or archive form. The
// parser, symbols, factory and writer are made anew for each; they are declared so that the writer
// is destroyed before what it was created from.
void write_asmm_replay_seeds() {
    const std::filesystem::path bin = std::filesystem::temp_directory_path() / "asmm_replay_seed.bin";
    for (bool empty : {false, true}) {
        const ASMMDB_TEST_EVENTS events = empty ? ASMMDB_TEST_EVENTS() : asmmdb_test::k_DESCRIPTION_BODY;
        for (bool archive : {false, true}) {
            ASMMDB_TEST_PARSER parser(true, std::string(), events);
            ASMMDB_PARSE_CONTROL control;
            // The empty control gets no source at all, not a source without events.
            if (!events.empty()) control.add_source("stub", &parser);
            std::unique_ptr<ASMMDB_ISYMBOLS> symbols(db_asmm_create_symbols());
            std::unique_ptr<ASMMDB_ISERIALIZE_FACTORY> factory(asmmdb_create_serialize_factory());
            std::unique_ptr<ASMMDB_ISERIALIZE> writer(factory->create_writer(control, *symbols, nullptr));
            BYTES seed = {std::uint8_t(archive ? 1 : 0)};
            // The archive form is taken directly from the writer through the collecting transport.
            // The plain form is what the factory writes to a file, which is read back through one
            // temporary path used again by later passes.
            if (archive) {
                ASMM_MEMBER_BYTES member;
                writer->write(member);
                seed.insert(seed.end(), member.m_bytes.begin(), member.m_bytes.end());
            } else {
                factory->write_file(writer.get(), bin.string().c_str());
                std::ifstream in(bin, std::ios::binary);
                seed.insert(seed.end(), std::istreambuf_iterator<char>(in), {});
            }
            // Takes the symbol table out of the utility's global pointer before symbols is
            // destroyed at the end of this pass, so the pointer does not outlast the table.
            db_asmm_util_set_symbols(nullptr);
            put("asmm_replay", std::string(empty ? "empty" : "description") + (archive ? "_ddb" : "_bin"), seed);
        }
    }
    std::filesystem::remove(bin);
}

// The readers' fixtures and a few small files of each RBA variant, behind
// the byte that picks the reader.
void write_asmm_reader_seeds() {
    // These fixtures have to be present, as file_bytes throws on a missing one. The short texts
    // written out below stand beside them for variants and sections of the same readers.
    const fs::path data = DD_ASMMDB_SEED_DIR;
    auto with_selector = [](std::uint8_t selector, const BYTES& text) {
        BYTES seed{selector};
        seed.insert(seed.end(), text.begin(), text.end());
        return seed;
    };
    auto bytes = [](const std::string& text) { return BYTES(text.begin(), text.end()); };
    // For the RBA reader the selector picks the variant: 0 functional, 1 full chip, 2 borrowed and
    // 3 interblock. lram_eram shares selector 0 with the fixture, so that variant has two seeds.
    put("asmm_rba", "functional", with_selector(0, file_bytes(data / "functional.rba")));
    put("asmm_rba", "fullchip", with_selector(1, file_bytes(data / "fullchip.rba")));
    put("asmm_rba", "lram_eram",
        with_selector(
            0, bytes("$ERAMSIZE\nERAM_DATA 4\nERAM_ADD 2\n$LRAM_HEADER\nh\n$LRAM\nCRAM lab b0 1 2 0 0 lab/c0 0 0 "
                     "w w\n$ERAM\nERAM lab e0 1 1 0 0 0 0 w w lab/e0 w\n")));
    put("asmm_rba", "borrowed",
        with_selector(2, bytes("$BORROWED_HEADER\nh\n$BORROWED_DATA\nCFF a b c 5 6 7 8 d w w w w w w w w e f\n")));
    put("asmm_rba", "interblock",
        with_selector(
            3, bytes("$CRAMSIZE\nDATA 4\nADD 2\n$INTERBLOCK_DATA\nCRAM RPI_a 1 2 3 4 5 p w w w w w w w w w w w\n")));
    put("asmm_proto", "floorplan", with_selector(0, file_bytes(data / "newer_floorplan.txt")));
    put("asmm_proto", "block_bits", with_selector(1, file_bytes(data / "newer_block_bits.txt")));
    put("asmm_proto", "chains",
        with_selector(0, bytes("sectors { name: \"s\" blocks { uid: \"u\" block_type: \"t\" chain { type: BEADBUS "
                               "bindexes { segment: 0 start: 1 } bindexes { index: 0 chain_type: BEADBUS2 } } } }")));
    // The XML harness gets its files without a selector byte. The second seed declares an entity
    // outside the document and uses it as the text of an element.
    put("asmm_xml", "attributes", file_bytes(data / "attributes.xml"));
    put("asmm_xml", "external_entity",
        bytes("<!DOCTYPE f [<!ENTITY e SYSTEM \"file:///etc/hostname\">]><f><instance>&e;</instance></f>"));
    put("asmm_inputs", "devprog", with_selector(0, file_bytes(data / "devprog.json")));
    put("asmm_inputs", "sof_description", with_selector(1, file_bytes(data / "newer_sof_description.json")));
    put("asmm_inputs", "dbcm_device", with_selector(2, file_bytes(data / "dbcm_device.dbcm")));
}

// Takes exactly one argument, the folder to write to, and answers 1 both for wrong usage and for a
// failed writer, so a build step can tell either from success.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: fuzz_write_seeds <folder>\n";
        return 1;
    }
    s_out = argv[1];
    // Stops the message system's echo to the error stream, so that what appears there is this
    // program's own usage or failure line.
    msg_set_stderr_echo(false);
    // The first exception ends the run. Seeds written up to then stay in the folder, so after a
    // failure the corpus is incomplete and the later harnesses may have none. The writers pass
    // nothing to each other but the output folder and the process-wide services, so those that
    // change settings or current objects put them back themselves.
    try {
        write_atom_seeds();
        write_routing_seeds();
        write_re_netlist_seeds();
        write_project_seeds();
        write_text_seeds();
        write_kar_info_seeds();
        write_revision_summary_seeds();
        write_flow_report_seeds();
        write_description_store_seeds();
        write_vfx_seeds();
        write_liberty_seeds();
        write_record_text_seeds();
        write_timing_database_text_seeds();
        write_spef_seeds();
        write_builder_side_file_seeds();
        write_delay_data_seeds();
        write_tdb_xml_seeds();
        write_tdb_model_seeds();
        write_dcalc_model_seeds();
        write_tbld_seeds();
        write_dspf_route_info_seeds();
        write_dspf_mdb_seeds();
        write_dspf_delay_seeds();
        write_dspf_port_name_seeds();
        write_fdi_ddb_seeds();
        write_fdi_binary_seeds();
        write_liberty_build_seeds();
        write_dcalc_flow_seeds();
        write_timing_netlist_text_seeds();
        write_tool_file_seeds();
        write_project_record_seeds();
        write_eco_file_seeds();
        write_mapping_db_seeds();
        write_config_archive_seeds();
        write_atom2bcm_json_seeds();
        write_dspf_corner_file_seeds();
        write_asmm_replay_seeds();
        write_asmm_reader_seeds();
    } catch (const std::exception& e) {
        std::cerr << "fuzz_write_seeds: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
