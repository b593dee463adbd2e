// The shell's notices (see ntfq_notify.h).
#include "platform/shell/ntfq_notify.h"

#include "platform/shell/kui_frame.h"

#include <string>

void ntfq_broadcast_notify(int notice, int argument) {
    kui_record_request("ntfq_broadcast_notify " + std::to_string(notice) + " " + std::to_string(argument));
}
