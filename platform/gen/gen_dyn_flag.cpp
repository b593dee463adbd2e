// Dynamic flags: one bit of 32 per held name.
#include "platform/gen/gen_dyn_flag.h"

#include <bit>

#include "platform/msg/msg_internal_error.h"

// Hands out bits of a 32-bit word by name: m_held records which bits are taken, and m_names[bit]
// is meaningful only while that bit is held.
GEN_DYN_FLAG_MANAGER::GEN_DYN_FLAG_MANAGER(GEN_DYN_FLAG_CLEARER* clearer) : m_clearer(clearer), m_names(32) {}

GEN_DYN_FLAG GEN_DYN_FLAG_MANAGER::get_flag(const std::string& name) {
    for (unsigned bit = 0; bit < 32; ++bit) {
        if ((m_held >> bit & 1u) != 0 && m_names[bit] == name) return GEN_DYN_FLAG(1u << bit);
    }
    // With all 32 bits held, countr_one below would give 32, past the last bit and the last name.
    if (m_held == 0xFFFFFFFFu) {
        MSG_INTERNAL_ERROR::report("no free dynamic flag", "GEN", "platform/gen/gen_dyn_flag", __LINE__);
    }
    // The count of ones from the bottom is the lowest free bit: m_held 0b1011 gives 2.
    const unsigned bit = static_cast<unsigned>(std::countr_one(m_held));
    const GEN_DYN_FLAG flag(1u << bit);
    // Clearing comes before the bit is recorded, so a clearer that throws leaves the flag free.
    if (m_clearer != nullptr) m_clearer->clear(flag);
    m_held |= flag.get_mask();
    m_names[bit] = name;
    return flag;
}

void GEN_DYN_FLAG_MANAGER::release_flag(const GEN_DYN_FLAG& flag) {
    // Exactly one held bit is required; an empty mask would make countr_zero give 32, outside
    // m_names.
    if (std::popcount(flag.get_mask()) != 1 || (m_held & flag.get_mask()) == 0) return;
    m_held &= ~flag.get_mask();
    m_names[static_cast<unsigned>(std::countr_zero(flag.get_mask()))].clear();
}

std::string GEN_DYN_FLAG_MANAGER::get_name(const GEN_DYN_FLAG& flag) const {
    if (std::popcount(flag.get_mask()) != 1 || (m_held & flag.get_mask()) == 0) return {};
    return m_names[static_cast<unsigned>(std::countr_zero(flag.get_mask()))];
}

unsigned GEN_DYN_FLAG_MANAGER::num_held() const { return static_cast<unsigned>(std::popcount(m_held)); }
