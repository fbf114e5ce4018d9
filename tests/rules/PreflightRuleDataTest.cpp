// Tests of rule data: marking only on change, key order, copying and comparing, and the stream form
// that keeps every value's type.
#include <gtest/gtest.h>

#include "RulesTestSession.h"
#include "host/MemoryStream.h"
#include "rules/IPreflightRuleData.h"
#include "rules/IPreflightRuleInfo.h"
#include "rules/IPreflightRuleManager.h"

namespace {

using namespace rulestest;

class PreflightRuleDataTest : public RulesTest {
 protected:
  InterfacePtr<IPreflightRuleData> NewData(IDataBase* db) {
    InterfacePtr<IPreflightRuleInfo> rule(RuleManager()->CreateRule(WideString(kOversetRule), db));
    InterfacePtr<IPreflightRuleData> data(rule.get(), kPreflightRuleDataIID);
    data->ClearData();
    return data;
  }
  static std::vector<std::u16string> Keys(IPreflightRuleData* data) {
    std::vector<QRString> keys;
    data->GetDataKeys(keys);
    std::vector<std::u16string> out;
    for (const QRString& k : keys) out.push_back(k.Units());
    return out;
  }
};

TEST_F(PreflightRuleDataTest, SetDataMarksOnlyANewKeyOrAChangedValue) {
  // An equal value leaves the data clean; another type under the same key replaces it and marks.
  InterfacePtr<IPreflightRuleData> data = NewData(SessionDataBase());
  data->SetData(QRString("size"), ScriptData::Int32(4));
  PreDirtyCounter counter(SessionDataBase());
  data->SetData(QRString("size"), ScriptData::Int32(4));
  EXPECT_EQ(counter.count, 0);
  data->SetData(QRString("size"), ScriptData::Real(4));
  EXPECT_EQ(counter.count, 1);
  EXPECT_EQ(data->GetDataType(QRString("size")), ScriptData::kReal);
}

TEST_F(PreflightRuleDataTest, RemovingAnAbsentKeyStillMarks) {
  // RemoveData marks the data changed even when the key is not there.
  InterfacePtr<IPreflightRuleData> data = NewData(SessionDataBase());
  PreDirtyCounter counter(SessionDataBase());
  data->RemoveData(QRString("nothing"));
  EXPECT_EQ(counter.count, 1);
}

TEST_F(PreflightRuleDataTest, KeysComeInOrderAndAnAbsentKeyGivesTheDefault) {
  // Keys "b", "a" are listed "a", "b"; GetData of an absent key gives the default and not found;
  // the first key of an empty map is empty.
  InterfacePtr<IPreflightRuleData> data = NewData(nullptr);
  QRString first;
  data->GetFirstDataKey(&first);
  EXPECT_TRUE(first.IsEmpty());
  EXPECT_TRUE(data->GetFirstKey().IsEmpty());
  data->SetData(QRString("b"), ScriptData::Boolean(true));
  data->SetData(QRString("a"), ScriptData::Int32(1));
  EXPECT_EQ(Keys(data), (std::vector<std::u16string>{u"a", u"b"}));
  EXPECT_EQ(data->GetFirstKey().Units(), u"a");
  ScriptData value;
  bool found = true;
  data->GetData(QRString("c"), ScriptData::Int32(7), &value, &found);
  EXPECT_FALSE(found);
  EXPECT_EQ(value, ScriptData::Int32(7));
  EXPECT_EQ(data->GetDataType(QRString("c")), 0);
  EXPECT_TRUE(data->GetTypeName().IsEmpty());
}

TEST_F(PreflightRuleDataTest, CopyAndEquality) {
  // CopyFrom makes the maps equal; one different value breaks equality; insertion order does not.
  InterfacePtr<IPreflightRuleData> a = NewData(nullptr);
  InterfacePtr<IPreflightRuleData> b = NewData(nullptr);
  EXPECT_TRUE(a->IsEqual(b));
  a->SetData(QRString("x"), ScriptData::Int32(1));
  a->SetData(QRString("y"), ScriptData::Real(2.5));
  b->SetData(QRString("y"), ScriptData::Real(2.5));
  b->SetData(QRString("x"), ScriptData::Int32(1));
  EXPECT_TRUE(a->IsEqual(b));
  b->SetData(QRString("x"), ScriptData::Int32(2));
  EXPECT_FALSE(a->IsEqual(b));
  b->SetData(QRString("z"), ScriptData::Boolean(false));
  b->CopyFrom(a);
  EXPECT_TRUE(b->IsEqual(a));
  EXPECT_EQ(Keys(b), (std::vector<std::u16string>{u"x", u"y"}));
  EXPECT_FALSE(a->IsEqual(nullptr));
}

TEST_F(PreflightRuleDataTest, StreamKeepsEachValuesType) {
  // Integer, real, boolean, string and list values come back with their types and values.
  InterfacePtr<IPreflightRuleData> data = NewData(nullptr);
  data->SetData(QRString("count"), ScriptData::Int32(3));
  data->SetData(QRString("width"), ScriptData::Real(3));
  data->SetData(QRString("on"), ScriptData::Boolean(true));
  data->SetData(QRString("name"), ScriptData::String(QRString("CMYK")));
  data->SetData(QRString("list"), ScriptData::ListOf({ScriptData::Int32(1), ScriptData::Real(0.25)}));
  MemoryWriteStream w;
  data->ReadWrite(&w, ImplementationID{80454});
  ASSERT_TRUE(w.IsOk());
  InterfacePtr<IPreflightRuleData> read = NewData(nullptr);
  read->SetData(QRString("stale"), ScriptData::Int32(9));
  MemoryReadStream r(w.GetBytes());
  read->ReadWrite(&r, ImplementationID{80454});
  ASSERT_TRUE(r.IsOk());
  EXPECT_TRUE(read->IsEqual(data));
  EXPECT_EQ(read->GetDataType(QRString("count")), ScriptData::kInt32);
  EXPECT_EQ(read->GetDataType(QRString("width")), ScriptData::kReal);
  EXPECT_FALSE(read->HasData(QRString("stale")));
}

TEST_F(PreflightRuleDataTest, ADuplicateKeyInAStreamKeepsTheLaterValue) {
  // A stream that holds one key twice reads as one entry with the second value.
  MemoryWriteStream w;
  int32 count = 2;
  w.XferInt32(count);
  for (int32 v : {1, 2}) {
    QRString key("k");
    key.ReadWrite(&w);
    ScriptData value = ScriptData::Int32(v);
    value.ReadWrite(&w);
  }
  InterfacePtr<IPreflightRuleData> read = NewData(nullptr);
  MemoryReadStream r(w.GetBytes());
  read->ReadWrite(&r, ImplementationID{80454});
  ASSERT_TRUE(r.IsOk());
  EXPECT_EQ(Keys(read), (std::vector<std::u16string>{u"k"}));
  ScriptData value;
  read->GetData(QRString("k"), ScriptData(), &value, nullptr);
  EXPECT_EQ(value, ScriptData::Int32(2));
}

TEST_F(PreflightRuleDataTest, ATruncatedStreamLeavesTheDataAsItWas) {
  // Reading stops at the fault and keeps the old pairs rather than half of the new ones.
  InterfacePtr<IPreflightRuleData> data = NewData(nullptr);
  data->SetData(QRString("a"), ScriptData::Int32(1));
  data->SetData(QRString("b"), ScriptData::Int32(2));
  MemoryWriteStream w;
  data->ReadWrite(&w, ImplementationID{80454});
  std::vector<uint8> bytes = w.GetBytes();
  bytes.resize(bytes.size() - 2);
  InterfacePtr<IPreflightRuleData> read = NewData(nullptr);
  read->SetData(QRString("old"), ScriptData::Boolean(true));
  MemoryReadStream r(bytes);
  read->ReadWrite(&r, ImplementationID{80454});
  EXPECT_FALSE(r.IsOk());
  EXPECT_EQ(Keys(read), (std::vector<std::u16string>{u"old"}));
}

TEST_F(PreflightRuleDataTest, AnObjectValueIsNeverWrittenAsAPointer) {
  // An object in no database cannot be named in a stream: writing fails instead of storing an
  // address. An object in a database goes as its class and UID and reads back as that reference.
  InterfacePtr<IPreflightRuleInfo> loose(RuleManager()->CreateRule(WideString(kPageCountRule), nullptr));
  InterfacePtr<IPreflightRuleData> data = NewData(nullptr);
  data->SetData(QRString("obj"), ScriptData::Object(loose));
  MemoryWriteStream w;
  data->ReadWrite(&w, ImplementationID{80454});
  EXPECT_FALSE(w.IsOk());

  InterfacePtr<IPreflightRuleInfo> stored(
      RuleManager()->CreateRule(WideString(kPageCountRule), SessionDataBase()));
  InterfacePtr<IPreflightRuleData> persistent = NewData(SessionDataBase());
  persistent->SetData(QRString("obj"), ScriptData::Object(stored));
  MemoryWriteStream w2;
  persistent->ReadWrite(&w2, ImplementationID{80454});
  ASSERT_TRUE(w2.IsOk());
  InterfacePtr<IPreflightRuleData> read = NewData(SessionDataBase());
  MemoryReadStream r(w2.GetBytes());
  read->ReadWrite(&r, ImplementationID{80454});
  ASSERT_TRUE(r.IsOk());
  ScriptData value;
  read->GetData(QRString("obj"), ScriptData(), &value, nullptr);
  EXPECT_EQ(value.GetObjectRef(), ::GetUIDRef(stored));
}

}  // namespace
