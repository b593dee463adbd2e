// Test helpers of the configuration-model inputs: the configuration device
// of the older family's fixture (dbcm_device.dbcm in the test data), and a
// text form of any device that names everything a stored device keeps.
//
//     std::unique_ptr<DBCM_DEVICE> device = asmmdb_test_fixture_dbcm_device();
//     EXPECT_EQ(asmmdb_test_describe(*DBCM_DEVICE::read_from_pdb(path, true)), asmmdb_test_describe(*device));
#pragma once

#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dbcm/dbcm_device.h"
#include "platform/dbcm/dbcm_intent.h"

using ASMMDB_TEST_BCM = KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>;

// Chip dev1 with the top-level blocks u1, u2 (lab) and u4 (lab); the intents
// lab~flattened (mode OFF/ON under the settings MODE__OFF and MODE__ON, a
// 4-bit delay, and a child ioc of ioc_t with a 2-bit en), cff_t~flattened
// (nothing) and mystery~flattened (one 1-bit x), and the types lab, ioc_t
// and chip_t without attributes.
inline std::unique_ptr<DBCM_DEVICE> asmmdb_test_fixture_dbcm_device() {
    using BCM = ASMMDB_TEST_BCM;
    DBCM_DEVICE_BUILDER b;
    const int chip = b.add_node(-1, BCM("chip_t"), BCM("dev1"));
    b.add_node(chip, BCM("lab"), BCM("u1"));
    b.add_node(chip, BCM("lab"), BCM("u2"));
    b.add_node(chip, BCM("lab"), BCM("u4"));
    b.add_custom_attribute(BCM("lab~flattened"), BCM("mode"), {BCM("MODE__OFF"), BCM("MODE__ON")}, BCM("MODE__OFF"));
    b.add_direct_attribute(BCM("lab~flattened"), BCM("delay"), 4);
    b.add_child_intent(BCM("lab~flattened"), BCM("ioc"), BCM("ioc_t"));
    b.add_direct_attribute(BCM("ioc_t"), BCM("en"), 2);
    b.add_intent(BCM("cff_t~flattened"));
    b.add_direct_attribute(BCM("mystery~flattened"), BCM("x"), 1);
    return b.build();
}

// Every intent (sorted by name) with its attributes and child intents, then
// every tree node with its parent, type, name and path.
inline std::string asmmdb_test_describe(const DBCM_DEVICE& device) {
    std::set<std::string> intents;
    for (const auto& [name, intent] : device.get_intent_table()) {
        std::ostringstream os;
        os << name.cname() << ":";
        std::set<std::string> parts;
        for (const auto& [attribute_name, attribute] : intent->get_attribute_table()) {
            std::ostringstream part;
            part << " " << attribute_name.get_full_name();
            if (attribute->is_bit_vector()) part << "(" << attribute->get_width() << ")";
            if (attribute->is_enumerated()) {
                std::unique_ptr<DBCM_ATTRIBUTE_SETTINGS_ITERATOR> it(attribute->create_settings_iterator());
                part << "{";
                for (it->first(); !it->is_done(); it->next()) part << it->get_setting().cname() << " ";
                part << "}";
            }
            parts.insert(part.str());
        }
        for (const auto& [key, child] : intent->get_child_intent_table())
            parts.insert(" " + key.get_full_name() + "->" + child->get_type().cname());
        for (const std::string& part : parts) os << part;
        intents.insert(os.str());
    }
    std::ostringstream os;
    for (const std::string& intent : intents) os << intent << "\n";
    const DBCM_TREE& tree = *device.get_tree();
    for (int node = 0; node < tree.size(); ++node) {
        std::vector<KSYM> path;
        tree.get_path(node, true, path);
        os << node << " <" << tree.get_parent(node) << " " << tree.get_type(node).cname() << " "
           << tree.get_symbol(node).cname() << " /";
        for (KSYM level : path) os << level.cname() << "/";
        os << "\n";
    }
    return os.str();
}
