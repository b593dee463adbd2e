// The cell-delay cache of the router.
#include "ddb/fdi/fdi_sys.h"

#include "ddb/fdi/fdi_timing_model.h"
#include "platform/cfg/cfg_ini.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_vdebug_impl.h"

namespace {
// Fills a flat, client-side table with every cell delay of a timing model, so that later lookups
// need only an index and not the model.
MEM_INITIALIZER s_mem_initializer("FDI_DATA");
// The timing builder's setting object; this unit does not read it.
CFG_INI_BOOL s_allow_hidden_speedgrades("sta_allow_hidden_speedgrades", false);
}  // namespace

void FDI_CELL_DELAY_CACHE::cache_cell_delays(const FDI_TIMING_MODEL* model) {
    // With 234 types and 3 subtypes this is 702 entries.
    const std::size_t count = static_cast<std::size_t>(NUM_TYPES) * FDI_CELL_DELAY_SUBTYPE_MAX;
    // A repeated call reuses the table and overwrites each entry. Type 5, subtype 1 lands at 5 * 3
    // + 1 = 16.
    m_cell_delays.resize(count);
    for (int t = 0; t < NUM_TYPES; ++t)
        for (int s = 0; s < FDI_CELL_DELAY_SUBTYPE_MAX; ++s)
            m_cell_delays[static_cast<std::size_t>(t * FDI_CELL_DELAY_SUBTYPE_MAX + s)] =
                model->get_cell_delay(static_cast<FDI_CELL_DELAY_TYPE>(t), static_cast<FDI_CELL_DELAY_SUBTYPE>(s));
    msg_vdebug_impl(MSG_D_LEVEL_2, "FDI_CELL_DELAY_CACHE: Cached %d FDI_CELL_DELAYs (%d bytes)",
                    static_cast<int>(m_cell_delays.size()),
                    static_cast<int>(m_cell_delays.size() * sizeof(FDI_CELL_DELAY) + sizeof(m_cell_delays)));
}
