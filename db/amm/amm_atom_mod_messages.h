// The choice of the user message that explains one rule flag.
//
//     AMM_MSG_HELPER helper("register packing", "top|u1|reg");
//     MSG_POST* msg = helper.get_message_for_flag(AMM_FLAG_CARRY_CHAIN, AMM_MSG_HELPER::AMM_MSG_ERROR);
//
// The helper owns neither text; the message is new and unposted.
#pragma once

#include "db/amm/amm_fwd.h"

class MSG_POST;

class AMM_MSG_HELPER {
  public:
    enum AMM_MSG_TYPE { AMM_MSG_INFO = 0, AMM_MSG_WARNING = 1, AMM_MSG_ERROR = 2 };

    AMM_MSG_HELPER(const char* op_name, const char* node_name) : m_op_name(op_name), m_node_name(node_name) {}
    MSG_POST* get_message_for_flag(e_AMM_ATOM_MOD_FLAG flag, AMM_MSG_TYPE type) const;

  private:
    const char* m_op_name;
    const char* m_node_name;
};
