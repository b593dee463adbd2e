// The bcm2bits stand-in: block databases registered in memory.
#include "platform/bcm2bits/bcm2bits.h"

#include <memory>
#include <mutex>
#include <tuple>

namespace {

class MEMORY_DB final : public BCM2BITS_DB_INTERFACE {
  public:
    explicit MEMORY_DB(BCM2BITS_BLOCK_DATA data) : m_data(std::move(data)) {
        for (const BCM2BITS_ATTRIBUTE_DATA& attribute : m_data.attributes) m_names.push_back(attribute.name);
    }
    const std::vector<std::string>& get_attribute_names() const override { return m_names; }
    const std::vector<std::string>& get_bit_names() const override { return m_data.bit_names; }
    int get_attribute_type(const std::string& attribute) const override {
        const BCM2BITS_ATTRIBUTE_DATA* found = find(attribute);
        return found == nullptr ? -1 : found->kind;
    }
    const std::vector<std::string>& get_value_names(const std::string& attribute) const override {
        const BCM2BITS_ATTRIBUTE_DATA* found = find(attribute);
        return found == nullptr ? s_no_names : found->values;
    }
    int get_bit_width(const std::string& attribute) const override {
        const BCM2BITS_ATTRIBUTE_DATA* found = find(attribute);
        return found == nullptr ? 0 : found->width;
    }
    std::vector<std::uint32_t> get_direct_bit_indexes(const std::string& attribute) const override {
        const BCM2BITS_ATTRIBUTE_DATA* found = find(attribute);
        return found == nullptr ? std::vector<std::uint32_t>() : found->direct_bit_indexes;
    }
    const std::vector<std::string>& get_attribute_bit_names(const std::string& attribute) const override {
        const BCM2BITS_ATTRIBUTE_DATA* found = find(attribute);
        return found == nullptr ? s_no_names : found->bits;
    }
    const std::vector<std::uint32_t>& get_value_bit_codes(const std::string& attribute,
                                                          const std::string& value) const override {
        const BCM2BITS_ATTRIBUTE_DATA* found = find(attribute);
        if (found == nullptr) return s_no_codes;
        const auto codes = found->codes.find(value);
        return codes == found->codes.end() ? s_no_codes : codes->second;
    }

  private:
    const BCM2BITS_ATTRIBUTE_DATA* find(const std::string& attribute) const {
        for (const BCM2BITS_ATTRIBUTE_DATA& candidate : m_data.attributes)
            if (candidate.name == attribute) return &candidate;
        return nullptr;
    }

    static inline const std::vector<std::string> s_no_names;
    static inline const std::vector<std::uint32_t> s_no_codes;
    BCM2BITS_BLOCK_DATA m_data;
    std::vector<std::string> m_names;
};

using KEY = std::tuple<std::string, std::string, std::string>;

struct REGISTRY {
    std::mutex mutex;
    std::map<KEY, std::unique_ptr<MEMORY_DB>> blocks;
};

REGISTRY& registry() {
    static REGISTRY s_registry;
    return s_registry;
}

}  // namespace

const BCM2BITS_DB_INTERFACE* BCM2BITS_FACTORY_MANAGER::get_db_interface(const std::string& block,
                                                                        const std::string& family,
                                                                        const std::string& device) const {
    REGISTRY& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    const auto found = r.blocks.find(KEY(family, device, block));
    return found == r.blocks.end() ? nullptr : found->second.get();
}

void bcm2bits_test_register_block(const std::string& family, const std::string& device, const std::string& block,
                                  BCM2BITS_BLOCK_DATA data) {
    REGISTRY& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.blocks[KEY(family, device, block)] = std::make_unique<MEMORY_DB>(std::move(data));
}

void bcm2bits_test_clear() {
    REGISTRY& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.blocks.clear();
}
