// The data of the duplicate-profile command: the source, the database of the copy, and the copy.
#pragma once

#include "host/IQRUnknown.h"
#include "host/UID.h"

class IDuplicatePreflightProfileCmdData : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{80468};
  virtual void SetTargetDataBase(IDataBase* db) = 0;
  virtual IDataBase* GetTargetDataBase() const = 0;
  virtual void SetSourceProfile(const UIDRef& profile) = 0;
  virtual UIDRef GetSourceProfile() const = 0;
  virtual void SetNewProfile(const UIDRef& profile) = 0;
  virtual UIDRef GetNewProfile() const = 0;
};
constexpr IID kDuplicatePreflightProfileCmdDataIID = IDuplicatePreflightProfileCmdData::kDefaultIID;
