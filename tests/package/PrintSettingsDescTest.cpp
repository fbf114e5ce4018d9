// The print-settings descriptor: one translated line per setting, read from the document's print
// settings (or a print-settings object named on the descriptor's boss).
#include "PackageTestSession.h"

#include "host/IIntData.h"
#include "host/IUIDData.h"
#include "package/IPrintSettingsDesc.h"

namespace packagetest {
namespace {

using Line = QRString (IPrintSettingsDesc::*)();

// Gives the JSON text of a one-page A4 document. The printSettings argument is raw JSON; when it
// is empty the member is left out altogether, which is how the defaults case is made. The extra
// text lands directly after the spreads array, so it has to bring its own leading comma.
std::string Doc(const std::string& printSettings, const std::string& extra = "") {
  // The expected lines below depend on these numbers. Millimetre units make the bleed line read in
  // mm: 8.504 pt / 72 * 25.4 = 3 mm. The Gold spot swatch and the Varnish ink add two inks to the
  // process four, which the separation rows count.
  return R"({"format": "quill-document", "version": 1, "name": "Print",
    "preferences": {"pageWidth": 595.276, "pageHeight": 841.89,
                    "bleed": {"top": 8.504, "bottom": 8.504, "inside": 0, "outside": 8.504}},
    "units": {"horizontal": "millimeters", "vertical": "millimeters"},
    "swatches": [{"name": "Gold", "model": "lab", "values": [60, 5, 40], "spot": true}],
    "inks": ["Varnish"],
    "spreads": [{"pages": [{}]}])" +
         extra + (printSettings.empty() ? "" : ", \"printSettings\": " + printSettings) + "}";
}

// Creates a fresh descriptor for each request and reads single lines from it, so no row of a table
// can see settings left by an earlier one.
class PrintSettingsDescTest : public PackageTest {
 protected:
  InterfacePtr<IPrintSettingsDesc> Make() {
    // The cast holds only because the interface asked for is kPrintSettingsDescIID; the ID and the
    // cast type have to change together.
    return InterfacePtr<IPrintSettingsDesc>(
        static_cast<IPrintSettingsDesc*>(CreateObject(kPrintSettingsDescBoss, kPrintSettingsDescIID)));
  }
  // Builds the document, initialises a new descriptor on it and calls the one getter that the
  // member pointer selects. Failures come back as marker text rather than through ASSERT macros,
  // which need a function returning void. No expected line starts with "<", so a marker fails the
  // caller's comparison and tells which step went wrong.
  std::string LineOf(const std::string& settings, Line line) {
    IDocument* doc = Build(Doc(settings));
    if (!doc) return "<no document>";
    InterfacePtr<IPrintSettingsDesc> desc = Make();
    // Init comes before any getter, since it is what ties the descriptor to a source of settings.
    if (!desc || !desc->Init(doc)) return "<no settings>";
    // The inner parentheses are required: a call binds tighter than .*, so without them the member
    // pointer itself would be called.
    return ((*desc).*line)().GetUTF8String();
  }
};

TEST_F(PrintSettingsDescTest, DefaultSettingsGiveTheseLines) {
  // A document without a printSettings member prints with the defaults.
  IDocument* doc = Build(Doc(""));
  InterfacePtr<IPrintSettingsDesc> desc = Make();
  // Stops the test before a null descriptor could be dereferenced. A failed Build shows up here
  // too, because Init answers false for a null document.
  ASSERT_TRUE(desc && desc->Init(doc));
  const struct {
    Line line;
    const char* text;
  } cases[] = {
      {&IPrintSettingsDesc::GetPPD, "PPD: Generic, printer Unknown"},
      {&IPrintSettingsDesc::GetPrintingTo, "Printing To: Printer"},
      {&IPrintSettingsDesc::GetNumCopies, "Copies: 1"},
      {&IPrintSettingsDesc::GetReaderSpreads, "Reader Spreads: No"},
      {&IPrintSettingsDesc::GetEvenOdd, "Even/Odd Pages: Both"},
      {&IPrintSettingsDesc::GetPages, "Pages: All"},
      {&IPrintSettingsDesc::GetProof, "Proof: No"},
      {&IPrintSettingsDesc::GetTiling, "Tiling: None"},
      {&IPrintSettingsDesc::GetScale, "Scale: 100%, 100%"},
      {&IPrintSettingsDesc::GetPagePosition, "Page Position: Upper Left"},
      {&IPrintSettingsDesc::GetPrintLayers, "Print Layers: Visible & Printable Layers"},
      {&IPrintSettingsDesc::GetPageMarks, "Page Marks: None"},
      {&IPrintSettingsDesc::GetBleed, "Bleed: 3 mm, 3 mm, 0 mm, 3 mm"},
      {&IPrintSettingsDesc::GetColorState, "Colour: Composite CMYK"},
      {&IPrintSettingsDesc::GetTrapping, "Trapping: None"},
      {&IPrintSettingsDesc::GetSendImageData, "Send Image Data: All"},
      {&IPrintSettingsDesc::GetOPIDSCImageReplacement, "OPI/DCS Image Replacement: No"},
      {&IPrintSettingsDesc::GetPageSize, "Page Size: A4"},
      {&IPrintSettingsDesc::GetPaperDimensions, "Paper Dimensions: 595.276 pt x 841.89 pt"},
      {&IPrintSettingsDesc::GetOrientation, "Orientation: Portrait"},
      {&IPrintSettingsDesc::GetNegative, "Negative: No"},
      {&IPrintSettingsDesc::GetFlipMode, "Flip: Off"},
      {&IPrintSettingsDesc::GetInvert, "Invert: Unknown"},
      {&IPrintSettingsDesc::GetMirror, "Mirror: Unknown"},
      {&IPrintSettingsDesc::GetFlipVertical, "Flip Vertical: Unknown"},
  };
  // EXPECT rather than ASSERT, so one wrong line does not hide the results of the rest.
  for (const auto& c : cases) EXPECT_EQ(((*desc).*c.line)().GetUTF8String(), c.text);
  EXPECT_TRUE(desc->IsPPDApplicable());
}

// Each row gets its own document, and settings it leaves out keep their defaults. Bleed given here
// replaces the one in the preferences and is converted from points: 36 gives 12.7 mm, 7.2 gives
// 2.54 mm and 72 gives 25.4 mm. Tile overlap and paper dimensions stay in points despite the
// millimetre units.
TEST_F(PrintSettingsDescTest, EachSettingGivesItsLine) {
  // Table: the document's printSettings member -> the line it gives.
  const struct {
    // Marks are listed in a fixed order, not in the order written: registration before crop still
    // reads "Crop Marks, Registration Marks". One imageData value feeds two lines, so "proof" is
    // checked through both getters. A printer or PPD name written like "kPrepress File" reads
    // "Prepress File", while "Press 9" is shown unchanged.
    const char* settings;
    Line line;
    const char* text;
  } cases[] = {
      {R"({"pageSet": "even"})", &IPrintSettingsDesc::GetEvenOdd, "Even/Odd Pages: Even Pages"},
      {R"({"pageSet": "odd"})", &IPrintSettingsDesc::GetEvenOdd, "Even/Odd Pages: Odd Pages"},
      {R"({"pages": "2-4, 7"})", &IPrintSettingsDesc::GetPages, "Pages: 2-4, 7"},
      {R"({"tiling": "auto"})", &IPrintSettingsDesc::GetTiling, "Tiling: Auto"},
      {R"({"tiling": "autoJustified"})", &IPrintSettingsDesc::GetTiling, "Tiling: Auto Justified"},
      {R"({"tiling": "manual", "tileOverlap": 36})", &IPrintSettingsDesc::GetTiling,
       "Tiling: Manual, overlap 36 pt"},
      {R"({"scale": "fit"})", &IPrintSettingsDesc::GetScale, "Scale: Scale to Fit"},
      {R"({"scale": {"horizontal": 80, "vertical": 62.5}})", &IPrintSettingsDesc::GetScale, "Scale: 80%, 62.5%"},
      {R"({"marks": {"crop": true, "bleed": true, "pageInfo": true, "registration": true, "colorBars": true}})",
       &IPrintSettingsDesc::GetPageMarks,
       "Page Marks: Crop Marks, Bleed Marks, Page Information, Registration Marks, Colour Bars"},
      {R"({"marks": {"registration": true, "crop": true}})", &IPrintSettingsDesc::GetPageMarks,
       "Page Marks: Crop Marks, Registration Marks"},
      {R"({"bleed": {"top": 36, "bottom": 0, "inside": 7.2, "outside": 72}})", &IPrintSettingsDesc::GetBleed,
       "Bleed: 12.7 mm, 0 mm, 2.54 mm, 25.4 mm"},
      {R"({"colorOutput": "gray"})", &IPrintSettingsDesc::GetColorState, "Colour: Composite Gray"},
      {R"({"colorOutput": "rgb"})", &IPrintSettingsDesc::GetColorState, "Colour: Composite RGB"},
      {R"({"colorOutput": "unchanged"})", &IPrintSettingsDesc::GetColorState, "Colour: Composite Leave Unchanged"},
      // Six inks (four process, Gold, Varnish); three are switched off.
      {R"({"colorOutput": "separations", "inks": [{"name": "Varnish", "print": false},
          {"name": "Process Yellow", "print": false}, {"name": "Gold", "print": false}]})",
       &IPrintSettingsDesc::GetColorState, "Colour: Separations (3 inks)"},
      {R"({"colorOutput": "inRipSeparations"})", &IPrintSettingsDesc::GetColorState,
       "Colour: In-RIP Separations (6 inks)"},
      {R"({"paper": {"width": 612, "height": 792}})", &IPrintSettingsDesc::GetPaperDimensions,
       "Paper Dimensions: 612 pt x 792 pt"},
      {R"({"orientation": "landscape"})", &IPrintSettingsDesc::GetOrientation, "Orientation: Landscape"},
      {R"({"orientation": "reversePortrait"})", &IPrintSettingsDesc::GetOrientation, "Orientation: Reverse Portrait"},
      {R"({"orientation": "rotatedLandscape"})", &IPrintSettingsDesc::GetOrientation,
       "Orientation: Rotated Landscape"},
      {R"({"readerSpreads": true})", &IPrintSettingsDesc::GetReaderSpreads, "Reader Spreads: Yes"},
      {R"({"imageData": "proof"})", &IPrintSettingsDesc::GetProof, "Proof: Yes"},
      {R"({"imageData": "proof"})", &IPrintSettingsDesc::GetSendImageData, "Send Image Data: Proof"},
      {R"({"imageData": "optimized"})", &IPrintSettingsDesc::GetSendImageData,
       "Send Image Data: Optimized Subsampling"},
      {R"({"imageData": "lowResolution"})", &IPrintSettingsDesc::GetSendImageData,
       "Send Image Data: Low Resolution"},
      {R"({"pagePosition": "center"})", &IPrintSettingsDesc::GetPagePosition, "Page Position: Center"},
      {R"({"pagePosition": "centerVertically"})", &IPrintSettingsDesc::GetPagePosition,
       "Page Position: Center Vertically"},
      {R"({"layers": "all"})", &IPrintSettingsDesc::GetPrintLayers, "Print Layers: All Layers"},
      {R"({"trapping": "inRip"})", &IPrintSettingsDesc::GetTrapping, "Trapping: In-RIP"},
      {R"({"trapping": "builtIn"})", &IPrintSettingsDesc::GetTrapping, "Trapping: Built-in"},
      {R"({"opiReplacement": true})", &IPrintSettingsDesc::GetOPIDSCImageReplacement,
       "OPI/DCS Image Replacement: Yes"},
      {R"({"copies": 12})", &IPrintSettingsDesc::GetNumCopies, "Copies: 12"},
      {R"({"negative": true})", &IPrintSettingsDesc::GetNegative, "Negative: Yes"},
      {R"({"flip": "both"})", &IPrintSettingsDesc::GetFlipMode, "Flip: Both"},
      {R"({"flip": "vertical"})", &IPrintSettingsDesc::GetFlipMode, "Flip: Vertical"},
      {R"({"destination": "prepressFile"})", &IPrintSettingsDesc::GetPrintingTo, "Printing To: Prepress File"},
      {R"({"destination": "epsFile"})", &IPrintSettingsDesc::GetPrintingTo, "Printing To: EPS File"},
      {R"({"destination": "virtualPrinter"})", &IPrintSettingsDesc::GetPrintingTo, "Printing To: Virtual Printer"},
      // PPD: an empty name reads by the destination and the no-PPD query.
      {R"({"destination": "prepressFile", "printer": "kPrepress File"})", &IPrintSettingsDesc::GetPPD,
       "PPD: Device Independent, printer Prepress File"},
      {R"({"printer": "Press 9"})", &IPrintSettingsDesc::GetPPD, "PPD: Generic, printer Press 9"},
      {R"({"printer": "Press 9", "noPPD": true})", &IPrintSettingsDesc::GetPPD, "PPD: N/A, printer Press 9"},
      {R"({"printer": "Press 9", "ppd": "Imagesetter 3000"})", &IPrintSettingsDesc::GetPPD,
       "PPD: Imagesetter 3000, printer Press 9"},
      {R"({"ppd": "kDevice Independent"})", &IPrintSettingsDesc::GetPPD, "PPD: Device Independent, printer Unknown"},
  };
  // The settings text is added to the failure message because the rows share one assertion.
  for (const auto& c : cases) EXPECT_EQ(LineOf(c.settings, c.line), c.text) << c.settings;
}

TEST_F(PrintSettingsDescTest, PageSizeNamesAListedSizeEitherWayUpElseItIsCustom) {
  // A4 upright and turned read "A4"; a size no service lists is custom, with its output size.
  const struct {
    double width, height;
    const char* text;
  } cases[] = {{595.276, 841.89, "Page Size: A4"},
               {841.89, 595.276, "Page Size: A4"},
               {612, 792, "Page Size: Letter"},
               {500, 500, "Page Size: Custom: 500 pt x 500 pt"}};
  for (const auto& c : cases) {
    // The JSON is written out here because Doc fixes the page at A4. std::to_string gives six
    // decimals, so 595.276 goes in as 595.276000 and must still match the listed size.
    IDocument* doc = Build(R"({"format": "quill-document", "version": 1, "preferences": {"pageWidth": )" +
                           std::to_string(c.width) + R"(, "pageHeight": )" + std::to_string(c.height) +
                           R"(}, "spreads": [{"pages": [{}]}]})");
    InterfacePtr<IPrintSettingsDesc> desc = Make();
    ASSERT_TRUE(desc->Init(doc));
    EXPECT_EQ(desc->GetPageSize().GetUTF8String(), c.text);
  }
}

TEST_F(PrintSettingsDescTest, ANamedSettingsObjectIsReadInsteadOfTheDocuments) {
  // With the boss's flag set and its UID data naming another document's workspace, the lines are
  // that workspace's; without settings Init answers false.
  IDocument* own = Build(Doc(R"({"copies": 2})"));
  // The copy counts differ, 2 against 7, so the copies line alone shows which settings were read.
  IDocument* other = Build(Doc(R"({"copies": 7})"));
  InterfacePtr<IPrintSettingsDesc> desc = Make();
  // Both interfaces are queried from the descriptor's own boss, so what is set through them is
  // what its Init finds.
  InterfacePtr<IIntData> flag(desc.get(), kCommandIntDataIID);
  InterfacePtr<IUIDData> named(desc.get(), kCommandItemListIID);
  ASSERT_TRUE(flag && named);
  flag->Set(1);
  named->Set(other->GetDocWorkSpace());
  // The document passed in is still the test's own one; the flag makes the named workspace win
  // over it.
  ASSERT_TRUE(desc->Init(own));
  EXPECT_EQ(desc->GetNumCopies().GetUTF8String(), "Copies: 7");
  // The UID data still names the other document, so reading 2 copies now proves that the flag
  // alone decides. It also shows that a descriptor can be initialised again and then gives the new
  // source's lines.
  flag->Set(0);
  ASSERT_TRUE(desc->Init(own));
  EXPECT_EQ(desc->GetNumCopies().GetUTF8String(), "Copies: 2");
  // A new descriptor is used so that its flag has not been touched and the null document is the
  // only reason to fail.
  EXPECT_FALSE(Make()->Init(nullptr));
  flag->Set(1);
  // With the flag set and an empty reference there is no falling back: Init answers false even
  // though the document passed in has settings of its own.
  named->Set(UIDRef());
  EXPECT_FALSE(desc->Init(own));
}

}  // namespace
}  // namespace packagetest
