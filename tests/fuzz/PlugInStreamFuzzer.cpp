// libFuzzer target for the plug-in's streams in a document: an embedded profile (its name and its
// rule list), one of its rules (identity and data), the workspace's profile list and document options.
// The input is up to six streams in that order, each a 16-bit little-endian length and its bytes.
// They are built into a document as a saved file carries them; a document is either refused with a
// message naming a place in the file, or opened, and then its streams, written back and read into a
// second document, are written back the same again.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "database/DataBaseManager.h"
#include "document/DocumentFile.h"
#include "document/DocumentModel.h"
#include "kernel/Kernel.h"
#include "plugin/MirexClientPlugIn.h"
#include "plugin/PreflightIDs.h"

namespace {

constexpr uint32_t kProfileUID = 29, kRuleUID = 30;
constexpr uint32_t kProfileClass = 80404, kRuleClass = 80492;
struct StreamSlot {
  uint32_t uid;  // 0: an add-in of the workspace
  uint32_t impl;
};
constexpr StreamSlot kSlots[] = {{kProfileUID, 80411}, {kProfileUID, 80412}, {kRuleUID, 80408},
                                 {kRuleUID, 80454},    {0, 80423},           {0, 80570}};

// The session with the plug-in's implementations and classes, made once.
bool StartSession() {
  static hostkernel::ScopedSession* session = [] {
    auto* s = new hostkernel::ScopedSession(hostkernel::ScopedSession::Startup::kLeaveOpen);
    if (!s->status().ok()) std::abort();
    PluginID id = kVeluPluginID;
    ThePlugIn().RegisterImplementations(id);
    std::vector<hostkernel::DefinitionSet> sets;
    if (!hostkernel::ReadBossDefinitionsFolder(std::filesystem::path(QUILL_SOURCE_DIR) / "resources" / "bosses", &sets)
             .ok() ||
        !hostkernel::ApplyDefinitions(std::move(sets)).ok() || !hostkernel::FinishStartup().ok()) {
      std::abort();
    }
    return s;
  }();
  return session != nullptr;
}

qdoc::DocumentFile WithStreams(const uint8_t* data, size_t size) {
  qdoc::DocumentFile doc;
  if (!qdoc::ParseDocumentFile(R"({"format":"quill-document","version":1,"spreads":[{"pages":[{}]}]})", &doc).ok)
    std::abort();
  doc.foreign = {{kProfileUID, kProfileClass, {}}, {kRuleUID, kRuleClass, {}}};
  doc.addIns = {{qdoc::AddInData::Target::kWorkspace, 0, {}}};
  size_t at = 0;
  for (const StreamSlot& slot : kSlots) {
    if (size - at < 2) break;
    const size_t length = std::min<size_t>(size_t(data[at]) | size_t(data[at + 1]) << 8, size - at - 2);
    at += 2;
    qdoc::StreamImage image{slot.impl, std::vector<uint8_t>(data + at, data + at + length)};
    at += length;
    if (slot.uid == 0)
      doc.addIns[0].images.push_back(std::move(image));
    else
      doc.foreign[slot.uid == kProfileUID ? 0 : 1].images.push_back(std::move(image));
  }
  return doc;
}

// The streams of the plug-in objects and the workspace's add-ins, as a saved file would carry them.
std::vector<qdoc::StreamImage> SavedStreams(IDataBase* db) {
  const qdoc::DocumentFile described = hostdoc::DescribeDocument(db);
  std::vector<qdoc::StreamImage> out;
  for (const auto& b : described.foreign) out.insert(out.end(), b.images.begin(), b.images.end());
  for (const auto& a : described.addIns) {
    if (a.target == qdoc::AddInData::Target::kWorkspace) out.insert(out.end(), a.images.begin(), a.images.end());
  }
  return out;
}

void Close(IDataBase* db) { (void)hostdb::DataBaseManager::Get().CloseDataBase(db); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartSession();
  const qdoc::DocumentFile file = WithStreams(data, size);
  IDataBase* db = nullptr;
  hostdoc::DocStatus st = hostdoc::BuildDocument(file, "fuzz", &db);
  if (!st.ok()) {
    if (db || st.message.empty() || st.message[0] != '/') std::abort();
    return 0;
  }
  // What was read is written back; read into another document and written again, it is the same.
  qdoc::DocumentFile again = hostdoc::DescribeDocument(db);
  const std::vector<qdoc::StreamImage> first = SavedStreams(db);
  Close(db);
  IDataBase* db2 = nullptr;
  hostdoc::DocStatus st2 = hostdoc::BuildDocument(again, "fuzz again", &db2);
  if (!st2.ok()) std::abort();
  if (SavedStreams(db2) != first) std::abort();
  Close(db2);
  return 0;
}
