// Atom locations and the location assignments of atom names.
//
// An atom's placement is an element kind (DEV_ELEMENT_ENUM, 0 = no location)
// and an index among the device's locations of that kind. It is changed only
// through the virtual CDB_ATOM_NODE::set_location, which fires
// PRE_LOCATION_CHANGED and POST_LOCATION_CHANGED of the atom notifier (with
// the atom, the index stored before and the new index) even when nothing
// changes, and which appends a line to "cdb_atom_node_placement.log" in the
// current directory when the setting cdb_atom_placement_log was on at load:
//
//     atom->set_location(DEV_ELEMENT_LCELL, 17);
//     atom->get_location_element();     // DEV_ELEMENT_LCELL
//     atom->get_location_index();       // 17
//     // log: "ATOM: 42 PLACED BY: <current profiling bin or UNKNOWN> at : 17 (LCELL)"
//
// The project may assign locations to the instance names of an atom and of
// its outputs (HDB_LOCATION_OPTION, platform/hdb/hdb_option.h); the
// functions below read those assignments and add an atom's source locations
// to a posted message.
#pragma once

#include <string>

#include "db/cdb_atom/cdb_atom_fwd.h"
#include "platform/hdb/hdb_fwd.h"
#include "platform/msg/msg_fwd.h"

// The location assignment of the first output (slot order) whose name has
// one; else, when the atom's name is unique (is_instance_name_unique), the
// assignment of the atom's name; else null.
const HDB_LOCATION_OPTION* cdb_get_location_opt(CDB_ATOM_NODE* node);

// The name of the target device of the assignment's chip.
std::string cdb_get_target_device_name(const HDB_LOCATION_OPTION* option);

// Adds to `msg` the source locations of the atom's name and its ancestors:
// the preferred output's name when `use_atom_name` is false and that output
// has a name, else the atom's name. Returns whether any location was added.
bool cdb_add_msg_location(MSG_POST* msg, const CDB_ATOM_NODE* node, bool use_atom_name);
