// What the link rules' tests share: the links fixture, links made by the tests on text frames, and
// a stand-in for the frame-text facet that this host's text frames lack.
#pragma once

#include <initializer_list>
#include <map>
#include <string>
#include <utility>

#include "RuleTestSession.h"
#include "link/LinkModel.h"

namespace builtintest {

class LinkRuleTest : public RuleTest {
 protected:
  void SetUp() override;

  // The links fixture opened from `folder` (the fixtures folder by default).
  IDocument* OpenLinks(const std::string& folder = {});
  // A link made from its LinkSpec for the item of the open document.
  void MakeLink(uint32 item, const hostlink::LinkSpec& spec);
  // The item's link UID; kInvalidUID when it has none.
  UID LinkOf(uint32 item) const;
  // The codes of the records one visit of each object gives, one list entry per object: 0 for none.
  std::vector<uint32> Codes(IPreflightRuleInfo* rule, ClassID type, const std::vector<uint32>& items);
  // Threads the text frames into the stories at the places given (frame -> story, place); frames not
  // named show no story.
  void SetFrameTexts(std::map<uint32, std::pair<uint32, int32>> texts);

  IDocument* fDoc = nullptr;
  IDataBase* fDB = nullptr;
};

UIDList Uids(IDataBase* db, std::initializer_list<UID> uids);
hostlink::LinkSpec FileLink(const std::string& path);
hostlink::LinkSpec URLLink(const std::string& url, hostlink::URLState state);

}  // namespace builtintest
