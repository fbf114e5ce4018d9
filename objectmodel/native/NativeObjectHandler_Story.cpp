// The story, note, other-owner, footnote and cross-reference handlers.
#include "objectmodel/native/NativeObjectHandler_Story.h"

#include "engine/IPreflightExpansionHelper.h"
#include "host/IParcelList.h"
#include "host/IParcelListHolder.h"
#include "host/ITextMarker.h"
#include "host/IXRefDestination.h"
#include "host/IXRefSource.h"
#include "host/IXRefSourceMarker.h"
#include "host/IXRefUtils.h"
#include "host/InterfacePtr.h"
#include "host/SBOSRef.h"
#include "host/Session.h"
#include "objectmodel/native/IPreflightObject.h"
#include "objectmodel/native/NativeObjectHandler_Text.h"

namespace {

template <class I>
InterfacePtr<I> Instantiate(const UIDRef& ref, IID iid) {
  if (!ref.GetDataBase() || ref.GetUID() == kInvalidUID) return nullptr;
  return InterfacePtr<I>(static_cast<I*>(ref.Instantiate(iid)));
}

// The text of a footnote's first parcel; nothing when it has no parcel.
std::optional<nativetext::TextSpan> FirstParcelOf(const UIDRef& footnote) {
  // Parcel count and keys come from the holder, text positions from the parcel list of the same
  // object; a footnote lacking either has no span.
  InterfacePtr<IParcelListHolder> holder = Instantiate<IParcelListHolder>(footnote, kParcelListHolderIID);
  InterfacePtr<IParcelList> list(holder, kParcelListIID);
  if (!holder || !list || holder->GetParcelCount() < 1) return std::nullopt;
  const ParcelKey key = holder->GetNthParcelKey(0);
  nativetext::TextSpan span;
  span.story = list->GetStoryRef();
  // A negative first index becomes 0, so the span starts at the beginning of the story. The length
  // stays as reported: SelectText turns zero or less into an insertion point, and the page lookup
  // ignores it.
  span.start = std::max(list->GetParcelFirstIndex(key), 0);
  span.length = list->GetParcelTextSpan(key);
  return span;
}

}  // namespace

// Runs the same routine as ShowObject on the same reference, but in test mode, so the question
// leaves the view to ShowObject.
bool NativeObjectHandler_StoryLike::CanShowObject(const PreflightObjectID& object) const {
  return ShowPageItem(ResolveUIDRef(object), ShowMode::kTest);
}

bool NativeObjectHandler_StoryLike::ShowObject(const PreflightObjectID& object) const {
  return ShowPageItem(ResolveUIDRef(object), ShowMode::kPerform);
}

void NativeObjectHandler_Story::GetObjectDescription(QRString* out, IPreflightObject*) const {
  if (out) out->SetKey("kPreflightOD_Story");
}

void NativeObjectHandler_TextNote::GetObjectDescription(QRString* out, IPreflightObject*) const {
  if (out) out->SetKey("kPreflightOD_Note");
}

// Such an owner is presented to the user as a text frame. This key is all that sets the three
// StoryLike handlers apart.
void NativeObjectHandler_TextOtherWaxOwner::GetObjectDescription(QRString* out, IPreflightObject*) const {
  if (out) out->SetKey("kPreflightOD_TextFrame");
}

// ---- footnotes ------------------------------------------------------------------------------------

void NativeObjectHandler_TextFootnote::GetObjectDescription(QRString* out, IPreflightObject*) const {
  if (out) out->SetKey("kPreflightOD_Footnote");
}

void NativeObjectHandler_TextFootnote::IterateChildren(IPreflightExpansionHelper* helper) const {
  if (!helper || !helper->GetCurrentObjectID()) return;
  const UIDRef footnote = CurrentObjectRef(helper);
  InterfacePtr<IParcelListHolder> holder = Instantiate<IParcelListHolder>(footnote, kParcelListHolderIID);
  if (!holder) return;
  const uint32 document = helper->GetCurrentObjectID()->GetDocumentID();
  const int32 count = holder->GetParcelCount();
  for (int32 i = 0; i < count; ++i) {
    // The key is meaningful only together with its holder, so the footnote's reference goes in
    // with it. A nil identifier means the footnote has no parcel list, and no child is added.
    const PreflightObjectID parcel =
        nativetext::MakeTextParcelObjectID(footnote, holder->GetNthParcelKey(i), document);
    if (!parcel.IsNil()) helper->AddChild(parcel, false);
  }
}

// Answers without looking at the footnote; whether there is a parcel to select is found out in
// ShowObject, which returns false without one.
bool NativeObjectHandler_TextFootnote::CanShowObject(const PreflightObjectID&) const { return true; }

bool NativeObjectHandler_TextFootnote::ShowObject(const PreflightObjectID& object) const {
  const std::optional<nativetext::TextSpan> span = FirstParcelOf(ResolveUIDRef(object));
  return span && nativetext::SelectText(span->story, span->start, span->length);
}

void NativeObjectHandler_TextFootnote::GetObjectPageString(QRString* out,
                                                           const PreflightObjectID& object) const {
  if (!out) return;
  *out = QRString();
  if (const std::optional<nativetext::TextSpan> span = FirstParcelOf(ResolveUIDRef(object)))
    nativetext::GetTextPageString(out, span->story, span->start, span->length);
}

// ---- cross-references -----------------------------------------------------------------------------

void NativeObjectHandler_XRefInText::GetObjectDescription(QRString* out, IPreflightObject* object) const {
  if (!out) return;
  *out = QRString();
  // A null object becomes an empty reference, which Instantiate turns into an empty pointer, so
  // the description stays empty.
  const UIDRef ref = object ? object->GetUIDRef() : UIDRef();
  InterfacePtr<IXRefSource> source = Instantiate<IXRefSource>(ref, kXRefSourceIID);
  if (!source) return;
  // The source stores only the destination's UID; it is looked up in the source's own database.
  InterfacePtr<IXRefDestination> destination = Instantiate<IXRefDestination>(
      UIDRef(ref.GetDataBase(), source->GetDestinationUID()), kXRefDestinationIID);
  if (!destination) return;
  QRString name;
  destination->GetName(&name);
  // The name is translated by itself before it replaces ^1 in the template, which is translated
  // separately.
  name.Translate();
  *out = QRString("kPreflightOD_CrossReference ^1", QRString::TranslateDuringCall::kYes);
  StringUtils::ReplaceStringParameters(out, name);
}

bool NativeObjectHandler_XRefInText::CanShowObject(const PreflightObjectID& object) const {
  InterfacePtr<IXRefSource> source = Instantiate<IXRefSource>(ResolveUIDRef(object), kXRefSourceIID);
  InterfacePtr<IXRefUtils> utils(UtilsBoss::QueryUtils<IXRefUtils>());
  return source && utils && utils->CheckSource(source, 0) == IXRefUtils::kSourceFine;
}

bool NativeObjectHandler_XRefInText::ShowObject(const PreflightObjectID& object) const {
  InterfacePtr<IXRefSource> source = Instantiate<IXRefSource>(ResolveUIDRef(object), kXRefSourceIID);
  if (!source) return false;
  // True says that there was a source to ask, not that something came into view. The check of
  // CanShowObject is not repeated here.
  source->Show();
  return true;
}

void NativeObjectHandler_XRefInText::GetObjectPageString(QRString* out,
                                                         const PreflightObjectID& object) const {
  if (!out) return;
  *out = QRString();
  InterfacePtr<IXRefSourceMarker> marker =
      Instantiate<IXRefSourceMarker>(ResolveUIDRef(object), kXRefSourceMarkerIID);
  if (!marker) return;
  // The source's marker only refers to the text marker, which knows the story and the positions. A
  // marker from 40 to 52 is passed as start 40, length 12.
  InterfacePtr<ITextMarker> text(
      static_cast<ITextMarker*>(SBOSRefInstantiate::Instantiate(marker->GetMarkerRef(), kTextMarkerIID)));
  if (!text) return;
  nativetext::GetTextPageString(out, text->GetStoryRef(), text->GetStart(),
                                text->GetEnd() - text->GetStart());
}
