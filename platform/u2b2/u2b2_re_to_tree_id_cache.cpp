/*
 * Keeps one process-wide shared pointer to a read-only cache behind a mutex. The getter copies the
 * pointer under the lock, so a reader's cache stays alive after the setter has published another
 * one or null.
 */
#include "platform/u2b2/u2b2_re_to_tree_id_cache.h"

#include <mutex>
#include <utility>

namespace {

struct PUBLISHED {
    std::mutex m_mutex;
    std::shared_ptr<const U2B2_RE_TO_TREE_ID_CACHE> m_cache;
};

PUBLISHED& published() {
    static PUBLISHED* const s_published = new PUBLISHED;  // never destroyed: read during exit
    return *s_published;
}

}  // namespace

std::shared_ptr<const U2B2_RE_TO_TREE_ID_CACHE> u2b2_get_blc_re_gid_to_cdb_re_routing_id_cache() {
    PUBLISHED& p = published();
    const std::lock_guard<std::mutex> lock(p.m_mutex);
    return p.m_cache;
}

void u2b2_set_blc_re_gid_to_cdb_re_routing_id_cache(std::shared_ptr<const U2B2_RE_TO_TREE_ID_CACHE> cache) {
    PUBLISHED& p = published();
    const std::lock_guard<std::mutex> lock(p.m_mutex);
    p.m_cache = std::move(cache);
}
