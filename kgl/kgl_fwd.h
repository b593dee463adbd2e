// Forward declarations of the graph templates (KGL::*). Include this from
// headers that only name them; include the template's own header to use it:
//
//   kgl/kgl_forest.h            KGL::FOREST, KGL::FOREST_NODE_DATA   ordered forest, ids index records
//   kgl/kgl_adjacency_list.h    KGL::ADJACENCY_LIST                  directed graph
#pragma once

class KTL_BOOL_VECTOR;

namespace KGL {

// "No node" in every forest link and the end of every forest id iterator.
inline constexpr int INVALID_ID = -1;

template <typename ID, typename T>
struct FOREST_NODE_DATA;
template <typename ID, typename T>
class FOREST;

}  // namespace KGL
