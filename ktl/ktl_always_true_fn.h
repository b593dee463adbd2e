// KTL::ALWAYS_TRUE_FN: the predicate that accepts everything, for filtered
// views and ranges used without a filter.
//
//     CDB_RE_NETWORK_VIEW<CDB_RE_ROUTING, KTL::ALWAYS_TRUE_FN> view(routing);
#pragma once

namespace KTL {

struct ALWAYS_TRUE_FN {
    template <typename... ARGS>
    constexpr bool operator()(const ARGS&...) const noexcept {
        return true;
    }
};

}  // namespace KTL
