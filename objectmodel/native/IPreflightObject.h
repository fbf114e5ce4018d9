// A preflight object: the boss the object model makes for an identifier, which keeps the identifier
// and, for objects located by a UID, the resolved reference.
#pragma once

#include "host/IDs.h"
#include "host/IQRUnknown.h"
#include "host/PreflightObjectID.h"
#include "host/Types.h"
#include "host/UID.h"

class IDataBase;

class IPreflightObject : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{80416};

  virtual void SetObjectID(const PreflightObjectID& object) = 0;
  virtual void GetObjectID(PreflightObjectID* out) const = 0;
  // The cached database, else the preflight manager's database of the document number (not cached).
  virtual IDataBase* GetDataBase(bool16 flag) const = 0;
  // The document root (kDocumentIID) of GetDataBase, with a reference for the caller; nil when closed.
  virtual IQRUnknown* QueryDocument(bool16 flag) const = 0;
  virtual void SetUIDRef(const UIDRef& ref) = 0;
  // Nil database and kInvalidUID for objects that are not located by a UID.
  virtual UIDRef GetUIDRef() const = 0;
};
constexpr IID kPreflightObjectIID = IPreflightObject::kDefaultIID;
