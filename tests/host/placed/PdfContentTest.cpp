// The PDF content interpreter turns a page into marks that match what the file says, read with qpdf
// directly: paths and their colour spaces, images at their drawn resolution, text with its fonts,
// codes and widths, shadings, patterns, transparency and overprint, layers on and off; what it does
// not handle is counted, and hostile content ends at its caps.
#include <gtest/gtest.h>
#include <lcms2.h>
#include <zlib.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "host/placed/PlacedFileWriters.h"
#include "placed/PdfContent.h"
#include "placed/PdfPageDrawing.h"
#include "placed/PdfStreamGuard.h"
#include "placed/PlacedFacts.h"

namespace {

using namespace hostplaced::pdf;

// A one-page PDF made with qpdf: resources added by category and name, then the page's content.
class PdfBuilder {
 public:
  PdfBuilder() {
    fPdf.emptyPDF();
    fResources = QPDFObjectHandle::newDictionary();
  }
  QPDF& Pdf() { return fPdf; }
  // Parsed text gives a direct object. Making it indirect gives it an object number, so several
  // places can refer to the same one, as the layer test does with its groups in /OCGs, /OFF and
  // /Properties.
  QPDFObjectHandle Object(const std::string& text) {
    return fPdf.makeIndirectObject(QPDFObjectHandle::parse(text));
  }
  // The keys of the given dictionary are copied one by one into the dictionary the new stream
  // already has, so the stream keeps its own entries beside them.
  QPDFObjectHandle Stream(const std::string& data, const std::string& dict = "<< >>") {
    QPDFObjectHandle s = QPDFObjectHandle::newStream(&fPdf, data);
    QPDFObjectHandle d = QPDFObjectHandle::parse(dict);
    for (const std::string& k : d.getKeys()) s.getDict().replaceKey(k, d.getKey(k));
    return fPdf.makeIndirectObject(s);
  }
  // The handle that getKey returns shares the dictionary it came from, so the inner replaceKey
  // changes fResources in place. The category is created just once, which keeps names added to it
  // earlier.
  void Resource(const std::string& category, const std::string& name, QPDFObjectHandle value) {
    if (!fResources.hasKey(category)) fResources.replaceKey(category, QPDFObjectHandle::newDictionary());
    fResources.getKey(category).replaceKey(name, value);
  }
  // Each call appends another page to the same document, so a builder is written once, after its
  // resources are in place. The crop box is smaller than the media box so that a test can tell
  // which of them was read.
  std::vector<uint8_t> Write(const std::string& content, bool objectStreams = false) {
    QPDFObjectHandle page = fPdf.makeIndirectObject(
        QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 200 100] /CropBox [10 10 190 90] >>"));
    page.replaceKey("/Resources", fResources);
    page.replaceKey("/Contents", Stream(content));
    fPdf.addPage(page, false);
    QPDFWriter w(fPdf);
    w.setOutputMemory();
    if (objectStreams) w.setObjectStreamMode(qpdf_o_generate);
    w.write();
    std::shared_ptr<Buffer> buf = w.getBufferSharedPointer();
    // The bytes are copied out here, so the result does not depend on the writer or its buffer,
    // which both end with this call.
    return {buf->getBuffer(), buf->getBuffer() + buf->getSize()};
  }

 private:
  QPDF fPdf;
  QPDFObjectHandle fResources;
};

// Interprets the first page of the file and leaves its marks in the recording. For another page,
// call InterpretPage directly, as the missing-page case below does.
PageResult Interpret(const std::vector<uint8_t>& bytes, Recording* out, const Options& options = {}) {
  Recorder recorder(*out);
  return InterpretPage(bytes, 0, options, recorder);
}

// Reduces the recording to the order of its events, which shows how groups and clips nest around
// the marks.
std::vector<Recording::Kind> Kinds(const Recording& r) {
  std::vector<Recording::Kind> out;
  for (const auto& e : r.events) out.push_back(e.kind);
  return out;
}

TEST(PdfContent, PathsCarryTheirPaintsColourSpacesAndStrokeState) {
  PdfBuilder b;
  // Three paths: a red filled rectangle, a dashed CMYK stroke with a line and a curve, and an
  // even-odd fill and stroke under a scaled matrix between q and Q.
  const auto bytes = b.Write(
      "1 0 0 rg 10 10 100 50 re f\n0 0 0 1 K 2.5 w 1 J [3 1] 0 d 0 0 m 100 100 l 50 0 50 100 0 0 c S\n"
      "q 2 0 0 2 5 5 cm 0.5 g 0 0 m 10 0 l 10 10 l h B* Q");
  Recording r;
  const PageResult res = Interpret(bytes, &r);
  ASSERT_TRUE(res.ok) << res.reason;
  EXPECT_EQ(res.pageCount, 1);
  EXPECT_EQ(res.cropBox[0], 10);
  EXPECT_EQ(res.cropBox[3], 90);
  ASSERT_EQ(r.paths.size(), 3u);
  const PathMark& fill = r.paths[0];
  EXPECT_TRUE(fill.fill);
  EXPECT_FALSE(fill.stroke);
  EXPECT_EQ(fill.fillPaint.space->family, Family::kDeviceRGB);
  EXPECT_EQ(fill.fillPaint.values, (std::vector<double>{1, 0, 0}));
  ASSERT_EQ(fill.path.size(), 5u);  // move, three lines, close
  // The third segment ends at the corner opposite the start: 10 + 100 = 110 across and 10 + 50 =
  // 60 up.
  EXPECT_EQ(fill.path[2].pts[0], 110);
  EXPECT_EQ(fill.path[2].pts[1], 60);
  const PathMark& stroke = r.paths[1];
  EXPECT_TRUE(stroke.stroke);
  EXPECT_EQ(stroke.strokePaint.space->family, Family::kDeviceCMYK);
  EXPECT_EQ(stroke.strokePaint.values, (std::vector<double>{0, 0, 0, 1}));
  EXPECT_EQ(stroke.state.lineWidth, 2.5);
  EXPECT_EQ(stroke.state.lineCap, 1);
  EXPECT_EQ(stroke.state.dash, (std::vector<double>{3, 1}));
  // Move, line and curve: the six operands of c make one segment with three points.
  ASSERT_EQ(stroke.path.size(), 3u);
  EXPECT_EQ(stroke.path[2].op, PathSegment::Op::kCurve);
  const PathMark& both = r.paths[2];
  EXPECT_TRUE(both.fill && both.stroke && both.evenOdd);
  // Path points stay in user space and the matrix is carried beside them. Its e is exactly the 5
  // given to cm, so the crop box origin at 10 is not folded into it.
  EXPECT_EQ(both.ctm.a, 2);
  EXPECT_EQ(both.ctm.e, 5);
  EXPECT_EQ(both.fillPaint.space->family, Family::kDeviceGray);
  EXPECT_EQ(res.stats.SkippedOperatorCount(), 0u);
}

TEST(PdfContent, ColourSpacesOfEveryFamilyAreRead) {
  PdfBuilder b;
  const std::vector<uint8_t> srgb = placedtest::SrgbProfile();
  QPDFObjectHandle icc = b.Stream(std::string(srgb.begin(), srgb.end()), "<< /N 3 /Alternate /DeviceRGB >>");
  // The array is built by hand because its second element must refer to the profile stream, which
  // parsed text alone cannot supply.
  QPDFObjectHandle iccSpace = QPDFObjectHandle::newArray({QPDFObjectHandle::newName("/ICCBased"), icc});
  // In a PDF name #20 stands for a space, so the colorant is expected below with plain spaces.
  b.Resource(
      "/ColorSpace", "/CS0",
      QPDFObjectHandle::parse("[/Separation /PANTONE#20185#20C /DeviceCMYK << /FunctionType 2 /Domain [0 1] "
                              "/C0 [0 0 0 0] /C1 [0 0.9 0.8 0] /N 1 >>]"));
  b.Resource(
      "/ColorSpace", "/CS1",
      QPDFObjectHandle::parse("[/DeviceN [/Cyan /Varnish] /DeviceCMYK << /FunctionType 2 /Domain [0 1] "
                              "/C0 [0 0 0 0] /C1 [1 0 0 0] /N 1 >>]"));
  b.Resource("/ColorSpace", "/CS2", iccSpace);
  b.Resource("/ColorSpace", "/CS3",
             QPDFObjectHandle::parse("[/Lab << /WhitePoint [0.9642 1 0.8249] /Range [-50 50 -60 60] >>]"));
  // The highest index is 1, so the table holds two RGB entries of three bytes: FF0000 and 00FF00.
  b.Resource("/ColorSpace", "/CS4", QPDFObjectHandle::parse("[/Indexed /DeviceRGB 1 <FF000000FF00>]"));
  b.Resource("/ColorSpace", "/CS5", QPDFObjectHandle::parse("[/CalRGB << /WhitePoint [0.9505 1 1.089] >>]"));
  // One small rectangle is filled in each space, so the index in r.paths below is the number in
  // the space's name.
  const auto bytes = b.Write(
      "/CS0 cs 0.5 sc 0 0 1 1 re f /CS1 cs 0.2 0.7 scn 0 0 1 1 re f /CS2 cs 0.1 0.2 0.3 sc 0 0 1 1 re f "
      "/CS3 cs 50 10 -20 sc 0 0 1 1 re f /CS4 cs 1 sc 0 0 1 1 re f /CS5 cs 1 1 1 sc 0 0 1 1 re f");
  Recording r;
  const PageResult res = Interpret(bytes, &r);
  ASSERT_TRUE(res.ok) << res.reason;
  ASSERT_EQ(r.paths.size(), 6u);
  const ColorSpace& sep = *r.paths[0].fillPaint.space;
  EXPECT_EQ(sep.family, Family::kSeparation);
  EXPECT_EQ(sep.colorants, std::vector<std::string>{"PANTONE 185 C"});
  EXPECT_EQ(sep.base->family, Family::kDeviceCMYK);
  // The tint function evaluated at full tint gives C1, here 0, 0.9, 0.8 and 0. The size is
  // asserted first because element 1, the magenta part, is read next.
  ASSERT_EQ(sep.alternateAtFull.size(), 4u);
  EXPECT_NEAR(sep.alternateAtFull[1], 0.9, 1e-9);
  EXPECT_EQ(r.paths[0].fillPaint.values, std::vector<double>{0.5});
  const ColorSpace& devn = *r.paths[1].fillPaint.space;
  EXPECT_EQ(devn.family, Family::kDeviceN);
  EXPECT_EQ(devn.colorants, (std::vector<std::string>{"Cyan", "Varnish"}));
  EXPECT_EQ(devn.components, 2);
  const ColorSpace& iccRead = *r.paths[2].fillPaint.space;
  EXPECT_EQ(iccRead.family, Family::kICCBased);
  EXPECT_EQ(iccRead.components, 3);
  // The space keeps its own family, while ProcessFamily places this three-component profile with
  // device RGB.
  EXPECT_EQ(iccRead.ProcessFamily(), Family::kDeviceRGB);
  // The profile's description as lcms2 reads it from the same bytes.
  cmsHPROFILE p = cmsOpenProfileFromMem(srgb.data(), cmsUInt32Number(srgb.size()));
  char desc[256] = {};
  cmsGetProfileInfoASCII(p, cmsInfoDescription, "en", "US", desc, sizeof desc);
  cmsCloseProfile(p);
  EXPECT_EQ(iccRead.iccDescription, desc);
  const ColorSpace& lab = *r.paths[3].fillPaint.space;
  EXPECT_EQ(lab.family, Family::kLab);
  EXPECT_EQ(lab.whitePoint[2], 0.8249);
  // The range lists the minimum and maximum of a, then those of b, so element 3 is the upper bound
  // of b.
  EXPECT_EQ(lab.range[3], 60);
  const ColorSpace& indexed = *r.paths[4].fillPaint.space;
  EXPECT_EQ(indexed.family, Family::kIndexed);
  EXPECT_EQ(indexed.hival, 1);
  EXPECT_EQ(indexed.lookup, (std::vector<uint8_t>{0xFF, 0, 0, 0, 0xFF, 0}));
  EXPECT_EQ(r.paths[5].fillPaint.space->family, Family::kCalRGB);
  EXPECT_EQ(res.stats.SkippedResourceCount(), 0u);
}

TEST(PdfContent, ImagesCarryTheResolutionTheyAreDrawnAt) {
  PdfBuilder b;
  // One gray byte for each pixel: 40 by 20 makes 800 bytes, which agrees with the declared width,
  // height and depth.
  b.Resource("/XObject", "/Im0",
             b.Stream(std::string(40 * 20, '\x80'),
                      "<< /Type /XObject /Subtype /Image /Width 40 /Height 20 /ColorSpace /DeviceGray "
                      "/BitsPerComponent 8 >>"));
  // The inline image has 2 by 2 pixels of three bytes, hence the twelve letters between ID and EI.
  // It is drawn over 144 points, or two inches, so its resolution is 1 pixel per inch.
  const auto bytes = b.Write(
      "q 72 0 0 36 10 10 cm /Im0 Do Q q 144 0 0 144 0 0 cm BI /W 2 /H 2 /CS /RGB /BPC 8 ID "
      "abcdefghijkl EI Q 1 0 0 rg 0 0 5 5 re f");
  Recording r;
  const PageResult res = Interpret(bytes, &r);
  ASSERT_TRUE(res.ok) << res.reason;
  ASSERT_EQ(r.images.size(), 2u);
  const ImageMark& x = r.images[0];
  EXPECT_EQ(x.width, 40);
  EXPECT_EQ(x.height, 20);
  EXPECT_EQ(x.bitsPerComponent, 8);
  EXPECT_EQ(x.space->family, Family::kDeviceGray);
  EXPECT_DOUBLE_EQ(x.ppiX, 40);  // 40 pixels over one inch
  EXPECT_DOUBLE_EQ(x.ppiY, 40);  // 20 pixels over half an inch
  EXPECT_EQ(x.name, "Im0");
  const ImageMark& inl = r.images[1];
  EXPECT_TRUE(inl.inlineImage);
  EXPECT_EQ(inl.space->family, Family::kDeviceRGB);
  EXPECT_DOUBLE_EQ(inl.ppiX, 1);
  // The path after the inline image is read: the image's data was skipped whole.
  ASSERT_EQ(r.paths.size(), 1u);
  // Had the image's letters been read as page content, they would show up here as unknown
  // operators.
  EXPECT_EQ(res.stats.SkippedOperatorCount(), 0u);
}

TEST(PdfContent, TextCarriesItsFontCodesAndWidthsAsQpdfReadsThem) {
  PdfBuilder b;
  // The contents are no real font. Embedding is expected to follow from the descriptor having a
  // font file, not from that file being readable.
  QPDFObjectHandle fontFile = b.Stream("not really a font");
  QPDFObjectHandle descriptor =
      b.Object("<< /Type /FontDescriptor /FontName /ABCDEF+DejaVuSans /MissingWidth 250 >>");
  descriptor.replaceKey("/FontFile2", fontFile);
  // Two widths from code 65 on cover A and B. C is code 67, past the end, so it has to take the
  // descriptor's MissingWidth of 250.
  QPDFObjectHandle simple = b.Object(
      "<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+DejaVuSans /FirstChar 65 /Widths [500 600] >>");
  simple.replaceKey("/FontDescriptor", descriptor);
  b.Resource("/Font", "/F1", simple);
  // The /W array uses both of its forms: 1 [700 800] gives widths to CIDs 1 and 2 in turn, and 10
  // 20 300 gives 300 to every CID from 10 to 20, which includes 15.
  QPDFObjectHandle cid = b.Object(
      "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Serif /DW 1000 /W [1 [700 800] 10 20 300] "
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> >>");
  // Identity-H reads two bytes for each code and uses the code as the CID, so <0002000F> is two
  // glyphs, 2 and 15.
  QPDFObjectHandle type0 =
      b.Object("<< /Type /Font /Subtype /Type0 /BaseFont /Serif /Encoding /Identity-H >>");
  type0.replaceKey("/DescendantFonts", QPDFObjectHandle::newArray({cid}));
  b.Resource("/Font", "/F2", type0);
  const auto bytes =
      b.Write("BT /F1 12 Tf 10 20 Td 1 Tc (ABC) Tj /F2 10 Tf [<0001> -500 <0002000F>] TJ 3 Tr (x) Tj ET");
  Recording r;
  const PageResult res = Interpret(bytes, &r);
  ASSERT_TRUE(res.ok) << res.reason;
  ASSERT_EQ(r.texts.size(), 3u);
  const TextMark& t = r.texts[0];
  ASSERT_TRUE(t.font);
  // The font as qpdf reads it.
  QPDF q;
  // The written file is opened a second time with qpdf alone, so the expected names do not come
  // from the interpreter. qpdf does not copy the memory it is given, so bytes must outlive q.
  q.processMemoryFile("t", reinterpret_cast<const char*>(bytes.data()), bytes.size());
  QPDFObjectHandle page0 = q.getAllPages()[0];
  QPDFObjectHandle f1 = page0.getKey("/Resources").getKey("/Font").getKey("/F1");
  // The interpreter splits the base font name at the plus sign and drops the leading slash, so the
  // parts are joined again for the comparison.
  EXPECT_EQ("/" + t.font->subsetTag + "+" + t.font->baseName, f1.getKey("/BaseFont").getName());
  EXPECT_EQ("/" + t.font->subtype, f1.getKey("/Subtype").getName());
  EXPECT_TRUE(t.font->embedded);
  EXPECT_EQ(t.fontSize, 12);
  EXPECT_EQ(t.textMatrix.e, 10);
  EXPECT_EQ(t.textMatrix.f, 20);
  ASSERT_EQ(t.glyphs.size(), 3u);
  EXPECT_EQ(t.glyphs[0].code, 65u);
  EXPECT_EQ(t.glyphs[0].width, 500);
  EXPECT_EQ(t.glyphs[1].width, 600);
  EXPECT_EQ(t.glyphs[2].width, 250);  // past the widths: the descriptor's missing width
  // The second glyph starts after the first one's width, 500 thousandths of 12 or 6, plus the
  // character spacing of 1, which makes 7.
  EXPECT_DOUBLE_EQ(t.glyphs[1].x, 500.0 / 1000 * 12 + 1);
  const TextMark& c = r.texts[1];
  ASSERT_TRUE(c.font);
  EXPECT_EQ(c.font->subtype, "Type0");
  EXPECT_EQ(c.font->descendantSubtype, "CIDFontType2");
  EXPECT_FALSE(c.font->embedded);
  ASSERT_EQ(c.glyphs.size(), 3u);
  EXPECT_EQ(c.glyphs[0].code, 1u);
  EXPECT_EQ(c.glyphs[0].width, 700);
  EXPECT_EQ(c.glyphs[1].code, 2u);
  EXPECT_EQ(c.glyphs[1].width, 800);
  EXPECT_EQ(c.glyphs[2].code, 15u);
  EXPECT_EQ(c.glyphs[2].width, 300);
  // The TJ adjustment moves the second glyph: 0.7 * 10 + 1 (spacing) + 0.5 * 10.
  EXPECT_DOUBLE_EQ(c.glyphs[1].x, 7 + 1 + 5);
  // Mode 3 neither fills nor strokes the glyphs, yet the text is still recorded, with its mode, so
  // the receiver decides what to do with it.
  EXPECT_EQ(r.texts[2].renderMode, 3);
}

TEST(PdfContent, TransparencyOverprintGroupsAndSoftMasksComeFromTheGraphicsStates) {
  PdfBuilder b;
  QPDFObjectHandle maskForm =
      b.Stream("0 g 0 0 10 10 re f", "<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] >>");
  // The case of a key decides what it applies to: ca and op concern fills, CA and OP strokes. The
  // paired values differ so that a mix-up would show.
  QPDFObjectHandle gs =
      QPDFObjectHandle::parse("<< /ca 0.5 /CA 0.25 /BM /Multiply /OP true /op false /OPM 1 >>");
  QPDFObjectHandle smask = QPDFObjectHandle::parse("<< /S /Luminosity >>");
  smask.replaceKey("/G", maskForm);
  gs.replaceKey("/SMask", smask);
  b.Resource("/ExtGState", "/GS0", gs);
  b.Resource("/XObject", "/Fm0",
             b.Stream("0 1 0 0 k 0 0 20 20 re f",
                      "<< /Type /XObject /Subtype /Form /BBox [0 0 20 20] /Matrix [1 0 0 1 30 40] "
                      "/Group << /S /Transparency /I true /CS /DeviceCMYK >> >>"));
  // The content gives three paths: one drawn directly under /GS0, one inside the form with the
  // plain state, and one inside the same form drawn under /GS0. They are r.paths 0, 1 and 2, and
  // the two form drawings are groups 0 and 1.
  const auto bytes = b.Write("q /GS0 gs 0 0 10 10 re f Q /Fm0 Do q /GS0 gs /Fm0 Do Q");
  Recording r;
  const PageResult res = Interpret(bytes, &r);
  ASSERT_TRUE(res.ok) << res.reason;
  ASSERT_EQ(r.paths.size(), 3u);
  const StateFacts& s = r.paths[0].state;
  EXPECT_EQ(s.fillAlpha, 0.5);
  EXPECT_EQ(s.strokeAlpha, 0.25);
  EXPECT_EQ(s.blendMode, "Multiply");
  EXPECT_EQ(s.softMask, SoftMask::kLuminosity);
  EXPECT_TRUE(s.overprintStroke);
  EXPECT_FALSE(s.overprintFill);
  EXPECT_EQ(s.overprintMode, 1);
  EXPECT_TRUE(s.Transparent());
  // Restored by Q: the form's path has the plain state.
  EXPECT_FALSE(r.paths[1].state.Transparent());
  ASSERT_EQ(r.groups.size(), 2u);
  // A transparency group drawn under /GS0 is composited with its alpha and blend mode; inside it they
  // start afresh (overprint stays, it is no transparency parameter).
  EXPECT_EQ(r.groups[1].state.fillAlpha, 0.5);
  EXPECT_EQ(r.groups[1].state.blendMode, "Multiply");
  EXPECT_FALSE(r.paths[2].state.Transparent());
  EXPECT_TRUE(r.paths[2].state.overprintStroke);
  const GroupInfo& g = r.groups[0];
  EXPECT_EQ(g.kind, GroupInfo::Kind::kTransparency);
  EXPECT_TRUE(g.isolated);
  EXPECT_FALSE(g.knockout);
  ASSERT_TRUE(g.groupSpace);
  EXPECT_EQ(g.groupSpace->family, Family::kDeviceCMYK);
  // The form's /Matrix moves by 30 and 40. The group reports that matrix, and the path inside has
  // the same shift in its own ctm, checked on the next line.
  EXPECT_EQ(g.matrix.e, 30);
  EXPECT_EQ(r.paths[1].ctm.f, 40);
  // The form's marks sit inside its group, clipped to its box.
  const std::vector<Recording::Kind> kinds = Kinds(r);
  // Six events are enough: the page's own path and the first drawing of the form. The second
  // drawing adds more events after these.
  EXPECT_EQ(std::vector<Recording::Kind>(kinds.begin(), kinds.begin() + 6),
            (std::vector<Recording::Kind>{Recording::Kind::kPath, Recording::Kind::kBeginGroup,
                                          Recording::Kind::kBeginClip, Recording::Kind::kPath,
                                          Recording::Kind::kEndClip, Recording::Kind::kEndGroup}));
}

TEST(PdfContent, ShadingsAndPatterns) {
  PdfBuilder b;
  const char* axial =
      "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] /Extend [true false] /Function << "
      "/FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >>";
  b.Resource("/Shading", "/Sh0", QPDFObjectHandle::parse(axial));
  // A tiling pattern is a stream with content of its own, which is interpreted into a recording
  // for the cell. Its blue rectangle is looked for there and not among the page's paths.
  QPDFObjectHandle tiling = b.Stream("0 0 1 rg 0 0 5 5 re f",
                                     "<< /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep "
                                     "10 /YStep 10 /Matrix [2 0 0 2 0 0] >>");
  b.Resource("/Pattern", "/P0", tiling);
  QPDFObjectHandle shadingPattern = QPDFObjectHandle::parse("<< /PatternType 2 >>");
  shadingPattern.replaceKey("/Shading", QPDFObjectHandle::parse(axial));
  b.Resource("/Pattern", "/P1", shadingPattern);
  // A calculator function as a separation's tint: the tint times 0.5 in magenta.
  QPDFObjectHandle calc =
      b.Stream("{ 0.5 mul 0 0 0 4 1 roll }", "<< /FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1 0 1] >>");
  QPDFObjectHandle sep = QPDFObjectHandle::parse("[/Separation /Gold /DeviceCMYK]");
  sep.appendItem(calc);
  b.Resource("/ColorSpace", "/CS0", sep);
  // The second scn needs no new cs, because the Pattern space stays current until /CS0 replaces
  // it.
  const auto bytes =
      b.Write("/Sh0 sh /Pattern cs /P0 scn 0 0 50 50 re f /P1 scn 0 0 10 10 re f /CS0 cs 1 sc 0 0 1 1 re f");
  Recording r;
  const PageResult res = Interpret(bytes, &r);
  ASSERT_TRUE(res.ok) << res.reason;
  ASSERT_EQ(r.shadings.size(), 1u);
  const Shading& sh = *r.shadings[0].shading;
  EXPECT_EQ(sh.type, 2);
  EXPECT_TRUE(sh.extend[0]);
  EXPECT_FALSE(sh.extend[1]);
  // front and back on an empty list would be undefined, so the test stops here if there are no
  // stops. The first and last stop must match the function at 0 and 1, its C0 and C1.
  ASSERT_FALSE(sh.stops.empty());
  EXPECT_EQ(sh.stops.front().values, (std::vector<double>{1, 0, 0}));
  EXPECT_EQ(sh.stops.back().values, (std::vector<double>{0, 0, 1}));
  ASSERT_EQ(r.paths.size(), 3u);
  const Paint& tiled = r.paths[0].fillPaint;
  ASSERT_EQ(tiled.kind, Paint::Kind::kPattern);
  EXPECT_EQ(tiled.pattern->patternType, 1);
  EXPECT_EQ(tiled.pattern->xStep, 10);
  EXPECT_EQ(tiled.pattern->matrix.a, 2);
  ASSERT_TRUE(tiled.pattern->cell);
  ASSERT_EQ(tiled.pattern->cell->paths.size(), 1u);
  EXPECT_EQ(tiled.pattern->cell->paths[0].fillPaint.values, (std::vector<double>{0, 0, 1}));
  const Paint& shaded = r.paths[1].fillPaint;
  ASSERT_EQ(shaded.kind, Paint::Kind::kPattern);
  EXPECT_EQ(shaded.pattern->patternType, 2);
  ASSERT_TRUE(shaded.pattern->shading);
  const ColorSpace& gold = *r.paths[2].fillPaint.space;
  ASSERT_EQ(gold.alternateAtFull.size(), 4u);
  EXPECT_DOUBLE_EQ(gold.alternateAtFull[1], 0.5);
  EXPECT_EQ(res.stats.SkippedResourceCount(), 0u);
}

TEST(PdfContent, LayersThatAreOffDrawNothingUnlessTheDocumentTurnsThemOn) {
  PdfBuilder b;
  QPDFObjectHandle art = b.Object("<< /Type /OCG /Name (Artwork) >>");
  QPDFObjectHandle notes = b.Object("<< /Type /OCG /Name (Notes) >>");
  QPDFObjectHandle ocp = QPDFObjectHandle::parse("<< /D << /OFF [] >> >>");
  ocp.replaceKey("/OCGs", QPDFObjectHandle::newArray({art, notes}));
  // getKey hands out shared handles, so appending here changes the /OFF array inside ocp. Notes is
  // thereby off by default, while Artwork is on.
  ocp.getKey("/D").getKey("/OFF").appendItem(notes);
  b.Pdf().getRoot().replaceKey("/OCProperties", ocp);
  b.Resource("/Properties", "/oc0", art);
  b.Resource("/Properties", "/oc1", notes);
  // A membership dictionary with the AllOn policy is visible just when both of its layers are on,
  // so switching either one off hides its content.
  QPDFObjectHandle both = QPDFObjectHandle::parse("<< /Type /OCMD /P /AllOn >>");
  both.replaceKey("/OCGs", QPDFObjectHandle::newArray({art, notes}));
  b.Resource("/Properties", "/md", both);
  // The rectangles are 1, 2, 3 and 4 wide, for Artwork, Notes, both together and no layer, so the
  // list of widths tells which of them were drawn.
  const auto bytes = b.Write(
      "/OC /oc0 BDC 0 0 1 1 re f EMC /OC /oc1 BDC 1 g 0 0 2 2 re f EMC /OC /md BDC 0 0 3 3 re f EMC"
      " 0 0 4 4 re f");
  struct Case {
    std::map<std::string, bool> overrides;
    std::vector<double> widths;  // of the rectangles drawn
  } cases[] = {
      {{}, {1, 4}},
      {{{"Notes", true}}, {1, 2, 3, 4}},
      {{{"Artwork", false}}, {4}},
  };
  for (const Case& c : cases) {
    Recording r;
    Options o;
    o.layerOverrides = c.overrides;
    const PageResult res = Interpret(bytes, &r, o);
    ASSERT_TRUE(res.ok) << res.reason;
    std::vector<double> widths;
    // The second segment of a rectangle is the line to x plus the width, and x is 0 in each of
    // them, so this coordinate is the width.
    for (const PathMark& m : r.paths) widths.push_back(m.path[1].pts[0]);
    EXPECT_EQ(widths, c.widths);
  }
  // The state set in hidden content still holds after it (the gray of the Notes layer).
  Recording r;
  Interpret(bytes, &r);
  // The initial fill colour in PDF is black, gray 0. The value 1 can come just from the 1 g inside
  // the hidden Notes content, so hiding skips the painting but not the state changes.
  EXPECT_EQ(r.paths.back().fillPaint.values, std::vector<double>{1});
}

TEST(PdfContent, WhatIsNotHandledIsSkippedAndCounted) {
  PdfBuilder b;
  b.Resource("/XObject", "/Loop",
             b.Stream("/Loop Do 0 0 1 1 re f", "<< /Type /XObject /Subtype /Form /BBox [0 0 9 9] >>"));
  // The form names itself in its own resources.
  const auto bytes0 =
      b.Write("frobnicate 1 2 3 bogus /F9 12 Tf /Im9 Do /CS9 cs 1 2 rg 0 0 1 1 re f /Loop Do Q Q EMC");
  // The file is made in two passes: it is written once, read back so that the form can be found as
  // an object, changed to refer to itself, and written again.
  QPDF q;
  q.processMemoryFile("t", reinterpret_cast<const char*>(bytes0.data()), bytes0.size());
  QPDFObjectHandle page0 = q.getAllPages()[0];
  QPDFObjectHandle loop = page0.getKey("/Resources").getKey("/XObject").getKey("/Loop");
  QPDFObjectHandle res = QPDFObjectHandle::newDictionary();
  res.replaceKey("/XObject", QPDFObjectHandle::newDictionary());
  res.getKey("/XObject").replaceKey("/Loop", loop);
  // The form is an indirect object, so its resources hold a reference to it and the writer does
  // not follow the loop without end.
  loop.getDict().replaceKey("/Resources", res);
  QPDFWriter w(q);
  w.setOutputMemory();
  w.write();
  std::shared_ptr<Buffer> buf = w.getBufferSharedPointer();
  const std::vector<uint8_t> bytes(buf->getBuffer(), buf->getBuffer() + buf->getSize());
  Recording r;
  const PageResult result = Interpret(bytes, &r);
  ASSERT_TRUE(result.ok) << result.reason;
  const Statistics& s = result.stats;
  EXPECT_EQ(s.skippedOperators.at("frobnicate"), 1u);
  EXPECT_EQ(s.skippedOperators.at("bogus"), 1u);
  EXPECT_EQ(s.skippedOperators.at("rg"), 1u);  // two operands for three components
  // Both Q operators at the end of the content have no q before them. They are counted under a key
  // that says why they were skipped, and the page still succeeds.
  EXPECT_EQ(s.skippedOperators.at("Q (without q)"), 2u);
  EXPECT_EQ(s.skippedOperators.at("EMC (without BMC or BDC)"), 1u);
  // The page's Do enters the form and the Do inside it is refused, so this counts 1. The form's
  // rectangle comes after that Do and is still drawn.
  EXPECT_EQ(s.skippedOperators.at("(a form that draws itself)"), 1u);
  // Resources that cannot be found are counted by category and name, without the slashes.
  EXPECT_EQ(s.skippedResources.at("Font F9"), 1u);
  EXPECT_EQ(s.skippedResources.at("XObject Im9"), 1u);
  EXPECT_EQ(s.skippedResources.at("ColorSpace CS9"), 1u);
  // The page's path and the form's path (drawn once: the loop stops at its second level).
  EXPECT_EQ(r.paths.size(), 2u);
}

// Compresses the given number of space characters with zlib at the highest level. One buffer of 1
// MiB is fed in again and again, so the full input does not have to exist in memory. An argument
// of 0 gives an empty result.
std::vector<uint8_t> Deflated(uint64_t zeros) {
  // Zeroing the struct selects zlib's default allocators and leaves avail_in at 0, so the first
  // round of the loop fills the input.
  z_stream z{};
  deflateInit(&z, 9);
  std::vector<uint8_t> in(1 << 20, ' '), out;
  uint8_t chunk[1 << 16];
  for (uint64_t left = zeros; left > 0 || z.avail_in > 0;) {
    if (z.avail_in == 0) {
      const size_t n = size_t(std::min<uint64_t>(left, in.size()));
      z.next_in = in.data();
      z.avail_in = uInt(n);
      left -= n;
    }
    // left has already been reduced by the block just loaded, so the last block is the one sent
    // with Z_FINISH. For 100 MiB that is the hundredth.
    const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    // A full output chunk means deflate may have more to give, so it is called again with the
    // chunk emptied. The loop ends once room is left over, and by then the input block is used up.
    do {
      z.next_out = chunk;
      z.avail_out = sizeof chunk;
      deflate(&z, flush);
      out.insert(out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
    } while (z.avail_out == 0);
    if (flush == Z_FINISH) break;
  }
  deflateEnd(&z);
  return out;
}

TEST(PdfContent, HostileFilesEndAtTheirCapsWithAReason) {
  // A content stream of 100 MB (spaces and one path a megabyte in), Flate-compressed: interpreted up
  // to the cap, then left with the reason.
  {
    PdfBuilder b;
    QPDF& q = b.Pdf();
    std::vector<uint8_t> data = Deflated(uint64_t(100) << 20);
    QPDFObjectHandle content = QPDFObjectHandle::newStream(&q, std::string(data.begin(), data.end()));
    content.getDict().replaceKey("/Filter", QPDFObjectHandle::newName("/FlateDecode"));
    QPDFObjectHandle page =
        q.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 10 10] >>"));
    page.replaceKey("/Contents", q.makeIndirectObject(content));
    q.addPage(page, false);
    QPDFWriter w(q);
    w.setOutputMemory();
    // Without these two settings the writer could decode and recompress the stream. With them the
    // prepared data goes into the file as it is.
    w.setCompressStreams(false);
    w.setDecodeLevel(qpdf_dl_none);
    w.write();
    std::shared_ptr<Buffer> buf = w.getBufferSharedPointer();
    const std::vector<uint8_t> bytes(buf->getBuffer(), buf->getBuffer() + buf->getSize());
    // The file itself stays under 1 MiB, so what reaches the cap below is the inflated size and
    // not the size of the file.
    ASSERT_LT(bytes.size(), size_t(1) << 20);
    Recording r;
    const PageResult res = Interpret(bytes, &r);
    // Reaching the content cap is no failure of the page: the result stays ok, and the reason is
    // found in stats.capped instead of in reason.
    ASSERT_TRUE(res.ok) << res.reason;
    EXPECT_EQ(res.stats.contentBytes, kMaxContentBytes);
    EXPECT_NE(res.stats.capped.find("larger than 32 MiB"), std::string::npos) << res.stats.capped;
  }
  // An object stream that inflates to 200 MB: refused before qpdf reads it, by the facts too.
  {
    const std::vector<uint8_t> bomb = Deflated(uint64_t(200) << 20);
    // The file is put together as text around the compressed data, with /Length taken from its
    // real size. Object 4 is declared as an object stream, so opening the document could mean
    // inflating it.
    std::string text =
        "%PDF-1.5\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
        "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
        "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >> endobj\n"
        "4 0 obj << /Type /ObjStm /N 1 /First 4 /Filter /FlateDecode /Length " +
        std::to_string(bomb.size()) + " >>\nstream\n";
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.insert(bytes.end(), bomb.begin(), bomb.end());
    const std::string end = "\nendstream\nendobj\ntrailer << /Root 1 0 R /Size 5 >>\n%%EOF\n";
    bytes.insert(bytes.end(), end.begin(), end.end());
    std::string why;
    // The same file goes through the stream check, the interpreter and the facts reader. Each has
    // to refuse it, with the same words in its reason.
    EXPECT_FALSE(hostplaced::CheckObjectStreams(bytes, &why));
    EXPECT_NE(why.find("object-stream bomb"), std::string::npos) << why;
    Recording r;
    const PageResult res = Interpret(bytes, &r);
    EXPECT_FALSE(res.ok);
    EXPECT_NE(res.reason.find("object-stream bomb"), std::string::npos) << res.reason;
    EXPECT_FALSE(hostplaced::ReadPdfFacts(bytes, &why));
    EXPECT_NE(why.find("object-stream bomb"), std::string::npos) << why;
  }
  // The same file written with ordinary object streams and a cross-reference stream reads.
  {
    PdfBuilder b;
    const auto bytes = b.Write("0 0 1 1 re f", true);
    // Makes sure the writer really produced an object stream. Without one, the check that follows
    // would pass without having examined anything.
    ASSERT_NE(std::string(bytes.begin(), bytes.end()).find("/ObjStm"), std::string::npos);
    std::string why;
    EXPECT_TRUE(hostplaced::CheckObjectStreams(bytes, &why)) << why;
    Recording r;
    EXPECT_TRUE(Interpret(bytes, &r).ok);
    EXPECT_EQ(r.paths.size(), 1u);
  }
  // A page tree whose kids name the tree itself, and a page that is not there.
  {
    // Object 2 lists itself as its own kid, so a walk that simply follows /Kids would not end. The
    // call must come back with a failure.
    const std::string text =
        "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n2 0 obj << /Type /Pages "
        "/Kids [2 0 R] /Count 1 >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n";
    Recording r;
    EXPECT_FALSE(Interpret(std::vector<uint8_t>(text.begin(), text.end()), &r).ok);
    PdfBuilder b;
    const auto bytes = b.Write("0 0 1 1 re f");
    Recorder recorder(r);
    // The page argument counts from 0 and the message from 1, so asking for 3 is reported as page
    // 4.
    const PageResult res = InterpretPage(bytes, 3, {}, recorder);
    EXPECT_FALSE(res.ok);
    EXPECT_EQ(res.reason, "the PDF has 1 page; page 4 is not there");
  }
}

TEST(PdfPageDrawing, SumsUpTheColoursSpotsAndImagesOfThePage) {
  PdfBuilder b;
  b.Resource(
      "/ColorSpace", "/CS0",
      QPDFObjectHandle::parse("[/Separation /Gold /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] "
                              "/C1 [0 0.2 1 0] /N 1 >>]"));
  b.Resource(
      "/XObject", "/Im0",
      b.Stream(std::string(30 * 10 * 3, '\x10'),
               "<< /Subtype /Image /Width 30 /Height 10 /ColorSpace /DeviceRGB /BitsPerComponent 8 >>"));
  // The image is 30 by 10 pixels on a square of 72 points, one inch each way, which gives the 30
  // and 10 pixels per inch expected below.
  const auto bytes = b.Write("/CS0 cs 1 sc 0 0 1 1 re f q 72 0 0 72 0 0 cm /Im0 Do Q 0.5 g 0 0 1 1 re f");
  const hostplaced::PdfPageDrawing d = hostplaced::DrawPdfPage(bytes, 0, {});
  ASSERT_TRUE(d.result.ok) << d.result.reason;
  EXPECT_EQ(d.colorCode, 0x02);  // RGB (the image) over gray; the separation is a spot
  EXPECT_EQ(d.spots, std::vector<std::string>{"Gold"});
  // Nothing on this page uses an ICC-based space, so no profile of its own is reported.
  EXPECT_FALSE(d.ownProfiles);
  EXPECT_TRUE(d.hasImages);
  EXPECT_DOUBLE_EQ(d.minPpiX, 30);
  EXPECT_DOUBLE_EQ(d.minPpiY, 10);
  // The samples are kept for the drawing.
  ASSERT_EQ(d.marks.images.size(), 1u);
  // The pointer is asserted before its size is read. The size is 30 by 10 pixels of three bytes,
  // 900 in all.
  ASSERT_TRUE(d.marks.images[0].samples);
  EXPECT_EQ(d.marks.images[0].samples->size(), 900u);
}

}  // namespace
