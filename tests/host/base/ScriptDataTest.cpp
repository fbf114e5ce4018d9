// ScriptData: type numbers, conversions, equality, and the stream form of every kind, including
// the rule that an object is streamed as a database reference, never as a pointer.
#include "host/ScriptData.h"

#include <gtest/gtest.h>

#include <atomic>

#include "BaseTestSupport.h"
#include "database/DataBase.h"
#include "host/HostIDs.h"
#include "host/IDataBase.h"
#include "kernel/Kernel.h"

namespace {

constexpr ScriptID kCodeRule{FourCC("ruDV")};
constexpr ScriptID kCodePoints{FourCC("pt  ")};

// An object that lives in no database: an interface with a count and no boss.
class LooseObject : public IQRUnknown {
 public:
  IQRUnknown* QueryInterface(IID) const override { return nullptr; }
  void AddRef() const override { ++fCount; }
  void Release() const override { --fCount; }
  int Count() const { return fCount; }

 private:
  mutable std::atomic<int> fCount{1};
};

TEST(ScriptDataTest, TypeNumbersAreFixed) {
  // The numbers that rule data stores and compares.
  EXPECT_EQ(int32(ScriptData::Boolean(true).GetType()), 1);
  EXPECT_EQ(int32(ScriptData::String(QRString("s")).GetType()), 2);
  EXPECT_EQ(int32(ScriptData::ShortInt(1).GetType()), 3);
  EXPECT_EQ(int32(ScriptData::Int32(1).GetType()), 4);
  EXPECT_EQ(int32(ScriptData::Real(1).GetType()), 6);
  EXPECT_EQ(int32(ScriptData::Object(nullptr).GetType()), 7);
  EXPECT_EQ(int32(ScriptData::ListOf({}).GetType()), 9);
  EXPECT_EQ(int32(ScriptData().GetType()), 0);
  EXPECT_EQ(int32(ScriptData::Enumeration(kCodeRule).GetType()), 20);
  EXPECT_EQ(int32(ScriptData::File(QLFile()).GetType()), 21);
  EXPECT_EQ(int32(ScriptData::RecordOf({}).GetType()), 22);
  EXPECT_EQ(int32(ScriptData::Int64(1).GetType()), 23);
  EXPECT_EQ(int32(ScriptData::Unit(1, kCodePoints).GetType()), 24);
}

TEST(ScriptDataTest, TwoShortsConstructor) {
  // Form 0 makes a boolean; another form a short integer that still reads as a truth value.
  const ScriptData flag(int16(1), int16(0));
  EXPECT_EQ(flag.GetType(), ScriptData::kBoolean);
  EXPECT_TRUE(flag.GetBoolean());
  EXPECT_FALSE(ScriptData(int16(0), int16(0)).GetBoolean());
  const ScriptData shortInt(int16(1), int16(1));
  EXPECT_EQ(shortInt.GetType(), ScriptData::kShortInt);
  EXPECT_TRUE(shortInt.GetBoolean());
  EXPECT_EQ(shortInt.GetInt32(), 1);
}

TEST(ScriptDataTest, ConversionsOnRead) {
  // What each typed read accepts, and the error for what it does not.
  struct Case {
    const char* name;
    ScriptData value;
    ErrorCode asBool;
    ErrorCode asInt;
    ErrorCode asReal;
    ErrorCode asString;
  };
  const ErrorCode ok = kSuccess;
  const ErrorCode bad = kInvalidScriptValueError;
  const Case cases[] = {
      {"boolean", ScriptData::Boolean(true), ok, bad, bad, bad},
      {"short", ScriptData::ShortInt(-3), ok, ok, ok, bad},
      {"int32", ScriptData::Int32(7), ok, ok, ok, bad},
      {"int64 in range", ScriptData::Int64(-9), ok, ok, ok, bad},
      {"int64 too big", ScriptData::Int64(int64(1) << 40), ok, kScriptValueOutOfRangeError, ok, bad},
      {"real", ScriptData::Real(2.5), bad, bad, ok, bad},
      {"unit", ScriptData::Unit(12, kCodePoints), bad, bad, ok, bad},
      {"string", ScriptData::String(QRString("3")), bad, bad, bad, ok},
      {"enumeration", ScriptData::Enumeration(kCodeRule), bad, bad, bad, bad},
      {"empty", ScriptData(), bad, bad, bad, bad},
  };
  for (const Case& c : cases) {
    bool16 b = 99;
    int32 i = 99;
    QRReal r = 99;
    QRString s("untouched");
    EXPECT_EQ(c.value.GetBoolean(&b), c.asBool) << c.name;
    EXPECT_EQ(c.value.GetInt32(&i), c.asInt) << c.name;
    EXPECT_EQ(c.value.GetReal(&r), c.asReal) << c.name;
    EXPECT_EQ(c.value.GetQRString(&s), c.asString) << c.name;
    if (c.asInt != ok) {
      EXPECT_EQ(i, 99) << c.name;
    }
    if (c.asString != ok) {
      EXPECT_EQ(s.GetUTF8String(), "untouched") << c.name;
    }
  }
  QRReal r = 0;
  ASSERT_EQ(ScriptData::Int32(7).GetReal(&r), kSuccess);
  EXPECT_EQ(r, 7.0);
  EXPECT_EQ(ScriptData::Real(2.5).GetInt32(), 0);
  EXPECT_EQ(ScriptData::Enumeration(kCodeRule).GetEnumeration(), kCodeRule);
  EXPECT_EQ(ScriptData::Unit(12, kCodePoints).GetUnitCode(), kCodePoints);
}

TEST(ScriptDataTest, FilesFromFileValuesOrPaths) {
  // A file value reads as a file; a string only with the path flag, and only when not empty.
  QLFile f(std::filesystem::path("/tmp/report.html"));
  QLFile out;
  EXPECT_EQ(ScriptData::File(f).GetFile(&out), kSuccess);
  EXPECT_EQ(out, f);
  const ScriptData path = ScriptData::String(QRString("/tmp/x.txt"));
  EXPECT_EQ(path.GetFile(&out), kInvalidScriptValueError);
  EXPECT_EQ(path.GetFile(&out, ScriptData::kFileFromPath), kSuccess);
  EXPECT_EQ(out.GetPathString(), "/tmp/x.txt");
  EXPECT_EQ(ScriptData::String(QRString("")).GetFile(&out, ScriptData::kFileFromPath), kInvalidScriptValueError);
}

TEST(ScriptDataTest, EqualityIsTypeAndValue) {
  // Same type and value are equal; an integer never equals a real of the same number.
  EXPECT_EQ(ScriptData::Int32(3), ScriptData::Int32(3));
  EXPECT_NE(ScriptData::Int32(3), ScriptData::Real(3));
  EXPECT_NE(ScriptData::Int32(3), ScriptData::ShortInt(3));
  EXPECT_EQ(ScriptData::String(QRString("a", QRString::TranslateDuringCall::kNo)), ScriptData::String(QRString("a")));
  EXPECT_NE(ScriptData::String(QRString("a")), ScriptData::String(QRString("A")));
  EXPECT_EQ(ScriptData::ListOf({ScriptData::Int32(1), ScriptData::Boolean(false)}),
            ScriptData::ListOf({ScriptData::Int32(1), ScriptData::Boolean(false)}));
  EXPECT_NE(ScriptData::ListOf({ScriptData::Int32(1)}), ScriptData::ListOf({ScriptData::Int32(2)}));
  EXPECT_NE(ScriptData::Unit(1, kCodePoints), ScriptData::Unit(1, kCodeRule));
  EXPECT_EQ(ScriptData(), ScriptData());
  EXPECT_EQ(ScriptData::Object(nullptr), ScriptData::Object(nullptr));
}

TEST(ScriptDataTest, RecordsFindTheirProperties) {
  // A record keeps its properties in order and finds one by its code.
  const ScriptData args = ScriptData::RecordOf({{ScriptID(FourCC("pArg")), ScriptData::ListOf({ScriptData::Int32(5)})}});
  const ScriptData* found = args.FindProperty(ScriptID(FourCC("pArg")));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->GetList().size(), 1u);
  EXPECT_EQ(args.FindProperty(kCodeRule), nullptr);
  EXPECT_EQ(ScriptData::Int32(1).FindProperty(kCodeRule), nullptr);
}

TEST(ScriptDataTest, ReadWriteOfEveryKind) {
  // Every kind reads back equal, nested lists and records included, with its exact type.
  const ScriptData cases[] = {
      ScriptData(),
      ScriptData::Boolean(true),
      ScriptData::Boolean(false),
      ScriptData::String(QRString("kKey  ", QRString::TranslateDuringCall::kNo)),
      ScriptData::String(QRString()),
      ScriptData::ShortInt(-32768),
      ScriptData::Int32(-2147483647 - 1),
      ScriptData::Int64(int64(1) << 62),
      ScriptData::Real(0.1),
      ScriptData::Enumeration(kCodeRule),
      ScriptData::File(QLFile(std::filesystem::path("/tmp/\xC3\xA9.pdf"))),
      ScriptData::Unit(8.5, kCodePoints),
      ScriptData::ListOf({}),
      ScriptData::ListOf({ScriptData::Int32(1),
                          ScriptData::ListOf({ScriptData::String(QRString("label")), ScriptData::Real(2)}),
                          ScriptData::Object(nullptr)}),
      ScriptData::RecordOf({{ScriptID(FourCC("pArg")), ScriptData::Boolean(true)}, {kCodeRule, ScriptData()}}),
  };
  for (const ScriptData& in : cases) {
    ScriptData copy = in;
    ScriptData out = ScriptData::Int32(12345);
    EXPECT_EQ(basetest::RoundTrip(copy, out), "") << "type " << int32(in.GetType());
    EXPECT_EQ(out.GetType(), in.GetType());
    EXPECT_EQ(out, in) << "type " << int32(in.GetType());
  }
  // A translatable key keeps its flags through the stream.
  ScriptData key = ScriptData::String(QRString("kKey", QRString::TranslateDuringCall::kNo));
  ScriptData back;
  ASSERT_EQ(basetest::RoundTrip(key, back), "");
  EXPECT_TRUE(back.GetQRString().IsTranslatable());
}

TEST(ScriptDataTest, StreamLayout) {
  // The type as 32 bits, then the value: a 32-bit 5 is 04 00 00 00 05 00 00 00; true is 01.. 01 00.
  ScriptData five = ScriptData::Int32(5);
  EXPECT_EQ(basetest::Written([&](IQRStream* s) { five.ReadWrite(s); }),
            (std::vector<uint8>{4, 0, 0, 0, 5, 0, 0, 0}));
  ScriptData yes = ScriptData::Boolean(true);
  EXPECT_EQ(basetest::Written([&](IQRStream* s) { yes.ReadWrite(s); }), (std::vector<uint8>{1, 0, 0, 0, 1, 0}));
  ScriptData nil = ScriptData::Object(nullptr);
  EXPECT_EQ(basetest::Written([&](IQRStream* s) { nil.ReadWrite(s); }),
            (std::vector<uint8>{7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(ScriptDataTest, BadStreamsAreRefusedAndTheValueKept) {
  // Unknown types, impossible counts, deep nesting and unknown forms fail; the value stays.
  std::vector<uint8> deep;
  for (int i = 0; i < 70; ++i) deep.insert(deep.end(), {9, 0, 0, 0, 1, 0, 0, 0});
  deep.insert(deep.end(), {0, 0, 0, 0});
  struct Case {
    const char* name;
    std::vector<uint8> bytes;
    const char* messagePart;
  };
  const Case cases[] = {
      {"unknown type", {5, 0, 0, 0}, "ScriptData type 5 is not known"},
      {"list count", {9, 0, 0, 0, 0x00, 0x00, 0x01, 0x00}, "ScriptData list"},
      {"record count", {22, 0, 0, 0, 2, 0, 0, 0, 1, 2, 3, 4, 0, 0, 0, 0}, "ScriptData record"},
      {"truncated item", {9, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0, 4, 0}, ""},
      {"deep nesting", deep, "nested deeper than 64"},
  };
  for (const Case& c : cases) {
    ScriptData value = ScriptData::Int32(77);
    MemoryReadStream in(c.bytes);
    value.ReadWrite(&in);
    EXPECT_FALSE(in.IsOk()) << c.name;
    EXPECT_NE(in.GetFailureMessage().find(c.messagePart), std::string::npos) << c.name << ": " << in.GetFailureMessage();
    EXPECT_EQ(value, ScriptData::Int32(77)) << c.name;
  }
  MemoryWriteStream out;
  ScriptData v = ScriptData::Int32(1);
  v.ReadWrite(&out, 1);
  EXPECT_FALSE(out.IsOk());
  EXPECT_NE(out.GetFailureMessage().find("ScriptData stream form 1 is not known"), std::string::npos);
}

TEST(ScriptDataTest, EveryTruncationIsRefused) {
  // Any prefix of a nested value's bytes fails to read and leaves the target as it was.
  ScriptData value = ScriptData::ListOf(
      {ScriptData::String(QRString("text")), ScriptData::RecordOf({{kCodeRule, ScriptData::Real(1.5)}}),
       ScriptData::File(QLFile(std::filesystem::path("/a/b"))), ScriptData::Unit(3, kCodePoints)});
  const std::vector<uint8> bytes = basetest::Written([&](IQRStream* s) { value.ReadWrite(s); });
  for (size_t n = 0; n < bytes.size(); ++n) {
    MemoryReadStream in(std::vector<uint8>(bytes.begin(), bytes.begin() + std::ptrdiff_t(n)));
    ScriptData target = ScriptData::Boolean(true);
    target.ReadWrite(&in);
    EXPECT_FALSE(in.IsOk()) << "prefix of " << n << " bytes";
    EXPECT_EQ(target, ScriptData::Boolean(true)) << "prefix of " << n << " bytes";
  }
}

TEST(ScriptDataTest, AnObjectInNoDatabaseIsNeverStreamed) {
  // Writing an object that lives in no database fails the stream instead of storing a pointer.
  LooseObject loose;
  {
    ScriptData value = ScriptData::Object(&loose);
    EXPECT_EQ(loose.Count(), 2);
    EXPECT_EQ(value.GetObject(), &loose);
    MemoryWriteStream out;
    value.ReadWrite(&out);
    EXPECT_FALSE(out.IsOk());
    EXPECT_NE(out.GetFailureMessage().find("lives in no database and cannot be streamed"), std::string::npos)
        << out.GetFailureMessage();
    // Inside a list the same refusal holds.
    ScriptData list = ScriptData::ListOf({ScriptData::Int32(1), value});
    MemoryWriteStream listOut;
    list.ReadWrite(&listOut);
    EXPECT_FALSE(listOut.IsOk());
  }
  EXPECT_EQ(loose.Count(), 1);
}

class ScriptDataObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fSession.status().ok()) << fSession.status().message;
    hostdb::DBStatus status;
    fDB = hostdb::DataBase::Create(kWorkspaceBoss, "script-data", &status);
    ASSERT_TRUE(fDB) << status.message;
    fUID = fDB->NewUID(kWorkspaceBoss);
    ASSERT_TRUE(fUID.IsValid());
  }

  hostkernel::ScopedSession fSession;
  std::unique_ptr<hostdb::DataBase> fDB;
  UID fUID;
};

TEST_F(ScriptDataObjectTest, ObjectsStreamAsClassAndUID) {
  // A persistent object is written as its class and UID and reads back as a reference that
  // instantiates the same boss.
  InterfacePtr<IQRUnknown> obj(fDB->Instantiate(fUID, kBossInfoIID));
  ASSERT_TRUE(obj);
  ScriptData value = ScriptData::Object(obj.get());
  EXPECT_EQ(value.GetObjectRef(), UIDRef(fDB.get(), fUID));
  EXPECT_EQ(value.GetObjectClass(), kWorkspaceBoss);

  std::vector<uint8> bytes = basetest::Written([&](IQRStream* s) { value.ReadWrite(s); });
  std::vector<uint8> expected{7, 0, 0, 0, 3, 0, 0, 0};
  const uint32 uid = fUID.Get();
  for (int i = 0; i < 4; ++i) expected.push_back(uint8(uid >> (8 * i)));
  EXPECT_EQ(bytes, expected);

  MemoryReadStream in(bytes);
  ScriptData back;
  back.ReadWrite(&in, 0, fDB.get());
  ASSERT_TRUE(in.IsOk()) << in.GetFailureMessage();
  EXPECT_EQ(back.GetObject(), nullptr);
  EXPECT_EQ(back.GetObjectRef(), UIDRef(fDB.get(), fUID));
  EXPECT_EQ(back.GetObjectClass(), kWorkspaceBoss);
  EXPECT_EQ(back, value);
  InterfacePtr<IQRUnknown> again(back.QueryObject(kBossInfoIID));
  EXPECT_EQ(GetBossOf(again.get()), GetBossOf(obj.get()));

  std::vector<InterfacePtr<IQRUnknown>> objects;
  ASSERT_EQ(back.GetObjectList(&objects), kSuccess);
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(GetBossOf(objects[0].get()), GetBossOf(obj.get()));
}

TEST_F(ScriptDataObjectTest, ReferencesFollowTheStreamsUIDMap) {
  // Read through a UID map, the reference names the mapped object; without a database it keeps
  // the UID and writes it out again unchanged.
  const UID other = fDB->NewUID(kWorkspaceBoss);
  ScriptData value = ScriptData::ObjectRef(UIDRef(fDB.get(), fUID), kWorkspaceBoss);
  std::vector<uint8> bytes = basetest::Written([&](IQRStream* s) { value.ReadWrite(s); });

  UIDRemap remap;
  remap.map[fUID] = other;
  MemoryReadStream in(bytes);
  in.SetUIDRemap(&remap);
  ScriptData mapped;
  mapped.ReadWrite(&in, 0, fDB.get());
  ASSERT_TRUE(in.IsOk()) << in.GetFailureMessage();
  EXPECT_EQ(mapped.GetObjectRef(), UIDRef(fDB.get(), other));

  MemoryReadStream plain(bytes);
  ScriptData unbound;
  unbound.ReadWrite(&plain);
  EXPECT_EQ(unbound.GetObjectRef().GetUID(), fUID);
  EXPECT_EQ(unbound.QueryObject(kBossInfoIID), nullptr);
  EXPECT_EQ(basetest::Written([&](IQRStream* s) { unbound.ReadWrite(s); }), bytes);
}

TEST_F(ScriptDataObjectTest, ObjectListsAndEquality) {
  // A list of objects reads back as their bosses; a dangling reference is reported; the same boss
  // held and referenced is one object.
  InterfacePtr<IQRUnknown> obj(fDB->Instantiate(fUID, kBossInfoIID));
  ScriptData list;
  list.SetObjectList({obj.get(), obj.get()});
  std::vector<InterfacePtr<IQRUnknown>> objects;
  ASSERT_EQ(list.GetObjectList(&objects), kSuccess);
  EXPECT_EQ(objects.size(), 2u);
  EXPECT_EQ(ScriptData::Object(obj.get()), ScriptData::ObjectRef(UIDRef(fDB.get(), fUID), kWorkspaceBoss));
  EXPECT_NE(ScriptData::Object(obj.get()), ScriptData::Object(nullptr));

  const ScriptData dangling = ScriptData::ObjectRef(UIDRef(fDB.get(), UID(999999)), kWorkspaceBoss);
  EXPECT_EQ(dangling.GetObjectList(&objects), kScriptObjectNotFoundError);
  EXPECT_EQ(ScriptData::ListOf({ScriptData::Int32(1)}).GetObjectList(&objects), kInvalidScriptValueError);
  EXPECT_EQ(ScriptData::Int32(1).GetObjectList(&objects), kInvalidScriptValueError);
}

}  // namespace
