/*
 * Findings collect under their tag in a process-wide table and print in the order they were added;
 * while reporting is off both calls return before touching the table.
 */
#include "ddb/dcalc/dcalc_tool_reporting.h"

#include <cstdio>

#include "platform/cfg/cfg.h"
#include "platform/mem/mem_initializer.h"

namespace {
// Built when the library is loaded.
MEM_INITIALIZER s_mem_initializer("DCALC");
const bool s_enable_reporting = cfg_is_on("dcalc_enable_reporting", false);
}  // namespace

DCALC_TOOL_REPORTING& DCALC_TOOL_REPORTING::get_instance() {
    static DCALC_TOOL_REPORTING instance;
    return instance;
}

void DCALC_TOOL_REPORTING::add_entry(const std::string& tag, DCALC_REPORTING_MSG type,
                                     std::initializer_list<std::string> texts) {
    if (!s_enable_reporting) return;
    // Copies the texts, since the caller's initializer list ends with the call.
    m_tag_messages[tag].push_back(std::make_unique<DCLAC_TOOL_REPORTING_MSG>(DCLAC_TOOL_REPORTING_MSG{type, texts}));
}

void DCALC_TOOL_REPORTING::report_tag(const std::string& tag) {
    if (!s_enable_reporting) return;
    const auto& messages = m_tag_messages[tag];
    if (messages.empty()) {
        std::printf("No entries found for tag: %s.\n", tag.c_str());
        return;
    }
    std::printf("---------------- Generating report for %s ----------------\n", tag.c_str());
    for (const auto& message : messages) {
        // The wording below fits this type only; a new type needs its own branch or goes
        // unprinted.
        if (message->m_type != DCALC_REPORTING_MSG_INCOMPLETE_NET_ANNOTATION) continue;
        std::printf("Net had incomplete annotations ");
        // Texts {"17", "top/a"} end the line as "annotations 17 top/a " with a trailing blank.
        for (const std::string& text : message->m_texts) std::printf("%s ", text.c_str());
        std::printf("\n");
    }
    // Printed findings stay stored, so a second report repeats them.
    std::printf("--------------------- Report Complete ---------------------\n");
}
