// Forward declarations of the placement database.
#pragma once

class PLACE_DB;
class PLACE_DB_NTF_HANDLER_TRACKER;
class PLACE_DB_NTFQ_HANDLER;
