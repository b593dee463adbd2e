// Forward declarations of the persistence service (platform/pdb): the
// persisted base classes, the configurable-object interface and the
// project-database model classes.
#pragma once

class PDB_OBJECT;
class PDB_SEGMENT;
class PDB_VIRTUAL_THUNK_INFO;
class PDB_THUNK_INFO;

class CGA_OBJECT;
class CDB_HIERARCHY_BASE;

class KDB_PATH;
class KDB_MODEL_HEADER;
class KDB_MODEL;
