/*
 * Emits the single explicit instantiation on which the header's extern template declaration
 * relies.
 */
#include "dni/dtrait/dtrait_string_pool.h"

namespace DTRAIT {

template class STRING_POOL<unsigned int, unsigned int, true>;

}  // namespace DTRAIT
