// The binder glue of a graphics-manager client: procedure tables fetched through the started binder
// client, every failing procedure raised as a ZIBError the caller catches, and a counted holder of
// handles.
//
//   qgmclient::Call(&QGMPathProcs::GetPathType, path, &type);   // throws ZIBError on failure
//   qgmclient::GraphicsRef group = qgmclient::New(&QGMNewGraphicGroupProcs::NewGroup);
#pragma once

#include <exception>
#include <utility>

#include "host/Binder.h"
#include "host/QGMProcs.h"

// A graphics-manager or font-engine failure, raised by the client glue. `Code` is the procedure's
// ZIBErr; `Procedure` names the table and procedure when the glue knows them ("QGMPath" ...).
class QUILL_HOST_API ZIBError : public std::exception {
 public:
  ZIBError(ZIBErr code, const char* table) noexcept : fCode(code), fTable(table) {}
  ~ZIBError() override;
  const char* what() const noexcept override;
  ZIBErr Code() const { return fCode; }
  const char* Table() const { return fTable ? fTable : ""; }

 private:
  ZIBErr fCode;
  const char* fTable;
};

// The host's handler of binder errors: notes the error for diagnostics (ZIBGetLastError) and raises it
// as a ZIBError. Never returns.
[[noreturn]] QUILL_HOST_API void ZIBHandleErrorPublic(ZIBErr code, const char* table);
// The code of the last error the handler raised on this thread; 0 when none since the last clear.
QUILL_HOST_API ZIBErr ZIBGetLastError();
QUILL_HOST_API void ZIBClearLastError();

namespace qgmclient {

// The table T of the started client; raises kZIBErrNoInterface when the binder has none.
template <class T>
const T& Procs() {
  const void* t = ZIBClientGetInterface(T::kName, T::kVersion);
  if (!t) ZIBHandleErrorPublic(kZIBErrNoInterface, T::kName);
  return *static_cast<const T*>(t);
}

// Calls procedure `proc` of table T; raises its error.
template <class T, class... P, class... A>
void Call(ZIBErr (*T::*proc)(P...), A&&... args) {
  const ZIBErr e = (Procs<T>().*proc)(std::forward<A>(args)...);
  if (e != kZIBNoError) ZIBHandleErrorPublic(e, T::kName);
}

// A counted handle: adopts what New... and Clone... hand out, shares a borrowed one with Share.
class GraphicsRef {
 public:
  GraphicsRef() = default;
  explicit GraphicsRef(ZIBRef adopted) : fRef(adopted) {}
  static GraphicsRef Share(ZIBRef borrowed) {
    if (borrowed) Call(&ZIBContainerProcs::AddRef, borrowed);
    return GraphicsRef(borrowed);
  }
  GraphicsRef(const GraphicsRef& o) : fRef(o.fRef) {
    if (fRef) Call(&ZIBContainerProcs::AddRef, fRef);
  }
  GraphicsRef(GraphicsRef&& o) noexcept : fRef(std::exchange(o.fRef, nullptr)) {}
  GraphicsRef& operator=(GraphicsRef o) noexcept {
    std::swap(fRef, o.fRef);
    return *this;
  }
  // Releasing never raises: a holder may go while an error unwinds.
  ~GraphicsRef() { reset(); }

  ZIBRef get() const { return fRef; }
  explicit operator bool() const { return fRef != nullptr; }
  ZIBRef forget() { return std::exchange(fRef, nullptr); }
  void reset(ZIBRef adopted = nullptr) {
    ZIBRef old = std::exchange(fRef, adopted);
    if (!old) return;
    if (const void* t = ZIBClientGetInterface(ZIBContainerProcs::kName, ZIBContainerProcs::kVersion))
      static_cast<const ZIBContainerProcs*>(t)->Release(old);
  }

 private:
  ZIBRef fRef = nullptr;
};

// Calls a New... procedure whose last parameter is the out handle and adopts it.
template <class T, class... P, class... A>
GraphicsRef New(ZIBErr (*T::*proc)(P...), A&&... args) {
  ZIBRef out = nullptr;
  Call(proc, std::forward<A>(args)..., &out);
  return GraphicsRef(out);
}

}  // namespace qgmclient
