// Routing-element name remapping for the routing constraints of imported
// designs.
//
// Model
// -----
// A routing-constraints file that an older release wrote names routing
// elements the way that release's device database named them. When the
// element numbering of a device changed between releases, the installation
// carries an element-name mapping file: one line per renamed element, the
// old name, one space, the new name:
//
//     H_WIRE:X1Y2Z0I7 H_WIRE:X1Y2Z0I9
//
// A name is the kind's name (string datum 5 of its element description), ":",
// then "X", x, "Y", y, "Z", z, "I", index in signed decimal. A mapping may
// change the index only; the kind and x, y and z stay.
//
// Which mapping file serves an imported database is said by one metadata file,
// "<unshipped data>/bak/metadata.json": a JSON array of entries tried in
// order; the first entry whose release, build range and device fit the
// database's version index and part names the file
// (BAK_ECO_META_UTIL::get_mapping_path):
//
//     [ { "version": "16.1", "build": [100, 203], "device": "syn_j300",
//         "description": "wire renumbering", "fogbugz": 123456,
//         "filename": "syn_j300_16_1.map" } ]
//
// A three-element (or any other than two-element) "build" array serves every
// build of its release; the setting `bak_eco_re_skip_build_number_check`
// turns the build test off. A metadata file that is not valid JSON or holds
// values of the wrong JSON type raises BAK_ECO_JSON_EXCEPTION ("Bad cast" for
// a type mismatch), which passes out of get_mapping_path and out of
// BAK_ECO_RE::create.
//
// The mapping that fits the imported database is loaded once per process into
// a singleton, before the routing store reads any routing constraints:
//
//     if (BAK_ECO_RE::create(version_index, part_name) == nullptr) ...   // no mapping applies
//     ...
//     if (BAK_ECO_RE* eco = BAK_ECO_RE::get()) eco->apply_eco(rcf);      // after reading a file
//     ...
//     BAK_ECO_RE::destroy();
//
// apply_eco rewrites, net by net, every step's single routing-element choice
// that the mapping names to the new element's coordinates and posts one
// BAK_ECO_RE_CHANGED message per rewrite. Steps of "any routing" (type 0) and
// "destination" (type 3) name no element and are passed over; a choice whose
// kind is not a usable element kind ends the walk of its net.
//
// Failures: an invalid part, no mapping file, a mapping file that does not
// open and bad lines of it are debug lines (module "BAK", level 2) and a null
// instance or a skipped line; broken invariants (a second create, a step with
// more than one choice, a mapping that changes kind, x, y or z, an unmapped
// lookup) are internal errors.
//
// Threads: the singleton has no lock. create and destroy must not run while
// another thread calls get or uses the instance; after create the mapping is
// only read.
#pragma once

#include <compare>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "platform/dev/dev_fwd.h"
#include "platform/fio/fio_path.h"

class DEV_BASIC_INFO;
class RCF_INTERFACE_WRAPPER;
class RCF_INTERFACE_ROUTE_CONSTRAINT_NET;
class RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE;

// The error of a metadata file that is not valid JSON or holds a value of the
// wrong JSON type (text "Bad cast").
class BAK_ECO_JSON_EXCEPTION : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Selection of the element-name mapping file from the metadata file.
class BAK_ECO_META_UTIL {
  public:
    // (lowest, highest) build number an entry serves, both inclusive.
    using BUILD_BOUND = std::optional<std::pair<int, int>>;

    // The directory of the mapping data under the unshipped data, and the
    // metadata file in it.
    static const std::string BAK_DIR;    // "bak"
    static const std::string META_FILE;  // "metadata.json"

    // The mapping file for a database of `version_index` compiled for `part`;
    // the empty path when the metadata file does not open, the part has no
    // valid device, or no entry fits.
    static FIO_PATH get_mapping_path(int version_index, DEV_PART_ENUM part);
    // The bound of a "build" array: absent unless it has exactly two elements,
    // which must be numbers (truncated to integers).
    static BUILD_BOUND get_build_number_bound(const nlohmann::json& build);
};

// A routing element by value: kind and location. Keys order by kind (as an
// unsigned 16-bit value), then x, y, z and index (signed 16-bit).
struct RE_ELEMENT_KEY {
    DEV_ELEMENT_ENUM m_kind = static_cast<DEV_ELEMENT_ENUM>(0);
    short m_x = 0;
    short m_y = 0;
    short m_z = 0;
    short m_index = 0;

    auto operator<=>(const RE_ELEMENT_KEY&) const = default;
};

class BAK_ECO_RE_IMPL;

// The remapping that the routing store sees: one instance per process.
class BAK_ECO_RE {
  public:
    virtual ~BAK_ECO_RE();
    // Remaps the routing-element choices of every net of a routing-constraints file.
    virtual void apply_eco(RCF_INTERFACE_WRAPPER& rcf) = 0;

    // Builds the instance for a database of `version_index` compiled for the
    // part named `part_name`; null (and no instance) when no mapping applies.
    // A second create while an instance exists is an internal error.
    static BAK_ECO_RE* create(int version_index, const std::string& part_name);
    // The instance; null when there is none.
    static BAK_ECO_RE* get();
    // Deletes the instance, if any.
    static void destroy();

  private:
    static BAK_ECO_RE_IMPL* s_instance_impl;
};

class BAK_ECO_RE_IMPL : public BAK_ECO_RE {
  public:
    BAK_ECO_RE_IMPL() = default;
    ~BAK_ECO_RE_IMPL() override;
    BAK_ECO_RE_IMPL(const BAK_ECO_RE_IMPL&) = delete;
    BAK_ECO_RE_IMPL& operator=(const BAK_ECO_RE_IMPL&) = delete;

    void apply_eco(RCF_INTERFACE_WRAPPER& rcf) override;

    // Takes the device description of the current device, creating the
    // device of `part` when none is current; false without one.
    bool initialize_ddb_info(DEV_PART_ENUM part);
    // Reads a mapping file; false only when it does not open.
    bool create_mapping_from_file(const FIO_PATH& path);
    // Maps `old_name` to `new_name`; a pair whose names do not both parse is skipped.
    void add_re_element(const std::string& old_name, const std::string& new_name);
    // The key of an element name; none when it does not parse or a coordinate
    // does not fit 16 bits.
    std::optional<RE_ELEMENT_KEY> get_re_element(const std::string& name) const;
    // The key of the element a choice names; none when its kind is not usable.
    std::optional<RE_ELEMENT_KEY> get_re_element(const RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE& choice) const;
    // The element name of a key; "" without device information or for a kind
    // that is not usable or has no description.
    std::string get_string(const RE_ELEMENT_KEY& key) const;
    bool re_element_mapping_exists(const RE_ELEMENT_KEY& key) const;
    // The new element of a mapped key (internal error for an unmapped one).
    const RE_ELEMENT_KEY& get_re_element_mapping(const RE_ELEMENT_KEY& key) const;
    // Sets the choice's location parameters to the key's x, y, z and index.
    void update_re_location_params(RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE& choice, const RE_ELEMENT_KEY& key) const;
    // Remaps the steps of one net.
    void apply_eco(RCF_INTERFACE_ROUTE_CONSTRAINT_NET& net);
    // One debug line per mapping, in key order.
    void print_mapping() const;

  private:
    std::map<RE_ELEMENT_KEY, RE_ELEMENT_KEY> m_mapping;
    const DEV_BASIC_INFO* m_basic_info = nullptr;
};
