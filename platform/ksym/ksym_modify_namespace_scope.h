// A scope in which a namespace accepts new names even when it is finalized.
//
// Readers of stored models intern names into namespaces that the process
// may already have finalized ("BCM" after the block models are set up).
// KSYM_MODIFY_NAMESPACE_SCOPE reopens such a namespace for as long as any
// scope on it is open, in any thread, and finalizes it again when the last
// scope ends; a namespace that was open when the first scope began stays
// open afterwards.
//
//     {
//         KSYM_MODIFY_NAMESPACE_SCOPE scope(KSYM::use_namespace("BCM"));
//         KSYM::use(KSYM::use_namespace("BCM"), "new_name");   // allowed while open
//     }                                                         // finalized again if it was
//
// The state is process-wide: s_finalize_mutex guards s_ns_state, which maps
// a namespace to its count of open scopes and whether it was finalized when
// its first scope began. Finalizing the namespace by other means while a
// scope on it is open is the internal error
// "!KSYM::namespace_is_finalized(m_ns)" (module "KSYM"), raised by the next
// scope that begins or ends on it.
#pragma once

#include <map>

#include "platform/ksym/ksym.h"
#include "platform/thr/thr_fwd.h"

class KSYM_MODIFY_NAMESPACE_SCOPE {
  public:
    explicit KSYM_MODIFY_NAMESPACE_SCOPE(KSYM ns);
    ~KSYM_MODIFY_NAMESPACE_SCOPE() noexcept(false);
    KSYM_MODIFY_NAMESPACE_SCOPE(const KSYM_MODIFY_NAMESPACE_SCOPE&) = delete;
    KSYM_MODIFY_NAMESPACE_SCOPE& operator=(const KSYM_MODIFY_NAMESPACE_SCOPE&) = delete;

    struct NS_STATE {
        int m_count = 0;               // scopes open on the namespace
        bool m_was_finalized = false;  // finalized when the first of them began
    };

  private:
    KSYM m_ns;

    static THR_MUTEX* s_finalize_mutex;
    static std::map<KSYM, NS_STATE> s_ns_state;
};
