// Tests of the session's preflight options: defaults per locale, marking, copying and stream bytes.
#include "engine/PreflightOptions.h"

#include <gtest/gtest.h>

#include <vector>

#include "FakeBoss.h"
#include "engine/DocPreflightOptions.h"
#include "host/Locale.h"
#include "host/MemoryStream.h"
#include "plugin/PreflightImplIDs.h"

namespace {

using enginetest::FakeBoss;

LocaleSettings WithFeatureSet(uint16 featureSet) {
  LocaleSettings s;
  s.id = QRLocaleId(featureSet, kRomanScript, 0);
  return s;
}

std::vector<uint8> Bytes(IPreflightOptions& o) {
  MemoryWriteStream w;
  o.ReadWrite(&w, kPreflightOptionsImpl);
  EXPECT_TRUE(w.IsOk());
  return w.GetBytes();
}

// The stream form of the default profile name: a key (has text, translatable), 19 units.
void AppendDefaultName(std::vector<uint8>& out) {
  const char* key = "kDefaultProfileName";
  out.insert(out.end(), {0x03, 19, 0, 0, 0});
  for (const char* c = key; *c; ++c) out.insert(out.end(), {uint8(*c), 0});
}

TEST(PreflightOptionsTest, PreflightOffDependsOnTheLocalesFeatureSet) {
  // Feature sets 0x04xx and 0x02xx start the session with preflight off; documents always start on.
  struct Case {
    uint16 featureSet;
    bool16 off;
  };
  for (const Case& c : {Case{0x0100, kFalse}, Case{0x0400, kTrue}, Case{0x04FF, kTrue}, Case{0x0200, kTrue},
                        Case{0x0300, kFalse}, Case{0x0000, kFalse}}) {
    ScopedLocale locale(WithFeatureSet(c.featureSet));
    FakeBoss boss;
    PreflightOptions session(&boss);
    DocPreflightOptions document(&boss);
    EXPECT_EQ(session.IsPreflightOff(), c.off) << c.featureSet;
    EXPECT_EQ(document.IsPreflightOff(), kFalse) << c.featureSet;
  }
}

TEST(PreflightOptionsTest, FreshFieldValues) {
  // Fresh options: all pages, an empty range key, visible and printable layers, no pasteboard or
  // non-printing objects, the embedded-profile policy, the default profile name key.
  FakeBoss boss;
  PreflightOptions o(&boss);
  EXPECT_EQ(o.GetTransientID(), 0u);
  EXPECT_TRUE(o.GetTransientText().IsEmpty());
  EXPECT_FALSE(o.GetTransientText().IsNull());
  EXPECT_EQ(o.GetScope(), 2);
  EXPECT_EQ(o.GetOptionPB(), kFalse);
  EXPECT_EQ(o.GetOptionNp(), kFalse);
  EXPECT_EQ(o.GetOptionInt(), 0);
  EXPECT_EQ(o.GetProfileName().GetUTF8String(), "kDefaultProfileName");
  EXPECT_TRUE(o.GetProfileName().IsTranslatable());
  EXPECT_FALSE(o.GetProfileName().HasTranslated());
  EXPECT_EQ(o.GetTransientFlag(), kFalse);
  EXPECT_EQ(o.GetOptionEm(), kFalse);
}

TEST(PreflightOptionsTest, SettersMarkOnlyRealChanges) {
  // A setter given the stored value marks nothing; stored fields are marked, the transient ones not.
  FakeBoss boss;
  PreflightOptions o(&boss);
  o.SetScope(2);
  o.SetOptionPB(kFalse);
  o.SetProfileName(QRString("kDefaultProfileName", QRString::TranslateDuringCall::kNo));
  EXPECT_EQ(boss.preDirties, 0);
  o.SetScope(1);
  o.SetOptionInt(1);
  o.SetOptionEm(kTrue);
  o.SetPreflightOff(kTrue);
  o.SetOptionNp(kTrue);
  EXPECT_EQ(boss.preDirties, 5);
  o.SetTransientFlag(kTrue);
  o.SetTransientID(1);
  o.SetTransientText(QRString(u"2-4"));
  EXPECT_EQ(boss.preDirties, 5);
  EXPECT_EQ(o.GetTransientID(), 1u);
  EXPECT_EQ(o.GetTransientText().Units(), u"2-4");
}

TEST(PreflightOptionsTest, NullProfileNameIsIgnoredEmptyIsStored) {
  // A null name keeps the old one; an empty but not null name is stored.
  FakeBoss boss;
  PreflightOptions o(&boss);
  o.SetProfileName(QRString());
  EXPECT_EQ(o.GetProfileName().GetUTF8String(), "kDefaultProfileName");
  o.SetProfileName(QRString(u""));
  EXPECT_TRUE(o.GetProfileName().IsEmpty());
  EXPECT_FALSE(o.GetProfileName().IsNull());
}

TEST(PreflightOptionsTest, CopyFromTakesEveryField) {
  // Copying session options into session options carries all ten fields.
  FakeBoss a;
  FakeBoss b;
  PreflightOptions from(&a);
  from.SetTransientID(1);
  from.SetTransientText(QRString(u"1-3"));
  from.SetScope(0);
  from.SetOptionPB(kTrue);
  from.SetOptionNp(kTrue);
  from.SetPreflightOff(kTrue);
  from.SetOptionInt(1);
  from.SetProfileName(QRString(u"Print"));
  from.SetTransientFlag(kTrue);
  from.SetOptionEm(kTrue);
  PreflightOptions to(&b);
  to.CopyFrom(&from);
  EXPECT_EQ(to.GetTransientID(), 1u);
  EXPECT_EQ(to.GetTransientText().Units(), u"1-3");
  EXPECT_EQ(to.GetScope(), 0);
  EXPECT_EQ(to.GetOptionPB(), kTrue);
  EXPECT_EQ(to.GetOptionNp(), kTrue);
  EXPECT_EQ(to.IsPreflightOff(), kTrue);
  EXPECT_EQ(to.GetOptionInt(), 1);
  EXPECT_EQ(to.GetProfileName().Units(), u"Print");
  EXPECT_EQ(to.GetTransientFlag(), kTrue);
  EXPECT_EQ(to.GetOptionEm(), kTrue);
  // Through the copy's own setters: the stored fields that changed were marked.
  EXPECT_EQ(b.preDirties, 7);
  to.CopyFrom(nullptr);
  EXPECT_EQ(to.GetScope(), 0);
}

TEST(PreflightOptionsTest, StreamBytesOfDefaultOptions) {
  // Preflight off, policy, profile name, embed, layers, pasteboard, non-printing, in that order.
  ScopedLocale locale(WithFeatureSet(0x0100));
  FakeBoss boss;
  PreflightOptions o(&boss);
  std::vector<uint8> expected = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  AppendDefaultName(expected);
  expected.insert(expected.end(), {0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
  EXPECT_EQ(Bytes(o), expected);
}

TEST(PreflightOptionsTest, StreamRoundTripLeavesOutTransientFields) {
  // The stored fields come back; page scope, page range and the embedded flag are not stored.
  FakeBoss a;
  PreflightOptions from(&a);
  from.SetPreflightOff(kTrue);
  from.SetOptionInt(1);
  from.SetProfileName(QRString(u"Digital"));
  from.SetOptionEm(kTrue);
  from.SetScope(1);
  from.SetOptionPB(kTrue);
  from.SetOptionNp(kTrue);
  from.SetTransientID(1);
  from.SetTransientText(QRString(u"7"));
  from.SetTransientFlag(kTrue);
  const std::vector<uint8> bytes = Bytes(from);
  EXPECT_EQ(bytes.size(), 2u + 4u + (1u + 4u + 14u) + 2u + 4u + 2u + 2u);

  FakeBoss b;
  PreflightOptions to(&b);
  MemoryReadStream r(bytes);
  to.ReadWrite(&r, kPreflightOptionsImpl);
  ASSERT_TRUE(r.IsOk()) << r.GetFailureMessage();
  EXPECT_EQ(to.IsPreflightOff(), kTrue);
  EXPECT_EQ(to.GetOptionInt(), 1);
  EXPECT_EQ(to.GetProfileName().Units(), u"Digital");
  EXPECT_EQ(to.GetOptionEm(), kTrue);
  EXPECT_EQ(to.GetScope(), 1);
  EXPECT_EQ(to.GetOptionPB(), kTrue);
  EXPECT_EQ(to.GetOptionNp(), kTrue);
  EXPECT_EQ(to.GetTransientID(), 0u);
  EXPECT_TRUE(to.GetTransientText().IsEmpty());
  EXPECT_EQ(to.GetTransientFlag(), kFalse);
}

TEST(PreflightOptionsTest, CutShortStreamChangesNothing) {
  // A stream that ends inside the profile name fails and leaves every field as it was.
  FakeBoss a;
  PreflightOptions from(&a);
  from.SetPreflightOff(kTrue);
  from.SetOptionInt(1);
  std::vector<uint8> bytes = Bytes(from);
  bytes.resize(10);
  FakeBoss b;
  PreflightOptions to(&b);
  MemoryReadStream r(bytes);
  to.ReadWrite(&r, kPreflightOptionsImpl);
  EXPECT_FALSE(r.IsOk());
  EXPECT_EQ(to.IsPreflightOff(), PreflightOptions::IsPreflightOffByDefault() ? kTrue : kFalse);
  EXPECT_EQ(to.GetOptionInt(), 0);
  EXPECT_EQ(to.GetProfileName().GetUTF8String(), "kDefaultProfileName");
}

TEST(PreflightOptionsTest, StoredValuesOutsideTheirEnumerationsAreCorrupt) {
  // A profile policy or a layer choice the options do not know fails the stream, naming the value,
  // and changes nothing.
  ScopedLocale locale(WithFeatureSet(0x0100));
  FakeBoss boss;
  PreflightOptions from(&boss);
  const std::vector<uint8> good = Bytes(from);
  const size_t layersAt = good.size() - 8;  // layers (int32), pasteboard and non-printing (bool16)
  struct Case {
    size_t at;
    uint8 value;
    std::string failure;
  };
  const Case cases[] = {
      {2, 2, "offset " + std::to_string(good.size()) + ": profile policy 2 is not known (0 to 1)"},
      {2, 0xFF, "offset " + std::to_string(good.size()) + ": profile policy 255 is not known (0 to 1)"},
      {layersAt, 3, "offset " + std::to_string(good.size()) + ": layers 3 is not known (0 to 2)"},
  };
  for (const Case& c : cases) {
    std::vector<uint8> bytes = good;
    bytes[c.at] = c.value;
    FakeBoss b;
    PreflightOptions to(&b);
    to.SetScope(1);
    MemoryReadStream r(bytes);
    to.ReadWrite(&r, kPreflightOptionsImpl);
    EXPECT_EQ(r.GetFailureMessage(), c.failure);
    EXPECT_EQ(to.GetOptionInt(), 0);
    EXPECT_EQ(to.GetScope(), 1);
  }
}

}  // namespace
