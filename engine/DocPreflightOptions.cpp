// A document's preflight options: setters that mark the document's database changed with its change
// monitor off, the page-field stream form and the reset of a stored page range on reading.
#include "engine/DocPreflightOptions.h"

#include "host/IDataBase.h"
#include "host/IQRStream.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"

// Holds one document's preflight options and moves them to and from a stream. The setters go
// through Change, which calls MarkChanged before it stores a differing value. The two stream
// methods assign the fields directly when reading, so loading marks nothing changed, except when
// ReadWrite resets a page-range scope.
DocPreflightOptions::DocPreflightOptions(IQRBoss* boss) : PreflightOptionsFields(boss, kFalse) {}

void DocPreflightOptions::MarkChanged() {
  // Must stay alive across PreDirty, since its destructor ends the quiet period when this method
  // returns.
  DBChangesMonitorDisabler quiet(::GetDataBase(this));
  PreDirty();
}

template <class T>
void DocPreflightOptions::Change(T& field, const T& value) {
  // Setting an equal value returns here, so it does not mark the database changed.
  if (field == value) return;
  MarkChanged();
  field = value;
}

void DocPreflightOptions::SetPreflightOff(bool16 off) { Change(fPreflightOff, off); }
void DocPreflightOptions::SetProfileName(const QRString& name) {
  // A null name is ignored and the current one stays.
  if (name.IsNull()) return;
  Change(fProfileName, name);
}
void DocPreflightOptions::SetTransientFlag(bool16 embedded) { Change(fProfileEmbedded, embedded); }
void DocPreflightOptions::SetScope(int32 layers) { Change(fLayers, layers); }
void DocPreflightOptions::SetOptionPB(bool16 pasteboard) { Change(fPasteboard, pasteboard); }
void DocPreflightOptions::SetOptionNp(bool16 nonPrinting) { Change(fNonPrinting, nonPrinting); }
void DocPreflightOptions::SetTransientID(uint32 pageScope) { Change(fPageScope, pageScope); }
void DocPreflightOptions::SetTransientText(const QRString& range) { Change(fPageRange, range); }

void DocPreflightOptions::ReadWrite(IQRStream* s, ImplementationID) {
  if (!s) return;
  if (s->IsWriting()) {
    s->XferInt32(fPageScope);
    fPageRange.ReadWrite(s);
    return;
  }
  uint32 scope = fPageScope;
  QRString range;
  s->XferInt32(scope);
  range.ReadWrite(s);
  // Both values are read into locals and checked first; the fields are assigned only after this
  // line.
  if (!s->IsOk() || !IsKnownPageScope(s, scope)) return;
  fPageScope = scope;
  fPageRange = range;
  if (fPageScope != uint32(PreflightPageScope::kPageRange)) return;
  IDataBase* db = ::GetDataBase(this);
  // The mark and the new scope belong inside one transaction; without a database the reset still
  // happens, just without one.
  if (db) db->BeginTransaction();
  MarkChanged();
  fPageScope = uint32(PreflightPageScope::kAllPages);
  if (db) db->EndTransaction();
}

void DocPreflightOptions::ReadWriteDocumentFields(IQRStream* s) {
  if (!s) return;
  if (s->IsWriting()) {
    s->XferBool16(fPreflightOff);
    fProfileName.ReadWrite(s);
    s->XferInt32(fLayers);
    s->XferBool16(fPasteboard);
    s->XferBool16(fNonPrinting);
    return;
  }
  bool16 off = fPreflightOff;
  QRString name;
  int32 layers = fLayers;
  bool16 pasteboard = fPasteboard;
  bool16 nonPrinting = fNonPrinting;
  // This order must match the writing branch above, because the stream calls pass no field names.
  s->XferBool16(off);
  name.ReadWrite(s);
  s->XferInt32(layers);
  s->XferBool16(pasteboard);
  s->XferBool16(nonPrinting);
  if (!s->IsOk() || !IsKnownLayers(s, layers)) return;
  fPreflightOff = off;
  // A null name read back keeps the present profile name, while the other four fields are still
  // taken.
  if (!name.IsNull()) fProfileName = name;
  fLayers = layers;
  fPasteboard = pasteboard;
  fNonPrinting = nonPrinting;
}

namespace {
const preflight::FactoryRecord<DocPreflightOptions, preflight::Persistence::kPersistent> gDocPreflightOptionsRecord{
    kDocPreflightOptionsImpl};
}
