// The session's preflight options: defaults per locale, setters that mark the workspace changed, and
// their stream form.
#include "engine/PreflightOptions.h"

#include "host/IQRStream.h"
#include "host/Locale.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"

// Stored options and run options take different paths here. Setters for the stored ones go through
// Change, which marks the object only when the value differs, while the three transient setters
// assign directly. ReadWrite moves the seven stored fields in one fixed order, and a read commits
// them only after the stream and the enumerated values have been checked.
PreflightOptions::PreflightOptions(IQRBoss* boss)
    : PreflightOptionsFields(boss, IsPreflightOffByDefault() ? kTrue : kFalse) {}

bool PreflightOptions::IsPreflightOffByDefault() {
  // The mask keeps the high byte: 0x0412 becomes 0x0400 and matches, while 0x0112 becomes 0x0100
  // and does not.
  const uint16 featureSet = WLocaleSetting::GetLocale().GetFeatureSet() & 0xFF00;
  return featureSet == 0x0400 || featureSet == 0x0200;
}

template <class T>
void PreflightOptions::Change(T& field, const T& value) {
  if (field == value) return;
  // Runs before the assignment, while the field still holds its old value; an equal value has
  // already returned and marks nothing.
  PreDirty();
  field = value;
}

void PreflightOptions::SetPreflightOff(bool16 off) { Change(fPreflightOff, off); }
void PreflightOptions::SetOptionInt(int32 policy) { Change(fProfilePolicy, policy); }
void PreflightOptions::SetProfileName(const QRString& name) {
  // A null name is ignored, so CopyFrom with a source whose name is null leaves the current name
  // in place.
  if (name.IsNull()) return;
  Change(fProfileName, name);
}
void PreflightOptions::SetTransientFlag(bool16 embedded) { fProfileEmbedded = embedded; }
void PreflightOptions::SetOptionEm(bool16 embed) { Change(fEmbedInNewDocuments, embed); }
void PreflightOptions::SetScope(int32 layers) { Change(fLayers, layers); }
void PreflightOptions::SetOptionPB(bool16 pasteboard) { Change(fPasteboard, pasteboard); }
void PreflightOptions::SetOptionNp(bool16 nonPrinting) { Change(fNonPrinting, nonPrinting); }
void PreflightOptions::SetTransientID(uint32 pageScope) { fPageScope = pageScope; }
void PreflightOptions::SetTransientText(const QRString& range) { fPageRange = range; }

void PreflightOptions::ReadWrite(IQRStream* s, ImplementationID) {
  if (!s) return;
  if (s->IsWriting()) {
    // This order is the stored layout and must stay in step with the reading calls below.
    s->XferBool16(fPreflightOff);
    s->XferInt32(fProfilePolicy);
    fProfileName.ReadWrite(s);
    s->XferBool16(fEmbedInNewDocuments);
    s->XferInt32(fLayers);
    s->XferBool16(fPasteboard);
    s->XferBool16(fNonPrinting);
    return;
  }
  bool16 off = fPreflightOff;
  int32 policy = fProfilePolicy;
  QRString name;
  bool16 embed = fEmbedInNewDocuments;
  int32 layers = fLayers;
  bool16 pasteboard = fPasteboard;
  bool16 nonPrinting = fNonPrinting;
  s->XferBool16(off);
  s->XferInt32(policy);
  name.ReadWrite(s);
  s->XferBool16(embed);
  s->XferInt32(layers);
  s->XferBool16(pasteboard);
  s->XferBool16(nonPrinting);
  // Policy is checked before layers and the test stops at the first failure, so if both are out of
  // range only the policy is reported.
  if (!s->IsOk() || !IsKnownProfilePolicy(s, policy) || !IsKnownLayers(s, layers)) return;
  // Assigned directly, not through the setters, so loading does not call PreDirty.
  fPreflightOff = off;
  fProfilePolicy = policy;
  // The stored name is never null; a null one keeps the name the options have.
  if (!name.IsNull()) fProfileName = name;
  fEmbedInNewDocuments = embed;
  fLayers = layers;
  fPasteboard = pasteboard;
  fNonPrinting = nonPrinting;
}

namespace {
const preflight::FactoryRecord<PreflightOptions, preflight::Persistence::kPersistent> gPreflightOptionsRecord{
    kPreflightOptionsImpl};
}
