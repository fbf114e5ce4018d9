// Loading a plug-in library into the session: entry, registrations, boss definitions, Load; all
// undone when a step fails.
#include <dlfcn.h>

#include <system_error>

#include "host/HostIDs.h"
#include "host/IPlugIn.h"
#include "host/QLFile.h"
#include "host/StringTable.h"
#include "kernel/SessionState.h"

namespace hostkernel {
namespace {

// What the session held before a load, put back when the load fails.
struct Snapshot {
  ClassRegistry classes;
  ImplementationRegistry impls;
};

LoadResult Fail(ErrorCode code, std::string message, std::vector<std::string> warnings = {}) {
  return LoadResult{Status::Failure(code, std::move(message)), kInvalidPlugin, std::move(warnings)};
}

// The plug-in's ID: the one its boss definitions give (all that give one must agree), else the next
// free one of the host's block.
Status ChoosePlugInID(const std::vector<DefinitionSet>& sets, const SessionState& st, PluginID* id,
                      std::string* name) {
  const DefinitionSet* named = nullptr;
  for (const DefinitionSet& set : sets) {
    if (!set.plugin.IsValid()) continue;
    if (named && set.plugin != named->plugin)
      return Status::Failure(kCorruptDataError, set.source + ": plug-in ID " +
                                                    std::to_string(set.plugin.Get()) + " differs from " +
                                                    std::to_string(named->plugin.Get()) + " given in " +
                                                    named->source);
    if (!named || named->pluginName.empty()) named = &set;
  }
  if (named) {
    *id = named->plugin;
    *name = named->pluginName;
  } else {
    uint32 next = kFirstHostAssignedPlugin.Get();
    for (const LoadedPlugIn& p : st.plugIns) next = std::max(next, p.id.Get() + 1);
    *id = PluginID{next};
  }
  for (const LoadedPlugIn& p : st.plugIns) {
    if (p.id == *id)
      return Status::Failure(kInvalidParameterError, "plug-in ID " + std::to_string(id->Get()) +
                                                         " is already taken by " + p.library.string());
  }
  return {};
}

struct ResourceReader {
  const char* folder;
  PlugInResourceReader::ReadFn read;
};

std::vector<ResourceReader>& ResourceReaders() {
  static std::vector<ResourceReader> readers;
  return readers;
}

}  // namespace

PlugInResourceReader::PlugInResourceReader(const char* folder, ReadFn read) {
  ResourceReaders().push_back({folder, read});
}

LoadResult LoadPlugIn(const std::filesystem::path& library) {
  SessionState* st = CurrentState();
  if (!st) return Fail(kFailure, library.string() + ": no session is running");
  const std::string lib = library.string();
  if (st->startupFinished) return Fail(kFailure, lib + ": start-up has ended; plug-ins load before it ends");
  std::error_code ec;
  if (!std::filesystem::is_regular_file(library, ec))
    return Fail(kFileNotFoundError, lib + ": the plug-in library does not exist");
  for (const LoadedPlugIn& p : st->plugIns) {
    if (std::filesystem::equivalent(p.library, library, ec))
      return Fail(kInvalidParameterError, lib + ": the plug-in is already loaded");
  }

  void* handle = dlopen(lib.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    return Fail(kFileReadError, lib + ": cannot load the plug-in library: " + (why ? why : "unknown reason"));
  }
  // Every failure from here on unmaps the library again, unless objects of it are still alive.
  auto unmap = [handle, &lib](const LiveObjectCount& live, std::vector<std::string>* warnings) {
    const int32 alive = live ? live->load() : 0;
    if (alive == 0) {
      dlclose(handle);
      return;
    }
    if (warnings)
      warnings->push_back(lib + ": " + std::to_string(alive) +
                          " objects of the plug-in are still alive; its library stays loaded");
  };

  void* entry = dlsym(handle, kGetPlugInSymbol);
  if (!entry) {
    unmap(nullptr, nullptr);
    return Fail(kFailure, lib + ": the library has no entry " + std::string(kGetPlugInSymbol));
  }
  IPlugIn* plugIn = reinterpret_cast<GetPlugInFn>(entry)();
  if (!plugIn) {
    unmap(nullptr, nullptr);
    return Fail(kFailure, lib + ": " + std::string(kGetPlugInSymbol) + " answered no plug-in");
  }

  // The definitions are read before the plug-in is told anything, so that a broken file stops the
  // load before the plug-in has done any work.
  QLFile resourceFile;
  plugIn->GetResourceFile(&resourceFile);
  const std::filesystem::path home = resourceFile.IsEmpty() ? library : resourceFile.GetPath();
  std::vector<DefinitionSet> sets;
  if (plugIn->HasBossDefinitions()) {
    const std::filesystem::path folder = home.parent_path() / kBossDefinitionsFolder;
    if (!std::filesystem::is_directory(folder, ec)) {
      unmap(nullptr, nullptr);
      return Fail(kFileNotFoundError, folder.string() + ": the plug-in's boss definitions are missing");
    }
    if (Status s = ReadBossDefinitionsFolder(folder, &sets); !s.ok()) {
      unmap(nullptr, nullptr);
      return Fail(s.code, s.message);
    }
  }

  // The plug-in's texts are there before it runs, so that what it shows at start-up is translated.
  const std::filesystem::path strings = home.parent_path() / kStringsFolder;
  if (std::filesystem::is_directory(strings, ec)) {
    std::string error;
    if (ErrorCode code = StringTable::LoadFolder(strings, &error); code != kSuccess) {
      unmap(nullptr, nullptr);
      return Fail(code, error);
    }
  }

  for (const ResourceReader& reader : ResourceReaders()) {
    const std::filesystem::path folder = home.parent_path() / "resources" / reader.folder;
    if (!std::filesystem::is_directory(folder, ec)) continue;
    if (Status s = reader.read(folder); !s.ok()) {
      unmap(nullptr, nullptr);
      return Fail(s.code, s.message);
    }
  }

  PluginID id;
  std::string name;
  if (Status s = ChoosePlugInID(sets, *st, &id, &name); !s.ok()) {
    unmap(nullptr, nullptr);
    return Fail(s.code, lib + ": " + s.message);
  }

  Snapshot before;
  LiveObjectCount live;
  // Problems of registrations made outside a load stay for TakeRegistrationProblems.
  std::vector<std::string> earlier;
  {
    std::lock_guard lock(st->mutex);
    before = Snapshot{st->classes, st->impls};
    live = st->LiveCountFor(id);
    st->registering = id;
    earlier.swap(st->registrationProblems);
  }
  auto restore = [st, &before]() {
    {
      std::lock_guard lock(st->mutex);
      st->classes = before.classes;
      st->impls = before.impls;
      st->registering = kInvalidPlugin;
      st->ChangedLocked();
    }
    // Providers the plug-in's Load may have had made go with its classes.
    st->services.DropUndefined(*st);
  };

  plugIn->SetPluginID(id);
  PluginID given = id;
  plugIn->RegisterImplementations(given);
  std::vector<std::string> warnings;
  {
    std::lock_guard lock(st->mutex);
    st->registering = kInvalidPlugin;
    warnings.swap(st->registrationProblems);
    st->registrationProblems.swap(earlier);
  }

  if (Status s = ApplyDefinitions(std::move(sets)); !s.ok()) {
    restore();
    unmap(live, &warnings);
    return Fail(s.code, s.message, std::move(warnings));
  }

  if (!plugIn->Load()) {
    // Unload lets the plug-in drop whatever a half-done Load kept.
    plugIn->Unload();
    restore();
    unmap(live, &warnings);
    return Fail(kFailure, lib + ": the plug-in's Load failed", std::move(warnings));
  }

  st->plugIns.push_back(LoadedPlugIn{library, handle, plugIn, id, name, live});
  return LoadResult{{}, id, std::move(warnings)};
}

}  // namespace hostkernel
