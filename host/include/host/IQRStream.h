// The host's persistent stream: one set of transfer operations serves reading and writing, so one
// ReadWrite routine per class does both. Multi-byte values are little-endian.
#pragma once

#include <cstddef>
#include <string>

#include "host/IQRUnknown.h"
#include "host/Types.h"
#include "host/UID.h"

class QRString;
class WideString;

enum class StreamState { kOk = 0, kEndOfStream, kCorrupt, kIOError };

class QUILL_HOST_API IQRStream {
 public:
  virtual ~IQRStream() = default;

  virtual bool IsReading() const = 0;
  virtual bool IsWriting() const = 0;

  virtual void XferByte(uint8& v) = 0;
  virtual void XferBool(bool& v) = 0;      // one byte
  virtual void XferBool16(bool16& v) = 0;  // the host's 16-bit boolean
  virtual void XferInt16(int16& v) = 0;
  virtual void XferInt32(int32& v) = 0;
  virtual void XferInt32(uint32& v) = 0;
  virtual void XferInt64(int64& v) = 0;
  virtual void XferReal(double& v) = 0;  // IEEE-754 double, 8 bytes
  // Raw bytes; on reading, `count` bytes are copied to `bytes`.
  virtual void XferBytes(void* bytes, size_t count) = 0;
  // A UID that refers to another object. Writing stores it; reading maps it through the stream's
  // UID map, when it has one, so that references follow an object copied between databases.
  virtual void XferReference(UID& uid) = 0;

  // Position in bytes from the start of the stream.
  virtual size_t GetPosition() const = 0;
  // kOk until a read runs past the end or the data is found bad; transfers after a failure do nothing.
  virtual StreamState GetState() const = 0;
  // Marks the stream bad with a message that names what was expected; the first failure is kept.
  virtual void SetFailure(StreamState state, const std::string& what) = 0;
  // The message of the first failure, with its offset; empty while the state is kOk.
  virtual std::string GetFailureMessage() const = 0;

  bool IsOk() const { return GetState() == StreamState::kOk; }
};
