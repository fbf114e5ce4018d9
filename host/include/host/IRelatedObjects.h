// The hierarchy of a page item: its parent, its children, and the spread it lies on.
//   spread -> spread layers -> top-level items -> nested items (groups, graphic frames).
// Pages are not children of their spread (the spread lists them), but name it as their parent.
#pragma once

#include "host/IQRUnknown.h"
#include "host/UID.h"

class QUILL_HOST_API IRelatedObjects : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{11268};

  // The object itself.
  virtual UID GetUID() const = 0;
  // kInvalidUID for a spread.
  virtual UID GetParentUID() const = 0;
  virtual IQRUnknown* QueryParent(IID iid) const = 0;
  virtual int32 GetChildCount() const = 0;
  virtual UID GetChildUID(int32 index) const = 0;
  virtual IQRUnknown* QueryChild(int32 index, IID iid) const = 0;
  // The spread (or master spread) the object lies on; its own UID for a spread.
  virtual UID GetSpreadUID() const = 0;
  // The document layer of a spread layer or of an item (its top-level ancestor's); kInvalidUID else.
  virtual UID GetLayerUID() const = 0;
  // The object whose items a drawing of this one shows: the spread for a page, the object itself else.
  virtual IQRUnknown* QueryDrawingOwner(IID iid) const = 0;
  // Every object below this one (children, their children ...: depth first, parents before their
  // children) whose boss has `withInterface`. `flags` must be 0. Empty for a page.
  virtual UIDList GetDescendants(IID withInterface, int32 flags) const = 0;
};
constexpr IID kRelatedObjectsIID = IRelatedObjects::kDefaultIID;
