// The process-wide registry of instance-name ids. Internal to the hierarchy
// database: names register when they are made and unregister when their
// namespace deletes them; HDB_NAME_MGR answers from it.
#pragma once

#include "platform/hdb/hdb_fwd.h"

// Gives `name` the next id and enters it; returns the id.
__attribute__((visibility("hidden"))) unsigned hdb_registry_add(HDB_INSTANCE_NAME* name);
// Forgets the name of `id` (its id is not reused).
__attribute__((visibility("hidden"))) void hdb_registry_remove(unsigned id);
// The live name of `id`, or null.
__attribute__((visibility("hidden"))) HDB_INSTANCE_NAME* hdb_registry_get(unsigned id);
// The id the next name will receive.
__attribute__((visibility("hidden"))) unsigned hdb_registry_next_id();
