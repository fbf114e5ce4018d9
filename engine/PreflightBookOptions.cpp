// A book's preflight options and their free copies: plain fields with their defaults, copied field by
// field, streamed in a fixed order.
#include "engine/IPreflightBookOptions.h"
#include "engine/IPreflightOptions.h"
#include "host/IQRStream.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightGlobals.h"
#include "plugin/PreflightImplIDs.h"

namespace {

// The lettered accessors are best told apart by the field each one touches. A new setting needs
// its accessors and also a place in CopyFrom and in ReadWrite, or it is lost on copying or saving.
class PreflightBookOptions final : public CQRUnknown<IPreflightBookOptions> {
 public:
  // The name starts as the default profile's key and not as translated text, so it compares equal
  // whatever the language.
  explicit PreflightBookOptions(IQRBoss* boss)
      : CQRUnknown(boss), fProfileName(preflight::DefaultProfileNameKey()) {}

  // Always stored: choosing "all documents" again is not a no-op for the caller, who may have
  // changed the selection meanwhile.
  void SetFlagA(bool16 allDocuments) override { fAllDocuments = allDocuments; }
  bool16 GetFlagA() const override { return fAllDocuments; }
  void SetModeA(int32 layers) override { Change(fLayers, layers); }
  int32 GetModeA() const override { return fLayers; }
  void SetFlagB(bool16 pasteboard) override { Change(fPasteboard, pasteboard); }
  bool16 GetFlagB() const override { return fPasteboard; }
  void SetFlagC(bool16 nonPrinting) override { Change(fNonPrinting, nonPrinting); }
  bool16 GetFlagC() const override { return fNonPrinting; }
  void SetModeB(int32 mode) override { Change(fProfileMode, mode); }
  int32 GetModeB() const override { return fProfileMode; }
  void SetProfileName(const QRString& name) override { Change(fProfileName, name); }
  QRString GetProfileName() const override { return fProfileName; }
  void SetFlagD(bool16 flag) override { Change(fFlagD, flag); }
  bool16 GetFlagD() const override { return fFlagD; }

  // Reads through the interface, so the source may be any implementation. A null source, or the
  // object itself, changes nothing.
  void CopyFrom(const IPreflightBookOptions* other) override {
    if (!other || other == this) return;
    SetFlagA(other->GetFlagA());
    SetModeA(other->GetModeA());
    SetFlagB(other->GetFlagB());
    SetFlagC(other->GetFlagC());
    SetModeB(other->GetModeB());
    SetProfileName(other->GetProfileName());
    SetFlagD(other->GetFlagD());
  }

  // One routine serves both directions. The locals start with the current values, which are what a
  // writing stream sends and what a reading stream overwrites. The order of the calls is the
  // stored format and must stay as it is.
  void ReadWrite(IQRStream* s, ImplementationID) override {
    if (!s) return;
    bool16 all = fAllDocuments;
    int32 layers = fLayers;
    bool16 pasteboard = fPasteboard;
    bool16 nonPrinting = fNonPrinting;
    int32 mode = fProfileMode;
    QRString name = fProfileName;
    bool16 flagD = fFlagD;
    s->XferBool16(all);
    s->XferInt32(layers);
    s->XferBool16(pasteboard);
    s->XferBool16(nonPrinting);
    s->XferInt32(mode);
    name.ReadWrite(s);
    s->XferBool16(flagD);
    // Nothing is left to do after writing. After a failed read the fields keep their old values,
    // so the object never holds half of a stored set.
    if (s->IsWriting() || !s->IsOk()) return;
    fAllDocuments = all;
    fLayers = layers;
    fPasteboard = pasteboard;
    fNonPrinting = nonPrinting;
    fProfileMode = mode;
    // A null name in the stream leaves the present name in place.
    if (!name.IsNull()) fProfileName = name;
    fFlagD = flagD;
  }

 private:
  // Assigns only on a real difference. No one is notified from here; that is left to the caller.
  template <class T>
  static void Change(T& field, const T& value) {
    if (!(field == value)) field = value;
  }

  bool16 fAllDocuments = kTrue;
  int32 fLayers = int32(PreflightLayers::kVisibleAndPrintable);
  bool16 fPasteboard = kFalse;
  bool16 fNonPrinting = kFalse;
  int32 fProfileMode = int32(PreflightBookProfileMode::kBookProfile);
  QRString fProfileName;
  bool16 fFlagD = kFalse;
};

const preflight::FactoryRecord<PreflightBookOptions> gPreflightBookOptionsRecord{kPreflightBookOptionsImpl};

}  // namespace
