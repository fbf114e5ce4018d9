// Standard command data: one object, by its database and UID.
#pragma once

#include "host/IQRUnknown.h"
#include "host/UID.h"

class QUILL_HOST_API IUIDData : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{4100};
  virtual void Set(const UIDRef& ref) = 0;
  virtual void Set(IDataBase* db, UID uid) = 0;
  // The boss of `object` (its database and UID); a null ref for nil or an object in no database.
  virtual void Set(const IQRUnknown* object) = 0;
  // A null ref until set.
  virtual UIDRef GetRef() const = 0;
  virtual IDataBase* GetDataBase() const = 0;
  virtual UID GetUID() const = 0;
  // The object queried for `iid`, with a reference added; nil when unset or gone.
  virtual IQRUnknown* Instantiate(IID iid) const = 0;
};
constexpr IID kCommandItemListIID = IUIDData::kDefaultIID;
constexpr ImplementationID kUIDDataImpl{70115};
