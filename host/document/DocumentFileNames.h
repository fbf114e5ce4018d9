// The names the .qdoc file gives enumerations, and its time stamps; shared by the reader and the
// writer. Host-internal.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "document/DocumentFile.h"

namespace qdoc {

// Names of an enumeration as the file writes them, in enumerator order.
template <class E, size_t N>
struct EnumTable {
  std::array<std::string_view, N> names;
  std::string_view Name(E e) const { return names[size_t(e)]; }
  std::string List() const {
    std::string out;
    for (size_t i = 0; i < N; ++i) out += (i ? ", \"" : "\"") + std::string(names[i]) + "\"";
    return out;
  }
};

inline constexpr EnumTable<ItemKind, 10> kItemKinds{
    {"rectangle", "oval", "polygon", "line", "group", "textFrame", "graphicFrame", "image", "pdf", "eps"}};
inline constexpr EnumTable<BlendMode, 16> kBlendModes{
    {"normal", "multiply", "screen", "overlay", "softLight", "hardLight", "colorDodge", "colorBurn", "darken",
     "lighten", "difference", "exclusion", "hue", "saturation", "color", "luminosity"}};
inline constexpr EnumTable<Unit, 5> kUnits{{"points", "picas", "inches", "millimeters", "centimeters"}};
inline constexpr EnumTable<ColorModel, 4> kColorModels{{"cmyk", "rgb", "lab", "gray"}};
inline constexpr EnumTable<SwatchKind, 4> kSwatchKinds{{"color", "registration", "mixedInk", "gradient"}};
inline constexpr EnumTable<GradientType, 2> kGradientTypes{{"linear", "radial"}};
inline constexpr EnumTable<NumberStyle, 5> kNumberStyles{
    {"arabic", "upperRoman", "lowerRoman", "upperLetters", "lowerLetters"}};
inline constexpr EnumTable<Orientation, 2> kOrientations{{"portrait", "landscape"}};
inline constexpr EnumTable<PageNaming, 2> kPageNamings{{"section", "absolute"}};
inline constexpr EnumTable<BlendingSpace, 2> kBlendingSpaces{{"cmyk", "rgb"}};
inline constexpr EnumTable<MediaKind, 6> kMediaKinds{
    {"video", "streamingVideo", "audio", "movie", "animationMovie", "streamingAudio"}};
inline constexpr EnumTable<UrlState, 5> kUrlStates{
    {"unknown", "normal", "modified", "missing", "inaccessible"}};

// "2026-01-02T03:04:05Z" and back; nothing for any other form or an impossible date.
std::optional<int64_t> ParseTime(const std::string& text);
std::string FormatTime(int64_t secondsSince1970);

}  // namespace qdoc
