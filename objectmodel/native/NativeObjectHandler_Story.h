// The handlers of the objects that own text or stand in it: stories, footnotes, notes, other owners
// of composed text, and cross-references.
#pragma once

#include "objectmodel/native/NativeObjectHandler.h"

// Shown like page items: a story or a note is no page item, so neither is shown.
class NativeObjectHandler_StoryLike : public NativeObjectHandler_UIDBased {
 public:
  using NativeObjectHandler_UIDBased::NativeObjectHandler_UIDBased;
  bool CanShowObject(const PreflightObjectID& object) const override;
  bool ShowObject(const PreflightObjectID& object) const override;
};

class NativeObjectHandler_Story : public NativeObjectHandler_StoryLike {
 public:
  using NativeObjectHandler_StoryLike::NativeObjectHandler_StoryLike;
  // "kPreflightOD_Story".
  void GetObjectDescription(QRString* out, IPreflightObject* object) const override;
};

class NativeObjectHandler_TextNote : public NativeObjectHandler_StoryLike {
 public:
  using NativeObjectHandler_StoryLike::NativeObjectHandler_StoryLike;
  // "kPreflightOD_Note".
  void GetObjectDescription(QRString* out, IPreflightObject* object) const override;
};

class NativeObjectHandler_TextOtherWaxOwner : public NativeObjectHandler_StoryLike {
 public:
  using NativeObjectHandler_StoryLike::NativeObjectHandler_StoryLike;
  // "kPreflightOD_TextFrame".
  void GetObjectDescription(QRString* out, IPreflightObject* object) const override;
};

class NativeObjectHandler_TextFootnote : public NativeObjectHandler_UIDBased {
 public:
  using NativeObjectHandler_UIDBased::NativeObjectHandler_UIDBased;
  // "kPreflightOD_Footnote".
  void GetObjectDescription(QRString* out, IPreflightObject* object) const override;
  // The footnote's text parcels, in order.
  void IterateChildren(IPreflightExpansionHelper* helper) const override;
  bool CanShowObject(const PreflightObjectID& object) const override;
  // Selects the text of the first parcel; false when the footnote has none.
  bool ShowObject(const PreflightObjectID& object) const override;
  // The page of the first parcel's text; empty without parcels.
  void GetObjectPageString(QRString* out, const PreflightObjectID& object) const override;
};

class NativeObjectHandler_XRefInText : public NativeObjectHandler_UIDBased {
 public:
  using NativeObjectHandler_UIDBased::NativeObjectHandler_UIDBased;
  // "kPreflightOD_CrossReference ^1" with the destination's name; empty without source or
  // destination.
  void GetObjectDescription(QRString* out, IPreflightObject* object) const override;
  // Whether the cross-reference utilities find nothing in the way.
  bool CanShowObject(const PreflightObjectID& object) const override;
  bool ShowObject(const PreflightObjectID& object) const override;
  // The page of the source's text.
  void GetObjectPageString(QRString* out, const PreflightObjectID& object) const override;
};
