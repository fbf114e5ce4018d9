// The drawing port of a draw helper: prepared and begun around the helper's drawings; markers (named
// groups with a dictionary) are opened and closed on it while it draws.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QGMTypes.h"

class QUILL_HOST_API IDrawPort : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{5637};
  virtual void Prepare() = 0;
  // Begins a drawing session into the target port: clears the interrupted state.
  virtual void Begin() = 0;
  virtual void End() = 0;
  virtual bool16 IsBegun() const = 0;
  // Opens the group `name` with `dict` (a graphics-manager dictionary, retained by the recording):
  // a begin marker in the target's recording. Nothing without a target.
  virtual void OpenGroup(const char* name, ZIBRef dict) = 0;
  // Closes it: an end marker of that name.
  virtual void CloseGroup(const char* name) = 0;
};
constexpr IID kDrawPortIID = IDrawPort::kDefaultIID;
