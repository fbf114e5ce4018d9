// A rule's parameters: an ordered map from a key (lower case with underscores, such as
// "slug_enabled") to a typed value.
#pragma once

#include <vector>

#include "host/IQRUnknown.h"
#include "host/QRString.h"
#include "host/ScriptData.h"

class IQRStream;

class IPreflightRuleData : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{80427};

  // Always an empty string.
  virtual QRString GetTypeName() const = 0;
  virtual bool HasData(const QRString& key) const = 0;
  // The stored value's ScriptData type; 0 when the key is absent.
  virtual int32 GetDataType(const QRString& key) const = 0;
  // `out` receives the stored value, or `defaultValue` when the key is absent; `found` (may be nil)
  // whether it was present.
  virtual void GetData(const QRString& key, const ScriptData& defaultValue, ScriptData* out,
                       bool* found) const = 0;
  // Empties `keys`, then appends every key in order.
  virtual void GetDataKeys(std::vector<QRString>& keys) const = 0;
  // The smallest key; an empty string for an empty map.
  virtual void GetFirstDataKey(QRString* key) const = 0;
  // Marks the data changed and stores only when the key is absent or the value differs.
  virtual void SetData(const QRString& key, const ScriptData& value) = 0;
  // Marks the data changed (even for an absent key) and erases the key.
  virtual void RemoveData(const QRString& key) = 0;
  virtual void ClearData() = 0;
  // Afterwards both maps hold the same pairs. Nil empties the map.
  virtual void CopyFrom(const IPreflightRuleData* source) = 0;
  // The same keys with equal values. Nil is never equal.
  virtual bool IsEqual(const IPreflightRuleData* other) const = 0;
  // A 32-bit count, then each key and value in order. An object value that names no persistent
  // object cannot be written: the stream is marked failed.
  virtual void ReadWrite(IQRStream* s, ImplementationID impl) = 0;
  // A number no other rule data has had, made afresh by every change of the pairs (a set, a removal,
  // a copy, a read from a stream): what a reader read stays true while the stamp stays.
  virtual uint64 GetStamp() const = 0;

  // The names the scripting layer uses for the two reading operations above.
  void GetAllKeys(std::vector<QRString>& keys) const { GetDataKeys(keys); }
  QRString GetFirstKey() const {
    QRString key;
    GetFirstDataKey(&key);
    return key;
  }
};
constexpr IID kPreflightRuleDataIID = IPreflightRuleData::kDefaultIID;
// The protocol of changes to a rule's data.
constexpr IID kPreflightRuleDataProtocol = kPreflightRuleDataIID;
