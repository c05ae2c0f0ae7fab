/*
 * Defines the shared pending I/O code, initially 0 for none.
 */
#include "console/pending_io.h"

namespace classify {

std::int32_t PendingIoError = 0;

}  // namespace classify
