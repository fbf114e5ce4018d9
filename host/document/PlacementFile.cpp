// Reading and writing a link's "placement" and the document's "colorSettings".
#include "document/PlacementFile.h"

#include <initializer_list>
#include <string_view>

namespace qdoc {
namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

constexpr std::string_view kIgnore = "ignore";
constexpr std::string_view kHonor = "honor";

std::string Child(const std::string& path, std::string_view key) {
  std::string out = path + "/";
  for (char ch : key) {
    if (ch == '~')
      out += "~0";
    else if (ch == '/')
      out += "~1";
    else
      out += ch;
  }
  return out;
}

std::string Shown(const Json& j) {
  if (j.is_object()) return "an object";
  if (j.is_array()) return "an array";
  if (j.is_null()) return "null";
  std::string text = j.dump(-1, ' ', false, Json::error_handler_t::replace);
  return text.size() > 40 ? text.substr(0, 37) + "..." : text;
}

PlacementFault Expected(const std::string& path, std::string_view what, const Json& got) {
  return {path, "expected " + std::string(what) + ", got " + Shown(got)};
}

std::optional<PlacementFault> UnknownKey(const Json& j, const std::string& path,
                                         std::initializer_list<std::string_view> allowed) {
  if (!j.is_object()) return Expected(path, "an object", j);
  for (const auto& [key, value] : j.items()) {
    bool known = false;
    for (std::string_view a : allowed) known = known || a == key;
    if (!known) return PlacementFault{Child(path, key), "unknown key"};
  }
  return std::nullopt;
}

// A profile file's path: a non-empty text without NUL that is no URL.
std::optional<PlacementFault> ReadProfilePath(const Json& j, const std::string& path, std::string* out) {
  if (!j.is_string() || j.get<std::string>().empty()) return Expected(path, "a profile file's path", j);
  const std::string p = j.get<std::string>();
  if (p.find('\0') != std::string::npos) return PlacementFault{path, "the path contains a NUL character"};
  if (p.find("://") != std::string::npos) return PlacementFault{path, "a profile is a file, not a URL"};
  *out = p;
  return std::nullopt;
}

}  // namespace

std::optional<PlacementFault> ReadPlacement(const Json& j, const std::string& path,
                                            hostplaced::Placement* out) {
  if (auto f = UnknownKey(j, path, {"page", "layers", "cmykProfiles", "profile"})) return f;
  hostplaced::Placement p;
  if (auto it = j.find("page"); it != j.end()) {
    const std::string at = Child(path, "page");
    if (!it->is_number_integer() || it->get<int64_t>() < 1 || it->get<int64_t>() > hostplaced::kMaxPlacedPage)
      return Expected(at, "a page number 1 to " + std::to_string(hostplaced::kMaxPlacedPage), *it);
    p.page = int32_t(it->get<int64_t>());
  }
  if (auto it = j.find("layers"); it != j.end()) {
    const std::string at = Child(path, "layers");
    if (!it->is_object()) return Expected(at, "an object of layer names and true or false", *it);
    for (const auto& [name, visible] : it->items()) {
      if (name.empty()) return PlacementFault{Child(at, name), "a layer name cannot be empty"};
      if (!visible.is_boolean()) return Expected(Child(at, name), "true or false", visible);
      p.layers[name] = visible.get<bool>();
    }
  }
  if (auto it = j.find("cmykProfiles"); it != j.end()) {
    const std::string at = Child(path, "cmykProfiles");
    if (it->is_string() && it->get<std::string>() == kIgnore)
      p.cmykProfiles = hostplaced::CmykProfilePolicy::kIgnore;
    else if (it->is_string() && it->get<std::string>() == kHonor)
      p.cmykProfiles = hostplaced::CmykProfilePolicy::kHonor;
    else
      return Expected(at, "\"ignore\" or \"honor\"", *it);
  }
  if (auto it = j.find("profile"); it != j.end()) {
    if (auto f = ReadProfilePath(*it, Child(path, "profile"), &p.profile)) return f;
  }
  *out = std::move(p);
  return std::nullopt;
}

std::optional<PlacementFault> ReadColorSettings(const Json& j, const std::string& path,
                                                hostplaced::WorkingProfileFiles* out) {
  if (auto f = UnknownKey(j, path, {"rgbProfile", "cmykProfile"})) return f;
  hostplaced::WorkingProfileFiles s;
  if (auto it = j.find("rgbProfile"); it != j.end()) {
    if (auto f = ReadProfilePath(*it, Child(path, "rgbProfile"), &s.rgb)) return f;
  }
  if (auto it = j.find("cmykProfile"); it != j.end()) {
    if (auto f = ReadProfilePath(*it, Child(path, "cmykProfile"), &s.cmyk)) return f;
  }
  *out = std::move(s);
  return std::nullopt;
}

OrderedJson WritePlacement(const hostplaced::Placement& p) {
  OrderedJson j = OrderedJson::object();
  if (p.page != 1) j["page"] = p.page;
  if (!p.layers.empty()) {
    OrderedJson layers = OrderedJson::object();
    for (const auto& [name, visible] : p.layers) layers[name] = visible;
    j["layers"] = std::move(layers);
  }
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
