// The type factory, its block types, records and merges, and their printers.
#include "ddb/asmmdb/asmmdb_type_factory.h"

#include <algorithm>
#include <iostream>
#include <ostream>
#include <set>

#include "ddb/asmmdb/asmmdb_msgs.h"
#include "ddb/asmmdb/asmmdb_type_device.h"

#include "platform/mem/mem_initializer.h"
#include "platform/zoltra/zoltra_fmt.h"

// Builds and holds the block and device types of a device database, and keeps a process-wide
// registry that finds the factory for a device name. A factory collects devices and blocks until
// it is marked initialized; after that, adding to it is refused. The registry maps each device
// name to an index into its list of factories, so the map and the list have to change together. A
// factory registered by file name is created and read only when its device is first asked for,
// while one registered as an object is returned as it is. Layout and unit-test settings must be
// made while the list is empty.
#define ASMMDB_SOURCE_UNIT ASMMDB_TYPE_FACTORY_UNIT

namespace {

MEM_INITIALIZER s_mem_initializer("ASMMDB");

// The bcm2bits merge: an item first added without an index may take one;
// otherwise the two indexes must agree.
void merge_bcm2bits_index(int& stored, int added, const char* failure) {
    // With -1 meaning no index: stored -1 and added 5 gives 5, and 5 with 5 passes. Stored 5 with
    // added -1 or 7 fails the check, so an index once set can be neither dropped nor changed by a
    // later add.
    if (added != -1 && stored == -1) stored = added;
    ASMMDB_CHECK(stored == added, failure);
}

}  // namespace

// ---------------------------------------------------------------- merges

void asmmdb_type_merge(ASMMDB_TYPE_ATTRIBUTE& stored, const ASMMDB_TYPE_ATTRIBUTE& added) {
    merge_bcm2bits_index(stored.m_bcm2bits_index, added.m_bcm2bits_index,
                         "m_bcm2bits_index == attribute.m_bcm2bits_index");
}

// Only the index is reconciled; the other fields of the added bit are not looked at.
void asmmdb_type_merge(ASMMDB_TYPE_BIT& stored, const ASMMDB_TYPE_BIT& added) {
    merge_bcm2bits_index(stored.m_bcm2bits_index, added.m_bcm2bits_index, "m_bcm2bits_index == bit.m_bcm2bits_index");
}

// Adding an abit again extends its attribute list, where the other two merges demand agreement.
void asmmdb_type_merge(ASMMDB_TYPE_ABIT& stored, const ASMMDB_TYPE_ABIT& added) { stored.append_attributes(added); }

// ---------------------------------------------------------------- value types

ASMMDB_TYPE_AVALUE_ENUM::ASMMDB_TYPE_AVALUE_ENUM(std::vector<ASMMDB_SYMBOL> values) : m_values(std::move(values)) {
    m_index.reserve(m_values.size());
    // Pairs each value with its original position, so that sorting for the search does not lose
    // the order get_value reports. Pairs compare by symbol and then by position, so for values {B,
    // A, B} get_index(B) finds 0, the lowest of the duplicates.
    for (std::size_t i = 0; i < m_values.size(); ++i) m_index.emplace_back(m_values[i], int(i));
    std::sort(m_index.begin(), m_index.end());
}

// An enum has no width and the bits type below has no value list, so callers must look at
// get_type() first, as the avalue printer does.
int ASMMDB_TYPE_AVALUE_ENUM::get_width() const { ASMMDB_FAIL("Illegal Usage"); }

ASMMDB_SYMBOL ASMMDB_TYPE_AVALUE_ENUM::get_value(int position) const {
    // A negative position becomes the largest size_t, so at() throws for it just as for one past
    // the end.
    return m_values.at(position < 0 ? std::size_t(-1) : std::size_t(position));
}

int ASMMDB_TYPE_AVALUE_ENUM::get_index(ASMMDB_SYMBOL value) const {
    // Binary search on the sorted pairs. lower_bound may stop at the next greater symbol, hence
    // the equality test before the position is used; an unknown value gives -1.
    auto const it = std::lower_bound(
        m_index.begin(), m_index.end(), value,
        [](const std::pair<ASMMDB_SYMBOL, int>& entry, ASMMDB_SYMBOL name) { return entry.first < name; });
    return it != m_index.end() && it->first == value ? it->second : -1;
}

int ASMMDB_TYPE_AVALUE_BITS::get_nvalues() const { ASMMDB_FAIL("Illegal Usage"); }
ASMMDB_SYMBOL ASMMDB_TYPE_AVALUE_BITS::get_value(int) const { ASMMDB_FAIL("Illegal Usage"); }
int ASMMDB_TYPE_AVALUE_BITS::get_index(ASMMDB_SYMBOL) const { ASMMDB_FAIL("Illegal Usage"); }

// ---------------------------------------------------------------- records

ASMMDB_TYPE_ATTRIBUTE ASMMDB_TYPE_ATTRIBUTE::make_enum(ASMMDB_SYMBOL name, std::vector<ASMMDB_SYMBOL> values,
                                                       int bcm2bits_index) {
    // Only the member that matches m_value_kind is filled; get_avalue uses the kind to pick
    // between m_enum and m_bits.
    ASMMDB_TYPE_ATTRIBUTE attribute;
    attribute.m_name = name;
    attribute.m_value_kind = k_ENUM;
    attribute.m_enum = ASMMDB_TYPE_AVALUE_ENUM(std::move(values));
    attribute.m_bcm2bits_index = bcm2bits_index;
    return attribute;
}

ASMMDB_TYPE_ATTRIBUTE ASMMDB_TYPE_ATTRIBUTE::make_bits(ASMMDB_SYMBOL name, int width, int bcm2bits_index) {
    ASMMDB_TYPE_ATTRIBUTE attribute;
    attribute.m_name = name;
    attribute.m_value_kind = k_BITS;
    attribute.m_bits = ASMMDB_TYPE_AVALUE_BITS(width);
    attribute.m_bcm2bits_index = bcm2bits_index;
    return attribute;
}

// The reference points into this attribute, so it is valid only as long as the attribute stays
// where it is. The block copy constructor has to fetch it anew for that reason. An attribute whose
// kind is neither enum nor bits fails here.
const ASMMDB_ITYPE_AVALUE& ASMMDB_TYPE_ATTRIBUTE::get_avalue() const {
    switch (m_value_kind) {
        case k_ENUM:
            return m_enum;
        case k_BITS:
            return m_bits;
        default:
            ASMMDB_FAIL("Illegal Usage");
    }
}

ASMMDB_SYMBOL ASMMDB_TYPE_ABIT::get_attribute(int position) const {
    // The first attribute may be held inline in m_first, with m_nfirst as 1, and the rest follow
    // in m_more. Position 2 then reads m_more[1]; with m_nfirst 0 it reads m_more[2]. Negative and
    // too large positions make at() throw.
    if (position == 0 && m_nfirst == 1) return m_first;
    std::size_t const rest = position < 0 ? std::size_t(-1) : std::size_t(position) - m_nfirst;
    return m_more.at(rest);
}

void ASMMDB_TYPE_ABIT::append_attributes(const ASMMDB_TYPE_ABIT& other) {
    // An empty list takes over the other's layout as it is, including the inline first attribute.
    if (m_nfirst == 0 && m_more.empty()) {
        m_nfirst = other.m_nfirst;
        m_first = other.m_first;
        m_more = other.m_more;
        return;
    }
    m_more.reserve(m_more.size() + other.m_nfirst + other.m_more.size());
    // The other's inline attribute goes in before its m_more, which keeps its order. Repeated
    // attributes are kept, not merged.
    if (other.m_nfirst == 1) m_more.push_back(other.m_first);
    m_more.insert(m_more.end(), other.m_more.begin(), other.m_more.end());
}

// ---------------------------------------------------------------- block types and the factory

ASMMDB_TYPE_BLOCK::ASMMDB_TYPE_BLOCK(const ASMMDB_TYPE_BLOCK& other)
    : m_name(other.m_name),
      m_attributes(other.m_attributes),
      m_bits(other.m_bits),
      m_abits(other.m_abits),
      m_a2bs(other.m_a2bs),
      m_aliases(other.m_aliases) {
    // The member copies above still hold pointers into the source block. Each one that is set is
    // redirected to this block's own members; otherwise the copy would read the source, and dangle
    // once that is destroyed. Null pointers stay null.
    if (m_a2bs.m_attributes != nullptr) m_a2bs.m_attributes = &m_attributes;
    if (m_a2bs.m_bits != nullptr) m_a2bs.m_bits = &m_bits;
    for (std::size_t i = 0; i < m_a2bs.m_a2bs.size(); ++i) {
        ASMMDB_TYPE_A2B& a2b = m_a2bs.m_a2bs[i];
        if (a2b.m_attribute == nullptr) continue;
        // Entry i of the map belongs to attribute i, so the position alone finds the matching
        // attribute in this block. The value pointer must be renewed after it, since it points
        // inside that attribute.
        a2b.m_attribute = &m_attributes.get(int(i));
        a2b.m_avalue = &a2b.m_attribute->get_avalue();
    }
    // Redirected only if the aliases referred to the source block itself; a pointer to some other
    // block is kept.
    if (m_aliases.m_block == &other) m_aliases.m_block = this;
}

const ASMMDB_ITYPE_BLOCK* ASMMDB_TYPE_BLOCKS::get_by_name(ASMMDB_SYMBOL name) const {
    int const position = get_index(name);
    return position == -1 ? nullptr : get(position);
}

ASMMDB_TYPE_FACTORY::ASMMDB_TYPE_FACTORY() : m_symbols(db_asmm_create_symbols()) {}

ASMMDB_TYPE_FACTORY::~ASMMDB_TYPE_FACTORY() {
    // The ICD-name map only refers to the informations: a second ICD name of
    // an existing device left its information with no owner. Delete each
    // information no device took (once, though several names may map to it).
    std::set<const ASMMDB_ITYPE_DEVICE_INFO*> taken;
    // The devices are members and so still exist while this body runs, which lets them be asked
    // which informations they hold.
    for (const auto& device : m_devices.m_devices) taken.insert(device->get_info());
    std::set<ASMMDB_ITYPE_DEVICE_INFO_SETTABLE*> orphans;
    for (const auto& [icd_device, info] : m_icd_device_name_to_device_info)
        if (info != nullptr && taken.count(info) == 0) orphans.insert(info);
    // Emptied before the deletes so that the map never holds pointers to freed informations.
    m_icd_device_name_to_device_info.clear();
    for (ASMMDB_ITYPE_DEVICE_INFO_SETTABLE* info : orphans) delete info;
}

ASMMDB_ITYPE_DEVICE* ASMMDB_TYPE_FACTORY::add_device(ASMMDB_SYMBOL icd_device) {
    ASMMDB_CALLER_CHECK(!m_initialized, "!m_initialized");
    // The ICD name must already be in the map; an unknown one fails the check instead of creating
    // a device.
    auto const it = m_icd_device_name_to_device_info.find(icd_device);
    ASMMDB_CHECK(it != m_icd_device_name_to_device_info.end(), "it != m_icd_device_name_to_device_info.end()");
    ASMMDB_ITYPE_DEVICE_INFO_SETTABLE* const info = it->second;
    // Several ICD names can lead to the same device name. The second one gets the existing device
    // back, and its own information stays reachable only through the map until the destructor
    // deletes it.
    int position = m_devices.get_index(info->get_name());
    if (position < 0) {
        m_devices.m_devices.emplace_back(db_asmm_create_type_device(this, info));
        position = m_devices.get_nindex() - 1;
    }
    // The first device sets the family of the factory, and every later one has to match it.
    if (m_family.is_null()) m_family = info->get_family();
    ASMMDB_CHECK(m_family == info->get_family(), "m_family == info->get_family()");
    return m_devices.m_devices[std::size_t(position)].get();
}

ASMMDB_TYPE_DEVICES::ASMMDB_TYPE_DEVICES() = default;

ASMMDB_TYPE_DEVICES::~ASMMDB_TYPE_DEVICES() = default;

// Linear search by device name; gives -1 if there is none, which add_device takes as the sign to
// create one.
int ASMMDB_TYPE_DEVICES::get_index(ASMMDB_SYMBOL name) const {
    for (std::size_t i = 0; i < m_devices.size(); ++i)
        if (m_devices[i]->get_name() == name) return int(i);
    return -1;
}

const ASMMDB_ITYPE_DEVICE* ASMMDB_TYPE_DEVICES::get(int position) const {
    return m_devices.at(position < 0 ? std::size_t(-1) : std::size_t(position)).get();
}

const ASMMDB_ITYPE_DEVICE* ASMMDB_TYPE_DEVICES::get_by_name(ASMMDB_SYMBOL name) const {
    int const position = get_index(name);
    return position < 0 ? nullptr : m_devices[std::size_t(position)].get();
}

// Not supported by this class. The registry calls it on the factories it creates for files, so
// those need a class that overrides it.
void ASMMDB_TYPE_FACTORY::serialize_read(const char*, ASMMDB_ITYPE_FACTORY_REGISTRY::FILETYPE) {
    ASMMDB_FAIL("Illegal Usage");
}

ASMMDB_LISTENERS::ASMMDB_IPARSE_LISTENER<const char*>* ASMMDB_TYPE_FACTORY::get_parse_listener_cstr() {
    ASMMDB_FAIL("Illegal Usage");
}

ASMMDB_LISTENERS::ASMMDB_IPARSE_LISTENER<ASMMDB_SYMBOL>* ASMMDB_TYPE_FACTORY::get_parse_listener_sym() {
    ASMMDB_FAIL("Illegal Usage");
}

ASMMDB_ITYPE_BLOCK* ASMMDB_TYPE_FACTORY::add_block(ASMMDB_SYMBOL name) {
    ASMMDB_CALLER_CHECK(!m_initialized, "!m_initialized");
    int const position = m_blocks.get_index(name);
    // Adding a name twice gives back the same block, so definitions can be built up over several
    // calls.
    if (position != -1) return m_blocks.m_collection.get_settable(position).get();
    auto* block = new ASMMDB_TYPE_BLOCK(name);
    m_blocks.m_collection.addPtr(block);
    return block;
}

// ---------------------------------------------------------------- registry

ASMMDB_TYPE_FACTORY_REGISTRY ASMMDB_TYPE_FACTORY_REGISTRY::s_instance;

ASMMDB_ITYPE_FACTORY_REGISTRY* asmmdb_get_type_factory_registry() { return &ASMMDB_TYPE_FACTORY_REGISTRY::s_instance; }

ASMMDB_TYPE_FACTORY_REGISTRY::~ASMMDB_TYPE_FACTORY_REGISTRY() { release_registered_devices(); }

// Drops factories, devices and parts together, because the indexes in m_devices mean nothing
// without the list. Pointers handed out earlier, to factories or to name text, are invalid
// afterwards. The layout flags go back to false, but m_unit_test keeps its value.
void ASMMDB_TYPE_FACTORY_REGISTRY::release_registered_devices() {
    m_badd_major = false;
    m_has_spare_rows = false;
    for (REGISTERED_TF& entry : m_type_factories) entry.m_type_factory.reset();
    m_type_factories.clear();
    m_devices.clear();
    m_parts.clear();
}

std::vector<std::string> ASMMDB_TYPE_FACTORY_REGISTRY::get_registered_devices() const {
    std::vector<std::string> names;
    names.reserve(m_devices.size());
    // Includes devices whose file has not been read yet.
    for (const auto& [name, index] : m_devices) names.push_back(name);
    return names;
}

std::vector<std::string> ASMMDB_TYPE_FACTORY_REGISTRY::get_registered_parts(const std::string& device_name) const {
    std::vector<std::string> parts;
    // Scans all parts, as they are keyed by part name; an unknown device gives an empty list.
    for (const auto& [part, info] : m_parts)
        if (info.m_device_name == device_name) parts.push_back(part);
    return parts;
}

ASMMDB_ITYPE_FACTORY_REGISTRY::POF_STATUS ASMMDB_TYPE_FACTORY_REGISTRY::get_registered_pof_status(
    const std::string& part_name) const {
    auto const it = m_parts.find(part_name);
    return it == m_parts.end() ? UNKNOWN : it->second.m_pof_status;
}

const char* ASMMDB_TYPE_FACTORY_REGISTRY::get_registered_device_name(const std::string& part_name) const {
    auto const it = m_parts.find(part_name);
    // The text belongs to the registry's part record, so callers must not free it or keep it past
    // release_registered_devices.
    if (it != m_parts.end()) return it->second.m_device_name.c_str();
    std::cout << "CANNOT FIND PART " << part_name << "\n" << std::flush;
    return nullptr;
}

const char* ASMMDB_TYPE_FACTORY_REGISTRY::get_registered_family_name(const std::string& part_name) const {
    auto const it = m_parts.find(part_name);
    // An unknown part gives null without the message that the device name lookup prints.
    return it == m_parts.end() ? nullptr : it->second.m_family_name.c_str();
}

ASMMDB_ITYPE_FACTORY* ASMMDB_TYPE_FACTORY_REGISTRY::get_registered_type_factory(const std::string& device_name) {
    auto const it = m_devices.find(device_name);
    if (it == m_devices.end())
        ASMMDB_FAIL(ZOLTRA::fmt_sprintf("No device named %s is registered", device_name).c_str());
    // Slots are reached by index, and the file name is copied, because a reference into the vector
    // would dangle if the list grew or was cleared during the read. The size tests after the read
    // cover the cleared case.
    std::size_t const index = it->second;
    if (m_type_factories[index].m_type_factory == nullptr) {
        std::string const file_name = m_type_factories[index].m_file_name;
        m_type_factories[index].m_type_factory.reset(asmmdb_create_type_factory());
        try {
            m_type_factories[index].m_type_factory->serialize_read(file_name.c_str(),
                                                                   m_type_factories[index].m_file_type);
        } catch (...) {
            // A read that failed leaves nothing behind that a later call
            // would take for a loaded factory.
            if (index < m_type_factories.size()) m_type_factories[index].m_type_factory.reset();
            // The original exception goes on to the caller. With the slot empty again, the next
            // request for this device creates a new factory and reads the file once more.
            throw;
        }
        // A file that named no device (an unsupported type, an empty recording)
        // loaded nothing: it is not handed out as a loaded factory.
        if (index >= m_type_factories.size() || m_type_factories[index].m_type_factory == nullptr ||
            m_type_factories[index].m_type_factory->get_device_types()->get_nindex() == 0) {
            if (index < m_type_factories.size()) m_type_factories[index].m_type_factory.reset();
            asmmdb_read_failed(file_name, 0, ZOLTRA::fmt_sprintf("Error loading asmm_ddb = %s", file_name));
        }
    }
    return m_type_factories[index].m_type_factory.get();
}

void ASMMDB_TYPE_FACTORY_REGISTRY::register_type_factory(ASMMDB_ITYPE_FACTORY* factory) {
    std::size_t const index = m_type_factories.size();
    // The registry takes ownership of the factory. Its file name is left empty, and since the
    // pointer is set, the lookup never tries to read a file for it.
    m_type_factories.push_back(REGISTERED_TF{std::string(), std::unique_ptr<ASMMDB_ITYPE_FACTORY>(factory), ASMM_DDB});
    const ASMMDB_ITYPE_DEVICES& devices = *factory->get_device_types();
    for (int i = 0; i < devices.get_nindex(); ++i) {
        ASMMDB_SYMBOL const device_name_sym = devices.get(i)->get_name();
        ASMMDB_CHECK(!device_name_sym.is_null(), "!device_name_sym.is_null()");
        // The key is text, since the map spans factories and each factory has its own symbol
        // table.
        std::string const name = factory->get_symbols()->get_name(device_name_sym, "/");
        if (m_devices.count(name) != 0)
            ASMMDB_FAIL(ZOLTRA::fmt_sprintf("Device name %s already registered", name).c_str());
        // All devices of one factory share its index, so asking for any of them returns the same
        // object.
        m_devices.emplace(name, index);
    }
}

void ASMMDB_TYPE_FACTORY_REGISTRY::register_type_factory_file(const std::string& device_name,
                                                              const std::string& file_name, FILETYPE file_type) {
    auto const it = m_devices.find(device_name);
    if (it != m_devices.end()) {
        const std::string& registered = m_type_factories[it->second].m_file_name;
        // Registering the same device and file again does nothing, and the file type of the repeat
        // is ignored. A different file for a known device fails.
        if (registered != file_name)
            ASMMDB_FAIL(ZOLTRA::fmt_sprintf("Attempt to reregister factory for %s from %s to %s", device_name,
                                            registered, file_name)
                            .c_str());
        return;
    }
    // Nothing is read here; the null factory marks the slot as not loaded. Each device name gets a
    // slot of its own, even when two names give the same file.
    m_type_factories.push_back(REGISTERED_TF{file_name, nullptr, file_type});
    m_devices.emplace(device_name, m_type_factories.size() - 1);
}

void ASMMDB_TYPE_FACTORY_REGISTRY::register_part_name(const std::string& family_name, const std::string& device_name,
                                                      const std::string& part_name, POF_STATUS pof_status) {
    m_parts.emplace(part_name, PART_INFO{device_name, family_name, pof_status});  // the first record stays
}

void ASMMDB_TYPE_FACTORY_REGISTRY::set_device_layout(bool badd_major, bool spare_rows) {
    // A file registration counts too: it fills a slot, so the layout must be set before it even
    // though no factory exists yet.
    ASMMDB_CHECK(m_type_factories.empty(), "Must set device layout BEFORE creating any type factories");
    m_badd_major = badd_major;
    m_has_spare_rows = spare_rows;
}

void ASMMDB_TYPE_FACTORY_REGISTRY::set_unit_test(bool unit_test) {
    ASMMDB_CHECK(m_type_factories.empty(), "Must set unit test BEFORE creating any type factories");
    m_unit_test = unit_test;
}

// ---------------------------------------------------------------- printers

std::ostream& operator<<(std::ostream& os, const ASMMDB_ITYPE_AVALUE& avalue) {
    switch (avalue.get_type()) {
        case ASMMDB_ITYPE_AVALUE::AVALUE_ENUM:
            os << "Enum{";
            // Each value is followed by a space, the last one included: "Enum{A B }". A bits value
            // of width 8 prints as "Bits{8}".
            for (int i = 0; i < avalue.get_nvalues(); ++i) os << avalue.get_value(i) << " ";
            return os << "}";
        case ASMMDB_ITYPE_AVALUE::AVALUE_BITS:
            return os << "Bits{" << avalue.get_width() << "}";
        default:
            ASMMDB_FAIL_IN("ddb/asmmdb/asmmdb_util", "Illegal Usage");
    }
}

std::ostream& operator<<(std::ostream& os, const ASMMDB_ITYPE_ATTRIBUTE& attribute) {
    return os << attribute.get_name() << " : " << attribute.get_avalue();
}

// Prints the name only; the attributes of the abit are left out.
std::ostream& operator<<(std::ostream& os, const ASMMDB_ITYPE_ABIT& abit) { return os << abit.get_name(); }

std::ostream& operator<<(std::ostream& os, const ASMMDB_ITYPE_ABITS& abits) {
    os << "{\n"
       << "type = " << abits.get_type() << "\n"
       << "bbounds = " << abits.get_bbounds() << "\n"
       << "{\n";
    // One abit name per line, in index order; an empty list leaves just the header and the closing
    // braces.
    for (int i = 0; i < abits.get_nindex(); ++i) os << abits.get(i) << "\n";
    return os << "}}\n";
}
