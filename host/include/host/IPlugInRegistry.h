// Factory records of implementations and the session interface that takes them from a plug-in.
#pragma once

#include "host/IDs.h"
#include "host/IQRUnknown.h"

class IQRStream;

// Constructs the implementation in `memory` (at least the size function's bytes, host-owned) for
// `boss`; answers nil when memory is nil.
using ImplementationCreateFn = IQRUnknown* (*)(void* memory, IQRBoss* boss);
// Runs the implementation's destructor in place; the host frees the memory.
using ImplementationDestroyFn = void (*)(IQRUnknown* object);
using ImplementationSizeFn = uint32 (*)();
// Streams a persistent implementation through its ReadWrite; nil for implementations that persist nothing.
using ImplementationReadWriteFn = void (*)(IQRUnknown* object, IQRStream* stream, ImplementationID impl);

class QUILL_HOST_API IPlugInRegistry : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{260};

  virtual void RegisterImplementation(const PluginID& plugin, const ImplementationID& impl,
                                      ImplementationCreateFn create, ImplementationDestroyFn destroy,
                                      ImplementationSizeFn size, ImplementationReadWriteFn readWrite,
                                      void* reserved1, void* reserved2) = 0;
  virtual void RegisterClassEntry(const PluginID& plugin, const uint32& entryID, const void* entry) = 0;
};
constexpr IID kPlugInRegistryIID = IPlugInRegistry::kDefaultIID;
