// Translatable keys that several package classes use, and the one way they are made into texts.
#pragma once

#include "host/QRString.h"

namespace package {

inline constexpr const char* kVuYes = "VuYes";
inline constexpr const char* kVuNo = "VuNo";
inline constexpr const char* kVuNA = "VuNA";
inline constexpr const char* kVuUnknown = "VuUnknown";
inline constexpr const char* kVuNotAvail = "VuNotAvail";
inline constexpr const char* kVuNone = "VuNone";
inline constexpr const char* kVuBoth = "VuBoth";
inline constexpr const char* kVuEmbedded = "VuEmbedded";
inline constexpr const char* kVuFontVerDefVal = "VuFontVerDefVal";
// The empty text, made like every key (it translates to itself).
inline constexpr const char* kVuEmptyText = "";

// The key's translation (marked translated).
inline QRString Translated(const char* key) { return QRString(key, QRString::TranslateDuringCall::kYes); }

}  // namespace package
