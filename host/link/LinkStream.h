// Stream helpers the link area's persistent implementations share: UTF-8 strings and optional values.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/IQRStream.h"

namespace hostlink {

// Byte count (uint32), then the bytes. A count beyond what a link field can hold marks the stream
// corrupt rather than allocating it.
void XferString(IQRStream* s, std::string& text);
void XferStrings(IQRStream* s, std::vector<std::string>& list);
// A presence byte, then the value when present.
void XferOptional(IQRStream* s, std::optional<int32>& v);
void XferOptional(IQRStream* s, std::optional<int64>& v);
void XferOptional(IQRStream* s, std::optional<double>& v);
void XferOptional(IQRStream* s, std::optional<std::string>& v);

}  // namespace hostlink
