// A rule's parameters: an ordered map from key to typed value, streamed as a count and the pairs in
// key order.
#include <atomic>
#include <map>

#include "host/IQRStream.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/IPreflightRuleData.h"

namespace {

uint64 NewStamp() {
  static std::atomic<uint64> last{0};
  return ++last;
}

class PreflightRuleData final : public CQRUnknown<IPreflightRuleData> {
 public:
  explicit PreflightRuleData(IQRBoss* boss)
      : CQRUnknown(boss), fDataBase(boss ? boss->GetDataBase() : nullptr) {}

  QRString GetTypeName() const override { return QRString(std::u16string()); }
  bool HasData(const QRString& key) const override { return fData.contains(key); }
  int32 GetDataType(const QRString& key) const override {
    auto it = fData.find(key);
    return it == fData.end() ? 0 : int32(it->second.GetType());
  }
  void GetData(const QRString& key, const ScriptData& defaultValue, ScriptData* out,
               bool* found) const override {
    auto it = fData.find(key);
    if (found) *found = it != fData.end();
    if (out) *out = it == fData.end() ? defaultValue : it->second;
  }
  void GetDataKeys(std::vector<QRString>& keys) const override {
    keys.clear();
    for (const auto& [key, value] : fData) keys.push_back(key);
  }
  void GetFirstDataKey(QRString* key) const override {
    if (key) *key = fData.empty() ? GetTypeName() : fData.begin()->first;
  }
  void SetData(const QRString& key, const ScriptData& value) override {
    auto it = fData.find(key);
    if (it != fData.end() && it->second == value) return;
    PreDirty();
    fData.insert_or_assign(key, value);
    fStamp = NewStamp();
  }
  void RemoveData(const QRString& key) override {
    PreDirty();
    fData.erase(key);
    fStamp = NewStamp();
  }
  void ClearData() override {
    PreDirty();
    fData.clear();
    fStamp = NewStamp();
  }
  void CopyFrom(const IPreflightRuleData* source) override {
    if (source == this) return;
    ClearData();
    if (!source) return;
    std::vector<QRString> keys;
    source->GetDataKeys(keys);
    for (const QRString& key : keys) {
      ScriptData value;
      source->GetData(key, ScriptData(), &value, nullptr);
      SetData(key, value);
    }
  }
  bool IsEqual(const IPreflightRuleData* other) const override {
    if (!other) return false;
    std::vector<QRString> keys;
    other->GetDataKeys(keys);
    if (keys.size() != fData.size()) return false;
    for (const QRString& key : keys) {
      auto it = fData.find(key);
      ScriptData value;
      bool found = false;
      other->GetData(key, ScriptData(), &value, &found);
      if (it == fData.end() || !found || !(it->second == value)) return false;
    }
    return true;
  }

  uint64 GetStamp() const override { return fStamp; }

  void ReadWrite(IQRStream* s, ImplementationID) override {
    if (s->IsReading()) {
      Read(s);
      return;
    }
    int32 count = int32(fData.size());
    s->XferInt32(count);
    for (auto& [key, value] : fData) {
      QRString k = key;
      k.ReadWrite(s);
      // An object value goes as its class and UID; one in no database fails the stream rather than
      // writing something that could not be read back.
      value.ReadWrite(s, 0, fDataBase);
    }
  }

 private:
  // Builds the map aside, so a stream that fails half-way leaves the data as it was.
  void Read(IQRStream* s) {
    int32 count = 0;
    // Each pair is at least a flag byte and a 32-bit type.
    if (!s->XferCount(count, 5, "rule data entries")) return;
    std::map<QRString, ScriptData> read;
    for (int32 i = 0; i < count && s->IsOk(); ++i) {
      QRString key;
      ScriptData value;
      key.ReadWrite(s);
      value.ReadWrite(s, 0, fDataBase);
      if (s->IsOk()) read.insert_or_assign(key, value);
    }
    if (!s->IsOk()) return;
    fData = std::move(read);
    fStamp = NewStamp();
  }

  IDataBase* const fDataBase;
  std::map<QRString, ScriptData> fData;
  uint64 fStamp = NewStamp();
};

const preflight::FactoryRecord<PreflightRuleData, preflight::Persistence::kPersistent>
    gPreflightRuleDataRecord{kPreflightRuleDataImpl};

}  // namespace
