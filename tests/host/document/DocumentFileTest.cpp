// The .qdoc reader's refusals, its defaults and the writer's round trip.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "DocumentTestSupport.h"
#include "document/DocumentFile.h"

namespace {

using doctest::ReadFixture;

struct Refusal {
  const char* fixture;
  const char* message;
};

class DocumentFileRefusal : public testing::TestWithParam<Refusal> {};

TEST_P(DocumentFileRefusal, NamesThePlaceAndTheFault) {
  // A broken file is refused with one message naming where in the file the fault lies.
  const Refusal& r = GetParam();
  std::string text = ReadFixture(std::string(r.fixture) + ".qdoc");
  ASSERT_FALSE(text.empty()) << r.fixture;
  qdoc::DocumentFile doc;
  doc.name = "left over";
  qdoc::ParseResult result = qdoc::ParseDocumentFile(text, &doc);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.message, r.message) << r.fixture;
  EXPECT_EQ(doc, qdoc::DocumentFile{}) << "a refused file leaves nothing behind";
}

#define QD_CHILDREN8 \
  "/children/0/children/0/children/0/children/0/children/0/children/0/children/0/children/0"
constexpr const char* kDeepNestingMessage = "/spreads/0/items/0" QD_CHILDREN8 QD_CHILDREN8 QD_CHILDREN8
    QD_CHILDREN8 QD_CHILDREN8 QD_CHILDREN8 QD_CHILDREN8 QD_CHILDREN8 ": items nest deeper than 64 levels";

const Refusal kRefusals[] = {
    {"bad-json",
     "/: not JSON: parse error at line 2, column 1: syntax error while parsing object key - unexpected end "
     "of input; expected string literal"},
    {"not-object", "/: expected an object, got an array"},
    {"wrong-format", "/format: expected \"quill-document\", got \"other\""},
    {"wrong-version", "/version: version 2 is not supported (this host reads 1)"},
    {"unknown-top-key", "/spredas: unknown key"},
    {"duplicate-key", "/spreads/0/pages/1/width: the key appears twice in one object"},
    {"no-spreads", "/: missing key \"spreads\""},
    {"empty-spreads", "/spreads: a document needs at least one spread"},
    {"page-too-wide", "/preferences/pageWidth: 20000 is out of range (1 to 15552)"},
    {"bleed-negative", "/preferences/bleed/top: -1 is out of range (0 to 432)"},
    {"bleed-string", "/preferences/bleed/inside: expected a number, got \"9pt\""},
    {"fill-number", "/spreads/1/items/3/fill: expected a swatch name, got 12"},
    {"fill-unknown-swatch", "/spreads/0/items/0/fill: no swatch is named \"Red\""},
    {"swatch-values-count", "/swatches/0/values: expected an array of 3 numbers for rgb, got an array"},
    {"swatch-value-range", "/swatches/0/values/3: 101 is out of range (0 to 100)"},
    {"swatch-twice", "/swatches/1/name: swatch \"Red\" is defined twice"},
    {"layer-unknown", "/spreads/0/items/0/layer: no layer is named \"Text\""},
    {"nested-layer", "/spreads/0/items/0/children/0/layer: nested items live on the layer of their parent"},
    {"no-layers", "/layers: a document needs at least one layer"},
    {"item-unknown-key", "/spreads/0/items/0/colour: unknown key"},
    {"item-bad-kind",
     "/spreads/0/items/0/kind: expected one of \"rectangle\", \"oval\", \"polygon\", \"line\", \"group\", "
     "\"textFrame\", \"graphicFrame\", \"image\", \"pdf\", \"eps\", got \"circle\""},
    {"bounds-reversed", "/spreads/0/items/0/bounds: left must not exceed right nor top exceed bottom"},
    {"singular-transform", "/spreads/0/items/0/transform: the matrix cannot be inverted"},
    {"empty-group", "/spreads/0/items/0: a group holds at least one item"},
    {"image-outside-frame", "/spreads/0/items/0/kind: a placed graphic sits inside a graphic frame"},
    {"frame-holds-oval",
     "/spreads/0/items/0/children/0/kind: a graphic frame holds an image, a PDF or an EPS"},
    {"dangling-link", "/spreads/0/items/0/children/0/link: no link has the id \"b\""},
    {"link-placed-twice",
     "/spreads/0/items/1/children/0/link: link \"a\" is already placed at "
     "/spreads/0/items/0/children/0/link"},
    {"link-path-and-url", "/links/0: a link names exactly one of \"path\" and \"url\""},
    {"link-parent-cycle", "/links/0/parent: the parents of link \"a\" form a cycle"},
    {"link-bad-time",
     "/links/0/modified: expected a UTC time such as \"2026-01-02T03:04:05Z\", got \"2026-02-30T00:00:00Z\""},
    {"master-cycle", "/masters/0/basedOn: master spread \"A-Master\" is based on itself"},
    {"page-unknown-master", "/spreads/0/pages/0/master: no master spread is named \"A-Master\""},
    {"page-width-only", "/spreads/0/pages/0: a page gives both \"width\" and \"height\" or neither"},
    {"too-many-pages", "/spreads/0/pages: a spread holds 1 to 10 pages, got 11"},
    {"duplicate-uid", "/spreads/0/pages/0/uid: UID 40 is already used at /spreads/0/uid"},
    {"story-unknown", "/spreads/0/items/0/story: no story has the id \"s9\""},
    {"plugin-bad-base64", "/pluginObjects/0/implementations/0/data: expected base64 text, got \"AAB\""},
    {"addin-dangling-uid", "/addIns/0/uid: no object of this file has UID 77"},
    {"link-bad-facts",
     "/links/0/facts/colorSpace: expected one of \"Gray\", \"RGB\", \"CMYK\", \"Lab\", \"Indexed\", got "
     "\"YCC\""},
    {"layer-uids-count", "/spreads/0/layerUids: expected one UID per layer (2), got 1"},
    {"ink-uid-unknown", "/inkUids/Gold: no ink is named \"Gold\""},
    {"ink-unknown", "/spreads/0/items/0/children/0/inks/1: no ink is named \"Gold\""},
    // Item 65 levels down: the top-level item and 64 nested children.
    {"deep-nesting", kDeepNestingMessage},
};

INSTANTIATE_TEST_SUITE_P(Fixtures, DocumentFileRefusal, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<Refusal>& info) {
                           std::string n = info.param.fixture;
                           for (char& c : n) c = c == '-' ? '_' : c;
                           return n;
                         });

TEST(DocumentFile, MinimalFileTakesTheDefaults) {
  // A file with one empty page gets a US Letter portrait page, one layer and no bleed.
  qdoc::DocumentFile doc;
  ASSERT_TRUE(qdoc::ParseDocumentFile(ReadFixture("minimal.qdoc"), &doc).ok);
  EXPECT_EQ(doc.preferences.pageWidth, 612.0);
  EXPECT_EQ(doc.preferences.pageHeight, 792.0);
  EXPECT_EQ(doc.preferences.orientation, qdoc::Orientation::kPortrait);
  EXPECT_EQ(doc.preferences.bleed, qdoc::Sides{});
  ASSERT_EQ(doc.layers.size(), 1u);
  EXPECT_EQ(doc.layers[0].name, "Layer 1");
  EXPECT_TRUE(doc.layers[0].visible);
  EXPECT_TRUE(doc.layers[0].printable);
  ASSERT_EQ(doc.spreads.size(), 1u);
  EXPECT_EQ(doc.spreads[0].pages.size(), 1u);
}

TEST(DocumentFile, FullFileReadsEveryField) {
  // The values of a rich file arrive where they belong.
  qdoc::DocumentFile doc;
  qdoc::ParseResult r = qdoc::ParseDocumentFile(ReadFixture("full.qdoc"), &doc);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(doc.name, "Brochure");
  EXPECT_EQ(doc.preferences.bleed.outside, 8.504);
  EXPECT_EQ(doc.preferences.slug.bottom, 36.0);
  EXPECT_TRUE(doc.preferences.facingPages);
  EXPECT_EQ(doc.units.horizontal, qdoc::Unit::kMillimeters);
  ASSERT_EQ(doc.masters.size(), 2u);
  EXPECT_EQ(doc.masters[1].basedOn, "A-Master");
  const qdoc::Item& frame = doc.spreads[0].items[1];
  EXPECT_EQ(frame.kind, qdoc::ItemKind::kGraphicFrame);
  EXPECT_EQ(frame.transform, (qdoc::Matrix{1, 0, 0, 1, 36, 200}));
  ASSERT_EQ(frame.children.size(), 1u);
  EXPECT_EQ(frame.children[0].link, "photo");
  EXPECT_EQ(doc.spreads[1].items[0].blendMode, qdoc::BlendMode::kMultiply);
  EXPECT_TRUE(doc.spreads[1].items[0].children[1].nonPrinting);
  EXPECT_EQ(doc.spreads[1].pages[1].width, 400.0);
  ASSERT_EQ(doc.links.size(), 4u);
  EXPECT_EQ(doc.links[0].modified, 1772360430);
  EXPECT_EQ(doc.links[2].parent, "ad");
  EXPECT_EQ(doc.links[0].facts.colorSpace, "RGB");
  EXPECT_EQ(doc.links[0].facts.ppiX, 300.0);
  EXPECT_EQ(doc.links[1].facts.neededFonts, std::vector<std::string>{"Lost Sans Bold"});
  EXPECT_EQ(doc.links[3].urlState, qdoc::UrlState::kInaccessible);
  ASSERT_EQ(doc.foreign.size(), 1u);
  EXPECT_EQ(doc.foreign[0].images[0].data, (std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 0xFF}));
  EXPECT_EQ(doc.addIns[0].target, qdoc::AddInData::Target::kWorkspace);
}

// Reads `text` both ways and expects the same answer: ok, message and document.
void ExpectBothRoadsAgree(const std::string& text, const std::string& what) {
  qdoc::DocumentFile fast, reference;
  const qdoc::ParseResult f = qdoc::ParseDocumentFile(text, &fast);
  const qdoc::ParseResult r = qdoc::ParseDocumentFileWithReferenceReader(text, &reference);
  EXPECT_EQ(f.ok, r.ok) << what;
  EXPECT_EQ(f.message, r.message) << what;
  EXPECT_TRUE(fast == reference) << what;
}

TEST(DocumentFile, TheFastRoadAnswersAsTheReferenceReaderForEveryFixture) {
  // Every document the tests, the fuzz corpus and the examples hold, good and bad, is read alike by
  // the fast road and the reference reader.
  namespace fs = std::filesystem;
  const fs::path source(QUILL_SOURCE_DIR);
  int read = 0;
  for (const fs::path& folder : {fs::path(QUILL_TEST_DIR) / "fixtures", source / "tests/fuzz/corpus",
                                 source / "examples", source / "examples/book", source / "examples/brochure"}) {
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (!entry.is_regular_file() || entry.path().extension() != ".qdoc") continue;
      ExpectBothRoadsAgree(doctest::ReadText(entry.path()), entry.path().string());
      ++read;
    }
  }
  EXPECT_GT(read, 40);
}

TEST(DocumentFile, TheFastRoadAgreesWhereTheJsonReadersDiffer) {
  // Table: texts where simdjson and the reference JSON reader part ways (numbers beyond 64 bits or
  // below a double's range, a byte-order mark, a repeated key, a nul after the text, escapes); each
  // is read alike on both roads.
  const std::string minimal = doctest::ReadFixture("minimal.qdoc");
  auto with = [&](const std::string& member) {
    return "{" + member + ", " + minimal.substr(minimal.find('{') + 1);
  };
  const std::string cases[] = {
      with(R"("uid": 123456789012345678901234567890)"),
      with(R"("uid": -9223372036854775809)"),
      with(R"("uid": 18446744073709551615)"),
      with(R"("uid": -0)"),
      with(R"("name": "tiny", "preferences": {"pageWidth": 1e-400})"),
      with(R"("preferences": {"pageWidth": 1e400})"),
      with(R"("name": "a\u0000b\ud83d\ude00")"),
      with(R"("name": "\ud800")"),
      with(R"("name": "x", "name": "y")"),
      "\xEF\xBB\xBF" + minimal,
      minimal + std::string(1, '\0'),
      minimal + " x",
  };
  for (const std::string& text : cases) ExpectBothRoadsAgree(text, text.substr(0, 80));
}

TEST(DocumentFile, Base64RoundTripsAndRefusesNonCanonicalText) {
  // Stream images survive base64 exactly; malformed or non-canonical text is refused.
  std::vector<uint8_t> bytes{0, 0xFF, 0x10, 0x80, 0x7F};
  EXPECT_EQ(qdoc::EncodeBase64(bytes), "AP8QgH8=");
  std::vector<uint8_t> out;
  ASSERT_TRUE(qdoc::DecodeBase64("AP8QgH8=", &out));
  EXPECT_EQ(out, bytes);
  EXPECT_TRUE(qdoc::DecodeBase64("", &out));
  EXPECT_TRUE(out.empty());
  for (const char* bad : {"AP8", "AP8QgH9=", "A===", "AP8*gH8=", "=AAA"}) {
    EXPECT_FALSE(qdoc::DecodeBase64(bad, &out)) << bad;
  }
}

}  // namespace
