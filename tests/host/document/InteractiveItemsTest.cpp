// What the document file says of items beyond their geometry and paint, as the host's interfaces
// answer it: interactive elements and media, transparency, clipping, the parent walk, the content
// marker of text frames, spread bindings, and the four unit settings.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "document/DocumentFile.h"
#include "document/DocumentModel.h"
#include "host/IAnimationUtils.h"
#include "host/IContentExemptMarker.h"
#include "host/IDocument.h"
#include "host/IHierarchyUtils.h"
#include "host/ILegacyMediaUtils.h"
#include "host/IMediaContent.h"
#include "host/IPageItem.h"
#include "host/IPageItemUtils.h"
#include "host/IPageSizeUtils.h"
#include "host/IRelatedObjects.h"
#include "host/ISpreadBinding.h"
#include "host/ITransparencyChecker.h"
#include "host/IUnitPrefs.h"
#include "host/Session.h"
#include "kernel/Kernel.h"

namespace {

constexpr const char* kDocument = R"({"format": "quill-document", "version": 1,
  "preferences": {"facingPages": true},
  "units": {"horizontal": "millimeters", "vertical": "points", "textSize": "picas", "stroke": "inches"},
  "stories": [{"id": "s", "text": "Hi"}],
  "spreads": [
    {"uid": 100, "pages": [{}], "items": [
      {"uid": 10, "kind": "rectangle", "bounds": [0, 0, 10, 10], "button": true, "multiState": true},
      {"uid": 11, "kind": "oval", "bounds": [0, 0, 10, 10], "formField": true, "animated": true, "opacity": 40},
      {"uid": 12, "kind": "rectangle", "bounds": [0, 0, 10, 10], "media": {"kind": "streamingAudio", "legacyFormat": true}},
      {"uid": 13, "kind": "group", "bounds": [0, 0, 10, 10], "children": [
        {"uid": 14, "kind": "rectangle", "bounds": [0, 0, 10, 10], "blendMode": "screen"}]},
      {"uid": 15, "kind": "textFrame", "bounds": [0, 0, 100, 100], "story": "s"}]},
    {"uid": 101, "pages": [{}, {}]},
    {"uid": 102, "pages": [{}]}],
  "masters": [{"uid": 103, "name": "A-Master", "pages": [{}, {}]}]})";

class InteractiveItemsTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fSession.status().ok());
    fPath = std::filesystem::path(::testing::TempDir()) / ("interactive-" + std::to_string(::getpid()) + ".qdoc");
    std::ofstream(fPath) << kDocument;
    IDocument* raw = nullptr;
    hostdoc::DocStatus st = hostdoc::OpenDocument(QLFile(fPath.string()), hostdoc::OpenMode::kNormal, &raw);
    ASSERT_TRUE(st.ok()) << st.message;
    fDoc.reset(raw);
    fDB = raw->GetDocDataBase();
  }
  void TearDown() override {
    fDoc.reset();
    hostdoc::CloseAllDocuments();
    std::error_code ignored;
    std::filesystem::remove(fPath, ignored);
  }
  UIDRef Ref(uint32 uid) { return UIDRef(fDB, UID(uid)); }
  template <class I>
  InterfacePtr<I> Utils() {
    return InterfacePtr<I>(static_cast<I*>(UtilsBoss::QueryUtils(I::kDefaultIID)));
  }

  hostkernel::ScopedSession fSession;
  std::filesystem::path fPath;
  InterfacePtr<IDocument> fDoc;
  IDataBase* fDB = nullptr;
};

TEST_F(InteractiveItemsTest, InteractiveElementsAndMedia) {
  // Buttons, multi-state objects and form fields as the file marks them; animation; media with its
  // kind and legacy format; an item without media has kind -1 and no legacy media.
  auto items = Utils<IPageItemUtils>();
  ASSERT_TRUE(items);
  EXPECT_TRUE(items->IsButton(Ref(10)) && items->IsMultiStateObject(Ref(10)) && !items->IsFormField(Ref(10)));
  EXPECT_TRUE(items->IsFormField(Ref(11)) && !items->IsButton(Ref(11)));
  EXPECT_TRUE(Utils<IAnimationUtils>()->IsAnimated(Ref(11)));
  EXPECT_FALSE(Utils<IAnimationUtils>()->IsAnimated(Ref(10)));
  EXPECT_TRUE(items->IsMedia(Ref(12)));
  EXPECT_FALSE(items->IsMedia(Ref(10)));
  InterfacePtr<IMediaContent> media(static_cast<IMediaContent*>(Ref(12).Instantiate(kMediaContentIID)));
  ASSERT_TRUE(media);
  EXPECT_EQ(media->GetMediaKind(), IMediaContent::kStreamingAudio);
  InterfacePtr<IMediaContent> none(static_cast<IMediaContent*>(Ref(10).Instantiate(kMediaContentIID)));
  EXPECT_EQ(none->GetMediaKind(), IMediaContent::kNoMedia);
  EXPECT_TRUE(Utils<ILegacyMediaUtils>()->IsLegacyMedia(Ref(12)));
  EXPECT_FALSE(Utils<ILegacyMediaUtils>()->IsLegacyMedia(Ref(10)));
}

TEST_F(InteractiveItemsTest, TransparencyCheckerOfTheDatabase) {
  // Opacity below 100 and a blend mode count; an opaque normal item does not.
  InterfacePtr<ITransparencyChecker> checker(Utils<ITransparencyCheckerUtils>()->QueryChecker(fDB));
  ASSERT_TRUE(checker);
  auto test = [&](uint32 uid) {
    InterfacePtr<IPageItem> item(static_cast<IPageItem*>(Ref(uid).Instantiate(kPageItemIID)));
    return checker->TestItem(item.get(), 0, 0);
  };
  EXPECT_NE(test(11), 0);
  EXPECT_NE(test(14), 0);
  EXPECT_EQ(test(10), 0);
  EXPECT_FALSE(Utils<ITransparencyCheckerUtils>()->QueryChecker(nullptr));
}

TEST_F(InteractiveItemsTest, HierarchyMarkerAndClipping) {
  // The parent utility walks up to the spread layer and the spread; text frames carry the content
  // marker, other items not; graphic frames clip, groups do not.
  auto hierarchy = Utils<IHierarchyUtils>();
  InterfacePtr<IRelatedObjects> child(static_cast<IRelatedObjects*>(Ref(14).Instantiate(kRelatedObjectsIID)));
  InterfacePtr<IRelatedObjects> group(hierarchy->QueryParent(child.get()));
  ASSERT_TRUE(group);
  EXPECT_EQ(group->GetUID(), UID(13));
  InterfacePtr<IRelatedObjects> layer(hierarchy->QueryParent(group.get()));
  ASSERT_TRUE(layer);
  EXPECT_EQ(fDB->GetClass(layer->GetUID()), ClassID{769});
  EXPECT_TRUE(InterfacePtr<IContentExemptMarker>(
      static_cast<IContentExemptMarker*>(Ref(15).Instantiate(kContentExemptMarkerIID))));
  EXPECT_FALSE(InterfacePtr<IContentExemptMarker>(
      static_cast<IContentExemptMarker*>(Ref(13).Instantiate(kContentExemptMarkerIID))));
  EXPECT_FALSE(Utils<IPageItemUtils>()->ClipsContent(Ref(13)));
}

TEST_F(InteractiveItemsTest, SpreadBindings) {
  // Facing pages: the first spread (page 1, a right page) is bound on its left, the two-page spread
  // after its first page, the lone last page (a left page) after it; a master leaves its binding to
  // the page-size utilities, which reckon it from the page set-up.
  auto binding = [&](uint32 uid) {
    InterfacePtr<ISpreadBinding> b(static_cast<ISpreadBinding*>(Ref(uid).Instantiate(kSpreadBindingIID)));
    return b ? b->GetBindingIndex() : 12345u;
  };
  EXPECT_EQ(binding(100), 0u);
  EXPECT_EQ(binding(101), 1u);
  EXPECT_EQ(binding(102), ISpreadBinding::kBindingAfterLastPage);
  EXPECT_EQ(binding(103), ISpreadBinding::kUnknownBinding);
  EXPECT_EQ(Utils<IPageSizeUtils>()->GetSpreadBindingIndex(Ref(103)), 1u);
  EXPECT_EQ(Utils<IPageSizeUtils>()->GetSpreadBindingIndex(Ref(10)), ISpreadBinding::kUnknownBinding);
}

TEST_F(InteractiveItemsTest, FourUnitSettingsAndTheFileWrittenBack) {
  // The workspace answers the four unit settings; the document written back keeps them and the
  // interactive keys, and reads back the same.
  InterfacePtr<IUnitPrefs> units(static_cast<IUnitPrefs*>(fDoc->GetDocWorkSpace().Instantiate(kUnitPrefsIID)));
  ASSERT_TRUE(units);
  EXPECT_EQ(units->GetHorizontalUnit(), IUnitPrefs::kMillimeters);
  EXPECT_EQ(units->GetVerticalUnit(), IUnitPrefs::kPoints);
  EXPECT_EQ(units->GetTextSizeUnit(), IUnitPrefs::kPicas);
  EXPECT_EQ(units->GetStrokeUnit(), IUnitPrefs::kInches);
  const qdoc::DocumentFile described = hostdoc::DescribeDocument(fDB);
  const std::string written = qdoc::WriteDocumentFile(described);
  qdoc::DocumentFile reread;
  ASSERT_TRUE(qdoc::ParseDocumentFile(written, &reread).ok);
  EXPECT_EQ(reread, described);
  EXPECT_EQ(reread.units.stroke, qdoc::Unit::kInches);
  ASSERT_FALSE(reread.spreads.empty());
  const qdoc::Item& media = reread.spreads[0].items[2];
  ASSERT_TRUE(media.media);
  EXPECT_EQ(media.media->kind, qdoc::MediaKind::kStreamingAudio);
  EXPECT_TRUE(media.media->legacyFormat);
  EXPECT_TRUE(reread.spreads[0].items[0].button && reread.spreads[0].items[0].multiState);
}

TEST(InteractiveItemsFileTest, MediaOnGroupsAndUnknownKindsAreRefused) {
  // Media on a group, an unknown media kind and an unknown unit name are refused at their place.
  const std::pair<const char*, const char*> cases[] = {
      {R"("spreads": [{"pages": [{}], "items": [{"kind": "group", "bounds": [0, 0, 1, 1], "media": {"kind": "audio"}, "children": [{"kind": "oval", "bounds": [0, 0, 1, 1]}]}]}])",
       "/spreads/0/items/0/media"},
      {R"("spreads": [{"pages": [{}], "items": [{"kind": "oval", "bounds": [0, 0, 1, 1], "media": {"kind": "tape"}}]}])",
       "/spreads/0/items/0/media/kind"},
      {R"("units": {"stroke": "cubits"}, "spreads": [{"pages": [{}]}])", "/units/stroke"},
  };
  for (auto [members, place] : cases) {
    SCOPED_TRACE(place);
    qdoc::DocumentFile doc;
    const qdoc::ParseResult r =
        qdoc::ParseDocumentFile(std::string(R"({"format": "quill-document", "version": 1, )") + members + "}", &doc);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message.rfind(place, 0), 0u) << r.message;
  }
}

}  // namespace
