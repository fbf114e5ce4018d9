// The handlers of the document's resource lists and their members: the story, swatch and five style
// lists, swatches and styles, and the document's spelling and tracked-change objects.
#pragma once

#include "host/IStyleGroupManager.h"
#include "objectmodel/native/NativeObjectHandler.h"
#include "objectmodel/native/ObjectTypes.h"

// The current object is the document itself under the list's type: its reference is asked directly
// for the story list, and each story becomes a kOTStory child.
class NativeObjectHandler_StoryList : public NativeObjectHandler_UIDBased {
 public:
  using NativeObjectHandler_UIDBased::NativeObjectHandler_UIDBased;
  // "Story List".
  void GetObjectDescription(QRString* out, IPreflightObject* object) const override;
  // The document's stories in list order.
  void IterateChildren(IPreflightExpansionHelper* helper) const override;
};

// Carries the document's UID too, but finds its swatches by way of the document's workspace. Each
// becomes a kOTSwatch child, described by the type table and not by its own name.
class NativeObjectHandler_SwatchList : public NativeObjectHandler_UIDBased {
 public:
  using NativeObjectHandler_UIDBased::NativeObjectHandler_UIDBased;
  // "Swatch List".
  void GetObjectDescription(QRString* out, IPreflightObject* object) const override;
  // The workspace's swatches in list order.
  void IterateChildren(IPreflightExpansionHelper* helper) const override;
};

// Supplies only data; the description and the walk are in the base class. The element type and the
// manager IID must belong together, because the base labels whatever UIDs that manager yields with
// that element type.
class NativeObjectHandler_CharStyleList : public NativeObjectHandler_StyleListBase {
 public:
  // Written out instead of inherited because the base takes three further arguments. The outer
  // signature stays type and name, as for the other handlers, so this one can be constructed in
  // the same way.
  NativeObjectHandler_CharStyleList(ClassID type, WideString name)
      : NativeObjectHandler_StyleListBase(type, std::move(name), kOTCharStyle, "Char Style List",
                                          kCharStyleGroupManagerIID) {}
};

// Differs from the character style list in its three constants alone: children are kOTParaStyle,
// taken from the paragraph style manager's tree.
class NativeObjectHandler_ParaStyleList : public NativeObjectHandler_StyleListBase {
 public:
  NativeObjectHandler_ParaStyleList(ClassID type, WideString name)
      : NativeObjectHandler_StyleListBase(type, std::move(name), kOTParaStyle, "Para Style List",
                                          kParaStyleGroupManagerIID) {}
};

// Object styles live in a group tree like the text styles do, so the same base walk applies, here
// with kOTObjectStyle children.
class NativeObjectHandler_ObjectStyleList : public NativeObjectHandler_StyleListBase {
 public:
  NativeObjectHandler_ObjectStyleList(ClassID type, WideString name)
      : NativeObjectHandler_StyleListBase(type, std::move(name), kOTObjectStyle, "Object Style List",
                                          kObjectStyleGroupManagerIID) {}
};

// Covers styles of whole tables; the styles of cells have their own manager and therefore their
// own list handler below.
class NativeObjectHandler_TableStyleList : public NativeObjectHandler_StyleListBase {
 public:
  NativeObjectHandler_TableStyleList(ClassID type, WideString name)
      : NativeObjectHandler_StyleListBase(type, std::move(name), kOTTableStyle, "Table Style List",
                                          kTableStyleGroupManagerIID) {}
};

// The manager's constant says only "Cell" where the element type says "TableCell"; both are meant
// to go together here.
class NativeObjectHandler_TableCellStyleList : public NativeObjectHandler_StyleListBase {
 public:
  NativeObjectHandler_TableCellStyleList(ClassID type, WideString name)
      : NativeObjectHandler_StyleListBase(type, std::move(name), kOTTableCellStyle, "TableCell Style List",
                                          kCellStyleGroupManagerIID) {}
};

// A swatch or a style: its type's fixed description, shown only when the host calls it a page item.
class NativeObjectHandler_ResourceMember : public NativeObjectHandler_UIDBased {
 public:
  using NativeObjectHandler_UIDBased::NativeObjectHandler_UIDBased;
  // Depends on the handler's type alone and ignores the object, so two swatches of one document
  // get the same text.
  void GetObjectDescription(QRString* out, IPreflightObject* object) const override;
  // Passes the resolved reference to the shared page-item helper in test mode; ShowObject passes
  // the same reference in perform mode.
  bool CanShowObject(const PreflightObjectID& object) const override;
  bool ShowObject(const PreflightObjectID& object) const override;
};

// Adds nothing to its base. What sets a swatch apart from a style at run time is the type passed
// to the constructor, which selects the row of the description table.
class NativeObjectHandler_Swatch : public NativeObjectHandler_ResourceMember {
 public:
  using NativeObjectHandler_ResourceMember::NativeObjectHandler_ResourceMember;
};
class NativeObjectHandler_CharStyle : public NativeObjectHandler_ResourceMember {
 public:
  using NativeObjectHandler_ResourceMember::NativeObjectHandler_ResourceMember;
};
class NativeObjectHandler_ParaStyle : public NativeObjectHandler_ResourceMember {
 public:
  using NativeObjectHandler_ResourceMember::NativeObjectHandler_ResourceMember;
};
class NativeObjectHandler_ObjectStyle : public NativeObjectHandler_ResourceMember {
 public:
  using NativeObjectHandler_ResourceMember::NativeObjectHandler_ResourceMember;
};
// As with the other members, any behaviour added to NativeObjectHandler_ResourceMember reaches
// this class too, since it overrides nothing.
class NativeObjectHandler_TableStyle : public NativeObjectHandler_ResourceMember {
 public:
  using NativeObjectHandler_ResourceMember::NativeObjectHandler_ResourceMember;
};
class NativeObjectHandler_TableCellStyle : public NativeObjectHandler_ResourceMember {
 public:
  using NativeObjectHandler_ResourceMember::NativeObjectHandler_ResourceMember;
};

// The document's spelling and its tracked changes: a fixed description, never shown.
class NativeObjectHandler_SpellCheckState : public NativeObjectHandler_UIDBased {
 public:
  using NativeObjectHandler_UIDBased::NativeObjectHandler_UIDBased;
  // "kPreflightOD_SpellCheckState".
  void GetObjectDescription(QRString* out, IPreflightObject* object) const override;
};

// The object argument is not read, so each tracked change gets the same text whatever it changed.
class NativeObjectHandler_TrackedChange : public NativeObjectHandler_UIDBased {
 public:
  using NativeObjectHandler_UIDBased::NativeObjectHandler_UIDBased;
  // "kPreflightOD_TrackedChange".
  void GetObjectDescription(QRString* out, IPreflightObject* object) const override;
};
