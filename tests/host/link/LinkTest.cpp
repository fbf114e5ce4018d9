// Link and resource states read from the real file, URL states, child links and the stream form.
#include <unistd.h>

#include <cstring>
#include <functional>

#include "host/MemoryStream.h"
#include "host/link/LinkTestSupport.h"
#include "link/Link.h"

namespace linktest {
namespace {

using hostlink::LinkSpec;

class LinkTest : public LinkFixture {};

struct FileStateCase {
  const char* name;
  // Recorded facts; the file is made with 5 bytes at time 1700000000.
  std::optional<int64> recordedTime;
  std::optional<int64> recordedSize;
  // What happens to the file after the link is made.
  enum class Change { kNone, kDelete, kTouch, kGrow, kReplaceByFolder } change;
  ILink::Status status;
  ILinkResource::State state;
};

TEST_F(LinkTest, FileStateFollowsPresenceTimeAndSize) {
  // A file link's state is missing, out of date or normal from the file as it is now.
  using C = FileStateCase::Change;
  const FileStateCase cases[] = {
      {"unchanged", 1700000000, 5, C::kNone, ILink::kLinkNormal, ILinkResource::kAvailable},
      {"deleted", 1700000000, 5, C::kDelete, ILink::kLinkMissing, ILinkResource::kMissing},
      {"touched", 1700000000, 5, C::kTouch, ILink::kLinkOutOfDate, ILinkResource::kAvailable},
      {"grown, same time", 1700000000, 5, C::kGrow, ILink::kLinkOutOfDate, ILinkResource::kAvailable},
      {"nothing recorded, touched", std::nullopt, std::nullopt, C::kTouch, ILink::kLinkNormal,
       ILinkResource::kAvailable},
      {"only size recorded, touched", std::nullopt, 5, C::kTouch, ILink::kLinkNormal,
       ILinkResource::kAvailable},
      {"only time recorded, grown", 1700000000, std::nullopt, C::kGrow, ILink::kLinkNormal,
       ILinkResource::kAvailable},
      {"a folder in its place", 1700000000, 5, C::kReplaceByFolder, ILink::kLinkMissing,
       ILinkResource::kMissing},
  };
  int n = 0;
  for (const FileStateCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string name = "img" + std::to_string(n++) + ".png";
    std::filesystem::path file = MakeFile(name, "12345");
    UID link = Make(FileSpec(name, c.recordedTime, c.recordedSize));
    switch (c.change) {
      case C::kNone:
        break;
      case C::kDelete:
        std::filesystem::remove(file);
        break;
      case C::kTouch:
        SetTime(file, 1700000100);
        break;
      case C::kGrow:
        std::ofstream(file, std::ios::binary | std::ios::app) << "678";
        SetTime(file, 1700000000);
        break;
      case C::kReplaceByFolder:
        std::filesystem::remove(file);
        std::filesystem::create_directory(file);
        break;
    }
    EXPECT_EQ(Get<ILink>(link)->GetStatus(), c.status);
    EXPECT_EQ(ResourceOf(link)->GetState(), c.state);
  }
}

TEST_F(LinkTest, ALinkToASpecialFileIsMissingAndSaysWhy) {
  // A FIFO, a folder or a device in the file's place: the resource is missing, the link missing,
  // the type comes from the name, no time or size, and the reason names the kind. Nothing blocks on
  // the FIFO (the alarm ends a test that would hang).
  struct Case {
    const char* name;
    const char* target;  // a symbolic link to it; a FIFO or a folder when null
    const char* reason;
  };
  const Case cases[] = {
      {"pipe.png", nullptr, "is a FIFO"},
      {"folder.png", nullptr, "is a directory"},
      {"zero.png", "/dev/zero", "is a character device"},
  };
  ::alarm(30);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path p = fRoot / "doc" / c.name;
    if (c.target)
      std::filesystem::create_symlink(c.target, p);
    else if (std::string(c.name).starts_with("pipe"))
      ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
    else
      std::filesystem::create_directory(p);
    UID link = Make(FileSpec(c.name, 1700000000, 5));
    InterfacePtr<ILinkResource> res = ResourceOf(link);
    EXPECT_EQ(res->GetState(), ILinkResource::kMissing);
    EXPECT_EQ(Get<ILink>(link)->GetStatus(), ILink::kLinkMissing);
    EXPECT_EQ(res->GetFileType().GetUTF8String(), "PNG");
    EXPECT_EQ(res->GetFileTime(), -1);
    EXPECT_EQ(res->GetFileSize(), -1);
    EXPECT_EQ(FileReader::Reason(hostlink::AsImpl(res.get())->GetFileFailure()), c.reason);
  }
  ::alarm(0);
  // A usable file has no failure.
  MakeFile("fine.png", "12345");
  EXPECT_FALSE(hostlink::AsImpl(ResourceOf(Make(FileSpec("fine.png"))).get())->GetFileFailure());
}

TEST_F(LinkTest, StateIsNeverStale) {
  // The same link object answers afresh after the file is deleted, brought back changed, and restored.
  std::filesystem::path file = MakeFile("photo.png", "12345");
  UID uid = Make(FileSpec("photo.png", 1700000000, 5));
  InterfacePtr<ILink> link = Get<ILink>(uid);
  EXPECT_EQ(link->GetStatus(), ILink::kLinkNormal);
  std::filesystem::remove(file);
  EXPECT_EQ(link->GetStatus(), ILink::kLinkMissing);
  MakeFile("photo.png", "1234567", 1700000000);
  EXPECT_EQ(link->GetStatus(), ILink::kLinkOutOfDate);
  MakeFile("photo.png", "12345", 1700000000);
  EXPECT_EQ(link->GetStatus(), ILink::kLinkNormal);
  EXPECT_EQ(ResourceOf(uid)->GetFileTime(), 1700000000);
  EXPECT_EQ(ResourceOf(uid)->GetFileSize(), 5);
}

TEST_F(LinkTest, RelativePathOfAnUnsavedDocumentIsUnresolvable) {
  // Without a document file a relative path has no folder to resolve against; an absolute one does.
  std::filesystem::path file = MakeFile("a.png", "x");
  fDB->SetSysFile(QLFile());
  UID rel = Make(FileSpec("a.png"));
  UID abs = Make(FileSpec(file.string()));
  EXPECT_EQ(ResourceOf(rel)->GetState(), ILinkResource::kUnresolvable);
  EXPECT_EQ(Get<ILink>(rel)->GetStatus(), ILink::kLinkMissing);
  EXPECT_TRUE(ResourceOf(rel)->GetURI().IsEmpty());
  EXPECT_EQ(ResourceOf(abs)->GetState(), ILinkResource::kAvailable);
}

struct URLStateCase {
  hostlink::URLState recorded;
  ILink::Status status;
  ILinkResource::State state;
};

TEST_F(LinkTest, URLStateComesFromTheDocument) {
  // URL links report what the document recorded; nothing is fetched.
  const URLStateCase cases[] = {
      {hostlink::URLState::kUnknown, ILink::kLinkNormal, ILinkResource::kUnknown},
      {hostlink::URLState::kNormal, ILink::kLinkNormal, ILinkResource::kAvailable},
      {hostlink::URLState::kModified, ILink::kLinkOutOfDate, ILinkResource::kAvailable},
      {hostlink::URLState::kMissing, ILink::kLinkMissing, ILinkResource::kMissing},
      {hostlink::URLState::kInaccessible, ILink::kLinkMissing, ILinkResource::kInaccessible},
  };
  for (const URLStateCase& c : cases) {
    SCOPED_TRACE(std::string(hostlink::URLStateName(c.recorded)));
    LinkSpec spec;
    spec.kind = hostlink::LinkKind::kURL;
    spec.path = "https://example.invalid/story.txt";
    spec.urlState = c.recorded;
    UID uid = Make(spec);
    EXPECT_EQ(Get<ILink>(uid)->GetStatus(), c.status);
    EXPECT_EQ(Get<ILink>(uid)->GetType(), ILink::kURLLink);
    InterfacePtr<ILinkResource> res = ResourceOf(uid);
    EXPECT_EQ(res->GetState(), c.state);
    EXPECT_EQ(res->GetAccessKind(), ILinkResource::kURLAccess);
    EXPECT_EQ(res->GetURI().GetText(), "https://example.invalid/story.txt");
    EXPECT_EQ(res->GetFileType().GetUTF8String(), "Text");
    QLFile none;
    EXPECT_FALSE(res->GetFile(&none));
  }
}

TEST_F(LinkTest, EmbeddedContentIsNeverMissing) {
  // Embedded content has no file: the link is embedded and its resource available, with no name.
  LinkSpec spec;
  spec.kind = hostlink::LinkKind::kEmbedded;
  UID uid = Make(spec);
  EXPECT_EQ(Get<ILink>(uid)->GetStatus(), ILink::kLinkEmbedded);
  EXPECT_EQ(ResourceOf(uid)->GetState(), ILinkResource::kAvailable);
  EXPECT_EQ(ResourceOf(uid)->GetAccessKind(), ILinkResource::kEmbeddedAccess);
  EXPECT_TRUE(ResourceOf(uid)->GetName(kTrue).empty());
}

TEST_F(LinkTest, ChildLinksKeepTheirOrderAndParent) {
  // A placed file's child links list in order, name their parent and no item, and have states of their own.
  MakeFile("layout.pdf", "%PDF-1.4");
  MakeFile("a.png", "aa");
  LinkSpec parent = FileSpec("layout.pdf");
  parent.children = {FileSpec("a.png"), FileSpec("gone.tif")};
  UID uid = Make(parent, UID(77));
  InterfacePtr<ILink> link = Get<ILink>(uid);
  UIDList children = link->GetChildLinks();
  ASSERT_EQ(children.Length(), 2);
  EXPECT_EQ(children.GetDataBase(), fDB.get());
  EXPECT_EQ(link->GetObject(), UID(77));
  for (int32 i = 0; i < 2; ++i) {
    InterfacePtr<ILink> child = Get<ILink>(children[i]);
    EXPECT_EQ(child->GetParentLink(), uid);
    EXPECT_EQ(child->GetObject(), kInvalidUID);
    EXPECT_EQ(child->GetType(), ILink::kChildLink);
  }
  EXPECT_EQ(Get<ILink>(children[0])->GetStatus(), ILink::kLinkNormal);
  EXPECT_EQ(Get<ILink>(children[1])->GetStatus(), ILink::kLinkMissing);
  EXPECT_EQ(ResourceOf(children[1])->GetName(kTrue).GetUTF8String(), "gone.tif");
}

TEST_F(LinkTest, NamesTypeAndURIOfAFile) {
  // The short name is the file's name, the long name and the URI the resolved path; the type is read
  // from the content, not the extension.
  std::filesystem::path file = MakeFile("pics/my photo.png", "%PDF-1.7 really a pdf");
  UID uid = Make(FileSpec("pics/my photo.png"));
  InterfacePtr<ILinkResource> res = ResourceOf(uid);
  EXPECT_EQ(res->GetName(kTrue).GetUTF8String(), "my photo.png");
  EXPECT_EQ(res->GetName(kFalse).GetUTF8String(), file.string());
  EXPECT_EQ(res->GetURI().GetText(), "file://" + (fRoot / "doc/pics/my%20photo.png").string());
  EXPECT_EQ(res->GetFileType().GetUTF8String(), "Portable Document Format");
  EXPECT_EQ(res->GetPathAsWritten(), "pics/my photo.png");
}

TEST_F(LinkTest, StreamsRoundTripAndRefuseDamage) {
  // A link and its resource read back what they wrote; a damaged stream is refused and changes nothing.
  LinkSpec spec = FileSpec("a.tif", 1700000000, 99);
  spec.facts.pixelWidth = 300;
  spec.facts.colorSpace = "CMYK";
  spec.facts.neededFonts = {"Serif Pro"};
  UID uid = Make(spec);
  InterfacePtr<ILinkResource> res = ResourceOf(uid);
  MemoryWriteStream out;
  hostlink::AsImpl(res.get())->ReadWrite(&out, hostlink::kLinkResourceImpl);
  std::vector<uint8> bytes = out.GetBytes();

  hostlink::AsImpl(res.get())->Set(ILinkResource::kURLAccess, "http://x.invalid/", ILinkResource::kMissing,
                                   {});
  MemoryReadStream in(bytes);
  hostlink::AsImpl(res.get())->ReadWrite(&in, hostlink::kLinkResourceImpl);
  ASSERT_TRUE(in.IsOk()) << in.GetFailureMessage();
  EXPECT_EQ(res->GetPathAsWritten(), "a.tif");
  EXPECT_EQ(res->GetAccessKind(), ILinkResource::kFileAccess);
  EXPECT_EQ(res->GetStatedFacts(), spec.facts);

  std::vector<uint8> bad = bytes;
  bad[1] = 7;  // access kind 7
  MemoryReadStream badIn(bad);
  hostlink::AsImpl(res.get())->ReadWrite(&badIn, hostlink::kLinkResourceImpl);
  EXPECT_FALSE(badIn.IsOk());
  EXPECT_EQ(res->GetAccessKind(), ILinkResource::kFileAccess);

  std::vector<uint8> cut(bytes.begin(), bytes.begin() + 6);
  MemoryReadStream cutIn(cut);
  hostlink::AsImpl(res.get())->ReadWrite(&cutIn, hostlink::kLinkResourceImpl);
  EXPECT_FALSE(cutIn.IsOk());
  EXPECT_EQ(res->GetPathAsWritten(), "a.tif");

  InterfacePtr<ILink> link = Get<ILink>(uid);
  MemoryWriteStream linkOut;
  hostlink::AsImpl(link.get())->ReadWrite(&linkOut, hostlink::kLinkImpl);
  hostlink::AsImpl(link.get())->SetRecorded(1, 2, true);
  MemoryReadStream linkIn(linkOut.GetBytes());
  hostlink::AsImpl(link.get())->ReadWrite(&linkIn, hostlink::kLinkImpl);
  ASSERT_TRUE(linkIn.IsOk()) << linkIn.GetFailureMessage();
  EXPECT_EQ(link->GetRecordedTime(), 1700000000);
  EXPECT_EQ(link->GetRecordedSize(), 99);
  EXPECT_EQ(link->GetObject(), UID(500));
}

TEST_F(LinkTest, UndoOfARelinkGoesThroughTheStreams) {
  // A change made after PreDirty is taken back by restoring the captured image of the resource.
  UID uid = Make(FileSpec("a.png"));
  UID res = Get<ILink>(uid)->GetResourceUID();
  std::vector<uint8> before = fDB->CaptureImage(res, hostlink::kLinkResourceImpl);
  ASSERT_FALSE(before.empty());
  hostlink::AsImpl(ResourceOf(uid).get())
      ->SetAddress(ILinkResource::kFileAccess, "b.png", ILinkResource::kUnknown);
  EXPECT_EQ(ResourceOf(uid)->GetPathAsWritten(), "b.png");
  fDB->RestoreImage(res, hostlink::kLinkResourceImpl, before);
  EXPECT_EQ(ResourceOf(uid)->GetPathAsWritten(), "a.png");
}

TEST_F(LinkTest, FactsComeFromTheFileAndTheDocumentsStandForAMissingOne) {
  // The file's own facts while it reads; a replaced file is read again; a removed one falls back to
  // what the document states; something that cannot be read is unreadable with the reason.
  namespace fs = std::filesystem;
  const fs::path examples = fs::path(QUILL_SOURCE_DIR) / "examples" / "placed";
  auto bytesOf = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const fs::path file = MakeFile("art/p.img", bytesOf(examples / "plate-cmyk.tif"));
  LinkSpec spec = FileSpec("art/p.img");
  spec.facts.pixelWidth = 1;
  spec.facts.colorSpace = "Gray";
  const UID link = Make(spec);
  LinkResourceFacts f;
  ASSERT_EQ(ResourceOf(link)->GetFileFacts(&f), ILinkResource::kFactsFromFile);
  EXPECT_EQ(f.pixelWidth, 120);
  EXPECT_EQ(f.pixelHeight, 80);
  EXPECT_EQ(f.colorSpace, "CMYK");
  EXPECT_EQ(f.bitsPerChannel, 8);
  ASSERT_TRUE(f.ppiX);
  EXPECT_NEAR(*f.ppiX, 300, 1e-6);
  EXPECT_EQ(f.iccProfile, "Quillane default CMYK (uncalibrated)");
  EXPECT_EQ(ResourceOf(link)->GetUnreadableReason().GetUTF8String(), "");
  // Saving keeps the facts the file gave: they stand for it once it is gone.
  EXPECT_EQ(hostlink::DescribeLink(fDB.get(), link)->facts.pixelWidth, 120);

  // Replaced by another file of another size: read again.
  std::ofstream(file, std::ios::binary) << bytesOf(examples / "photo-72ppi.jpg");
  ASSERT_EQ(ResourceOf(link)->GetFileFacts(&f), ILinkResource::kFactsFromFile);
  EXPECT_EQ(f.pixelWidth, 96);
  EXPECT_EQ(f.colorSpace, "RGB");

  fs::remove(file);
  EXPECT_EQ(ResourceOf(link)->GetFileFacts(&f), ILinkResource::kFactsStated);
  EXPECT_EQ(f, spec.facts);
  EXPECT_EQ(ResourceOf(link)->GetUnreadableReason().GetUTF8String(), "");

  std::string jpeg = bytesOf(examples / "photo-72ppi.jpg");
  for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
    if (uint8(jpeg[i]) == 0xFF && (uint8(jpeg[i + 1]) == 0xC0 || uint8(jpeg[i + 1]) == 0xC2)) {
      jpeg[i + 5] = jpeg[i + 6] = jpeg[i + 7] = jpeg[i + 8] = char(0xFF);  // 65535 x 65535
      break;
    }
  }
  const std::string pdf = bytesOf(examples / "spot-layers.pdf");
  struct Case {
    const char* name;
    std::function<void()> make;
    const char* reason;  // the start of it
  } cases[] = {
      {"garbage", [&] { std::ofstream(file, std::ios::binary) << "not a picture"; },
       "not an image, PDF or EPS file"},
      {"a PDF cut short", [&] { std::ofstream(file, std::ios::binary) << pdf.substr(0, 300); },
       "not a readable PDF file"},
      {"an EPS without a box",
       [&] { std::ofstream(file, std::ios::binary) << "%!PS-Adobe-3.0 EPSF-3.0\n%%EndComments\n"; },
       "the EPS file has no %%BoundingBox comment"},
      {"a JPEG declaring 65535 x 65535", [&] { std::ofstream(file, std::ios::binary) << jpeg; },
       "not a readable JPEG file: Maximum supported image dimension is 65500 pixels"},
      {"a folder", [&] { fs::create_directory(file); }, "is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(file);
    c.make();
    EXPECT_EQ(ResourceOf(link)->GetFileFacts(&f), ILinkResource::kFactsUnreadable);
    EXPECT_EQ(f, spec.facts);
    const std::string reason = ResourceOf(link)->GetUnreadableReason().GetUTF8String();
    EXPECT_EQ(reason.substr(0, std::strlen(c.reason)), c.reason) << reason;
  }

  LinkSpec url;
  url.kind = hostlink::LinkKind::kURL;
  url.path = "https://example.org/a.png";
  url.facts.pixelWidth = 7;
  const UID web = Make(url, UID(501));
  EXPECT_EQ(ResourceOf(web)->GetFileFacts(&f), ILinkResource::kFactsStated);
  EXPECT_EQ(f.pixelWidth, 7);
}

}  // namespace
}  // namespace linktest
