// The host interfaces of placed images, PDFs and EPS files answer from the example files (read
// with libtiff, lcms2 and qpdf directly to compare) and from how the document places them.
#include <lcms2.h>
#include <tiffio.h>

#include <qpdf/QPDF.hh>

#include "host/IColorProfile.h"
#include "host/IDocFontUsage.h"
#include "host/IEPSFontList.h"
#include "host/IGraphicProfilePolicy.h"
#include "host/IImageAttributes.h"
#include "host/IImageChannels.h"
#include "host/IImageColorData.h"
#include "host/IImageProfile.h"
#include "host/IImageUtils.h"
#include "host/IInkUtils.h"
#include "host/ILinkedItem.h"
#include "host/IPlacedFileFonts.h"
#include "host/IPlacedFileFormat.h"
#include "host/IPlacedGraphic.h"
#include "host/IPlacedLayerList.h"
#include "host/IPlacedPDFData.h"
#include "host/IPlacedPDFUtils.h"
#include "host/IProfileReference.h"
#include "host/IVectorColorData.h"
#include "host/Session.h"
#include "host/placed/PlacedDocumentFixture.h"
#include "placed/ColorProfiles.h"
#include "placed/WorkingProfiles.h"

namespace {

using placedtest::Placed;
namespace fs = std::filesystem;

class PlacedItemInterfacesTest : public placedtest::PlacedDocumentFixture {
 protected:
  // Opens one document holding all four example files. A placement is the text of a JSON object;
  // an empty string leaves the key out, so the defaults apply. The links stand in the order plate,
  // photo, ad, logo, and the test that reads links[2] relies on that.
  void OpenAll(const std::string& photoPlacement = "", const std::string& adPlacement = "") {
    Open(Placed("image", "Plate", "plate") + ", " + Placed("image", "Photo", "photo", "[0, 0, 72, 36]") +
             ", " + Placed("pdf", "Ad", "ad") + ", " + Placed("eps", "Logo", "logo"),
         R"({ "id": "plate", "path": "plate-cmyk.tif" },
            { "id": "photo", "path": "photo-72ppi.jpg")" +
             (photoPlacement.empty() ? "" : ", \"placement\": " + photoPlacement) + R"( },
            { "id": "ad", "path": "spot-layers.pdf")" +
             (adPlacement.empty() ? "" : ", \"placement\": " + adPlacement) + R"( },
            { "id": "logo", "path": "logo-opi.eps" })");
  }
};

std::string Utf8(const QRString& s) { return s.GetUTF8String(); }

// What lcms2 reads of the profile libtiff finds in the TIFF.
std::string TiffProfileDescription(const fs::path& file) {
  TIFF* t = TIFFOpen(file.c_str(), "r");
  uint32_t len = 0;
  void* icc = nullptr;
  // The profile bytes belong to the TIFF handle, so they are read and the description copied into
  // desc before TIFFClose.
  TIFFGetField(t, TIFFTAG_ICCPROFILE, &len, &icc);
  cmsHPROFILE p = cmsOpenProfileFromMem(icc, len);
  char desc[256] = {};
  cmsGetProfileInfoASCII(p, cmsInfoDescription, "en", "US", desc, sizeof desc);
  cmsCloseProfile(p);
  TIFFClose(t);
  return desc;
}

TEST_F(PlacedItemInterfacesTest, ImagesAnswerTheirProfilesAttributesAndResolutionFromTheFiles) {
  const std::vector<uint8_t> srgb = hostplaced::SrgbProfileBytes();
  // The profile file has to exist before the document opens, because the photo's placement names
  // it by a path relative to fDir.
  fs::create_directories(fDir / "profiles");
  std::ofstream(fDir / "profiles" / "screen.icc", std::ios::binary)
      .write(reinterpret_cast<const char*>(srgb.data()), std::streamsize(srgb.size()));
  OpenAll(R"({ "profile": "profiles/screen.icc" })");

  // The CMYK TIFF embeds the default CMYK profile and uses it.
  EXPECT_EQ(On<IImageProfile>("Plate")->GetProfileState(), placednum::kProfileStateEmbedded);
  // This string is reused below: it still holds the plate's profile name when the photo is asked,
  // so the empty result there shows that the call clears it.
  QRString name;
  On<IImageProfile>("Plate")->GetEmbeddedProfileName(&name);
  EXPECT_EQ(Utf8(name), TiffProfileDescription(fDir / "plate-cmyk.tif"));
  EXPECT_FALSE(On<IImageColorData>("Plate")->UsesWorkingProfile());
  int32 v = 0;
  ASSERT_EQ(On<IImageAttributes>("Plate")->CountTagValues(placednum::kTagColorCode), 1);
  ASSERT_TRUE(On<IImageAttributes>("Plate")->GetTagValue(placednum::kTagColorCode, 0, &v));
  EXPECT_EQ(v, placednum::kColorCMYK);
  // There is one value per sample, so a CMYK image has four. Index 3 is the last valid one and
  // index 4 must be refused.
  EXPECT_EQ(On<IImageAttributes>("Plate")->CountTagValues(placednum::kTagBitsPerSample), 4);
  ASSERT_TRUE(On<IImageAttributes>("Plate")->GetTagValue(placednum::kTagBitsPerSample, 3, &v));
  EXPECT_EQ(v, 8);
  EXPECT_FALSE(On<IImageAttributes>("Plate")->GetTagValue(placednum::kTagBitsPerSample, 4, &v));
  EXPECT_EQ(On<IPlacedFileFormat>("Plate")->GetFormatType(), placednum::kFormatTIFF);
  EXPECT_EQ(On<IImageChannels>("Plate")->GetToneCount(), 0);
  // Its profile object is the image itself.
  const UIDRef embedded = On<IProfileReference>("Plate")->GetProfileRef();
  EXPECT_EQ(embedded.GetUID(), Item("Plate"));
  InterfacePtr<IColorProfile> ep(
      static_cast<IColorProfile*>(fDB->Instantiate(embedded.GetUID(), IColorProfile::kDefaultIID)));
  EXPECT_EQ(ep->GetProfileType(), placednum::kProfileTypeEmbedded);

  // The resolution over its bounds, 100 x 50 points: libtiff's pixels over 100/72 and 50/72 inches.
  TIFF* t = TIFFOpen((fDir / "plate-cmyk.tif").c_str(), "r");
  uint32_t w = 0, h = 0;
  TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
  TIFFClose(t);
  InterfacePtr<IImageUtils> utils(UtilsBoss::QueryUtils<IImageUtils>());
  int32 x = 0, y = 0;
  ASSERT_TRUE(utils->GetResolution(UIDRef(fDB, Item("Plate")), &x, &y));
  // The result is 16.16 fixed point, rounded to the nearest step. An image 100 pixels wide over
  // these 100 points would have 72 pixels per inch, returned as 72 * 65536 = 4718592.
  EXPECT_EQ(x, int32(std::floor(w * 72.0 / 100 * 65536 + 0.5)));
  EXPECT_EQ(y, int32(std::floor(h * 72.0 / 50 * 65536 + 0.5)));
  EXPECT_EQ(utils->GetSpotCount(UIDRef(fDB, Item("Plate"))), 0);
  // A placed PDF is not an image with pixels of its own, so the call must report failure for it.
  EXPECT_FALSE(utils->GetResolution(UIDRef(fDB, Item("Ad")), &x, &y));

  // The RGB JPEG embeds nothing, and the document assigns it a profile: overridden.
  EXPECT_EQ(On<IImageProfile>("Photo")->GetProfileState(), placednum::kProfileStateOverridden);
  On<IImageProfile>("Photo")->GetEmbeddedProfileName(&name);
  EXPECT_EQ(Utf8(name), "");
  ASSERT_TRUE(On<IImageAttributes>("Photo")->GetTagValue(placednum::kTagColorCode, 0, &v));
  EXPECT_EQ(v, placednum::kColorRGB);
  EXPECT_EQ(On<IPlacedFileFormat>("Photo")->GetFormatType(), placednum::kFormatJPEG);
  // Unlike the plate, whose reference leads back to the image item, the photo's leads to a profile
  // object of the file type.
  const UIDRef assigned = On<IProfileReference>("Photo")->GetProfileRef();
  InterfacePtr<IColorProfile> ap(
      static_cast<IColorProfile*>(fDB->Instantiate(assigned.GetUID(), IColorProfile::kDefaultIID)));
  ASSERT_TRUE(ap);
  EXPECT_EQ(ap->GetProfileType(), placednum::kProfileTypeFile);
  // The document gave a relative path, and the profile object answers with the full one under
  // fDir.
  EXPECT_EQ(Utf8(ap->GetPath()), (fDir / "profiles" / "screen.icc").string());
  ap->GetName(&name);
  // While the file exists, the name is the description stored inside the profile, not the file
  // name.
  EXPECT_EQ(Utf8(name), hostplaced::ReadIccProfile(srgb, nullptr)->description);
  // Once the profile file is gone its name is the file's name.
  fs::remove(fDir / "profiles" / "screen.icc");
  // The same object is asked again and gives a different answer, so the name must follow the state
  // of the file and not be kept from the first call.
  ap->GetName(&name);
  EXPECT_EQ(Utf8(name), "screen.icc");
}

// This is the counterpart of the test above: the same photo, but with no profile assigned in its
// placement.
TEST_F(PlacedItemInterfacesTest, AnImageWithoutAProfileOfItsOwnUsesTheWorkingProfile) {
  OpenAll();
  EXPECT_EQ(On<IImageProfile>("Photo")->GetProfileState(), placednum::kProfileStateWorking);
  EXPECT_TRUE(On<IImageColorData>("Photo")->UsesWorkingProfile());
  // The working profile is not passed off as the image's own: the reference stays invalid, and a
  // caller has to look at the state or UsesWorkingProfile.
  EXPECT_FALSE(On<IProfileReference>("Photo")->GetProfileRef().GetUID().IsValid());
}

TEST_F(PlacedItemInterfacesTest, PdfLayersFontsAndColoursMatchWhatQpdfReads) {
  // The first argument is empty so that the photo keeps its defaults; the second turns one layer
  // on and asks for CMYK profiles to be honoured.
  OpenAll("", R"({ "layers": { "Notes": true }, "cmykProfiles": "honor" })");
  QPDF q;
  q.processFile((fDir / "spot-layers.pdf").c_str());
  QPDFObjectHandle ocgs = q.getRoot().getKey("/OCProperties").getKey("/OCGs");
  InterfacePtr<IPlacedLayerList> layers = On<IPlacedLayerList>("Ad");
  // The count is asserted, not just expected, because the loop uses the same index for the host's
  // list and for qpdf's array. Names are compared pairwise, so the order must match too.
  ASSERT_EQ(layers->GetLayerCount(), ocgs.getArrayNItems());
  int32 overridden = 0;
  for (int32 i = 0; i < layers->GetLayerCount(); ++i) {
    QRString name;
    layers->GetLayerName(i, &name);
    EXPECT_EQ(Utf8(name), ocgs.getArrayItem(i).getKey("/Name").getUTF8Value());
    // Counting the differences shows that the placement changed one layer and left the others as
    // the file has them.
    if (layers->GetFileVisibility(i) != layers->GetDocumentVisibility(i)) ++overridden;
  }
  EXPECT_EQ(overridden, 1);  // Notes: off in the file, on in the document
  EXPECT_FALSE(layers->GetFileVisibility(1));
  EXPECT_TRUE(layers->GetDocumentVisibility(1));

  InterfacePtr<IPlacedPDFData> data = On<IPlacedPDFData>("Ad");
  // Page numbers count from 1.
  EXPECT_EQ(data->GetPageNumber(), 1);
  EXPECT_EQ(data->GetPageCount(), int32(q.getAllPages().size()));
  EXPECT_TRUE(data->HasLayers());
  QRRect crop;
  ASSERT_TRUE(data->GetCropBox(&crop));
  EXPECT_EQ(crop.Right(), 200);
  EXPECT_EQ(crop.Bottom(), 150);
  EXPECT_EQ(On<IPlacedFileFormat>("Ad")->GetFormatType(), 37377u);

  // Needed fonts are those the file does not embed, supplied fonts those it does. The names come
  // without the subset prefix: the font callback test gets QLKAAA+DejaVuSans from the same file,
  // where this list says DejaVuSans.
  std::vector<QRString> needed, supplied;
  On<IPlacedFileFonts>("Ad")->GetFontNames(&needed, &supplied);
  ASSERT_EQ(needed.size(), 1u);
  ASSERT_EQ(supplied.size(), 1u);
  EXPECT_EQ(Utf8(needed[0]), "Helvetica");
  EXPECT_EQ(Utf8(supplied[0]), "DejaVuSans");
  // The entries go to the font look-up as they are: the embedded face is installed on the test
  // system, the needed one is not.
  InterfacePtr<IDocFontUsage> fonts(
      static_cast<IDocFontUsage*>(GetExecutionContextSession()->QueryInterface(IDocFontUsage::kDefaultIID)));
  const QRReal fuzz = 0.7;
  InterfacePtr<IQRFont> dejavu(fonts->QueryFont(supplied[0], nullptr, 0x40000000, &fuzz, 0));
  InterfacePtr<IQRFont> helvetica(fonts->QueryFont(needed[0], nullptr, 0x40000000, &fuzz, 0));
  // A font that is not installed still comes back as an object, and its status tells the
  // difference. A null result would be a failed look-up, so both pointers are asserted before use.
  ASSERT_TRUE(dejavu && helvetica);
  EXPECT_EQ(dejavu->GetStatus(), IQRFont::kFontInstalled);
  EXPECT_NE(helvetica->GetStatus(), IQRFont::kFontInstalled);

  InterfacePtr<IGraphicProfilePolicy> policy = On<IGraphicProfilePolicy>("Ad");
  EXPECT_EQ(policy->GetProfilePolicy(placednum::kPolicySpaceCMYK), placednum::kPolicyHonor);
  // The placement mentions CMYK alone, yet RGB is answered as honoured too.
  EXPECT_EQ(policy->GetProfilePolicy(placednum::kPolicySpaceRGB), placednum::kPolicyHonor);
  // A colour space the policy does not know gives -1, which must not be taken for a policy.
  EXPECT_EQ(policy->GetProfilePolicy(7), -1);

  // Page 1 fills a separation, a CMYK form and gray text; one spot colour; no profile, no image.
  InterfacePtr<IVectorColorData> colour = On<IVectorColorData>("Ad");
  EXPECT_EQ(colour->GetColorCode(), placednum::kColorCMYK);
  EXPECT_EQ(colour->GetSpotCount(), 1);
  EXPECT_TRUE(colour->UsesWorkingProfile());
  QRReal rx = 0, ry = 0;
  EXPECT_FALSE(colour->GetResolution(&rx, &ry));
  EXPECT_TRUE(On<ILinkedItem>("Ad")->GetLinkRef().GetUID().IsValid());
  // The content bounds end at 100 while the crop box above ends at 200, so the two rectangles must
  // not be used in place of each other.
  EXPECT_EQ(On<IPlacedGraphic>("Ad")->GetContentBounds().Right(), 100);
  // The placement is written back as the document gave it.
  const qdoc::DocumentFile described = hostdoc::DescribeDocument(fDB);
  // Index 2 is the ad, third in the order OpenAll writes. The map holds Notes alone: layers the
  // document did not mention are not added when it is described.
  EXPECT_EQ(described.links[2].placement.layers, (std::map<std::string, bool>{{"Notes", true}}));
  EXPECT_EQ(described.links[2].placement.cmykProfiles, hostplaced::CmykProfilePolicy::kHonor);
}

// With no cmykProfiles in the placement, the policy for CMYK is to ignore, for the PDF and the EPS
// alike. The test above covers the explicit setting.
TEST_F(PlacedItemInterfacesTest, TheDefaultCmykPolicyIgnoresTheGraphicsProfiles) {
  OpenAll();
  EXPECT_EQ(On<IGraphicProfilePolicy>("Ad")->GetProfilePolicy(placednum::kPolicySpaceCMYK),
            placednum::kPolicyIgnore);
  EXPECT_EQ(On<IGraphicProfilePolicy>("Logo")->GetProfilePolicy(placednum::kPolicySpaceCMYK),
            placednum::kPolicyIgnore);
  InterfacePtr<IPlacedLayerList> layers = On<IPlacedLayerList>("Ad");
  // Without a layers entry in the placement, the document shows each layer as the file does.
  for (int32 i = 0; i < layers->GetLayerCount(); ++i)
    EXPECT_EQ(layers->GetFileVisibility(i), layers->GetDocumentVisibility(i));
}

TEST_F(PlacedItemInterfacesTest, EpsFontsAndColoursComeFromItsComments) {
  OpenAll();
  InterfacePtr<IEPSFontList> list = On<IEPSFontList>("Logo");
  QRString name;
  // The list is read by index until a call returns false: index 0 gives the one needed font and
  // index 1 ends the list.
  ASSERT_TRUE(list->GetNeededFont(0, &name));
  EXPECT_EQ(Utf8(name), "Helvetica");
  EXPECT_FALSE(list->GetNeededFont(1, &name));
  // A refusal at index 0 means that the list of supplied fonts is empty.
  EXPECT_FALSE(list->GetSuppliedFont(0, &name));
  std::vector<QRString> needed, supplied;
  // The general font interface has to agree with the EPS list: one needed font and none supplied.
  On<IPlacedFileFonts>("Logo")->GetFontNames(&needed, &supplied);
  EXPECT_EQ(needed.size(), 1u);
  EXPECT_TRUE(supplied.empty());
  InterfacePtr<IVectorColorData> colour = On<IVectorColorData>("Logo");
  EXPECT_EQ(colour->GetColorCode(), placednum::kColorCMYK);  // Cyan Magenta Black
  EXPECT_EQ(colour->GetSpotCount(), 1);                      // Spot Orange
  EXPECT_TRUE(colour->UsesWorkingProfile());
  EXPECT_EQ(On<IPlacedFileFormat>("Logo")->GetFormatType(), placednum::kFormatEPS);
}

TEST_F(PlacedItemInterfacesTest, PlacedPdfFontsAreCalledBackOneByOne) {
  OpenAll();
  // Records what the enumeration reports and keeps one handle past its callback. The utils pointer
  // must be set before ForEachFont runs, since OnFont calls through it.
  struct Collect : PDFFontCallback {
    IPlacedPDFUtils* utils = nullptr;
    std::vector<std::string> names, types;
    std::vector<bool> embedded;
    PDFFontHandle kept = nullptr;
    int32 OnFont(PDFFontHandle font) override {
      QRString name, type, style;
      PDFFontHandle keep = nullptr;
      // Besides the names, the call hands out a handle to keep. Unlike the font argument, it is
      // the receiver's to give back with ReleaseFont.
      EXPECT_TRUE(utils->GetFontInfo(font, &name, &type, &style, &keep));
      names.push_back(Utf8(name));
      types.push_back(Utf8(type));
      embedded.push_back(utils->IsFontEmbedded(font));
      // The earlier handle is released before it is replaced, so one is held at a time. With two
      // fonts, the first call releases nothing, the second releases the TrueType font, and the
      // Type1 font is left for the code after the enumeration.
      if (kept) utils->ReleaseFont(kept);
      kept = keep;  // a kept handle outlives the call
      // Returning 1 lets the enumeration go on to the next font.
      return 1;
    }
  } collect;
  InterfacePtr<IPlacedPDFUtils> utils(UtilsBoss::QueryUtils<IPlacedPDFUtils>());
  collect.utils = utils.get();
  // The return value is the number of fonts reported, which matches the two entries in each
  // vector.
  EXPECT_EQ(utils->ForEachFont(UIDRef(fDB, Item("Ad")), &collect), 2);
  // The names are the raw ones from the file, subset prefix included, and the three vectors share
  // the same order.
  EXPECT_EQ(collect.names, (std::vector<std::string>{"QLKAAA+DejaVuSans", "Helvetica"}));
  EXPECT_EQ(collect.types, (std::vector<std::string>{"TrueType", "Type1"}));
  EXPECT_EQ(collect.embedded, (std::vector<bool>{true, false}));
  QRString family, style;
  // The handle kept here is the last font's, Helvetica, and it is used after the enumeration has
  // ended. It has no second reference, so the call returns false.
  EXPECT_FALSE(utils->GetSecondReference(collect.kept, &family, &style));
  utils->ReleaseFont(collect.kept);
  // An image is accepted as an argument but has no PDF fonts, so the count is 0.
  EXPECT_EQ(utils->ForEachFont(UIDRef(fDB, Item("Plate")), &collect), 0);
}

// No document is opened: the switch takes no database and so is not tied to one.
TEST_F(PlacedItemInterfacesTest, ColourManagementIsOnUntilTheHostTurnsItOff) {
  InterfacePtr<IInkUtils> ink(UtilsBoss::QueryUtils<IInkUtils>());
  ASSERT_TRUE(ink);
  EXPECT_FALSE(ink->IsColorManagementOff());
  hostplaced::SetColorManagementOff(true);
  EXPECT_TRUE(ink->IsColorManagementOff());
  // The switch is turned back so that tests run later in the same process find colour management
  // on.
  hostplaced::SetColorManagementOff(false);
}

TEST_F(PlacedItemInterfacesTest, WorkingProfilesAreTheDocumentsFilesOrTheBuiltInOnes) {
  const std::vector<uint8_t> cmyk = hostplaced::DefaultCmykProfileBytes();
  fs::create_directories(fDir / "profiles");
  std::ofstream(fDir / "profiles" / "press.icc", std::ios::binary)
      .write(reinterpret_cast<const char*>(cmyk.data()), std::streamsize(cmyk.size()));
  // The settings name a CMYK profile and no RGB one, so one document shows both cases: a profile
  // from a file and the built-in fallback.
  Open(Placed("image", "Photo", "photo"), R"({ "id": "photo", "path": "photo-72ppi.jpg" })",
       R"("colorSettings": { "cmykProfile": "profiles/press.icc" },)");
  // Looks up the profile object for a working space, in the same way for both spaces, so the
  // checks below differ just in what they expect.
  auto profile = [&](hostplaced::WorkingSpace space) {
    const UID uid = hostplaced::WorkingProfileUID(fDB, space);
    return InterfacePtr<IColorProfile>(
        static_cast<IColorProfile*>(fDB->Instantiate(uid, IColorProfile::kDefaultIID)));
  };
  QRString name;
  InterfacePtr<IColorProfile> rgb = profile(hostplaced::WorkingSpace::kRGB);
  ASSERT_TRUE(rgb);
  EXPECT_EQ(rgb->GetProfileType(), placednum::kProfileTypeBuiltInRGB);
  rgb->GetName(&name);
  EXPECT_EQ(Utf8(name), hostplaced::ReadIccProfile(hostplaced::SrgbProfileBytes(), nullptr)->description);
  InterfacePtr<IColorProfile> press = profile(hostplaced::WorkingSpace::kCMYK);
  ASSERT_TRUE(press);
  // The bytes in press.icc are those of the default CMYK profile, yet the type is the file one:
  // where a profile comes from decides its type, not what it contains.
  EXPECT_EQ(press->GetProfileType(), placednum::kProfileTypeFile);
  EXPECT_EQ(Utf8(press->GetPath()), (fDir / "profiles" / "press.icc").string());
  press->GetName(&name);
  // The description matches the default's because the file was written from those same bytes.
  EXPECT_EQ(Utf8(name), hostplaced::kDefaultCmykDescription);
  const hostplaced::WorkingProfileFacts facts =
      hostplaced::ReadWorkingProfile(fDB, hostplaced::WorkingSpace::kCMYK);
  // The reason is printed if the profile could not be read, which tells a missing file from other
  // failures.
  ASSERT_TRUE(facts.icc) << facts.reason;
  EXPECT_EQ(facts.icc->SpaceName(), "CMYK");
  // Saved and opened again, the document names the same file.
  EXPECT_EQ(hostdoc::DescribeDocument(fDB).colorSettings.cmyk, "profiles/press.icc");
  fs::remove(fDir / "profiles" / "press.icc");
  // The profile is read afresh after the file is removed. The result is empty with a reason: a
  // named file that is missing is not quietly replaced by the built-in CMYK profile.
  const hostplaced::WorkingProfileFacts gone =
      hostplaced::ReadWorkingProfile(fDB, hostplaced::WorkingSpace::kCMYK);
  EXPECT_FALSE(gone.icc);
  EXPECT_EQ(gone.reason, "no such file");
}

}  // namespace
