// A check of a PDF's object streams and cross-reference streams before qpdf opens the file. qpdf
// decodes those streams whole into memory as it reads objects, so a small file whose object stream
// inflates to gigabytes (an object-stream bomb) would be allocated in full. The guard finds every
// such stream in the raw bytes, decodes it with a cap and refuses the file when one goes beyond.
// Builds as C++17 (the fuzz targets).
#pragma once

#include <string>
#include <vector>

#include "host/Types.h"

namespace hostplaced {

// Decoded bytes one object or cross-reference stream may hold, and all of them together.
inline constexpr uint64 kMaxObjectStreamBytes = uint64(32) << 20;
inline constexpr uint64 kMaxObjectStreamTotal = uint64(256) << 20;

// True when every object and cross-reference stream stays within the caps. False, with the reason,
// for one that goes beyond, one whose filters the guard cannot follow (only Flate, ASCIIHex and
// ASCII85 are followed; real writers use Flate), one whose dictionary hides its type or filter
// behind a reference, and for an encrypted file that keeps objects in object streams (its streams
// cannot be decoded before qpdf decrypts them).
bool CheckObjectStreams(const std::vector<uint8>& bytes, std::string* reason);

}  // namespace hostplaced
