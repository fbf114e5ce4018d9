// The .qdoc reader's refusals, its defaults and the writer's round trip.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "DocumentTestSupport.h"
#include "document/DocumentFile.h"

namespace {

using doctest::ReadFixture;

// One row of the fixture table. Both pointers refer to string literals, so the rows stay valid for
// the whole run. The fixture is given without its extension because the same word also becomes the
// test's name.
struct Refusal {
  const char* fixture;
  const char* message;
};

// Carries no state of its own; it exists so that gtest runs the body below as a separate test per
// row of kRefusals, and one broken row leaves the others to run.
class DocumentFileRefusal : public testing::TestWithParam<Refusal> {};

TEST_P(DocumentFileRefusal, NamesThePlaceAndTheFault) {
  // A broken file is refused with one message naming where in the file the fault lies.
  const Refusal& r = GetParam();
  std::string text = ReadFixture(std::string(r.fixture) + ".qdoc");
  // An empty text ends the case here under the fixture's name. Parsed anyway, it would show up as
  // a confusing mismatch between two parser messages.
  ASSERT_FALSE(text.empty()) << r.fixture;
  qdoc::DocumentFile doc;
  // The name is set beforehand so that the last check can tell a cleared document from an
  // untouched one. Without it, a parser that returned early and never wrote to the output would
  // pass.
  doc.name = "left over";
  qdoc::ParseResult result = qdoc::ParseDocumentFile(text, &doc);
  EXPECT_FALSE(result.ok);
  // The whole text is compared, not a fragment, so rewording a parser message means changing its
  // row here too.
  EXPECT_EQ(result.message, r.message) << r.fixture;
  EXPECT_EQ(doc, qdoc::DocumentFile{}) << "a refused file leaves nothing behind";
}

// Eight steps down the item tree. It is a macro because adjacent string literals join at compile
// time, which keeps the long path below a plain constant with nothing to build at run time.
#define QD_CHILDREN8 \
  "/children/0/children/0/children/0/children/0/children/0/children/0/children/0/children/0"
// The macro stands here 8 times with 8 steps each, which makes 64 "/children/0" below the
// top-level item. The path therefore names the first item past the limit, not the deepest one
// allowed.
constexpr const char* kDeepNestingMessage = "/spreads/0/items/0" QD_CHILDREN8 QD_CHILDREN8 QD_CHILDREN8
    QD_CHILDREN8 QD_CHILDREN8 QD_CHILDREN8 QD_CHILDREN8 QD_CHILDREN8 ": items nest deeper than 64 levels";

// A message is a JSON pointer, a colon and the fault, with "/" standing for the root. An unknown
// key is named by its own path ("/spredas"), while a missing one is reported at the object that
// lacks it ("/: missing key"). Fixture names must stay unique, since test names are made from
// them.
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
                           // gtest takes only letters, digits and underscores in a parameter's
                           // name, so "bad-json" runs as "bad_json". Names that differ only in "-"
                           // against "_" would collide.
                           std::string n = info.param.fixture;
                           for (char& c : n) c = c == '-' ? '_' : c;
                           return n;
                         });

// A document with one spread holding `items` (JSON text of an items array's contents) and the given
// top-level members (JSON text, each ending in a comma).
std::string Document(const std::string& items, const std::string& members = "") {
  // The members are pasted directly before "spreads", which is why they must bring their own
  // trailing comma. Empty items give a valid empty array, and the page is "{}", so it takes its
  // size from the defaults.
  return R"({"format":"quill-document","version":1,)" + members + R"("spreads":[{"pages":[{}],"items":[)" + items +
         "]}]}";
}

// Owns its strings, unlike Refusal, because many inputs and some messages are put together at run
// time from temporaries.
struct TextCase {
  std::string text;
  std::string message;
};

// Uses EXPECT checks throughout, so a failing case does not hide the ones after it.
void ExpectRefusals(const std::vector<TextCase>& cases) {
  for (const TextCase& c : cases) {
    // Names the failing input in gtest's output. It is cut at 200 characters because some inputs
    // run to 100000.
    SCOPED_TRACE(c.text.size() > 200 ? c.text.substr(0, 200) + "..." : c.text);
    // A fresh document per case keeps one case from affecting the next. As it starts out at its
    // defaults, the comparison below catches a parser that fills in some fields and then refuses
    // the file.
    qdoc::DocumentFile doc;
    qdoc::ParseResult r = qdoc::ParseDocumentFile(c.text, &doc);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, c.message);
    EXPECT_EQ(doc, qdoc::DocumentFile{});
  }
}

TEST(DocumentFile, NumbersOutOfRangeAreRefusedAtTheirPlace) {
  // A number no double holds, a whole number past 64 bits and UIDs past what a database gives out
  // are load errors naming their JSON pointer, never exceptions.
  const std::string rect = R"({"kind":"rectangle","bounds":[0,0,10,10]})";
  // The limits are probed from several sides. 2147483648 is the first UID past the largest
  // allowed, 2147483647. 18446744073709551615 still fits an unsigned 64-bit integer, so it gets
  // the field's own range message, while the 30-digit number gets the one about 64 bits. The 2000
  // nested brackets pass the 1024-level limit, and the path in that message is itself cut short.
  ExpectRefusals({
      {"8e504", "/: the number 8e504 is out of range (a double cannot hold it)"},
      {Document(R"({"kind":"rectangle","bounds":[0,0,1e400,10]})"),
       "/spreads/0/items/0/bounds/2: the number 1e400 is out of range (a double cannot hold it)"},
      {Document(rect, R"("preferences":{"pageWidth":-1e400},)"),
       "/preferences/pageWidth: the number -1e400 is out of range (a double cannot hold it)"},
      {Document(rect + "," + R"({"kind":"oval","uid":123456789012345678901234567890,"bounds":[0,0,1,1]})"),
       "/spreads/0/items/1/uid: the whole number 123456789012345678901234567890 is out of range (it needs more "
       "than 64 bits)"},
      {Document(R"({"kind":"rectangle","uid":4294967290,"bounds":[0,0,10,10]})"),
       "/spreads/0/items/0/uid: 4294967290 is out of range (2 to 2147483647)"},
      {Document(R"({"kind":"rectangle","uid":2147483648,"bounds":[0,0,10,10]})"),
       "/spreads/0/items/0/uid: 2147483648 is out of range (2 to 2147483647)"},
      {Document(rect, R"("inkUids":{"Process Cyan":4294967295},)"),
       "/inkUids/Process Cyan: 4294967295 is out of range (2 to 2147483647)"},
      {Document(rect, R"("links":[{"id":"a","path":"a.png","size":18446744073709551615}],)"),
       "/links/0/size: 18446744073709551615 is out of range (0 to 9223372036854775807)"},
      {Document(rect, R"("links":[{"id":"a","path":"a.png","facts":{"bitsPerChannel":3}}],)"),
       "/links/0/facts/bitsPerChannel: 3 is not 1, 2, 4, 8, 16 or 32"},
      {std::string(2000, '[') + std::string(2000, ']'),
       "/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/...: values nest deeper than 1024 levels"},
  });
}

TEST(DocumentFile, KeysGivenTwiceAreRefusedEverywhere) {
  // JSON readers keep the last of two equal keys; the file would not mean what one writer meant.
  const std::string rect = R"({"kind":"rectangle","bounds":[0,0,10,10]})";
  // Equal values do not excuse a repeated key: "version" is 1 both times and "fill" is null both
  // times, yet both are refused. In the last case the file also holds 1e999, which no double can
  // hold, but the repeated key is what gets reported.
  ExpectRefusals({
      {R"({"format":"quill-document","version":1,"version":1,"spreads":[{"pages":[{}]}]})",
       "/version: the key appears twice in one object"},
      {Document(R"({"kind":"rectangle","bounds":[0,0,10,10],"fill":null,"fill":null})"),
       "/spreads/0/items/0/fill: the key appears twice in one object"},
      {Document(rect, R"("inkUids":{"Process Cyan":5,"Process Cyan":6},)"),
       "/inkUids/Process Cyan: the key appears twice in one object"},
      {Document(rect, R"("pluginObjects":[{"uid":9,"class":81234,"implementations":[{"id":1,"id":2,"data":""}]}],)"),
       "/pluginObjects/0/implementations/0/id: the key appears twice in one object"},
      // A file that the fast reader refuses for another reason is still read for the place.
      {R"({"a":{"b":1,"b":2},"c":1e999})", "/a/b: the key appears twice in one object"},
  });
}

TEST(DocumentFile, SwatchKindsTakeTheirOwnKeysAndNameWhatExists) {
  // Registration, mixed inks and gradients are checked as strictly as colours: each kind's keys
  // only, ranges, counts, order, and names of inks and swatches that exist and fit.
  const std::string rect = R"({"kind":"rectangle","bounds":[0,0,10,10]})";
  // Ends in a comma so that the swatch under test can follow directly. That swatch then has index
  // 1, which is why paths after this prefix begin with "/swatches/1". Being a spot colour, it also
  // makes the ink "Gold" exist; without it the same ink name is refused as unknown.
  const std::string spot = R"({"name":"Gold","model":"cmyk","values":[0,20,90,10],"spot":true},)";
  const std::string cyan = R"({"name":"Cyan","model":"cmyk","values":[100,0,0,0]},)";
  // Wraps a swatch list as a top-level member, adding the comma that Document() needs. The
  // rectangle is there only to make an ordinary document and names no swatch, so the fault can lie
  // only in the list.
  const auto swatches = [&](const std::string& list) {
    return Document(rect, R"("swatches":[)" + list + "],");
  };
  // Where an input breaks more than one rule, the message shows which is checked first: the
  // "conic" gradient also has an empty stop list, but its type is reported. Faults that concern
  // one stop carry its index, while the clash between spot and RGB stops is reported on the whole
  // "stops" array.
  ExpectRefusals({
      {swatches(R"({"name":"R","kind":"registration","model":"cmyk"})"),
       "/swatches/0/model: a registration swatch has no \"model\""},
      {swatches(R"({"name":"R","kind":"registration"},{"name":"S","kind":"registration"})"),
       "/swatches/1/kind: swatch \"R\" is already the registration colour"},
      {swatches(R"({"name":"R","kind":"spot"})"),
       "/swatches/0/kind: expected one of \"color\", \"registration\", \"mixedInk\", \"gradient\", got "
       "\"spot\""},
      {swatches(R"({"name":"M","kind":"mixedInk","inks":[]})"),
       "/swatches/0/inks: expected an array of 1 to 32 inks, got an array"},
      {swatches(R"({"name":"M","kind":"mixedInk","inks":[{"name":"Gold"}]})"),
       "/swatches/0/inks/0/name: no ink is named \"Gold\""},
      {swatches(spot + R"({"name":"M","kind":"mixedInk","inks":[{"name":"Gold"},{"name":"Gold","tint":5}]})"),
       "/swatches/1/inks/1/name: ink \"Gold\" is mixed in twice"},
      {swatches(spot + R"({"name":"M","kind":"mixedInk","inks":[{"name":"Gold","tint":101}]})"),
       "/swatches/1/inks/0/tint: 101 is out of range (0 to 100)"},
      {swatches(R"({"name":"M","kind":"mixedInk","inks":[{"name":"Process Cyan"}]})"),
       "/swatches/0/inks/0/name: a mixed ink mixes spot inks; \"Process Cyan\" is a process ink"},
      {swatches(spot + R"({"name":"M","kind":"mixedInk","values":[1,2,3],"inks":[{"name":"Gold"}]})"),
       "/swatches/1/values: expected an array of 4 numbers for cmyk, got an array"},
      {swatches(cyan + R"({"name":"G","kind":"gradient","stops":[{"swatch":"Cyan","position":0}]})"),
       "/swatches/1/stops: expected an array of 2 to 256 stops, got an array"},
      {swatches(
           cyan +
           R"({"name":"G","kind":"gradient","stops":[{"swatch":"Cyan","position":50},{"swatch":"Cyan","position":10}]})"),
       "/swatches/1/stops/1/position: stops go in order of position"},
      {swatches(
           cyan +
           R"({"name":"G","kind":"gradient","stops":[{"swatch":"Cyan"},{"swatch":"Cyan","position":10}]})"),
       "/swatches/1/stops/0: missing key \"position\""},
      {swatches(
           cyan +
           R"({"name":"G","kind":"gradient","stops":[{"swatch":"Cyan","position":0},{"swatch":"Blue","position":10}]})"),
       "/swatches/1/stops/1/swatch: no swatch is named \"Blue\""},
      {swatches(
           R"({"name":"R","kind":"registration"},)" + cyan +
           R"({"name":"G","kind":"gradient","stops":[{"swatch":"Cyan","position":0},{"swatch":"R","position":10}]})"),
       "/swatches/2/stops/1/swatch: a gradient stop is a colour swatch, not a registration"},
      {swatches(
           cyan + R"({"name":"W","model":"rgb","values":[255,255,255]},)" +
           R"({"name":"G","kind":"gradient","stops":[{"swatch":"Cyan","position":0},{"swatch":"W","position":10}]})"),
       "/swatches/2/stops/1/swatch: the process stops of a gradient share one colour model"},
      {swatches(
           spot + R"({"name":"W","model":"rgb","values":[255,255,255]},)" +
           R"({"name":"G","kind":"gradient","stops":[{"swatch":"Gold","position":0},{"swatch":"W","position":10}]})"),
       "/swatches/2/stops: a gradient with spot stops takes CMYK process stops only"},
      {swatches(cyan + R"({"name":"G","kind":"gradient","type":"conic","stops":[]})"),
       "/swatches/1/type: expected one of \"linear\", \"radial\", got \"conic\""},
      {swatches(cyan + R"({"name":"G","kind":"gradient","values":[1,2,3,4]})"),
       "/swatches/1/values: a gradient swatch has no \"values\""},
      {Document(R"({"kind":"rectangle","bounds":[0,0,10,10],"knockout":true})"),
       "/spreads/0/items/0/knockout: only groups knock out"},
  });
}

TEST(DocumentFile, SwatchKindsAndKnockoutReadAndWriteBack) {
  qdoc::DocumentFile doc;
  qdoc::ParseResult r = qdoc::ParseDocumentFile(ReadFixture("swatch-kinds.qdoc"), &doc);
  ASSERT_TRUE(r.ok) << r.message;
  // Stops the test here if the count is wrong, since indexes 4 to 7 are read below.
  ASSERT_EQ(doc.swatches.size(), 8u);
  EXPECT_EQ(doc.swatches[4].kind, qdoc::SwatchKind::kRegistration);
  // These four values come from the reader: a registration swatch is written with a name and a
  // kind only, as the check on the written JSON further down shows.
  EXPECT_EQ(doc.swatches[4].values, (std::vector<double>{100, 100, 100, 100}));
  const qdoc::Swatch& mix = doc.swatches[5];
  EXPECT_EQ(mix.kind, qdoc::SwatchKind::kMixedInk);
  EXPECT_EQ(mix.values, (std::vector<double>{20, 0, 0, 0}));
  EXPECT_EQ(mix.mixedInks, (std::vector<qdoc::Swatch::InkPart>{{"Orange", 40}, {"Varnish", 100}}));
  const qdoc::Swatch& glow = doc.swatches[7];
  EXPECT_EQ(glow.gradientType, qdoc::GradientType::kRadial);
  EXPECT_EQ(glow.stops, (std::vector<qdoc::Swatch::Stop>{{"Orange", 0, 100}, {"Yellow", 60, 50}}));
  EXPECT_EQ(doc.swatches[6].gradientType, qdoc::GradientType::kLinear);
  ASSERT_EQ(doc.spreads[0].items.size(), 3u);
  EXPECT_TRUE(doc.spreads[0].items[2].knockout);
  EXPECT_FALSE(doc.spreads[0].items[0].knockout);
  // Written and read again, nothing changes.
  const std::string text = qdoc::WriteDocumentFile(doc);
  // Read into a new document, so that equality with the first proves the text carried everything
  // and nothing was left from the earlier read.
  qdoc::DocumentFile again;
  r = qdoc::ParseDocumentFile(text, &again);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(again, doc);
  // Parsed as plain JSON because comparing documents cannot show which keys were written: a value
  // left out and then filled in again by the reader would look the same.
  const nlohmann::json written = nlohmann::json::parse(text);
  // Compares the whole object, so an extra key such as "values" or "model" would fail the test.
  EXPECT_EQ(written["swatches"][4], (nlohmann::json{{"name", "Marks"}, {"kind", "registration"}}))
      << "the registration colour's stand-in values are not written";
  // Swatch 6 is the linear gradient, and its type is written out explicitly.
  EXPECT_EQ(written["swatches"][6].count("type"), 1u);
}

TEST(DocumentFile, MessagesQuoteShortEscapedExcerpts) {
  // Names and keys of the file reach a message cut short and with control characters escaped, so a
  // huge or hostile text cannot make a huge message or move a terminal's cursor.
  const std::string rect = R"({"kind":"rectangle","bounds":[0,0,10,10]})";
  // Far longer than the 40 characters a message may quote, so the expected text ends in "..."
  // after 40 of them.
  const std::string longKey(100000, 'k');
  ExpectRefusals({
      {Document(rect, "\"" + longKey + "\":1,"), "/" + std::string(40, 'k') + "...: unknown key"},
      {Document(rect, R"("\u001b[2J\r":1,)"), "/\\e[2J\\r: unknown key"},
      {Document(R"({"kind":"rectangle","bounds":[0,0,10,10],"fill":"Red\nAlert"})"),
       "/spreads/0/items/0/fill: no swatch is named \"Red\\nAlert\""},
      {Document(R"({"kind":"rectangle","bounds":[0,0,10,10],"fill":")" + std::string(5000, 'x') + "\"}"),
       "/spreads/0/items/0/fill: no swatch is named \"" + std::string(40, 'x') + "...\""},
      {"{\"" + std::string(100000, 'x'),
       "/: not JSON: parse error at line 1, column 100003: syntax error while parsing object key - invalid "
       "string: missing closing quote; last read: '\"" + std::string(39, 'x') + "...'; expected string literal"},
  });
}

TEST(DocumentFile, BoundsAndMatricesAreCheckedWholeThenNumberByNumber) {
  // An array of the wrong length or kind is refused whole, before any of its numbers; then the first
  // number that is no coordinate is named by its index.
  const auto item = [](const std::string& geometry) {
    return Document(R"({"kind":"rectangle",)" + geometry + "}");
  };
  // Several inputs hold two faults to pin down the order. The five-element bounds also begin with
  // "a", but the length is reported. In [0,0,2000000,true] index 2 is named before the boolean at
  // index 3, and in the transform index 4 comes before the null at index 5.
  ExpectRefusals({
      {item(R"("bounds":[0,0,10])"),
       "/spreads/0/items/0/bounds: expected [left, top, right, bottom], got an array"},
      {item(R"("bounds":["a",0,10,10,5])"),
       "/spreads/0/items/0/bounds: expected [left, top, right, bottom], got an array"},
      {item(R"("bounds":7)"), "/spreads/0/items/0/bounds: expected [left, top, right, bottom], got 7"},
      {item(R"("bounds":[0,"x",10,10])"), "/spreads/0/items/0/bounds/1: expected a number, got \"x\""},
      {item(R"("bounds":[0,0,2000000,true])"),
       "/spreads/0/items/0/bounds/2: 2000000 is out of range (-1e+06 to 1e+06)"},
      {item(R"("bounds":[0,0,10,10],"transform":[1,0,0,1,0])"),
       "/spreads/0/items/0/transform: expected [a, b, c, d, tx, ty], got an array"},
      {item(R"("bounds":[0,0,10,10],"transform":[1,0,0,1,-3000000,null])"),
       "/spreads/0/items/0/transform/4: -3000000 is out of range (-1e+06 to 1e+06)"},
  });
  qdoc::DocumentFile doc;
  // The accepted counterpart: 1000000 and -1000000 lie exactly on the limits, so the range
  // includes its ends. The matrix has determinant 2 * -1 - 0 * 0.5 = -2, so it can be inverted and
  // passes that check as well.
  const qdoc::ParseResult r = qdoc::ParseDocumentFile(
      item(R"("bounds":[-5,0.25,10,1000000],"transform":[2,0,0.5,-1,-1000000,3])"), &doc);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(doc.spreads[0].items[0].bounds, (qdoc::Rect{-5, 0.25, 10, 1000000}));
  EXPECT_EQ(doc.spreads[0].items[0].transform, (qdoc::Matrix{2, 0, 0.5, -1, -1000000, 3}));
}

TEST(DocumentFile, ABookOrLinksNestedTooDeeplyAreNamedForWhatTheyAre) {
  // A book given as a document says so rather than that its keys are unknown; the nesting limit of
  // links is reported at the "parent" key that makes the chain.
  std::string links;
  // Builds a chain in which every link after the first names the one before it as its parent. With
  // a limit of 16 the loop runs from 0 to 17, so l17 sits 17 levels below l0, one too many.
  for (int i = 0; i <= qdoc::kMaxLinkNesting + 1; ++i) {
    links += std::string(i ? "," : "") + R"({"id":"l)" + std::to_string(i) + R"(","path":"a.png")" +
             (i ? R"(,"parent":"l)" + std::to_string(i - 1) + "\"" : "") + "}";
  }
  // The messages hold 16 and 17 as literal text although the loop follows kMaxLinkNesting, so
  // changing the constant means changing the expected message too.
  ExpectRefusals({
      {R"({"format":"quill-book","version":1,"documents":[]})",
       "/format: the file is a book (\"quill-book\"), not a document"},
      {Document("", R"("links":[)" + links + "],"),
       "/links/17/parent: link \"l17\" sits 17 levels below its top-level link; links nest at most 16 levels"},
  });
  // One level less is allowed.
  const size_t cut = links.rfind(",{");
  qdoc::DocumentFile doc;
  // Drops the last link together with the comma before it. Inside a link a comma is followed by a
  // quote, so the last ",{" is where l17 begins. What remains ends at l16, exactly at the limit.
  qdoc::ParseResult r = qdoc::ParseDocumentFile(Document("", R"("links":[)" + links.substr(0, cut) + "],"), &doc);
  EXPECT_TRUE(r.ok) << r.message;
}

TEST(DocumentFile, MinimalFileTakesTheDefaults) {
  // A file with one empty page gets a US Letter portrait page, one layer and no bleed.
  qdoc::DocumentFile doc;
  ASSERT_TRUE(qdoc::ParseDocumentFile(ReadFixture("minimal.qdoc"), &doc).ok);
  // Sizes are in points, 72 to the inch: 8.5 * 72 = 612 wide and 11 * 72 = 792 high.
  EXPECT_EQ(doc.preferences.pageWidth, 612.0);
  EXPECT_EQ(doc.preferences.pageHeight, 792.0);
  EXPECT_EQ(doc.preferences.orientation, qdoc::Orientation::kPortrait);
  // A value-initialised Sides stands for no bleed, so all four sides are checked at once.
  EXPECT_EQ(doc.preferences.bleed, qdoc::Sides{});
  // Guards the reads of layers[0] below; an empty vector there would be undefined behaviour
  // instead of a failed test.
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
  // EXPECT_EQ compares doubles exactly, with no tolerance. The number read must round to the very
  // same double as the literal.
  EXPECT_EQ(doc.preferences.bleed.outside, 8.504);
  EXPECT_EQ(doc.preferences.slug.bottom, 36.0);
  EXPECT_TRUE(doc.preferences.facingPages);
  EXPECT_EQ(doc.units.horizontal, qdoc::Unit::kMillimeters);
  ASSERT_EQ(doc.masters.size(), 2u);
  EXPECT_EQ(doc.masters[1].basedOn, "A-Master");
  const qdoc::Item& frame = doc.spreads[0].items[1];
  EXPECT_EQ(frame.kind, qdoc::ItemKind::kGraphicFrame);
  // The order is a, b, c, d, tx, ty, so this matrix neither scales nor rotates; it only moves the
  // frame by 36 and 200.
  EXPECT_EQ(frame.transform, (qdoc::Matrix{1, 0, 0, 1, 36, 200}));
  ASSERT_EQ(frame.children.size(), 1u);
  EXPECT_EQ(frame.children[0].link, "photo");
  EXPECT_EQ(doc.spreads[1].items[0].blendMode, qdoc::BlendMode::kMultiply);
  EXPECT_TRUE(doc.spreads[1].items[0].children[1].nonPrinting);
  EXPECT_EQ(doc.spreads[1].pages[1].width, 400.0);
  ASSERT_EQ(doc.links.size(), 4u);
  // Times are held as seconds since the 1970 epoch in UTC. This one is 20513 whole days
  // (1772323200 seconds) plus 37230 seconds, which is 10:20:30 on that day.
  EXPECT_EQ(doc.links[0].modified, 1772360430);
  EXPECT_EQ(doc.links[2].parent, "ad");
  EXPECT_EQ(doc.links[0].facts.colorSpace, "RGB");
  EXPECT_EQ(doc.links[0].facts.ppiX, 300.0);
  EXPECT_EQ(doc.links[1].facts.neededFonts, std::vector<std::string>{"Lost Sans Bold"});
  EXPECT_EQ(doc.links[3].urlState, qdoc::UrlState::kInaccessible);
  ASSERT_EQ(doc.foreign.size(), 1u);
  // Seven bytes are two full base64 groups and one byte over, so the padded ending is exercised
  // too. The 0xFF at the end would expose a byte treated as signed.
  EXPECT_EQ(doc.foreign[0].images[0].data, (std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 0xFF}));
  EXPECT_EQ(doc.addIns[0].target, qdoc::AddInData::Target::kWorkspace);
}

TEST(DocumentFile, Base64RoundTripsAndRefusesNonCanonicalText) {
  // Stream images survive base64 exactly; malformed or non-canonical text is refused.
  std::vector<uint8_t> bytes{0, 0xFF, 0x10, 0x80, 0x7F};
  // The first three bytes, 00 FF 10, fill the group "AP8Q". The other two, 80 7F, give "gH8" and
  // one "=" of padding.
  EXPECT_EQ(qdoc::EncodeBase64(bytes), "AP8QgH8=");
  std::vector<uint8_t> out;
  ASSERT_TRUE(qdoc::DecodeBase64("AP8QgH8=", &out));
  EXPECT_EQ(out, bytes);
  // Empty text is valid and means no bytes. The vector still holds the five bytes from the call
  // above, so the next check proves that decoding replaces old contents and does not append.
  EXPECT_TRUE(qdoc::DecodeBase64("", &out));
  EXPECT_TRUE(out.empty());
  // In order: a length that is not a multiple of four; a last digit "9" whose unused low bits are
  // not zero, though its used bits equal those of "8"; a single digit, too little for one byte; a
  // character outside the alphabet; and padding at the front.
  for (const char* bad : {"AP8", "AP8QgH9=", "A===", "AP8*gH8=", "=AAA"}) {
    EXPECT_FALSE(qdoc::DecodeBase64(bad, &out)) << bad;
  }
}

}  // namespace
