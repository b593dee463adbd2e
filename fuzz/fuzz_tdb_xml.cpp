// The timing netlist's XML document, read by tdb_xml_parse into a fresh
// netlist. A read either gives the netlist (dumped and destroyed) or refuses
// the bytes: a posted error with a null result, or one of the internal
// errors the reader's contract names for a damaged document (its own checks
// and the netlist's refusals of ids it cannot take).
//
// Node, edge and cell ids index dense stores, so a document that names an id
// in the millions makes the netlist size its stores for it; such inputs are
// passed over (the limit is the harness's, not the reader's).
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string_view>

#include "fuzz/fuzz_harness.h"
#include "platform/hdb/hdb_name_mgr.h"
#include "platform/hdb/hdb_namespace.h"
#include "tsm/tdb/tdb_netlist.h"
#include "tsm/tdb/tdb_xml_reader.h"

namespace {

constexpr std::initializer_list<FUZZ::ACCEPTED_CHECK> TDB_XML_ACCEPTED = {
    {"TDB", "tsm/tdb/tdb_xml_parser", ""}, {"TDB", "h/tdb_node_sys", ""},       {"TDB", "tsm/tdb/tdb_netlist", ""},
    {"", "h/ktl_paged_vector_sys", ""},    {"", "h/tdb_re_hop_delays_sys", ""}, {"TDB", "tsm/tdb/tdb_edge", ""},
};

// Whether an attribute that names a node, edge, cell or hop holds a value
// above 2^20 (the hops' "4294967295" is -1 and passes).
bool names_a_huge_id(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (std::size_t at = text.find("=\""); at != std::string_view::npos; at = text.find("=\"", at + 2)) {
        std::size_t begin = at;
        while (begin > 0 && (std::isalnum(static_cast<unsigned char>(text[begin - 1])) || text[begin - 1] == '_'))
            --begin;
        const std::string_view name = text.substr(begin, at - begin);
        const bool id_like = name == "src" || name == "dst" || name == "node" || name == "net" || name == "clk_node" ||
                             (name.size() >= 2 && name.substr(name.size() - 2) == "id");
        if (!id_like) continue;
        std::uint64_t value = 0;
        std::size_t i = at + 2;
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && value < (1ull << 40); ++i)
            value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
        if (value > (1u << 20) && value != 4294967295ull) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ::quiet();
    // Node names are kept as instance names of the current name manager.
    static std::unique_ptr<HDB_NAMESPACE> s_namespace(HDB_NAMESPACE::create("rev", "top"));
    static HDB_NAME_MGR s_names(s_namespace.get());
    HDB_NAME_MGR::set_current(&s_names);
    if (names_a_huge_id(data, size)) return 0;
    const std::string path = (FUZZ::scratch_dir() / "top.xml").string();
    FUZZ::write_file(path, data, size);
    TDB_NETLIST netlist;
    TDB_XML_NETLIST_ATTRIBUTES attributes{&netlist};
    TDB_NETLIST* read = nullptr;
    if (!FUZZ::refusable([&] { read = tdb_xml_parse(attributes, path.c_str(), false); }, TDB_XML_ACCEPTED)) return 0;
    if (read != nullptr && read != &netlist) FUZZ::fault("the reader answered another netlist");
    if (TDB_XML_CONTENT_HANDLER::get_netlist() != nullptr || !TDB_XML_CONTENT_HANDLER::s_re_hop_map.empty() ||
        !TDB_XML_CONTENT_HANDLER::s_re_hop_unateness_map.empty())
        FUZZ::fault("the reader left its state for the next parse");
    if (read != nullptr) {
        std::ostringstream dump;
        FUZZ::refusable([&] { netlist.dump(dump, nullptr, 0); }, TDB_XML_ACCEPTED);
    }
    return 0;
}
