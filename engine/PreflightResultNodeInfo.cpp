// The read-only face of a result node: every answer is its own boss's node data, or the neutral value.
#include "engine/IPreflightObjectModel.h"
#include "engine/IPreflightResultNodeData.h"
#include "engine/IPreflightResultNodeInfo.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "plugin/IPreflightUtils.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"

namespace {

// Goes through the utils hub to the object model. Either step may come back empty, so the result
// can be null and callers have to test it before use.
InterfacePtr<IPreflightObjectModel> QueryObjectModel() {
  InterfacePtr<IPreflightUtils> utils(UtilsBoss::QueryUtils<IPreflightUtils>());
  return InterfacePtr<IPreflightObjectModel>(utils ? utils->QueryObjectModel() : nullptr);
}

// Holds no fields of its own; each getter asks for the data interface again and copes with its
// absence.
class PreflightResultNodeInfo : public CQRUnknown<IPreflightResultNodeInfo> {
 public:
  explicit PreflightResultNodeInfo(IQRBoss* boss) : CQRUnknown(boss) {}

  uint32 GetKind() const override {
    auto data = Data();
    return data ? data->GetKind() : uint32(PreflightResultNodeKind::kNamed);
  }
  QRString GetName() const override {
    auto data = Data();
    return data ? data->GetName() : QRString();
  }
  QRString GetInfoText() const override {
    auto data = Data();
    return data ? data->GetInfoText() : QRString();
  }
  // Unlike the getters that return a neutral value, this leaves the list exactly as it was passed
  // in when there is no data, so old entries stay in it.
  void GetInfoList(ZorpVector<QRStringPair>& out) const override {
    if (auto data = Data()) data->GetInfoList(out);
  }
  QRString GetDisplayName() const override {
    auto data = Data();
    return data ? data->GetDisplayName() : QRString();
  }
  WideString GetKindKey() const override {
    auto data = Data();
    return data ? data->GetKindKey() : WideString();
  }
  // Answers with a flag value, not a plain true: kResultNodeCanShow, or 0 when the node data or
  // the object model is missing or the model declines the object.
  uint32 CanShowObject() const override {
    auto data = Data();
    if (!data) return 0;
    auto model = QueryObjectModel();
    return model && model->CanShowObject(data->GetObjectID()) ? kResultNodeCanShow : 0;
  }
  // False covers a missing data interface, a missing model and a failed attempt alike.
  bool ShowObject() const override {
    auto data = Data();
    if (!data) return false;
    auto model = QueryObjectModel();
    return model && model->ShowObject(data->GetObjectID());
  }
  QRString GetDetail() const override {
    auto data = Data();
    return data ? data->GetDetail() : QRString();
  }

 private:
  // Asks the object itself for its data interface on each call; the result may be null.
  InterfacePtr<IPreflightResultNodeData> Data() const { return InterfacePtr<IPreflightResultNodeData>(this); }
};

const preflight::FactoryRecord<PreflightResultNodeInfo> gPreflightResultNodeInfoRecord{
    kPreflightResultNodeInfoImpl};

}  // namespace
