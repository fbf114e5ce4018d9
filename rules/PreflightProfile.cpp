// A profile's name and description, streamed in that order.
#include "host/IQRStream.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/IPreflightProfile.h"

namespace {

// Holds a profile's name and description, and calls PreDirty before either one changes. Both
// setters return early for an equal value, and CopyFrom goes through them, so copying from an
// identical profile marks nothing.
class PreflightProfile final : public CQRUnknown<IPreflightProfile> {
 public:
  using CQRUnknown::CQRUnknown;

  QRString GetName() const override { return fName; }
  void SetName(const QRString& name) override {
    if (name == fName) return;
    PreDirty();
    fName = name;
  }
  QRString GetDescription() const override { return fDescription; }
  void SetDescription(const QRString& description) override {
    if (description == fDescription) return;
    PreDirty();
    fDescription = description;
  }
  void CopyFrom(const IPreflightProfile* source) override {
    if (!source) return;
    SetName(source->GetName());
    SetDescription(source->GetDescription());
  }
  void ReadWrite(IQRStream* s, ImplementationID) override {
    // The order of these two calls is the stored format: swapping them would exchange name and
    // description in profiles already stored.
    fName.ReadWrite(s);
    fDescription.ReadWrite(s);
  }

 private:
  QRString fName;
  QRString fDescription;
};

const preflight::FactoryRecord<PreflightProfile, preflight::Persistence::kPersistent> gPreflightProfileRecord{
    kPreflightProfileImpl};

}  // namespace
