// The main-thread mark and the thread-local slots.
#include "host/QLThreading.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace QLThreading {
namespace {

std::mutex gMainMutex;
bool gMainMarked = false;
std::thread::id gMainThread;

// Every allocation of a key gets a new generation, so a slot written under a released key is
// recognised as stale when the number is handed out again.
struct KeyInfo {
  bool inUse = false;
  uint64 generation = 0;
  ThreadLocalValue defaultValue = 0;
};

std::mutex gKeyMutex;
std::vector<KeyInfo>& Keys() {
  static std::vector<KeyInfo> keys;
  return keys;
}
uint64 gNextGeneration = 1;

struct Slot {
  uint64 generation = 0;
  ThreadLocalValue value = 0;
};
thread_local std::unordered_map<ThreadLocalKey, Slot> tSlots;

// The key's current generation and default; false when the key is not allocated.
bool Lookup(ThreadLocalKey key, uint64* generation, ThreadLocalValue* defaultValue) {
  std::lock_guard lock(gKeyMutex);
  const auto& keys = Keys();
  if (key == kInvalidThreadLocalKey || key > keys.size() || !keys[key - 1].inUse) return false;
  *generation = keys[key - 1].generation;
  *defaultValue = keys[key - 1].defaultValue;
  return true;
}

}  // namespace

bool IsMainThreadDomain() {
  {
    std::lock_guard lock(gMainMutex);
    if (gMainMarked) return std::this_thread::get_id() == gMainThread;
  }
  return ::syscall(SYS_gettid) == ::getpid();
}

void MarkMainThread() {
  std::lock_guard lock(gMainMutex);
  gMainMarked = true;
  gMainThread = std::this_thread::get_id();
}

ThreadLocalKey PublicThreadLocalStorageAllocKey(ThreadLocalValue defaultValue) {
  std::lock_guard lock(gKeyMutex);
  auto& keys = Keys();
  size_t index = 0;
  while (index < keys.size() && keys[index].inUse) ++index;
  if (index == keys.size()) keys.emplace_back();
  keys[index] = KeyInfo{true, gNextGeneration++, defaultValue};
  return ThreadLocalKey(index + 1);
}

void PublicThreadLocalStorageRealeaseKey(ThreadLocalKey key) {
  std::lock_guard lock(gKeyMutex);
  auto& keys = Keys();
  if (key == kInvalidThreadLocalKey || key > keys.size()) return;
  keys[key - 1].inUse = false;
}

ThreadLocalValue PublicThreadLocalStorageGetValue(ThreadLocalKey key) {
  uint64 generation = 0;
  ThreadLocalValue defaultValue = 0;
  if (!Lookup(key, &generation, &defaultValue)) return 0;
  auto it = tSlots.find(key);
  if (it == tSlots.end() || it->second.generation != generation) return defaultValue;
  return it->second.value;
}

bool PublicThreadLocalStorageSetValue(ThreadLocalKey key, ThreadLocalValue value) {
  uint64 generation = 0;
  ThreadLocalValue defaultValue = 0;
  if (!Lookup(key, &generation, &defaultValue)) return false;
  tSlots[key] = Slot{generation, value};
  return true;
}

}  // namespace QLThreading
