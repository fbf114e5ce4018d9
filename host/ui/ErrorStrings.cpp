// Error strings: the table-driven service base, the host's provider declaration for error-string
// service bosses, and the lookup across every provider.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include <nlohmann/json.hpp>

#include "host/CErrorStringService.h"
#include "host/IServiceRegistry.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "kernel/Kernel.h"

namespace {

namespace fs = std::filesystem;

// The folders where a plug-in's tables may lie: resources/errors beside its library, then the
// folder named by QUILL_RESOURCES.
std::vector<fs::path> TableFolders(PluginID plugin) {
  // The order is one of precedence, for ReadTable takes the first folder that has the file. An
  // unset or empty QUILL_RESOURCES adds no folder.
  std::vector<fs::path> folders;
  for (const hostkernel::PlugInInfo& p : hostkernel::ListPlugIns())
    if (p.id == plugin) folders.push_back(p.library.parent_path() / "resources" / "errors");
  if (const char* env = std::getenv("QUILL_RESOURCES"); env && *env) folders.push_back(fs::path(env) / "errors");
  return folders;
}

}  // namespace

CErrorStringService::CErrorStringService(IQRBoss* boss, PluginID plugin, int32 tableID)
    : CQRUnknown(boss), fPlugin(plugin), fTableID(tableID) {}

CErrorStringService::~CErrorStringService() = default;

// Loads first, so an empty result means that the table was read and accepted, not that it is still
// unread.
const std::string& CErrorStringService::GetTableError() {
  LoadTable();
  return fTableError;
}

void CErrorStringService::LoadTable() {
  if (fLoaded) return;
  // Set before the read, whatever its outcome: a failed table is not tried again and simply has no
  // entries.
  fLoaded = true;
  ReadTable();
  // A broken table of an installed plug-in is a fault of the installation: say so once.
  if (!fTableError.empty()) std::fprintf(stderr, "error strings: %s\n", fTableError.c_str());
}

// Finds, parses and checks the table in one go. The first fault ends it with fTableError set and
// fEntries untouched, so a table is taken whole or not at all.
void CErrorStringService::ReadTable() {
  const std::string name = std::to_string(fTableID) + ".json";
  fs::path file;
  for (const fs::path& folder : TableFolders(fPlugin)) {
    std::error_code ec;
    // With ec, a folder that is missing or cannot be looked into counts as not having the file,
    // and the search goes on.
    if (fs::is_regular_file(folder / name, ec)) {
      file = folder / name;
      break;
    }
  }
  if (file.empty()) {
    fTableError = "error-string table " + name + " not found (looked beside plug-in " +
                  std::to_string(fPlugin.Get()) + " and in $QUILL_RESOURCES/errors)";
    return;
  }
  const std::string where = file.string();
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  if (!in && !in.eof()) {
    fTableError = where + ": cannot be read";
    return;
  }

  // With exceptions turned off, a syntax error gives a discarded value; an empty file is refused
  // here as well.
  nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
  if (doc.is_discarded()) {
    fTableError = where + ": not valid JSON";
    return;
  }
  auto fail = [&](const std::string& place, const std::string& fault) { fTableError = where + ": " + place + ": " + fault; };
  if (!doc.is_object()) return fail("top level", "an object is expected");
  // Unknown keys are faults, so a misspelt key is named instead of passed over. A "note" is
  // allowed but not read.
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "table" && it.key() != "entries" && it.key() != "note") return fail("top level", "unknown key \"" + it.key() + "\"");
  if (doc.contains("table")) {
    // The type is tested first because get would throw on a string or an object. The key may be
    // left out, but if given it must match the number in the file name.
    if (!doc["table"].is_number_integer() || doc["table"].get<int64>() != fTableID)
      return fail("\"table\"", "does not name table " + std::to_string(fTableID));
  }
  if (!doc.contains("entries") || !doc["entries"].is_array()) return fail("\"entries\"", "an array is expected");

  // Collected apart and moved into fEntries only after the last entry has passed.
  std::map<ErrorCode, Entry> entries;
  const auto& list = doc["entries"];
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string place = "entries[" + std::to_string(i) + "]";
    const auto& e = list[i];
    if (!e.is_object()) return fail(place, "an object is expected");
    for (auto it = e.begin(); it != e.end(); ++it)
      if (it.key() != "code" && it.key() != "string" && it.key() != "description" && it.key() != "note")
        return fail(place, "unknown key \"" + it.key() + "\"");
    if (!e.contains("code") || !e["code"].is_number_integer()) return fail(place, "\"code\" must be a whole number");
    // Read as 64 bits so that a value too wide for int32 is refused, not cut down: 4294967297
    // would otherwise turn into 1.
    const int64 code = e["code"].get<int64>();
    if (code < std::numeric_limits<int32>::min() || code > std::numeric_limits<int32>::max() || code == kSuccess)
      return fail(place, "code " + std::to_string(code) + " is not an error code");
    // The contains test must come first: e is const, and indexing it with a missing key is
    // undefined.
    if (!e.contains("string") || !e["string"].is_string() || e["string"].get<std::string>().empty())
      return fail(place, "\"string\" must be a non-empty key");
    Entry entry;
    entry.string = e["string"].get<std::string>();
    if (e.contains("description")) {
      if (!e["description"].is_string()) return fail(place, "\"description\" must be a string");
      entry.description = e["description"].get<std::string>();
    }
    if (!entries.emplace(ErrorCode(code), std::move(entry)).second)
      return fail(place, "code " + std::to_string(code) + " is listed twice");
  }
  fEntries = std::move(entries);
}

bool16 CErrorStringService::HasUserErrorString(ErrorCode code, IQRUnknown*) {
  LoadTable();
  return fEntries.contains(code) ? kTrue : kFalse;
}

QRString CErrorStringService::GetUserErrorString(ErrorCode code, IQRUnknown*) {
  LoadTable();
  auto it = fEntries.find(code);
  if (it == fEntries.end()) return QRString();
  return QRString(it->second.string, QRString::TranslateDuringCall::kNo);
}

bool16 CErrorStringService::HasUserErrorDescription(ErrorCode code, IQRUnknown*) {
  LoadTable();
  auto it = fEntries.find(code);
  // An empty description counts as none, so AskProviders goes on to the next provider.
  return it != fEntries.end() && !it->second.description.empty() ? kTrue : kFalse;
}

QRString CErrorStringService::GetUserErrorDescription(ErrorCode code, IQRUnknown*) {
  LoadTable();
  auto it = fEntries.find(code);
  if (it == fEntries.end() || it->second.description.empty()) return QRString();
  return QRString(it->second.description, QRString::TranslateDuringCall::kNo);
}

namespace {

class ErrorStringServiceProvider final : public CServiceProvider {
 public:
  using CServiceProvider::CServiceProvider;
  void GetName(QRString* name) override {
    if (name) *name = QRString("ErrorStringService");
  }
  ServiceID GetServiceID(ServiceID* out) override {
    if (out) *out = kErrorStringService;
    return kErrorStringService;
  }
};

void DefineErrorStringClasses(hostkernel::DefinitionSet& set) {
  set.implementations.push_back(hostkernel::MakeHostImplementation<ErrorStringServiceProvider>(
      kErrorStringServiceProviderImpl, "kErrorStringServiceProviderImpl"));
}

const hostkernel::HostDefinitions gErrorStringDefinitions{"ui", &DefineErrorStringClasses};

// Goes through the error-string providers by their registry index and stops at the first that has
// the code. The has and get arguments are member pointers, which lets the string and the
// description share this loop. A null text asks only whether there is an answer; when the result
// is false, text is left as it was.
template <class Has, class Get>
bool AskProviders(ErrorCode code, QRString* text, IQRUnknown* context, Has has, Get get) {
  ISession* session = GetExecutionContextSession();
  InterfacePtr<IServiceRegistry> registry(session, kServiceRegistryIID);
  if (!registry) return false;
  const int32 count = registry->GetServiceProviderCount(kErrorStringService);
  for (int32 n = 0; n < count; ++n) {
    InterfacePtr<IErrorStringService> service(static_cast<IErrorStringService*>(
        registry->QueryNthServiceProvider(kErrorStringService, n, kErrorStringServiceIID)));
    // A provider that does not yield the interface is passed over; it does not end the search.
    if (!service || !(service.get()->*has)(code, context)) continue;
    if (text) *text = (service.get()->*get)(code, context);
    return true;
  }
  return false;
}

}  // namespace

namespace ErrorStringUtils {

bool GetErrorString(ErrorCode code, QRString* text, IQRUnknown* context) {
  return AskProviders(code, text, context, &IErrorStringService::HasUserErrorString,
                      &IErrorStringService::GetUserErrorString);
}

// Asked separately from the string, so the two may come from different providers: if the first has
// only a string for the code and the second a description, GetErrorString stops at the first and
// this at the second.
bool GetErrorDescription(ErrorCode code, QRString* text, IQRUnknown* context) {
  return AskProviders(code, text, context, &IErrorStringService::HasUserErrorDescription,
                      &IErrorStringService::GetUserErrorDescription);
}

}  // namespace ErrorStringUtils
