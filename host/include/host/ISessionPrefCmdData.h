// The session's PDF-export viewing preference and the data of the command that changes it: one
// 16-bit flag, true to open an exported PDF with the default application once written. On the
// session workspace (QuerySessionPreferences) it is the preference; on kSessionPrefCmdBoss it is the
// new value that the command stores (undoably, in the session workspace's database).
#pragma once

#include "host/IQRUnknown.h"

class QUILL_HOST_API ISessionPrefCmdData : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{9652};
  virtual bool16 GetFlag() const = 0;
  virtual void SetFlag(bool16 flag) = 0;
};
constexpr IID kSessionPrefCmdDataIID = ISessionPrefCmdData::kDefaultIID;
constexpr ClassID kSessionPrefCmdBoss{9504};
