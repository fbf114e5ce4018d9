// Large buffers that are written once (a document's bytes, its parsed values): the system may back
// them with huge pages, which takes one page fault for 2 MiB instead of 512. Host-internal.
#pragma once

#include <cstddef>

namespace hostbase {

// Asks for huge pages for the whole 2 MiB pages that lie inside [p, p + bytes), before the buffer is
// first written. Does nothing for a range that holds none, or where the system has no such advice.
void AdviseHugePages(void* p, size_t bytes);

}  // namespace hostbase
