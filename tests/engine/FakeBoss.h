// A boss in no database that counts how often its implementation is marked changed, so persistent
// implementations can be tested on their own.
#pragma once

#include "host/IQRUnknown.h"

namespace enginetest {

class FakeBoss final : public IQRBoss {
 public:
  IQRUnknown* QueryInterface(IID) const override { return nullptr; }
  void AddRef() const override {}
  void Release() const override {}
  ClassID GetClass() const override { return kInvalidClass; }
  IDataBase* GetDataBase() const override { return nullptr; }
  UID GetUID() const override { return kInvalidUID; }
  void PreDirty(const IQRUnknown*) override { ++preDirties; }
  ImplementationID GetImplementationID(const IQRUnknown*) const override { return kInvalidImpl; }

  int preDirties = 0;
};

}  // namespace enginetest
