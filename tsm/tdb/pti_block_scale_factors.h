// The scale factors of a timing block that clients read per corner: the
// power-supply-induced-jitter (PSIJ), end-of-life (EOL) and on-chip-variation
// factor sets, each four factors, and whether any of them was set.
//
// PTI_DELAY_SCALE_FACTOR_TYPE names the kind of a sparse scaling: PSIJ 0,
// EOL 1, on-chip variation 2 (PTI_ODV), PTI_NONE for a plain scaling.
#pragma once

#include <array>
#include <cstdint>

enum PTI_DELAY_SCALE_FACTOR_TYPE : std::uint32_t { PTI_PSIJ = 0, PTI_EOL = 1, PTI_ODV = 2, PTI_NONE = 3 };

struct PTI_BLOCK_SCALE_FACTORS {
    using FACTORS = std::array<float, 4>;

    FACTORS m_psij_factors{1.0f, 1.0f, 1.0f, 1.0f};
    FACTORS m_eol_factors{1.0f, 1.0f, 1.0f, 1.0f};
    FACTORS m_ocv_factors{1.0f, 1.0f, 1.0f, 1.0f};
    bool m_is_set = false;

    // "PSIJ", "EOL", "ODV", "NONE"; any other value is an internal error
    // (defined with the scaling records of the timing-build data).
    static const char* get_type_str(PTI_DELAY_SCALE_FACTOR_TYPE type);
};
