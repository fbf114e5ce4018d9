// The spell watch's flags of one document; not persistent: a reopened document is looked at afresh.
#include "host/IDocument.h"
#include "host/InterfacePtr.h"
#include "plugin/IPreflightSpellState.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "plugin/PreflightSpellWatch.h"

namespace {

class PreflightSpellState : public CQRUnknown<IPreflightSpellState> {
 public:
  using CQRUnknown::CQRUnknown;

  bool16 IsInitialized() const override { return fInitialized; }
  void SetInitialized(bool16 initialized) override { fInitialized = Flag(initialized); }
  bool16 GetSpellingOn() const override { return fSpellingOn; }
  void SetSpellingOn(bool16 on) override { fSpellingOn = Flag(on); }
  bool16 GetHasSpellingErrors() const override {
    if (fDeferred) {
      // Asked between the look that deferred it and the next one: the walk the look would have made.
      InterfacePtr<IDocument> document(this, kDocumentIID);
      fHasErrors = Flag(preflight::spellwatch::DocumentHasMisspelling(document));
      fDeferred = false;
    }
    return fHasErrors;
  }
  void SetHasSpellingErrors(bool16 hasErrors) override {
    fHasErrors = Flag(hasErrors);
    fDeferred = false;
  }
  bool16 GetForceRecheck() const override { return fForceRecheck; }
  void SetForceRecheck(bool16 force) override { fForceRecheck = Flag(force); }
  void DeferHasSpellingErrors() override { fDeferred = true; }
  bool16 IsHasSpellingErrorsDeferred() const override { return fDeferred ? kTrue : kFalse; }

 private:
  static uint8 Flag(bool16 value) { return value ? 1 : 0; }

  uint8 fInitialized = 0;
  uint8 fSpellingOn = 0;
  mutable uint8 fHasErrors = 0;
  uint8 fForceRecheck = 0;
  mutable bool fDeferred = false;
};

const preflight::FactoryRecord<PreflightSpellState> gPreflightSpellStateRecord{kPreflightSpellStateImpl};

}  // namespace
