// The four names (vendor, library, name, version) by which the design
// database knows a revision's design; a report path starts with them.
//
//     KDB_VLNV vlnv("kelvo", "project", "top", "1");
//     vlnv.get_element(2);   // "top"
#pragma once

#include <array>
#include <string>

class KDB_VLNV {
  public:
    static constexpr unsigned ELEMENT_COUNT = 4;

    KDB_VLNV() = default;
    KDB_VLNV(std::string vendor, std::string library, std::string name, std::string version)
        : m_elements{std::move(vendor), std::move(library), std::move(name), std::move(version)} {}

    // Element 0 vendor, 1 library, 2 name, 3 version; "" beyond the end.
    const std::string& get_element(unsigned index) const {
        static const std::string s_empty;
        return index < ELEMENT_COUNT ? m_elements[index] : s_empty;
    }

    bool operator==(const KDB_VLNV&) const = default;

  private:
    std::array<std::string, ELEMENT_COUNT> m_elements;
};
