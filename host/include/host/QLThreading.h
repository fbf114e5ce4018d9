// Threads as the host sees them: whether the caller is on the host's main thread, and thread-local
// slots under keys that a library allocates once and releases when it is unloaded.
#pragma once

#include <cstdint>

#include "host/Types.h"

namespace QLThreading {

// A slot's value: wide enough for a pointer or a flag.
using ThreadLocalValue = std::intptr_t;
// 0 is never a valid key.
using ThreadLocalKey = uint32;
constexpr ThreadLocalKey kInvalidThreadLocalKey = 0;

// True on the host's main thread: the thread that started the host session (MarkMainThread), or,
// before any session marked one, the process's initial thread.
QUILL_HOST_API bool IsMainThreadDomain();

// A new key whose slot reads as `defaultValue` on every thread until that thread sets it.
// Released keys are reused; a slot set under an earlier holder of the number never shows through.
QUILL_HOST_API ThreadLocalKey PublicThreadLocalStorageAllocKey(ThreadLocalValue defaultValue = 0);
// Ends the key on every thread. A key that is not allocated is ignored.
QUILL_HOST_API void PublicThreadLocalStorageRealeaseKey(ThreadLocalKey key);
// The calling thread's value under `key`: what it set, else the key's default; 0 for a key that
// is not allocated.
QUILL_HOST_API ThreadLocalValue PublicThreadLocalStorageGetValue(ThreadLocalKey key);
// Sets the calling thread's value; false (and nothing stored) for a key that is not allocated.
QUILL_HOST_API bool PublicThreadLocalStorageSetValue(ThreadLocalKey key, ThreadLocalValue value);

// Host-internal: the session marks the thread that starts it as the main thread.
QUILL_HOST_API void MarkMainThread();

}  // namespace QLThreading
