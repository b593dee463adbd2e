// A library's message unit in miniature: a static registrar over two ids of the
// ECO subsystem's table (19279 info, 19293 error), alive from load to unload.
#include "platform/msg/msg.h"

namespace {
const unsigned s_ids[] = {19279, 19293};
const unsigned s_kinds[] = {1, 0};
MSG_ID_REGISTRAR const s_registrar(s_ids, s_kinds, 2);
}  // namespace
