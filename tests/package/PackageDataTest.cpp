// The packaged-file lists of a document and of a book: kinds, order, duplicates and clearing.
#include "PackageTestSession.h"
#include "host/BookIDs.h"
#include "package/IPackageBookData.h"
#include "package/IPackageData.h"

namespace packagetest {
namespace {

class PackageDataTest : public PackageTest {};

TEST_F(PackageDataTest, DocumentListsKeepKindsOrderAndDuplicates) {
  // Each kind goes to its own list in the order added, the same file twice is listed twice, an
  // unknown kind (3 is a book's) is ignored, and ClearAll empties all three.
  IDocument* doc = Open(FixturePath("plain.qdoc"));
  InterfacePtr<IPackageData> data(doc, kPackageDataIID);
  ASSERT_TRUE(data);
  EXPECT_TRUE(data->GetFonts().empty());
  const QLFile a("/pkg/Document fonts/a.ttf"), b("/pkg/Document fonts/b.ttf"), link("/pkg/Links/x.png");
  data->AddItem(a, IPackageData::kFonts);
  data->AddItem(b, IPackageData::kFonts);
  data->AddItem(a, IPackageData::kFonts);
  data->AddItem(link, IPackageData::kLinks);
  data->AddItem(link, 3);
  data->AddItem(link, -1);
  ASSERT_EQ(data->GetFonts().size(), 3u);
  EXPECT_EQ(data->GetFonts()[0].GetPath(), a.GetPath());
  EXPECT_EQ(data->GetFonts()[1].GetPath(), b.GetPath());
  EXPECT_EQ(data->GetFonts()[2].GetPath(), a.GetPath());
  ASSERT_EQ(data->GetLinks().size(), 1u);
  EXPECT_TRUE(data->GetProfiles().empty());
  data->ClearAll();
  EXPECT_TRUE(data->GetFonts().empty());
  EXPECT_TRUE(data->GetLinks().empty());
}

TEST_F(PackageDataTest, BookListsTakeThePublicationKind) {
  // A book's boss carries four lists; kind 3 is its publication files, 4 is ignored.
  InterfacePtr<IQRUnknown> book(CreateObject(kBookBoss, kPackageBookDataIID));
  InterfacePtr<IPackageBookData> data(book.get(), kPackageBookDataIID);
  ASSERT_TRUE(data);
  data->AddItem(QLFile("/pkg/Book.qbook"), IPackageBookData::kPublicationFiles);
  data->AddItem(QLFile("/pkg/Book.qbook"), 4);
  data->AddItem(QLFile("/pkg/Document fonts/a.ttf"), IPackageBookData::kFonts);
  EXPECT_EQ(data->GetPublicationFiles().size(), 1u);
  EXPECT_EQ(data->GetFonts().size(), 1u);
  data->ClearAll();
  EXPECT_TRUE(data->GetPublicationFiles().empty());
}

}  // namespace
}  // namespace packagetest
