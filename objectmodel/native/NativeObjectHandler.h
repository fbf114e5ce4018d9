// The handler of one native object type: how objects of the type are expanded, described, located,
// shown and made into preflight objects. One handler per type lives in the native service's
// registry; handlers hold only their type and name and are shared by every document and process.
//
// Four bases group the handlers by the kind of their identifiers' instance data: UID-located objects
// (the document structure, page items, stories, lists, styles), the style lists, text ranges and
// composed runs, and table areas.
#pragma once

#include <string_view>
#include <vector>

#include "host/IDs.h"
#include "host/PreflightObjectID.h"
#include "host/QRString.h"
#include "host/UID.h"
#include "host/WideString.h"

class IPreflightExpansionHelper;
class IPreflightObject;
class IQRUnknown;

class NativeObjectHandler {
 public:
  NativeObjectHandler(ClassID type, WideString name);
  NativeObjectHandler(const NativeObjectHandler&) = delete;
  NativeObjectHandler& operator=(const NativeObjectHandler&) = delete;
  virtual ~NativeObjectHandler();

  ClassID GetType() const { return fType; }

  virtual void GetTypeName(WideString* out) const;
  // Whether the type takes part in the type hierarchy and in the visit hierarchy (the type table).
  virtual bool IsInTypeHierarchy() const;
  virtual bool IsInVisitHierarchy() const;
  virtual void GetObjectIDString(QRString* out, const PreflightObjectID& object) const = 0;
  virtual void GetObjectDescription(QRString* out, IPreflightObject* object) const = 0;
  // Neither shown nor showable by default.
  virtual bool CanShowObject(const PreflightObjectID& object) const;
  virtual bool ShowObject(const PreflightObjectID& object) const;
  virtual void GetObjectPageString(QRString* out, const PreflightObjectID& object) const = 0;
  // The type's children in the type hierarchy, as the type table gives them.
  virtual void GetChildTypes(std::vector<ClassID>* out) const;
  // Empty: no native type declares parents of its own.
  virtual void GetParentTypes(std::vector<ClassID>* out) const;
  // The type's children in the visit hierarchy (the type table).
  virtual void GetVisitChildTypes(std::vector<ClassID>* out) const;
  // Offers the children of the helper's current object; the base offers none.
  virtual void IterateChildren(IPreflightExpansionHelper* helper) const;
  virtual bool IsValid(const PreflightObjectID& object) const;
  // A new preflight object boss for the identifier, with a reference; nil by default.
  virtual IPreflightObject* CreatePreflightObject(const PreflightObjectID& object) const;
  // "OCL" and the identifier's type code ("OCL80390").
  virtual void GetClassString(QRString* out, const PreflightObjectID& object) const;

 protected:
  const WideString& Name() const { return fName; }

 private:
  ClassID fType;
  WideString fName;
};

// Objects located by their UID in the document's database (4 bytes of instance data).
class NativeObjectHandler_UIDBased : public NativeObjectHandler {
 public:
  using NativeObjectHandler::NativeObjectHandler;

  // The class string, ":" and the UID ("OCL80390:1234"); the UID is kInvalidUID unless the block is
  // 4 bytes long.
  void GetObjectIDString(QRString* out, const PreflightObjectID& object) const override;
  // The page (or spread) that owns the object; empty when the document is not known or the object
  // has no place in the layout.
  void GetObjectPageString(QRString* out, const PreflightObjectID& object) const override;
  // True when the document is no longer known; else whether the UID names a live object.
  bool IsValid(const PreflightObjectID& object) const override;
  // A UID object boss with the resolved reference; nil without a database or a live UID.
  IPreflightObject* CreatePreflightObject(const PreflightObjectID& object) const override;

  // Adds a hierarchy child as an OTPageItem of the expanded object's document when it is a page item
  // that passes the non-printing filter of the process options.
  virtual void VisitPageItem(IPreflightExpansionHelper* helper, IQRUnknown* child) const;
  // VisitPageItem for each hierarchy child of the expanded object, in order.
  virtual void VisitHierarchyChildren(IPreflightExpansionHelper* helper) const;

  // The page string of a hierarchy node: the name of the page that owns it, or the page-list name
  // of its spread when it lies on no page; empty when it lies on neither.
  static void GetPageStringOfHierarchy(QRString* out, const UIDRef& node);
  // Whether the item can be shown (`perform` false) or shows it (true): content items are shown
  // through the frame that holds them.
  enum class ShowMode { kTest, kPerform };
  static bool ShowPageItem(const UIDRef& item, ShowMode mode);
  // The database and UID of a UID-kind identifier; a nil database when the document is not known.
  static UIDRef ResolveUIDRef(const PreflightObjectID& object);
  // A UID-kind identifier of a child of the expanded object: its type, the expanded object's
  // document number and the child's UID.
  static PreflightObjectID MakeChildID(ClassID type, IPreflightExpansionHelper* helper, UID child);
  // The UID reference of the object the helper is expanding; null when it has no preflight object.
  static UIDRef CurrentObjectRef(IPreflightExpansionHelper* helper);
};

// The five style lists add their element type, label and style-group interface on top.
class NativeObjectHandler_StyleListBase : public NativeObjectHandler_UIDBased {
 public:
  NativeObjectHandler_StyleListBase(ClassID type, WideString name, ClassID elementType, std::string_view label,
                                    IID styleGroupIID)
      : NativeObjectHandler_UIDBased(type, std::move(name)),
        fElementType(elementType),
        fLabel(label),
        fStyleGroupIID(styleGroupIID) {}

  // The label, untranslated.
  void GetObjectDescription(QRString* out, IPreflightObject* object) const override;
  // Every style below the root of the workspace's hierarchy of this kind, at any depth, in the
  // hierarchy's order; the groups themselves are not objects.
  void IterateChildren(IPreflightExpansionHelper* helper) const override;

  ClassID GetElementType() const { return fElementType; }
  IID GetStyleGroupIID() const { return fStyleGroupIID; }

 private:
  ClassID fElementType;
  std::string_view fLabel;
  IID fStyleGroupIID;
};

// Text ranges, characters, composed runs, their adornments and whole parcels.
class NativeObjectHandler_TextBase : public NativeObjectHandler {
 public:
  using NativeObjectHandler::NativeObjectHandler;

  // "TXT" alone: every text kind of one story position shares its strings.
  void GetClassString(QRString* out, const PreflightObjectID& object) const override;
  // "TXT:<story UID>:<absolute start>" ("TXT:812:1045"); a range, a run and a parcel that start at
  // one index of one story have one string.
  void GetObjectIDString(QRString* out, const PreflightObjectID& object) const override;
  // The page of the frame that shows the text's start.
  void GetObjectPageString(QRString* out, const PreflightObjectID& object) const override;
  bool CanShowObject(const PreflightObjectID& object) const override;
  // Selects the text.
  bool ShowObject(const PreflightObjectID& object) const override;
  // A text-range boss (a wax boss for runs and adornments) with its infos decoded.
  IPreflightObject* CreatePreflightObject(const PreflightObjectID& object) const override;
};

// Areas of table cells.
class NativeObjectHandler_TableCellBase : public NativeObjectHandler {
 public:
  using NativeObjectHandler::NativeObjectHandler;

  // The class string, the table model's UID and the area as first column, first row, end column,
  // end row ("OCL80415:207:0:2:1:3").
  void GetObjectIDString(QRString* out, const PreflightObjectID& object) const override;
  void GetObjectPageString(QRString* out, const PreflightObjectID& object) const override;
  // A table-cell boss with its info decoded.
  IPreflightObject* CreatePreflightObject(const PreflightObjectID& object) const override;
};

// The handlers of types whose behaviour beyond their base is not their own yet: a fixed description
// key from the type table when it has one, else the type's name.
template <class Base>
class NativeObjectHandler_FromTypeTable : public Base {
 public:
  using Base::Base;
  void GetObjectDescription(QRString* out, IPreflightObject* object) const override;
};
