// Stand-in for the bcm2bits library: per configuration-block type, the flat
// names of its attributes and bits and the bit patterns of its attribute values.
//
// BCM2BITS_FACTORY_MANAGER hands out one database interface per block type
// of a family and device. This stand-in answers from block databases that
// tests register in memory (bcm2bits_test_register_block); a block nobody
// registered answers null. All names are flat names.
//
//     BCM2BITS_BLOCK_DATA lab;
//     lab.bit_names = {"b0", "b1"};
//     lab.attributes.push_back({"mode", 0, {"MODE__A", "MODE__B"}, 1, {}, {"b0"}, {{"MODE__A", {0}}, {"MODE__B", {1}}}});
//     bcm2bits_test_register_block("FAM", "DEV", "lab", lab);
//     BCM2BITS_FACTORY_MANAGER manager;
//     const BCM2BITS_DB_INTERFACE* db = manager.get_db_interface("lab", "FAM", "DEV");
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One attribute of a block database.
struct BCM2BITS_ATTRIBUTE_DATA {
    std::string name;
    // 0 enumerated, 1 direct; other values are answered as they are.
    int kind = 0;
    std::vector<std::string> values;
    int width = 0;
    std::vector<std::uint32_t> direct_bit_indexes;
    // The bits the attribute drives.
    std::vector<std::string> bits;
    // Per value name, one code (0 to 4) per bit of the attribute.
    std::map<std::string, std::vector<std::uint32_t>> codes;
};

struct BCM2BITS_BLOCK_DATA {
    std::vector<std::string> bit_names;
    std::vector<BCM2BITS_ATTRIBUTE_DATA> attributes;
};

// The questions the readers ask of one block type. An attribute or value the
// block does not have answers kind -1, width 0 and empty lists.
class BCM2BITS_DB_INTERFACE {
  public:
    virtual ~BCM2BITS_DB_INTERFACE() = default;
    virtual const std::vector<std::string>& get_attribute_names() const = 0;
    virtual const std::vector<std::string>& get_bit_names() const = 0;
    virtual int get_attribute_type(const std::string& attribute) const = 0;
    virtual const std::vector<std::string>& get_value_names(const std::string& attribute) const = 0;
    virtual int get_bit_width(const std::string& attribute) const = 0;
    virtual std::vector<std::uint32_t> get_direct_bit_indexes(const std::string& attribute) const = 0;
    virtual const std::vector<std::string>& get_attribute_bit_names(const std::string& attribute) const = 0;
    virtual const std::vector<std::uint32_t>& get_value_bit_codes(const std::string& attribute,
                                                                  const std::string& value) const = 0;
};

class BCM2BITS_FACTORY_MANAGER {
  public:
    BCM2BITS_FACTORY_MANAGER() = default;
    ~BCM2BITS_FACTORY_MANAGER() = default;
    BCM2BITS_FACTORY_MANAGER(const BCM2BITS_FACTORY_MANAGER&) = delete;
    BCM2BITS_FACTORY_MANAGER& operator=(const BCM2BITS_FACTORY_MANAGER&) = delete;

    // The block's database, kept by the library; null for an unknown block.
    const BCM2BITS_DB_INTERFACE* get_db_interface(const std::string& block, const std::string& family,
                                                  const std::string& device) const;
};

// Registers (or replaces) the database of one block of a family and device.
void bcm2bits_test_register_block(const std::string& family, const std::string& device, const std::string& block,
                                  BCM2BITS_BLOCK_DATA data);
// Forgets every registered block.
void bcm2bits_test_clear();
