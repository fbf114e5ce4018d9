// libFuzzer target for the database file of the session workspace. Any input is either refused with
// a message that names an offset, or decoded into a database that encodes back to the same bytes;
// reading it from a file answers as decoding it in memory does. Each input is also tried with its
// header's length and checksum made to fit, so that mutations reach the body behind the checksum.
#include <unistd.h>

#include <boost/crc.hpp>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "database/DataBaseFile.h"

namespace {

// Without a session: classes and implementations are known or not by a rule of their IDs, so that
// both answers are reached.
class IDRuleClassFacts final : public hostdb::StoredClassFacts {
 public:
  bool IsDefined(ClassID cls) override { return cls.Get() != 0 && cls.Get() < 0x01000000u; }
  bool HasPersistent(ClassID cls, ImplementationID impl) override {
    return impl.Get() != 0 && impl.Get() < 0x01000000u && (impl.Get() ^ cls.Get()) % 97 != 0;
  }
};

const std::string kSource = "workspace";

// The file each input is written to for the read through the file reader; removed at exit.
struct Scratch {
  std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("workspace-fuzz-" + std::to_string(::getpid()) + ".qdb");
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove(file, ec);
  }
};

const std::filesystem::path& ScratchFile() {
  static const Scratch scratch;
  return scratch.file;
}

// The message without its "<source>: " start, which differs between a file and memory.
std::string Fault(const hostdb::DBStatus& s, size_t sourceLength) { return s.message.substr(sourceLength + 2); }

void Check(const std::vector<uint8>& bytes, bool throughFile) {
  IDRuleClassFacts classes;
  hostdb::StoredDataBase db;
  const hostdb::DBStatus decoded = hostdb::DecodeDataBase(bytes, kSource, classes, &db);
  if (decoded.ok()) {
    if (hostdb::EncodeDataBase(db) != bytes) std::abort();
  } else if (decoded.code != kCorruptDataError || decoded.message.rfind(kSource + ": offset ", 0) != 0) {
    std::abort();
  }
  // A header that is refused alone is refused with the same words in the whole file.
  hostdb::DataBaseHeader header;
  const hostdb::DBStatus head = hostdb::DecodeDataBaseHeader(bytes.data(), bytes.size(), kSource, &header);
  if (!head.ok() && head.message != decoded.message) std::abort();
  if (!throughFile) return;
  {
    std::ofstream out(ScratchFile(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  hostdb::StoredDataBase read;
  const hostdb::DBStatus fromFile = hostdb::ReadDataBaseFile(ScratchFile(), classes, &read);
  if (fromFile.ok() != decoded.ok()) std::abort();
  if (!decoded.ok() && Fault(fromFile, ScratchFile().string().size()) != Fault(decoded, kSource.size())) std::abort();
  if (decoded.ok() && hostdb::EncodeDataBase(read) != bytes) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8> bytes(data, data + size);
  Check(bytes, true);
  if (size < hostdb::kDataBaseHeaderSize) return 0;
  const uint64 length = size - hostdb::kDataBaseHeaderSize;
  boost::crc_32_type crc;
  crc.process_bytes(bytes.data() + hostdb::kDataBaseHeaderSize, length);
  const uint32 sum = crc.checksum();
  for (size_t i = 0; i < 8; ++i) bytes[12 + i] = uint8(length >> (8 * i));
  for (size_t i = 0; i < 4; ++i) bytes[20 + i] = uint8(sum >> (8 * i));
  Check(bytes, false);
  return 0;
}
