// The native model's handlers, one per object type, built once with the native service and read-only
// afterwards.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "host/IDs.h"

class NativeObjectHandler;

class NativeObjectHandlerRegistry {
 public:
  // One handler for each of the native model's 54 types.
  NativeObjectHandlerRegistry();
  NativeObjectHandlerRegistry(const NativeObjectHandlerRegistry&) = delete;
  NativeObjectHandlerRegistry& operator=(const NativeObjectHandlerRegistry&) = delete;
  ~NativeObjectHandlerRegistry();

  // Nil for a type without a handler.
  const NativeObjectHandler* FindHandler(ClassID type) const;
  int32 GetCount() const { return int32(fHandlers.size()); }
  // In ascending type order; nil for a position below 0 or at or above the count.
  const NativeObjectHandler* GetHandlerAt(int32 index) const;

 private:
  std::map<ClassID, std::unique_ptr<NativeObjectHandler>> fByType;
  // The same handlers in ascending type order, for positional access.
  std::vector<const NativeObjectHandler*> fHandlers;
};
