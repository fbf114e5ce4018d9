// The utility that makes the command opening a document file: the open command of the book area's
// target-file utility, under the interface the preflight facade and the packaging runs ask for.
#include "host/BookIDs.h"
#include "host/CmdUtils.h"
#include "host/HostIDs.h"
#include "host/ICommand.h"
#include "host/IDocumentFileData.h"
#include "host/IOpenDocumentCmdUtils.h"
#include "host/InterfacePtr.h"
#include "kernel/Kernel.h"

namespace hostdoc {
namespace {

constexpr ImplementationID kOpenDocumentCmdUtilsImpl{3851};

class OpenDocumentCmdUtils final : public hostkernel::CompactUnknown<IOpenDocumentCmdUtils> {
 public:
  using CompactUnknown::CompactUnknown;

  ICommand* CreateOpenDocumentCommand(const QLFile& file, int32, int32) override {
    ICommand* cmd = CmdUtils::CreateCommand(kOpenDocumentFileCmdBoss);
    if (!cmd) return nullptr;
    // Opened as a person opens a file unless the caller says otherwise through the data.
    InterfacePtr<IDocumentFileData> data(cmd, kDocumentFileIID);
    if (data) data->Set(file, 1, 1, 0, 0);
    return cmd;
  }
};

void DefineOpenDocumentCmdUtils(hostkernel::DefinitionSet& set) {
  set.implementations.push_back(hostkernel::MakeHostImplementation<OpenDocumentCmdUtils>(
      kOpenDocumentCmdUtilsImpl, "kOpenDocumentCmdUtilsImpl"));
  set.addIns.push_back({kUtilsBoss, {{kOpenDocumentCmdUtilsIID, kOpenDocumentCmdUtilsImpl}}});
}

const hostkernel::HostDefinitions gOpenDocumentCmdUtilsDefinitions{"open-document-cmd",
                                                                   &DefineOpenDocumentCmdUtils};

}  // namespace
}  // namespace hostdoc
