// The session's answers to what a database file names: defined classes and their persistent
// implementations, read from the kernel. Kept apart from the file's decoder, which needs no session.
#include <unordered_map>
#include <unordered_set>

#include "DataBaseFile.h"
#include "kernel/Kernel.h"

namespace hostdb {

namespace {

// Which implementation IDs may carry bytes for a class: its persistent implementations, looked up
// once per class.
class KernelClassFacts final : public StoredClassFacts {
 public:
  KernelClassFacts() {
    for (const auto& info : hostkernel::ListImplementations())
      if (info.persistent) fPersistent.insert(info.id.Get());
  }
  bool IsDefined(ClassID cls) override { return hostkernel::IsClassDefined(cls); }
  bool HasPersistent(ClassID cls, ImplementationID impl) override {
    auto it = fByClass.find(cls.Get());
    if (it == fByClass.end()) {
      std::unordered_set<uint32> ids;
      for (const auto& e : hostkernel::GetClassInterfaces(cls))
        if (fPersistent.contains(e.impl.Get())) ids.insert(e.impl.Get());
      it = fByClass.emplace(cls.Get(), std::move(ids)).first;
    }
    return it->second.contains(impl.Get());
  }

 private:
  std::unordered_set<uint32> fPersistent;
  std::unordered_map<uint32, std::unordered_set<uint32>> fByClass;
};

}  // namespace

std::unique_ptr<StoredClassFacts> SessionClassFacts() { return std::make_unique<KernelClassFacts>(); }

DBStatus DecodeDataBase(const std::vector<uint8>& bytes, const std::string& source, StoredDataBase* out) {
  return DecodeDataBase(bytes, source, *SessionClassFacts(), out);
}

DBStatus ReadDataBaseFile(const std::filesystem::path& file, StoredDataBase* out) {
  return ReadDataBaseFile(file, *SessionClassFacts(), out);
}

}  // namespace hostdb
