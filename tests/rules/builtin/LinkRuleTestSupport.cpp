// The link rules' test fixture: its document, links and the threading of its text frames.
#include "LinkRuleTestSupport.h"

#include <algorithm>
#include <filesystem>

#include "host/DocumentIDs.h"
#include "host/IDataBase.h"
#include "host/IFrameText.h"
#include "text/TextCommands.h"
#include "host/ILinkUtils.h"
#include "host/Session.h"
#include "kernel/Kernel.h"

namespace builtintest {


void LinkRuleTest::SetUp() {
  RuleTest::SetUp();
  if (HasFatalFailure()) return;
}

// Sets fDoc and fDB together, and both are null when opening fails. Call it before the other
// helpers, which read these members, and assert on its result.
IDocument* LinkRuleTest::OpenLinks(const std::string& folder) {
  fDoc = folder.empty() ? Open("links/links.qdoc") : OpenFile(folder + "/links.qdoc");
  fDB = fDoc ? ::GetDataBase(fDoc) : nullptr;
  return fDoc;
}

// The assertions here end only this helper, so after a failure the calling test runs on without
// the link.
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
    // One object per visit keeps the result aligned with `items`: graphics 21 and 29 of the
    // unchanged fixture give {80412, 0}. A second record fails the test, but the first one's code
    // is still returned.
    const std::vector<RecordFacts> records = VisitAll(rule, {ID(fDoc, type, item)});
    EXPECT_LE(records.size(), 1u) << "item " << item;
    codes.push_back(records.empty() ? 0 : records.front().code);
  }
  return codes;
}

void LinkRuleTest::SetFrameTexts(std::map<uint32, std::pair<uint32, int32>> texts) {
  ASSERT_NE(fDB, nullptr);
  // Every text frame leaves its story; then each named one joins its story at its place.
  for (UID frame : fDB->GetUIDsOfClass(kTextFrameBoss))
    ASSERT_EQ(hosttext::SetTextFrameStory(UIDRef(fDB, frame), kInvalidUID, 0), kSuccess);
  // The map runs in frame order, so the entries are re-sorted with the place first. With 40 at
  // place 1, 41 at 0 and 42 at 2 of story 90, the frames join as 41, 40, 42. Equal places, as in
  // different stories, go by frame UID.
  std::vector<std::pair<int32, std::pair<uint32, uint32>>> byPlace;  // place -> (frame, story)
  for (const auto& [frame, text] : texts) byPlace.push_back({text.second, {frame, text.first}});
  std::sort(byPlace.begin(), byPlace.end());
  for (const auto& [place, fs] : byPlace)
    ASSERT_EQ(hosttext::SetTextFrameStory(UIDRef(fDB, UID(fs.first)), UID(fs.second), place), kSuccess);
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
  // The address shares the field that holds a file link's path; `kind` tells the two apart.
  spec.path = url;
  spec.urlState = state;
  return spec;
}

}  // namespace builtintest
