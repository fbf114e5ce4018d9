// The fields of one result node and the texts made from them: display name, kind key, info text.
#include <string>

#include "engine/IPreflightObjectModel.h"
#include "engine/IPreflightResultNodeData.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "plugin/IPreflightUtils.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/IPreflightRuleManager.h"
#include "rules/IPreflightRuleService.h"

namespace {

// The keys of AddLabeledInfo, by label number.
constexpr std::string_view kRequiredLabelKey = "kPreflightRequiredLabel";
constexpr std::string_view kProblemLabelKey = "kPreflightProblemLabel";
constexpr std::string_view kFixLabelKey = "kPreflightFixLabel";

std::u16string Decimal(uint32 value) { return Utf8ToUtf16(std::to_string(value)); }

class PreflightResultNodeData : public CQRUnknown<IPreflightResultNodeData> {
 public:
  explicit PreflightResultNodeData(IQRBoss* boss) : CQRUnknown(boss) {}

  void SetObjectID(const PreflightObjectID& object) override {
    fObject = object;
    fObjectIDString = QRString();
    InterfacePtr<IPreflightUtils> utils(UtilsBoss::QueryUtils<IPreflightUtils>());
    if (!utils) return;
    InterfacePtr<IPreflightObjectModel> model(utils->QueryObjectModel());
    if (model) model->GetObjectIDString(&fObjectIDString, fObject);
  }
  const PreflightObjectID& GetObjectID() const override { return fObject; }

  void SetLocationText(const QRString& location) override { fLocation = location; }

  void SetLocationFromRuleID(const WideString& ruleID) override {
    if (ruleID.empty()) {
      SetLocationText(QRString());
      return;
    }
    InterfacePtr<IPreflightUtils> utils(UtilsBoss::QueryUtils<IPreflightUtils>());
    if (!utils) return;
    InterfacePtr<IPreflightRuleManager> rules(utils->QueryRuleManager());
    if (!rules) return;
    InterfacePtr<IPreflightRuleService> service(rules->QueryRuleService(ruleID));
    if (service) SetLocationText(service->GetRuleSortKey(ruleID));
  }

  void SetName(const QRString& name) override { fName = name; }
  QRString GetName() const override { return fName; }

  QRString GetDisplayName() const override {
    std::u16string text = fLocation.Units();
    text += u':';
    if (fObject.IsNil()) {
      text += fName.Units();
    } else {
      text += fDetail.Units();
      text += u':';
      text += fObjectIDString.Units();
    }
    return QRString(std::move(text));
  }

  WideString GetKindKey() const override {
    std::u16string key = Decimal(fKind);
    key += u'-';
    key += Decimal(fObject.GetHashWord());
    key += u'-';
    key += fName.Units();
    return WideString(std::move(key));
  }

  void AddInfo(const QRString& key, const QRString& value) override { fInfo.emplace_back(key, value); }

  void AddLabeledInfo(int32 label, const QRString& value) override {
    std::string_view key;
    switch (PreflightInfoLabel(label)) {
      case PreflightInfoLabel::kRequired:
        key = kRequiredLabelKey;
        break;
      case PreflightInfoLabel::kProblem:
        key = kProblemLabelKey;
        break;
      case PreflightInfoLabel::kFix:
        key = kFixLabelKey;
        break;
      default:
        return;
    }
    AddInfo(QRString(key, QRString::TranslateDuringCall::kYes), value);
  }

  QRString GetInfoText() const override {
    std::u16string text;
    bool first = true;
    for (const QRStringPair& pair : fInfo) {
      if (!first) text += u'\n';
      first = false;
      QRString key = pair.Key();
      key.Translate();
      QRString value = pair.Value();
      value.Translate();
      text += key.Units();
      text += u": ";
      text += value.Units();
    }
    return QRString(std::move(text));
  }

  void GetInfoList(ZorpVector<QRStringPair>& out) const override { out = fInfo; }

  uint32 GetKind() const override { return fKind; }
  void SetKind(uint32 kind) override { fKind = kind; }
  QRString GetDetail() const override { return fDetail; }
  void SetDetail(const QRString& detail) override { fDetail = detail; }

 private:
  PreflightObjectID fObject;
  QRString fName;
  uint32 fKind = uint32(PreflightResultNodeKind::kNamed);
  QRString fDetail;
  ZorpVector<QRStringPair> fInfo;
  QRString fLocation;
  QRString fObjectIDString;
};

const preflight::FactoryRecord<PreflightResultNodeData> gPreflightResultNodeDataRecord{
    kPreflightResultNodeDataImpl};

}  // namespace
