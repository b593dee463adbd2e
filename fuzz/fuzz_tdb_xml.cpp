// The timing netlist's XML document, read by tdb_xml_parse into a fresh
// netlist. A read either gives the netlist (dumped and destroyed) or refuses
// the bytes with a posted error and a null result; every internal error is a
// fault, since each check of the document's content is a read failure.
//
// Ids size the netlist's stores: the reader takes none past what the
// document's size can hold, so inputs naming huge ids run as they are.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>

#include "fuzz/fuzz_harness.h"
#include "platform/hdb/hdb_name_mgr.h"
#include "platform/hdb/hdb_namespace.h"
#include "tsm/tdb/tdb_netlist.h"
#include "tsm/tdb/tdb_xml_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ::quiet();
    // Node names are kept as instance names of the current name manager.
    static std::unique_ptr<HDB_NAMESPACE> s_namespace(HDB_NAMESPACE::create("rev", "top"));
    static HDB_NAME_MGR s_names(s_namespace.get());
    HDB_NAME_MGR::set_current(&s_names);
    const std::string path = (FUZZ::scratch_dir() / "top.xml").string();
    FUZZ::write_file(path, data, size);
    TDB_NETLIST netlist;
    TDB_XML_NETLIST_ATTRIBUTES attributes{&netlist};
    TDB_NETLIST* read = nullptr;
    if (!FUZZ::refusable([&] { read = tdb_xml_parse(attributes, path.c_str(), false); })) return 0;
    if (read != nullptr && read != &netlist) FUZZ::fault("the reader answered another netlist");
    if (TDB_XML_CONTENT_HANDLER::get_netlist() != nullptr || !TDB_XML_CONTENT_HANDLER::s_re_hop_map.empty() ||
        !TDB_XML_CONTENT_HANDLER::s_re_hop_unateness_map.empty())
        FUZZ::fault("the reader left its state for the next parse");
    if (read == nullptr &&
        (netlist.get_node_id_space() != 0 || netlist.get_edge_id_space() != 0 || !netlist.m_atom_id_to_cell.empty() ||
         netlist.m_re_hop_mgr->get_forest().num_node_ids() != 0))
        FUZZ::fault("a refused read left some of the document in the netlist");
    if (read != nullptr) {
        std::ostringstream dump;
        if (!FUZZ::refusable([&] { netlist.dump(dump, nullptr, 0); })) FUZZ::fault("the dump of a read netlist failed");
    }
    return 0;
}
