// The global list of factory records.
#include "plugin/ImplementationFactory.h"

namespace preflight {
namespace {
// Constant-initialised (nil) before any dynamic initialiser of any file runs.
const ImplementationFactoryRecord* gImplementationFactoryListHead = nullptr;
}  // namespace

ImplementationFactoryRecord::ImplementationFactoryRecord(ImplementationID id, ImplementationCreateFn createFn,
                                                         ImplementationDestroyFn destroyFn,
                                                         ImplementationSizeFn sizeFn,
                                                         ImplementationReadWriteFn readWriteFn)
    : implementationID(id.Get()),
      create(createFn),
      destroy(destroyFn),
      size(sizeFn),
      readWrite(readWriteFn),
      next(gImplementationFactoryListHead) {
  gImplementationFactoryListHead = this;
}

const ImplementationFactoryRecord* ImplementationFactoryListHead() { return gImplementationFactoryListHead; }

}  // namespace preflight
