// The styles of one kind of a document, on its workspace, under one interface ID per kind: the root
// of their hierarchy (groups and styles, IStyleGroupHierarchy 51723) and the root style, which stands
// for no style of that kind ("[No Paragraph Style]", "[None]"; the paragraph root holds the
// defaults every text attribute falls back on).
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRString.h"
#include "host/UID.h"

class QUILL_HOST_API IStyleGroupManager : public IQRUnknown {
 public:
  virtual UID GetRootHierarchyUID() const = 0;
  // The root group asked for `iid`, with a reference.
  virtual IQRUnknown* QueryRootHierarchy(IID iid) const = 0;
  virtual UID GetRootStyleUID() const = 0;
  // The style of that name (names are unique within a kind); kInvalidUID when there is none.
  virtual UID FindStyleByName(const QRString& name) const = 0;
};
constexpr IID kCharStyleGroupManagerIID{51725};
constexpr IID kParaStyleGroupManagerIID{51724};
constexpr IID kObjectStyleGroupManagerIID{112932};
constexpr IID kTableStyleGroupManagerIID{46696};
constexpr IID kCellStyleGroupManagerIID{46697};
