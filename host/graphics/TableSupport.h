// Shared steps of the procedure tables: checking a handle's kind, writing an out-parameter and
// registering a table with the binder at load. Host-internal.
#pragma once

#include "graphics/Object.h"
#include "graphics/Path.h"
#include "graphics/ProcSite.h"
#include "host/Binder.h"

namespace qgm::tables {

// The object behind `h` as T, or the error to answer.
template <class T>
ZIBErr Resolve(ZIBRef h, T** out) {
  if (!h) return kZIBErrNilArgument;
  T* o = As<T>(h);
  if (!o) return kZIBErrWrongType;
  *out = o;
  return kZIBNoError;
}

// A nil optional handle is fine; another kind is not.
template <class T>
ZIBErr ResolveOptional(ZIBRef h, T** out) {
  *out = nullptr;
  return h ? Resolve(h, out) : kZIBNoError;
}

inline QRMatrix MatrixOr(const QGMMatrix* m) { return m ? ToQRMatrix(*m) : QRMatrix(); }

// Registers a table that lives for the program.
template <class T>
bool Register(const T& table) {
  return ZIBRegisterInterface(T::kName, T::kVersion, &table) != kFalse;
}

}  // namespace qgm::tables
