// Reading and writing a link's "placement" and the document's "colorSettings".
#include "document/PlacementFile.h"

#include <initializer_list>
#include <string_view>

#include "document/StrictJson.h"
#include "host/FileReader.h"

namespace qdoc {
namespace {

using Json = JsonView;
using OrderedJson = nlohmann::ordered_json;

// Checks the JSON of a link's placement and of the colour settings, fills the matching structs,
// and writes them back. Both readers take the same path: UnknownKey vets the object, Member
// fetches each optional key, and the values gather in a local struct that is moved to the caller
// at the very end. The first fault found ends the reading and carries the pointer of the offending
// value. The writers leave out defaults, so a missing key and a default value mean the same.
constexpr std::string_view kIgnore = "ignore";
constexpr std::string_view kHonor = "honor";

std::string Child(const std::string& path, std::string_view key) {
  return path + "/" + hostjson::PointerKey(key);
}

// As the document reader shows a value in a message.
std::string Shown(const Json& j) {
  if (j.is_object()) return "an object";
  if (j.is_array()) return "an array";
  if (j.is_null()) return "null";
  if (j.is_string()) return "\"" + FileReader::Excerpt(j.str()) + "\"";
  if (j.is_boolean()) return j.boolean() ? "true" : "false";
  // What is left here is a number, since objects, arrays, nulls, strings and booleans have
  // returned above.
  return FileReader::Excerpt(j.NumberText(), 40);
}

// Nullopt means that the key is absent. A key whose value is null is still found, so the callers'
// type checks refuse it instead of treating it as missing.
std::optional<Json> Member(const Json& j, std::string_view key) {
  std::optional<Json> found;
  j.ForEachMember([&](std::string_view k, const Json& v) {
    // The walk goes on after a match, so the test on found makes the first of several equal keys
    // win.
    if (!found && k == key) found = v;
  });
  return found;
}

PlacementFault Expected(const std::string& path, std::string_view what, const Json& got) {
  return {path, "expected " + std::string(what) + ", got " + Shown(got)};
}

// Also serves as the object check for both readers, so it has to run before they ask for members.
// Of several unknown keys the first is reported.
std::optional<PlacementFault> UnknownKey(const Json& j, const std::string& path,
                                         std::initializer_list<std::string_view> allowed) {
  if (!j.is_object()) return Expected(path, "an object", j);
  std::optional<PlacementFault> fault;
  j.ForEachMember([&](std::string_view key, const Json&) {
    bool known = false;
    for (std::string_view a : allowed) known = known || a == key;
    if (!known && !fault) fault = PlacementFault{Child(path, key), "unknown key"};
  });
  return fault;
}

// A profile file's path: a non-empty text without NUL that is no URL.
std::optional<PlacementFault> ReadProfilePath(const Json& j, const std::string& path, std::string* out) {
  // Empty text is refused because the writers use an empty path for "no profile" and leave the key
  // out.
  if (!j.is_string() || j.str().empty()) return Expected(path, "a profile file's path", j);
  const std::string p(j.str());
  // An embedded NUL would cut the path short wherever it is passed on as a C string.
  if (p.find('\0') != std::string::npos) return PlacementFault{path, "the path contains a NUL character"};
  if (p.find("://") != std::string::npos) return PlacementFault{path, "a profile is a file, not a URL"};
  *out = p;
  return std::nullopt;
}

}  // namespace

std::optional<PlacementFault> ReadPlacement(const Json& j, const std::string& path,
                                            hostplaced::Placement* out) {
  if (auto f = UnknownKey(j, path, {"page", "layers", "cmykProfiles", "profile"})) return f;
  // Filled apart from the caller's struct, so a fault in a later key leaves *out as it was.
  hostplaced::Placement p;
  if (std::optional<Json> page = Member(j, "page")) {
    const std::string at = Child(path, "page");
    if (!page->is_number_integer() || page->is_number_unsigned() || page->int64() < 1 ||
        page->int64() > hostplaced::kMaxPlacedPage)
      return Expected(at, "a page number 1 to " + std::to_string(hostplaced::kMaxPlacedPage), *page);
    // The range was tested on the 64-bit value, so a huge number is refused above and is not
    // wrapped by this cast.
    p.page = int32_t(page->int64());
  }
  if (std::optional<Json> layers = Member(j, "layers")) {
    const std::string at = Child(path, "layers");
    if (!layers->is_object()) return Expected(at, "an object of layer names and true or false", *layers);
    std::optional<PlacementFault> fault;
    layers->ForEachMember([&](std::string_view name, const Json& visible) {
      // The callback cannot stop the walk, so once a fault is set the remaining layers are passed
      // over and the first fault is the one returned.
      if (fault) return;
      if (name.empty())
        fault = PlacementFault{Child(at, name), "a layer name cannot be empty"};
      else if (!visible.is_boolean())
        fault = Expected(Child(at, name), "true or false", visible);
      else
        p.layers[std::string(name)] = visible.boolean();
    });
    if (fault) return fault;
  }
  if (std::optional<Json> policy = Member(j, "cmykProfiles")) {
    const std::string at = Child(path, "cmykProfiles");
    // A value that equals neither word is refused, whatever its kind. Without the key the policy
    // keeps the default of Placement.
    if (*policy == kIgnore)
      p.cmykProfiles = hostplaced::CmykProfilePolicy::kIgnore;
    else if (*policy == kHonor)
      p.cmykProfiles = hostplaced::CmykProfilePolicy::kHonor;
    else
      return Expected(at, "\"ignore\" or \"honor\"", *policy);
  }
  if (std::optional<Json> profile = Member(j, "profile")) {
    if (auto f = ReadProfilePath(*profile, Child(path, "profile"), &p.profile)) return f;
  }
  *out = std::move(p);
  return std::nullopt;
}

// Both keys are optional, and a missing one leaves its path as the struct's default. As in
// ReadPlacement, *out changes on success alone.
std::optional<PlacementFault> ReadColorSettings(const Json& j, const std::string& path,
                                                hostplaced::WorkingProfileFiles* out) {
  if (auto f = UnknownKey(j, path, {"rgbProfile", "cmykProfile"})) return f;
  hostplaced::WorkingProfileFiles s;
  if (std::optional<Json> rgb = Member(j, "rgbProfile")) {
    if (auto f = ReadProfilePath(*rgb, Child(path, "rgbProfile"), &s.rgb)) return f;
  }
  if (std::optional<Json> cmyk = Member(j, "cmykProfile")) {
    if (auto f = ReadProfilePath(*cmyk, Child(path, "cmykProfile"), &s.cmyk)) return f;
  }
  *out = std::move(s);
  return std::nullopt;
}

OrderedJson WritePlacement(const hostplaced::Placement& p) {
  // Made an object explicitly: a default-constructed value would be null, and with all defaults
  // the result must be an empty object.
  OrderedJson j = OrderedJson::object();
  if (p.page != 1) j["page"] = p.page;
  if (!p.layers.empty()) {
    OrderedJson layers = OrderedJson::object();
    for (const auto& [name, visible] : p.layers) layers[name] = visible;
    j["layers"] = std::move(layers);
  }
  // kIgnore is the default and is expressed by leaving the key out.
  if (p.cmykProfiles == hostplaced::CmykProfilePolicy::kHonor) j["cmykProfiles"] = std::string(kHonor);
  if (!p.profile.empty()) j["profile"] = p.profile;
  return j;
}

OrderedJson WriteColorSettings(const hostplaced::WorkingProfileFiles& s) {
  OrderedJson j = OrderedJson::object();
  if (!s.rgb.empty()) j["rgbProfile"] = s.rgb;
  if (!s.cmyk.empty()) j["cmykProfile"] = s.cmyk;
  return j;
}

}  // namespace qdoc
