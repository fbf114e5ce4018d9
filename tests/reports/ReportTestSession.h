// The session the report tests run in: the plug-in's implementations registered, the package and
// report classes defined, the session workspace open and the English string tables loaded; helpers
// for the marker table, the report files' bytes and their masked lines.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/IDocument.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "kernel/Kernel.h"

namespace reportstest {

std::filesystem::path FixturePath(const std::string& name);
std::filesystem::path ExamplePath(const std::string& name);
std::filesystem::path GoldenPath(const std::string& name);

std::string ReadBytes(const std::filesystem::path& file);
// The lines of report bytes, each of which must end with CR LF (a test failure names the first that
// does not); the bytes must not begin with a byte-order mark.
std::vector<std::string> SplitCrLfLines(const std::string& bytes);
// Dates and times after the date labels become "<date>" (unless they are the not-available text),
// file sizes "<size>K", the source folder "<src>" and the test's folder "<tmp>", so that a report compares
// with a golden file on any day and checkout.
std::vector<std::string> Masked(std::vector<std::string> lines);
// The golden file's lines (LF line ends in the file).
std::vector<std::string> GoldenLines(const std::string& name);

class ReportTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Host classes a fixture adds (test stand-ins), applied with the plug-in's definitions.
  virtual void AddTestDefinitions(hostkernel::DefinitionSet&) {}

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
  IDocument* Open(const std::filesystem::path& file);
  // Replaces every text of the English tables with its key in brackets, followed by the parameters
  // ("^1") the English text fills: the marker form of a report.
  void UseMarkerTable();
  // A fresh folder for the test's files.
  std::filesystem::path TempFolder();

  hostkernel::ScopedSession fSession{hostkernel::ScopedSession::Startup::kLeaveOpen};
  std::vector<InterfacePtr<IDocument>> fDocuments;
  std::filesystem::path fTemp;
};

}  // namespace reportstest
