// Reading and writing the "printSettings" member of a .qdoc file.
#include "document/PrintSettingsFile.h"

#include <array>
#include <cmath>
#include <nlohmann/json.hpp>

namespace qdoc {
namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// Limits of the values (points unless said otherwise).
constexpr double kMaxPaperSide = 15552;
// Upper bound only; ReadPrint pairs it with a lower bound of 0, so an overlap of zero is accepted.
constexpr double kMaxOverlap = 1000;
constexpr double kMinScale = 1, kMaxScale = 1000;  // per cent
constexpr int kMaxCopies = 9999;
constexpr double kMaxBleed = 432;
constexpr double kMaxFrequency = 2000;
constexpr double kMaxDensity = 10;
constexpr double kMaxTrapSequence = 1000;
constexpr size_t kMaxInks = 1024;
// Counted in bytes of the UTF-8 string, so a text with accented letters reaches the limit with
// fewer characters.
constexpr size_t kMaxText = 1024;

// The names of the enumerations, in code order.
constexpr std::array<std::string_view, 4> kDestinations = {"printer", "virtualPrinter", "prepressFile", "epsFile"};
// The position of a name in these tables is the code stored in PrintSettings: "even" is 1 here.
// Name returns the index and PutName looks it up again, so inserting or reordering names changes
// the meaning of codes in both directions.
constexpr std::array<std::string_view, 3> kPageSets = {"both", "even", "odd"};
constexpr std::array<std::string_view, 4> kPagePositions = {"upperLeft", "centerHorizontally", "centerVertically",
                                                            "center"};
// The default code is 2, "visiblePrintable", not the first entry. ReadPrint and PrintSettings both
// rely on that position.
constexpr std::array<std::string_view, 3> kLayers = {"all", "visible", "visiblePrintable"};
// The default here is also code 2, "cmyk", so a new name must not be put before it without
// changing the defaults.
constexpr std::array<std::string_view, 6> kColorOutputs = {"gray",        "rgb",         "cmyk",
                                                           "separations", "inRipSeparations", "unchanged"};
constexpr std::array<std::string_view, 3> kTrapping = {"none", "builtIn", "inRip"};
constexpr std::array<std::string_view, 4> kImageData = {"normal", "optimized", "lowResolution", "proof"};
constexpr std::array<std::string_view, 4> kOrientations = {"portrait", "landscape", "reversePortrait",
                                                           "rotatedLandscape"};
constexpr std::array<std::string_view, 4> kFlips = {"off", "horizontal", "vertical", "both"};
// Tiling names and their (tiling, mode) codes.
struct TilingName {
  // One name in the file stands for a pair of codes, which is why tiling can't use the plain name
  // tables. Three of the names share tiling 1 and differ only in mode: "autoJustified" gives
  // tiling 1, mode 2.
  std::string_view name;
  int tiling, mode;
};
constexpr std::array<TilingName, 4> kTilings = {
    TilingName{"none", 0, 0}, {"auto", 1, 0}, {"manual", 1, 1}, {"autoJustified", 1, 2}};

// Thrown by Refuse from any depth of the reader and caught in Guarded, which turns it into a
// SettingsFault. It does not derive from std::exception, so it must not be thrown outside a
// Guarded call.
struct Fault {
  std::string path, what;
};
[[noreturn]] void Refuse(const std::string& path, std::string what) { throw Fault{path, std::move(what)}; }

// Puts the offending value into a message without letting it grow: objects and arrays are only
// named, and anything over 40 bytes is cut to 37 plus "...". A string keeps its JSON quotes, so
// "5" and 5 look different in the message.
std::string Describe(const Json& j) {
  if (j.is_object()) return "an object";
  if (j.is_array()) return "an array";
  std::string text = j.dump(-1, ' ', false, Json::error_handler_t::replace);
  return text.size() > 40 ? text.substr(0, 37) + "..." : text;
}

// A checked view of one JSON object. Its getters return the default when a key is absent and
// refuse a value of the wrong type or range with the path of that key. It keeps a reference to the
// JSON value, which must therefore outlive it; the parsed tree in Guarded does.
class Obj {
 public:
  Obj(const Json& j, std::string path, std::initializer_list<std::string_view> allowed) : fJ(j), fPath(std::move(path)) {
    if (!j.is_object()) Refuse(fPath, "expected an object, got " + Describe(j));
    for (const auto& [key, value] : j.items()) {
      // A key outside the allowed list is refused rather than ignored, so a misspelt setting is
      // reported instead of silently taking its default. A new setting has to be added to the list
      // as well as read.
      bool known = false;
      for (auto a : allowed) known = known || a == key;
      if (!known) Refuse(At(key), "unknown key");
    }
  }
  // Paths grow by one step per nested object or array index, giving for example
  // "/printSettings/inks/2/angle".
  std::string At(std::string_view key) const { return fPath + "/" + std::string(key); }
  const Json* Find(std::string_view key) const {
    auto it = fJ.find(key);
    return it == fJ.end() ? nullptr : &*it;
  }
  bool Bool(std::string_view key, bool dflt) const {
    const Json* j = Find(key);
    if (!j) return dflt;
    if (!j->is_boolean()) Refuse(At(key), "expected true or false, got " + Describe(*j));
    return j->get<bool>();
  }
  double Real(std::string_view key, double dflt, double lo, double hi) const {
    const Json* j = Find(key);
    return j ? RealValue(*j, At(key), lo, hi) : dflt;
  }
  int Integer(std::string_view key, int dflt, int lo, int hi) const {
    const Json* j = Find(key);
    if (!j) return dflt;
    // The type test comes first because get on a string would throw a library exception, which
    // Guarded reports as "not JSON". A number written as 2.0 is a floating-point value to the
    // parser and is refused too.
    if (!j->is_number_integer() || j->get<int64_t>() < lo || j->get<int64_t>() > hi)
      Refuse(At(key), "expected a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) + ", got " +
                          Describe(*j));
    return int(j->get<int64_t>());
  }
  // An absent key and an empty string both come back as an empty text. ReadInk uses this to refuse
  // a missing and an empty name with one test.
  std::string Text(std::string_view key) const {
    const Json* j = Find(key);
    if (!j) return {};
    if (!j->is_string()) Refuse(At(key), "expected a text, got " + Describe(*j));
    std::string s = j->get<std::string>();
    if (s.size() > kMaxText) Refuse(At(key), "the text is longer than " + std::to_string(kMaxText) + " bytes");
    return s;
  }
  // Turns a name into its code by its index in `names`: "odd" in kPageSets gives 2. A value that
  // is not a string falls through to the same refusal as an unknown name, which lists the accepted
  // ones.
  template <size_t N>
  int Name(std::string_view key, int dflt, const std::array<std::string_view, N>& names) const {
    const Json* j = Find(key);
    if (!j) return dflt;
    if (j->is_string())
      for (size_t i = 0; i < N; ++i)
        if (names[i] == j->get<std::string>()) return int(i);
    std::string list;
    for (size_t i = 0; i < N; ++i) list += (i ? ", \"" : "\"") + std::string(names[i]) + "\"";
    Refuse(At(key), "expected one of " + list + ", got " + Describe(*j));
  }

  static double RealValue(const Json& j, const std::string& path, double lo, double hi) {
    if (!j.is_number() || !std::isfinite(j.get<double>()) || j.get<double>() < lo || j.get<double>() > hi) {
      char range[64];
      // %g prints the bounds without trailing zeros, "0 to 360", where std::to_string would give
      // "360.000000". The buffer is ample for two such numbers.
      std::snprintf(range, sizeof range, "a number from %g to %g", lo, hi);
      Refuse(path, std::string("expected ") + range + ", got " + Describe(j));
    }
    return j.get<double>();
  }

 private:
  const Json& fJ;
  std::string fPath;
};

// In the order of PrintSettings::bleed, since the index is used for both when reading and writing.
const std::array<std::string_view, 4> kSideNames = {"top", "bottom", "inside", "outside"};

// Only the name is required. The remaining members fall back to the same defaults as InkOutput, so
// an ink given by name alone prints at 45 degrees and 150 lines per inch.
void ReadInk(const Json& j, const std::string& path, InkOutput* ink) {
  Obj o(j, path, {"name", "print", "angle", "frequency", "neutralDensity", "toProcess", "trapSequence"});
  ink->name = o.Text("name");
  if (ink->name.empty()) Refuse(o.At("name"), "expected an ink name");
  ink->print = o.Bool("print", true);
  ink->angle = o.Real("angle", 45, 0, 360);
  ink->frequency = o.Real("frequency", 150, 1, kMaxFrequency);
  ink->neutralDensity = o.Real("neutralDensity", 0, 0, kMaxDensity);
  ink->toProcess = o.Bool("toProcess", false);
  ink->trapSequence = o.Real("trapSequence", 0, 0, kMaxTrapSequence);
}

// Fills `s`, which must hold fresh defaults: an absent "tiling", "scale", "marks", "bleed" or
// "paper" leaves its fields untouched, and inks are appended to the list. A refusal leaves `s`
// partly filled, so the caller passes a temporary.
void ReadPrint(const Json& j, const std::string& path, PrintSettings* s) {
  Obj o(j, path,
        {"printer", "ppd", "noPPD", "destination", "copies", "readerSpreads", "pageSet", "pages", "tiling",
         "tileOverlap", "scale", "pagePosition", "layers", "marks", "bleed", "colorOutput", "trapping",
         "imageData", "opiReplacement", "paper", "orientation", "negative", "flip", "inks"});
  s->printer = o.Text("printer");
  s->ppd = o.Text("ppd");
  s->noPPD = o.Bool("noPPD", false);
  s->destination = o.Name("destination", 0, kDestinations);
  s->copies = o.Integer("copies", 1, 1, kMaxCopies);
  s->readerSpreads = o.Bool("readerSpreads", false);
  s->pageSet = o.Name("pageSet", 0, kPageSets);
  if (const Json* p = o.Find("pages")) {
    if (p->is_string() && p->get<std::string>() == "all") {
      s->pageRange.clear();
    } else if (p->is_string() && !p->get<std::string>().empty()) {
      // Goes through Text for its length limit. The range itself is kept as written and its syntax
      // is not checked here.
      s->pageRange = o.Text("pages");
    } else {
      Refuse(o.At("pages"), "expected \"all\" or a page range, got " + Describe(*p));
    }
  }
  if (const Json* t = o.Find("tiling")) {
    bool found = false;
    for (const TilingName& n : kTilings) {
      // The names are distinct, so at most one entry matches although the loop runs to the end.
      // Both codes are set together, as a mode has meaning only with its tiling.
      if (t->is_string() && t->get<std::string>() == n.name) s->tiling = n.tiling, s->tilingMode = n.mode, found = true;
    }
    if (!found) Refuse(o.At("tiling"), "expected \"none\", \"auto\", \"manual\" or \"autoJustified\", got " + Describe(*t));
  }
  // The defaults passed here must equal those in PrintSettings. The writer leaves out a value that
  // equals the struct's default, so a different number here would change the setting on the next
  // read.
  s->tileOverlap = o.Real("tileOverlap", 18, 0, kMaxOverlap);
  if (const Json* sc = o.Find("scale")) {
    if (sc->is_string() && sc->get<std::string>() == "fit") {
      s->scaleToFit = true;
    } else if (sc->is_object()) {
      Obj so(*sc, o.At("scale"), {"horizontal", "vertical"});
      s->scaleToFit = false;
      s->scaleX = so.Real("horizontal", 100, kMinScale, kMaxScale);
      // A missing "vertical" follows "horizontal": {"horizontal": 50} scales both to 50, while
      // {"vertical": 50} gives 100 by 50.
      s->scaleY = so.Real("vertical", s->scaleX, kMinScale, kMaxScale);
    } else {
      Refuse(o.At("scale"), "expected \"fit\" or {\"horizontal\", \"vertical\"}, got " + Describe(*sc));
    }
  }
  s->pagePosition = o.Name("pagePosition", 0, kPagePositions);
  s->layers = o.Name("layers", 2, kLayers);
  if (const Json* m = o.Find("marks")) {
    Obj mo(*m, o.At("marks"), {"crop", "bleed", "pageInfo", "registration", "colorBars"});
    s->cropMarks = mo.Bool("crop", false);
    s->bleedMarks = mo.Bool("bleed", false);
    s->pageInformation = mo.Bool("pageInfo", false);
    s->registrationMarks = mo.Bool("registration", false);
    s->colorBars = mo.Bool("colorBars", false);
  }
  if (const Json* b = o.Find("bleed")) {
    if (b->is_string() && b->get<std::string>() == "document") {
      s->useDocumentBleed = true;
    } else if (b->is_object()) {
      Obj bo(*b, o.At("bleed"), {"top", "bottom", "inside", "outside"});
      // Explicit margins turn the document's bleed off, even when the object is empty. A side left
      // out is 0, not the document's value.
      s->useDocumentBleed = false;
      for (size_t i = 0; i < 4; ++i) s->bleed[i] = bo.Real(kSideNames[i], 0, 0, kMaxBleed);
    } else {
      Refuse(o.At("bleed"), "expected \"document\" or {\"top\", \"bottom\", \"inside\", \"outside\"}, got " +
                               Describe(*b));
    }
  }
  s->colorOutput = o.Name("colorOutput", 2, kColorOutputs);
  s->trapping = o.Name("trapping", 0, kTrapping);
  s->imageData = o.Name("imageData", 0, kImageData);
  s->opiReplacement = o.Bool("opiReplacement", false);
  if (const Json* p = o.Find("paper")) {
    Obj po(*p, o.At("paper"), {"width", "height"});
    // Paper size is both or neither. This test also means the default of 0 in the next two calls
    // is never used, though it lies below the minimum of 1.
    if (!po.Find("width") || !po.Find("height")) Refuse(o.At("paper"), "expected both \"width\" and \"height\"");
    s->paperWidth = po.Real("width", 0, 1, kMaxPaperSide);
    s->paperHeight = po.Real("height", 0, 1, kMaxPaperSide);
  }
  s->orientation = o.Name("orientation", 0, kOrientations);
  s->negative = o.Bool("negative", false);
  s->flip = o.Name("flip", 0, kFlips);
  if (const Json* inks = o.Find("inks")) {
    if (!inks->is_array()) Refuse(o.At("inks"), "expected an array, got " + Describe(*inks));
    // Checked before the loop, because the search for duplicates compares each ink with those
    // before it: 1024 inks need at most 523,776 comparisons.
    if (inks->size() > kMaxInks) Refuse(o.At("inks"), "more than " + std::to_string(kMaxInks) + " inks");
    for (size_t i = 0; i < inks->size(); ++i) {
      InkOutput ink;
      ReadInk((*inks)[i], o.At("inks") + "/" + std::to_string(i), &ink);
      // Names are compared byte for byte, so two that differ only in case count as different inks.
      // The fault points at the later one.
      for (const InkOutput& earlier : s->inks)
        if (earlier.name == ink.name)
          Refuse(o.At("inks") + "/" + std::to_string(i) + "/name", "the ink \"" + ink.name + "\" is given twice");
      s->inks.push_back(std::move(ink));
    }
  }
}

// Parses the text and runs `read` on the tree while it is alive, turning both kinds of exception
// into a returned fault. A Fault carries its own path; a library exception is reported at `path`,
// the start of the member.
template <class F>
std::optional<SettingsFault> Guarded(std::string_view json, const std::string& path, F read) {
  try {
    Json j = Json::parse(json);
    read(j);
  } catch (const Fault& f) {
    return SettingsFault{f.path, f.what};
  } catch (const Json::exception& e) {
    return SettingsFault{path, std::string("not JSON: ") + e.what()};
  }
  return std::nullopt;
}

template <size_t N>
void PutName(OrderedJson& j, const char* key, int value, int dflt, const std::array<std::string_view, N>& names) {
  // Leaves the key out for the default, and also for a code with no name in the table, which then
  // reads back as the default. The sign is tested before the cast to size_t.
  if (value != dflt && value >= 0 && size_t(value) < N) j[key] = std::string(names[size_t(value)]);
}

}  // namespace

std::optional<SettingsFault> ReadPrintSettings(std::string_view json, const std::string& path, PrintSettings* out) {
  // Read into a temporary and moved out only on success, so a fault halfway through can't leave
  // the caller with a mixture of old and new settings.
  PrintSettings read;
  auto fault = Guarded(json, path, [&](const Json& j) { ReadPrint(j, path, &read); });
  if (!fault) *out = std::move(read);
  return fault;
}

std::optional<std::string> WritePrintSettings(const PrintSettings& s) {
  const PrintSettings d;
  if (s == d) return std::nullopt;
  // The ordered variant keeps keys in the order they are added, so the same settings give the same
  // text. The plain Json type would sort them by name.
  OrderedJson j = OrderedJson::object();
  if (!s.printer.empty()) j["printer"] = s.printer;
  if (!s.ppd.empty()) j["ppd"] = s.ppd;
  if (s.noPPD) j["noPPD"] = true;
  PutName(j, "destination", s.destination, d.destination, kDestinations);
  if (s.copies != d.copies) j["copies"] = s.copies;
  if (s.readerSpreads) j["readerSpreads"] = true;
  PutName(j, "pageSet", s.pageSet, d.pageSet, kPageSets);
  if (!s.pageRange.empty()) j["pages"] = s.pageRange;
  // Nothing is written for tiling 0, whatever the mode, as "none" is the default. Tiling 1 with
  // mode 1 is written as "manual".
  for (const TilingName& n : kTilings)
    if (s.tiling != 0 && n.tiling == s.tiling && n.mode == s.tilingMode) j["tiling"] = std::string(n.name);
  if (s.tileOverlap != d.tileOverlap) j["tileOverlap"] = s.tileOverlap;
  // Fitting takes precedence: the percentages are not written then and read back as 100.
  if (s.scaleToFit)
    j["scale"] = "fit";
  else if (s.scaleX != d.scaleX || s.scaleY != d.scaleY)
    j["scale"] = {{"horizontal", s.scaleX}, {"vertical", s.scaleY}};
  PutName(j, "pagePosition", s.pagePosition, d.pagePosition, kPagePositions);
  PutName(j, "layers", s.layers, d.layers, kLayers);
  // One mark that is on writes the whole group, with false for the others; with none on, the
  // member is left out.
  if (s.cropMarks || s.bleedMarks || s.pageInformation || s.registrationMarks || s.colorBars)
    j["marks"] = {{"crop", s.cropMarks},
                  {"bleed", s.bleedMarks},
                  {"pageInfo", s.pageInformation},
                  {"registration", s.registrationMarks},
                  {"colorBars", s.colorBars}};
  if (!s.useDocumentBleed) {
    OrderedJson b;
    for (size_t i = 0; i < 4; ++i) b[std::string(kSideNames[i])] = s.bleed[i];
    j["bleed"] = std::move(b);
  }
  PutName(j, "colorOutput", s.colorOutput, d.colorOutput, kColorOutputs);
  PutName(j, "trapping", s.trapping, d.trapping, kTrapping);
  PutName(j, "imageData", s.imageData, d.imageData, kImageData);
  if (s.opiReplacement) j["opiReplacement"] = true;
  if (s.paperWidth && s.paperHeight) j["paper"] = {{"width", *s.paperWidth}, {"height", *s.paperHeight}};
  PutName(j, "orientation", s.orientation, d.orientation, kOrientations);
  if (s.negative) j["negative"] = true;
  PutName(j, "flip", s.flip, d.flip, kFlips);
  if (!s.inks.empty()) {
    OrderedJson inks = OrderedJson::array();
    // An ink is written with its full set of values, defaults included, unlike the settings above.
    // The nested braces become a JSON object because each inner pair starts with a string.
    for (const InkOutput& ink : s.inks)
      inks.push_back({{"name", ink.name},
                      {"print", ink.print},
                      {"angle", ink.angle},
                      {"frequency", ink.frequency},
                      {"neutralDensity", ink.neutralDensity},
                      {"toProcess", ink.toProcess},
                      {"trapSequence", ink.trapSequence}});
    j["inks"] = std::move(inks);
  }
  return j.dump();
}

}  // namespace qdoc
