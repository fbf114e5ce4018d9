// Helpers shared by the value-type tests: streaming a value out and back through memory streams.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/MemoryStream.h"

namespace basetest {

// The bytes that `write` puts into a fresh memory stream.
template <class Write>
std::vector<uint8> Written(Write write) {
  MemoryWriteStream out;
  write(&out);
  EXPECT_TRUE(out.IsOk()) << out.GetFailureMessage();
  return out.GetBytes();
}

// Writes `value` with its ReadWrite and reads the bytes back into `into`; answers the read stream's
// failure message (empty when the read went well).
template <class T>
std::string RoundTrip(T& value, T& into) {
  std::vector<uint8> bytes = Written([&](IQRStream* s) { value.ReadWrite(s); });
  MemoryReadStream in(std::move(bytes));
  into.ReadWrite(&in);
  if (in.IsOk() && in.GetRemaining() != 0) return "bytes left over: " + std::to_string(in.GetRemaining());
  return in.GetFailureMessage();
}

}  // namespace basetest
