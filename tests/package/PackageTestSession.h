// The session that the package tests run in: the plug-in's implementations registered, the package
// classes of resources/bosses/package.json defined, the session workspace open in its database and
// the English string tables loaded.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "kernel/Kernel.h"

namespace packagetest {

// The source folder of the fixtures, and of the examples.
std::filesystem::path FixturePath(const std::string& name);
std::filesystem::path ExamplePath(const std::string& name);

class PackageTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Host classes a fixture adds (test stand-ins), applied with the package's definitions.
  virtual void AddTestDefinitions(hostkernel::DefinitionSet&) {}

  IDataBase* WorkspaceDataBase() const { return GetExecutionContextSession()->GetWorkspaceDataBase(); }
  template <class I>
  InterfacePtr<I> OnWorkspace() const {
    InterfacePtr<IQRUnknown> ws(GetExecutionContextSession()->QueryWorkspace());
    return InterfacePtr<I>(ws.get(), I::kDefaultIID);
  }
  template <class I>
  InterfacePtr<I> OnApplication() const {
    InterfacePtr<IQRUnknown> app(GetExecutionContextSession()->QueryApplication());
    return InterfacePtr<I>(app.get(), I::kDefaultIID);
  }
  // Opens a document file; closed at the end of the test. Fails the test when it cannot be opened.
  IDocument* Open(const std::filesystem::path& file);
  // A document built from .qdoc text; closed at the end of the test.
  IDocument* Build(const std::string& qdocText, const std::string& name = "fixture");

  hostkernel::ScopedSession fSession{hostkernel::ScopedSession::Startup::kLeaveOpen};
  std::vector<InterfacePtr<IDocument>> fDocuments;
};

}  // namespace packagetest
