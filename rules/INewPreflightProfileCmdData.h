// The data of the new-profile command: where, with which name and description, with or without every
// known rule; afterwards the new profile.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRString.h"
#include "host/UID.h"

class INewPreflightProfileCmdData : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{80469};
  virtual void SetDataBase(IDataBase* db) = 0;
  virtual IDataBase* GetDataBase() const = 0;
  virtual void SetWithAllRules(bool withAllRules) = 0;
  virtual bool GetWithAllRules() const = 0;
  virtual void SetName(const QRString& name) = 0;
  virtual QRString GetName() const = 0;
  virtual void SetDescription(const QRString& description) = 0;
  virtual QRString GetDescription() const = 0;
  virtual void SetNewProfile(const UIDRef& profile) = 0;
  virtual UIDRef GetNewProfile() const = 0;
};
constexpr IID kNewPreflightProfileCmdDataIID = INewPreflightProfileCmdData::kDefaultIID;
