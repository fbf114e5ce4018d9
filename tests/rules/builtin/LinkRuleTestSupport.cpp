// The link rules' test fixture and its frame-text stand-in.
#include "LinkRuleTestSupport.h"

#include <filesystem>

#include "host/DocumentIDs.h"
#include "host/IDataBase.h"
#include "host/IFrameText.h"
#include "host/ILinkUtils.h"
#include "host/Session.h"
#include "kernel/Kernel.h"

namespace builtintest {

namespace {

std::map<uint32, std::pair<uint32, int32>> gFrameTexts;

class TestFrameText final : public CQRUnknown<IFrameText> {
 public:
  using CQRUnknown::CQRUnknown;
  UID GetTextModelUID() const override {
    auto it = gFrameTexts.find(::GetUID(this).Get());
    return it == gFrameTexts.end() ? kInvalidUID : UID(it->second.first);
  }
  int32 GetFrameIndex() const override {
    auto it = gFrameTexts.find(::GetUID(this).Get());
    return it == gFrameTexts.end() ? 0 : it->second.second;
  }
};
constexpr ImplementationID kTestFrameTextImpl{990201};

}  // namespace

void LinkRuleTest::SetUp() {
  RuleTest::SetUp();
  if (HasFatalFailure()) return;
  gFrameTexts.clear();
  hostkernel::DefinitionSet set;
  set.source = "link rule tests";
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<TestFrameText>(kTestFrameTextImpl, "TestFrameText"));
  set.addIns.push_back(hostkernel::AddInDefinition{hostkernel::ClassRef(kTextFrameBoss),
                                                   {{kFrameTextIID, kTestFrameTextImpl}}});
  hostkernel::Status applied = hostkernel::ApplyDefinitions(std::move(set));
  ASSERT_TRUE(applied.ok()) << applied.message;
}

IDocument* LinkRuleTest::OpenLinks(const std::string& folder) {
  fDoc = folder.empty() ? Open("links/links.qdoc") : OpenFile(folder + "/links.qdoc");
  fDB = fDoc ? ::GetDataBase(fDoc) : nullptr;
  return fDoc;
}

void LinkRuleTest::MakeLink(uint32 item, const hostlink::LinkSpec& spec) {
  ASSERT_NE(fDB, nullptr);
  hostlink::CreateResult made = hostlink::CreateLink(fDB, UID(item), spec, "test link");
  ASSERT_TRUE(made.ok()) << made.message;
}

UID LinkRuleTest::LinkOf(uint32 item) const {
  InterfacePtr<ILinkUtils> links(UtilsBoss::QueryUtils<ILinkUtils>());
  return links ? links->FindLink(UIDRef(fDB, UID(item))).GetUID() : kInvalidUID;
}

std::vector<uint32> LinkRuleTest::Codes(IPreflightRuleInfo* rule, ClassID type,
                                        const std::vector<uint32>& items) {
  std::vector<uint32> codes;
  for (uint32 item : items) {
    const std::vector<RecordFacts> records = VisitAll(rule, {ID(fDoc, type, item)});
    EXPECT_LE(records.size(), 1u) << "item " << item;
    codes.push_back(records.empty() ? 0 : records.front().code);
  }
  return codes;
}

void LinkRuleTest::SetFrameTexts(std::map<uint32, std::pair<uint32, int32>> texts) {
  gFrameTexts = std::move(texts);
}

UIDList Uids(IDataBase* db, std::initializer_list<UID> uids) {
  UIDList list(db);
  for (UID uid : uids) list.Append(uid);
  return list;
}

hostlink::LinkSpec FileLink(const std::string& path) {
  hostlink::LinkSpec spec;
  spec.kind = hostlink::LinkKind::kFile;
  spec.path = path;
  return spec;
}

hostlink::LinkSpec URLLink(const std::string& url, hostlink::URLState state) {
  hostlink::LinkSpec spec;
  spec.kind = hostlink::LinkKind::kURL;
  spec.path = url;
  spec.urlState = state;
  return spec;
}

}  // namespace builtintest
