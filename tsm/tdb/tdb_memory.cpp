// Printing the memory report.
#include "tsm/tdb/tdb_memory.h"

#include "platform/msg/msg_vdebug_impl.h"
#include "platform/mem/mem_initializer.h"

namespace {
MEM_INITIALIZER s_mem_initializer("TDB");
}  // namespace

std::size_t TDB_MEMORY::print() const {
    const std::size_t total = get_total_bytes();
    msg_vdebug_impl(MSG_D_LEVEL_2, "Total %s memory: %zu bytes", m_title.c_str(), total);
    for (const LINE& line : m_lines) {
        // An empty report has no share to print: 0 % rather than a division by zero.
        const float share = total != 0 ? static_cast<float>(line.m_bytes) / static_cast<float>(total) * 100.0f : 0.0f;
        msg_vdebug_impl(MSG_D_LEVEL_2, "%-30s %9zu entries %12zu bytes %5.1f%%", line.m_name.c_str(), line.m_entries,
                        line.m_bytes, static_cast<double>(share));
    }
    return total;
}
