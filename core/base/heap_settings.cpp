/*
 * Sets malloc's trim threshold, or does nothing where M_TRIM_THRESHOLD is not defined.
 */
#include "core/base/heap_settings.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace his {

void KeepFreedHeap() {
#if defined(M_TRIM_THRESHOLD)
  mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}

}  // namespace his
