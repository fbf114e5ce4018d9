// Basic scalar types of the host's public interface.
#pragma once

#include <cstdint>

using int8 = std::int8_t;
using uint8 = std::uint8_t;
using int16 = std::int16_t;
using uint16 = std::uint16_t;
using int32 = std::int32_t;
using uint32 = std::uint32_t;
using int64 = std::int64_t;
using uint64 = std::uint64_t;

// The host's 16-bit boolean: streamed as two bytes, 0 false and 1 true.
using bool16 = std::int16_t;
constexpr bool16 kTrue = 1;
constexpr bool16 kFalse = 0;

// One UTF-16 code unit of host text.
using UTF16TextChar = char16_t;
using TextChar = char16_t;

// Real values of geometry and rule data.
using QRReal = double;

// Marks what the host runtime exports; the plug-in is built with hidden visibility.
#define QUILL_HOST_API __attribute__((visibility("default")))
