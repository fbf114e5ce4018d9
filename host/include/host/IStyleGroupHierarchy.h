// A node of a style hierarchy: a group of styles, or a style (groups nest; styles are leaves). On
// style group bosses and on the styles of every kind.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRString.h"
#include "host/UID.h"

class QUILL_HOST_API IStyleGroupHierarchy : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{51723};
  enum HierarchyType : int32 { kRootGroup = 0, kGroup = 1, kStyle = 2 };
  virtual int32 GetHierarchyType() const = 0;
  virtual void GetName(QRString* out) const = 0;
  virtual UID GetParentNodeUID() const = 0;
  virtual int32 GetChildCount() const = 0;
  virtual UID GetChildUID(int32 index) const = 0;
  // Appends every node below this one that has `iid`, depth first in the hierarchy's order.
  virtual void GetDescendents(UIDList* out, IID iid) const = 0;
};
constexpr IID kStyleGroupHierarchyIID = IStyleGroupHierarchy::kDefaultIID;
