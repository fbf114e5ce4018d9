// Factory records of the plug-in's implementation classes. Each class has one static record; its
// constructor pushes the record at the head of one global list, which registration hands to the host.
//
//   const preflight::FactoryRecord<PreflightIdleTask> gPreflightIdleTaskRecord{kPreflightIdleTaskImpl};
//   const preflight::FactoryRecord<PreflightOptions, preflight::Persistence::kPersistent>
//   gOptionsRecord{...};
//
// The template makes the create, destroy, size and readWrite functions, so no class repeats them.
#pragma once

#include <new>

#include "host/IDs.h"
#include "host/IPlugInRegistry.h"
#include "host/IQRUnknown.h"
#include "plugin/ImplementationTable.h"

class IQRStream;

namespace preflight {

// The fields of one record, in the order the host's registry takes them.
struct ImplementationFactoryRecord {
  ImplementationFactoryRecord(ImplementationID id, ImplementationCreateFn create,
                              ImplementationDestroyFn destroy, ImplementationSizeFn size,
                              ImplementationReadWriteFn readWrite);
  ImplementationFactoryRecord(const ImplementationFactoryRecord&) = delete;
  ImplementationFactoryRecord& operator=(const ImplementationFactoryRecord&) = delete;

  uint32 implementationID;
  ImplementationCreateFn create;
  ImplementationDestroyFn destroy;
  ImplementationSizeFn size;
  ImplementationReadWriteFn readWrite;  // nil for classes that persist nothing
  void* reserved1 = nullptr;
  void* reserved2 = nullptr;
  const ImplementationFactoryRecord* next;
};

// The head of the list: the record constructed last. Nil before static initialisation; a plain
// pointer, so it is set before any record's constructor runs, whatever the order of the files.
const ImplementationFactoryRecord* ImplementationFactoryListHead();

// The functions of one implementation class T: T derives from CQRUnknown<I> and is built from the
// boss that owns it. A persistent T streams through `void ReadWrite(IQRStream*, ImplementationID)`.
template <class T>
struct ImplementationFunctions {
  static IQRUnknown* Create(void* memory, IQRBoss* boss) {
    if (!memory) return nullptr;
    return static_cast<IQRUnknown*>(new (memory) T(boss));
  }
  // The object was made as a T, so the qualified (non-virtual) call destroys all of it.
  static void Destroy(IQRUnknown* object) { static_cast<T*>(object)->T::~T(); }
  static uint32 Size() { return uint32(sizeof(T)); }
  static void ReadWrite(IQRUnknown* object, IQRStream* stream, ImplementationID impl) {
    static_cast<T*>(object)->ReadWrite(stream, impl);
  }
};

template <class T, Persistence kPersistence = Persistence::kNone>
class FactoryRecord : public ImplementationFactoryRecord {
 public:
  explicit FactoryRecord(ImplementationID id)
      : ImplementationFactoryRecord(id, &ImplementationFunctions<T>::Create,
                                    &ImplementationFunctions<T>::Destroy, &ImplementationFunctions<T>::Size,
                                    ReadWriteOf()) {}

 private:
  static ImplementationReadWriteFn ReadWriteOf() {
    if constexpr (kPersistence == Persistence::kPersistent) {
      static_assert(
          requires(T & t, IQRStream * s, ImplementationID i) { t.ReadWrite(s, i); },
          "a persistent implementation needs ReadWrite(IQRStream*, ImplementationID)");
      return &ImplementationFunctions<T>::ReadWrite;
    } else {
      return nullptr;
    }
  }
};

}  // namespace preflight
