// A step run when a scope ends, also while an error unwinds, so that every closing step of a drawing
// (end events, end markers, group ends) still runs. A graphics failure or an interruption raised by
// the step itself is dropped. Host-internal.
#pragma once

#include <utility>

#include "host/QGMClient.h"

namespace hostdraw {

// Raised by an interrupter's poll; caught where the drawing began.
struct Interrupted {};

template <class F>
class Finally {
 public:
  explicit Finally(F f) : fF(std::move(f)) {}
  Finally(const Finally&) = delete;
  Finally& operator=(const Finally&) = delete;
  ~Finally() {
    try {
      fF();
    } catch (const ZIBError&) {
    } catch (const Interrupted&) {
    }
  }

 private:
  F fF;
};

}  // namespace hostdraw
