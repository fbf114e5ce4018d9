// The host's persistent stream: one set of transfer operations serves reading and writing, so one
// ReadWrite routine per class does both. Multi-byte values are little-endian; bool is one byte, the
// host's bool16 two.
#pragma once

#include <cstddef>
#include <string>

#include "host/ErrorCode.h"
#include "host/IQRUnknown.h"
#include "host/Types.h"
#include "host/UID.h"

class QRString;
class WideString;

enum class StreamState { kOk = 0, kEndOfStream, kCorrupt, kIOError };

// Streams are reference counted like interfaces: the creator's reference (StreamUtil::Create...)
// is released when done, so InterfacePtr<IQRStream> holds one. A stream object made on the stack
// keeps its creation reference and is never deleted by Release.
class QUILL_HOST_API IQRStream : public IQRUnknown {
 public:
  // Not 500: that number is the text-variable utility's (IVariableInstanceUtils).
  static constexpr IID kDefaultIID{70142};

  virtual ~IQRStream() = default;

  virtual bool IsReading() const = 0;
  virtual bool IsWriting() const = 0;

  virtual void XferByte(uint8& v) = 0;
  virtual void XferBool(bool& v) = 0;      // one byte; any non-zero byte reads as true
  virtual void XferBool16(bool16& v) = 0;  // the host's 16-bit boolean
  virtual void XferInt16(int16& v) = 0;
  virtual void XferInt32(int32& v) = 0;
  virtual void XferInt32(uint32& v) = 0;
  virtual void XferInt64(int64& v) = 0;
  virtual void XferReal(double& v) = 0;  // IEEE-754 double, 8 bytes
  // Raw bytes; on reading, `count` bytes are copied to `bytes` (skipped when it is nil); writing
  // a nil `bytes` writes `count` zero bytes.
  virtual void XferBytes(void* bytes, size_t count) = 0;
  // A UID that refers to another object. Writing stores it; reading maps it through the stream's
  // UID map, when it has one, so that references follow an object copied between databases.
  virtual void XferReference(UID& uid) = 0;

  // Position in bytes from the start of the stream.
  virtual size_t GetPosition() const = 0;
  // Bytes left to read; for a writing stream, SIZE_MAX. Lets a reader check a count read from the
  // stream before it allocates for it.
  virtual size_t GetRemaining() const = 0;
  // kOk until a read runs past the end or the data is found bad; transfers after a failure do nothing.
  virtual StreamState GetState() const = 0;
  // Marks the stream bad with a message that names what was expected; the first failure is kept.
  // The offset of the current position is put in front of `what`.
  virtual void SetFailure(StreamState state, const std::string& what) = 0;
  // The message of the first failure, with its offset ("offset 12: expected 4 bytes of int32, 2
  // left"); empty while the state is kOk.
  virtual std::string GetFailureMessage() const = 0;

  // The two finishing operations of a writing stream. Flush hands buffered bytes on; Close makes
  // what was written final (a file stream renames its temporary file over the target) and ends the
  // stream. Both answer kSuccess for memory streams and for reading streams. A file stream released
  // without Close keeps whatever file was there before.
  virtual ErrorCode Flush() = 0;
  virtual ErrorCode Close() = 0;

  bool IsOk() const { return GetState() == StreamState::kOk; }

  // Transfers an element count and, on reading, checks that `count` elements of `elementSize` bytes
  // can still follow (a negative count or one larger than what is left marks the stream corrupt,
  // naming `what`). Answers whether the elements may be transferred. Use it before allocating.
  bool XferCount(int32& count, size_t elementSize, const char* what);
};
constexpr IID kQRStreamIID = IQRStream::kDefaultIID;
