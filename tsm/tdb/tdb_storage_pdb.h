// The persistence entries of the id-store templates: KTL_PAGED_VECTOR, its
// page, TDB_CHUNKED_VECTOR and TDB_FREE_LIST. Each is a template static,
// registered once per process by the library that first instantiates it;
// one class id serves every element type of a template.
//
// The netlist's unit includes this file once and names its instances:
//
//     TDB_STORAGE_PDB_CHUNKED_VECTOR(TDB_NODE)
//     TDB_STORAGE_PDB_CHUNKED_VECTOR(TDB_EDGE)
//     TDB_STORAGE_PDB_FREE_LIST(int)
//     TDB_STORAGE_PDB_PAGED_VECTOR(TDB_RE_HOP_DELAYS::RE_DELAY, 8)
#pragma once

#include <typeinfo>

#include "ktl/ktl_paged_vector_sys.h"
#include "platform/pdb/pdb_thunk.h"
#include "tsm/tdb/tdb_chunked_vector.h"

#define TDB_STORAGE_PDB_UNIT "tsm/tdb/tdb_netlist"

template <class T, int B>
const PDB_CLASS_THUNK<KTL_PAGED_VECTOR<T, B>> KTL_PAGED_VECTOR<T, B>::s_thunk(&KTL_PAGED_VECTOR<T, B>::s_thunk,
                                                                              0x8773456cu, false, false,
                                                                              typeid(KTL_PAGED_VECTOR<T, B>),
                                                                              sizeof(KTL_PAGED_VECTOR<T, B>), "TDB",
                                                                              TDB_STORAGE_PDB_UNIT, __LINE__);

template <class T, int B>
const PDB_CLASS_THUNK<typename KTL_PAGED_VECTOR<T, B>::PAGE> KTL_PAGED_VECTOR<T, B>::PAGE::s_thunk(
    &KTL_PAGED_VECTOR<T, B>::PAGE::s_thunk, 0x59fae988u, false, false, typeid(typename KTL_PAGED_VECTOR<T, B>::PAGE),
    sizeof(typename KTL_PAGED_VECTOR<T, B>::PAGE), "TDB", TDB_STORAGE_PDB_UNIT, __LINE__);

template <class T>
const PDB_CLASS_THUNK<TDB_CHUNKED_VECTOR<T>> TDB_CHUNKED_VECTOR<T>::s_thunk(&TDB_CHUNKED_VECTOR<T>::s_thunk,
                                                                            0xfafceee1u, false, false,
                                                                            typeid(TDB_CHUNKED_VECTOR<T>),
                                                                            sizeof(TDB_CHUNKED_VECTOR<T>), "TDB",
                                                                            TDB_STORAGE_PDB_UNIT, __LINE__);

template <class T>
const PDB_CLASS_THUNK<TDB_FREE_LIST<T>> TDB_FREE_LIST<T>::s_thunk(&TDB_FREE_LIST<T>::s_thunk, 0x0aeb33dcu, false, false,
                                                                  typeid(TDB_FREE_LIST<T>), sizeof(TDB_FREE_LIST<T>),
                                                                  "TDB", TDB_STORAGE_PDB_UNIT, __LINE__);

// Explicit instances (a record type with a comma needs an alias first).
#define TDB_STORAGE_PDB_PAGED_VECTOR(T, B)                                                  \
    template const PDB_CLASS_THUNK<KTL_PAGED_VECTOR<T, B>> KTL_PAGED_VECTOR<T, B>::s_thunk; \
    template const PDB_CLASS_THUNK<KTL_PAGED_VECTOR<T, B>::PAGE> KTL_PAGED_VECTOR<T, B>::PAGE::s_thunk;
#define TDB_STORAGE_PDB_CHUNKED_VECTOR(T) \
    TDB_STORAGE_PDB_PAGED_VECTOR(T, 8)    \
    template const PDB_CLASS_THUNK<TDB_CHUNKED_VECTOR<T>> TDB_CHUNKED_VECTOR<T>::s_thunk;
#define TDB_STORAGE_PDB_FREE_LIST(T) template const PDB_CLASS_THUNK<TDB_FREE_LIST<T>> TDB_FREE_LIST<T>::s_thunk;
