// The DBCM reader.
#include "ddb/asmmdb/asmmdb_parse_dbcm.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "ddb/asmmdb/asmmdb_check.h"
#include "ddb/asmmdb/asmmdb_util.h"
#include "platform/dbcm/dbcm_intent.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_debug.h"

#define ASMMDB_SOURCE_UNIT "ddb/asmmdb/asmmdb_parse_dbcm"

namespace {

MEM_INITIALIZER s_mem_initializer("ASMMDB");

constexpr std::string_view s_flattened = "~flattened";

// A setting's name after its last "__" (the whole text without one).
std::string short_setting(const char* text) {
    const std::string_view setting(text);
    const std::size_t at = setting.rfind("__");
    return std::string(at == std::string_view::npos ? setting : setting.substr(at + 2));
}

// The texts of the block types met so far, by symbol id in a small
// direct-mapped table: blocks share a few types, so each is checked and
// looked up once rather than once a block.
class TYPE_TEXTS {
  public:
    // The text of `type`; a type of another namespace is the namespace
    // check's internal error.
    const char* text_of(KSYM type) {
        ENTRY& entry = m_entries[type.get_id() % m_entries.size()];
        if (entry.m_text == nullptr || entry.m_id != type.get_id()) {
            const KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> checked(type);
            entry.m_text = checked.cname();
            entry.m_id = type.get_id();
        }
        return entry.m_text;
    }

  private:
    struct ENTRY {
        std::uint32_t m_id = 0;
        const char* m_text = nullptr;  // null: empty
    };
    std::array<ENTRY, 64> m_entries{};
};

}  // namespace

bool ASMMDB_PARSE_DBCM::parse(ASMMDB_LISTENERS::ASMMDB_IPARSE_LISTENER<const char*>* listener, std::istream*,
                              std::string*) {
    ASMMDB_CHECK(m_flat_device != nullptr, "m_flat_device != NULL");
    const DBCM_DEVICE* device = m_flat_device->get_device();
    ASMMDB_CHECK(device != nullptr, "device != NULL");
    const bool trace = msg_local_debug_is_enabled(ASMMDB_MODULE_TAG, MSG_D_LEVEL_4);

    for (const auto& [name, intent] : device->get_intent_table()) {
        const ASMMDB_DBCM_IFLAT_INTENT* flat = m_flat_device->get_flat_intent(intent);
        const std::string_view text(name.cname());
        if (text.find(s_flattened) == std::string_view::npos) continue;
        const std::string block(text.substr(0, text.size() - s_flattened.size()));
        if (trace) asmmdb_get_iasmmdb()->get_debug_max() << "DBCM intent " << text << "\n";
        ASMMDB_CHECK(flat != nullptr, "flat_intent != NULL");
        listener->begin_context_bcm_attribute(block.c_str());
        for (int i = 0; i < flat->get_n_flat_attributes(); ++i) {
            const ASMMDB_DBCM_IFLAT_ATTRIBUTE* flat_attribute = flat->get_flat_attribute_at(i);
            const DBCM_ATTRIBUTE* attribute = flat_attribute->get_attribute();
            ASMMDB_CHECK(attribute != nullptr, "attribute != NULL");
            if (attribute->is_enumerated()) {
                std::unique_ptr<DBCM_ATTRIBUTE_SETTINGS_ITERATOR> settings(attribute->create_settings_iterator());
                ASMMDB_CHECK(settings != nullptr, "settings != NULL");
                std::vector<std::string> texts;
                for (settings->first(); !settings->is_done(); settings->next())
                    texts.push_back(short_setting(settings->get_setting().cname()));
                settings.reset();
                std::vector<const char*> values;
                values.reserve(texts.size());
                for (const std::string& setting : texts) values.push_back(setting.c_str());
                listener->add_bcm_attribute(flat_attribute->get_name().c_str(), values, -1);
            } else if (attribute->is_bit_vector()) {
                listener->add_bcm_attribute(flat_attribute->get_name().c_str(), attribute->get_width(), -1);
            } else {
                ASMMDB_FAIL("Illegal Usage");
            }
        }
        listener->end_context();
    }

    listener->begin_context_rba_block("icd_device_name");
    const DBCM_TREE* tree = device->get_tree();
    TYPE_TEXTS types;
    std::vector<KSYM> path;
    std::string instance;
    for (const std::int32_t instance_id : tree->get_child_ids(0)) {
        ASMMDB_CHECK(instance_id != DBCM_TREE::INVALID, "instance_id != DBCM_TREE::INVALID");
        // A block right below the root has one level, its own name (none
        // when it has no name): its text is passed as it is. Any other
        // parent walks the whole path into the reused buffer.
        const char* text;
        if (instance_id != 0 && tree->get_parent(instance_id) == 0) {
            text = tree->get_symbol(instance_id).cname();
        } else {
            path.clear();
            tree->get_path(instance_id, false, path);
            instance.clear();
            for (const KSYM level : path) instance += level.cname();
            text = instance.c_str();
        }
        listener->add_rba_block_cram(types.text_of(tree->get_type(instance_id)), text, 0, 0, 0);
    }
    listener->end_context();
    return true;
}
