// The engine's in-memory byte stream for rule results: raw values in machine byte order, one set of
// transfer operations for both directions, so that one routine per format writes and reads it.
#pragma once

#include <string>

#include "host/Types.h"

class QRString;
class WideString;

// Encodings: u32 as 4 bytes; a double as 8 bytes holding the nearest 32-bit float; a QRString as a
// u32 unit count, the UTF-16 units and two u32 flags (translatable, translated); a WideString as a
// u32 unit count and the units.
//
// A transfer that does not fit (a read past the end, a full caller buffer) changes nothing and puts
// the stream in its failed state; every later transfer then does nothing, so a reader never goes on
// from a misplaced position. Tags are not checked: readers read the sequence that was written.
class PreflightXferStream {
 public:
  virtual ~PreflightXferStream();

  virtual bool IsReading() const = 0;
  virtual bool IsWriting() const = 0;

  // Writes `value`; a reader reads four bytes and drops them (tags).
  virtual void XferInt32Value(uint32 value) = 0;
  // Writes `count` bytes (zero bytes for nil); a reader copies them to `bytes`, or skips them for nil.
  virtual void XferBytes(void* bytes, uint32 count) = 0;
  virtual void XferInt32(uint32& value) = 0;
  virtual void XferDouble(double& value) = 0;
  virtual void XferQRString(QRString& s) = 0;
  virtual void XferWideString(WideString& s) = 0;

  // Writing only: a reader ignores them.
  virtual void WriteBytes(const void* bytes, uint32 count) = 0;
  virtual void WriteInt32(const uint32& value) = 0;
  virtual void WriteDouble(const double& value) = 0;
  virtual void WriteQRString(const QRString& s) = 0;
  virtual void WriteWideString(const WideString& s) = 0;

  bool HasFailed() const { return fFailed; }
  // What did not fit and where; empty while the stream has not failed.
  const std::string& GetFailureMessage() const { return fFailure; }

 protected:
  PreflightXferStream() = default;
  PreflightXferStream(const PreflightXferStream&) = delete;
  PreflightXferStream& operator=(const PreflightXferStream&) = delete;

  // Keeps the first failure only.
  void Fail(std::string message);

 private:
  bool fFailed = false;
  std::string fFailure;
};

class PreflightXferStream_MemoryWrite final : public PreflightXferStream {
 public:
  enum Flags : uint32 {
    // Nothing is stored; only the size is counted.
    kCountOnly = 1,
    // The stream allocates, grows and frees its own buffer; a given buffer is ignored.
    kOwnsBuffer = 2,
  };
  static constexpr uint32 kInitialOwnedCapacity = 1024;

  // Without either flag the stream writes into `buffer` (of `capacity` bytes) and never grows it.
  PreflightXferStream_MemoryWrite(uint32 flags, void* buffer, uint32 capacity);
  ~PreflightXferStream_MemoryWrite() override;

  bool IsReading() const override { return false; }
  bool IsWriting() const override { return true; }
  void XferInt32Value(uint32 value) override { WriteInt32(value); }
  void XferBytes(void* bytes, uint32 count) override { WriteBytes(bytes, count); }
  void XferInt32(uint32& value) override { WriteInt32(value); }
  void XferDouble(double& value) override { WriteDouble(value); }
  void XferQRString(QRString& s) override { WriteQRString(s); }
  void XferWideString(WideString& s) override { WriteWideString(s); }

  void WriteBytes(const void* bytes, uint32 count) override;
  void WriteInt32(const uint32& value) override;
  void WriteDouble(const double& value) override;
  void WriteQRString(const QRString& s) override;
  void WriteWideString(const WideString& s) override;

  // Nil for a counting stream.
  const uint8* GetBuffer() const { return fBuffer; }
  // Bytes written (or counted) so far.
  uint32 GetSize() const { return fPosition; }
  uint32 GetCapacity() const { return fCapacity; }
  // h = h * 123 + b over the written bytes, wrapping at 32 bits; 0 for an empty or counting stream.
  uint32 GetHash() const;

 private:
  void WriteUnits(const std::u16string& units);

  uint8* fBuffer = nullptr;
  uint32 fCapacity = 0;
  uint32 fPosition = 0;
  uint32 fFlags = 0;
};

class PreflightXferStream_MemoryRead final : public PreflightXferStream {
 public:
  // Reads `size` bytes at `buffer`, which must outlive the stream.
  PreflightXferStream_MemoryRead(const void* buffer, uint32 size);

  bool IsReading() const override { return true; }
  bool IsWriting() const override { return false; }
  void XferInt32Value(uint32 value) override;
  void XferBytes(void* bytes, uint32 count) override;
  void XferInt32(uint32& value) override;
  void XferDouble(double& value) override;
  void XferQRString(QRString& s) override;
  void XferWideString(WideString& s) override;

  void WriteBytes(const void*, uint32) override {}
  void WriteInt32(const uint32&) override {}
  void WriteDouble(const double&) override {}
  void WriteQRString(const QRString&) override {}
  void WriteWideString(const WideString&) override {}

  uint32 GetPosition() const { return fPosition; }
  uint32 GetSize() const { return fSize; }

 private:
  // True when `count` more bytes lie before the end; otherwise fails the stream naming `what`.
  bool CanRead(uint64 count, const char* what);
  // Reads a unit count and the units it announces, which must leave `after` bytes behind them.
  bool ReadUnits(std::u16string* units, uint64 after, const char* what);

  const uint8* fBuffer;
  uint32 fSize;
  uint32 fPosition = 0;
};
