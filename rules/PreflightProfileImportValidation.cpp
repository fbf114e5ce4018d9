// The import validation of profile files: the snippet's QLX type must be the profile files' and
// its configuration instruction must name a snippet type the import policy supports.
#include "host/IProfileQLXUtils.h"
#include "host/IQLXPolicy.h"
#include "host/Session.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightErrors.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/ProfileSnippetMarks.h"

namespace {

// Turns away foreign snippets with kNotProfileSnippetError in two checks that share no state. The
// type check is a plain comparison. The instruction check splits the data into key and value pairs
// and puts the snippet type to a newly created import policy, so the accepted types are kept in
// that policy alone. An instruction for another target, or one without the snippet type key,
// passes.
class PreflightProfileImportValidation final : public CQLXImportValidation {
 public:
  using CQLXImportValidation::CQLXImportValidation;

  ErrorCode ValidateQLXType(const WideString& type) override {
    return type == preflight::rules::ProfileQLXType() ? kSuccess : kNotProfileSnippetError;
  }

  ErrorCode ValidateProcessingInstruction(const WideString& target, const WideString& data) override {
    if (target.Units() != QLXCore::kNamespacePrefix) return kSuccess;
    InterfacePtr<IProfileQLXUtils> qlx(UtilsBoss::QueryUtils<IProfileQLXUtils>());
    if (!qlx) return kSuccess;
    std::vector<std::pair<WideString, WideString>> pairs;
    qlx->SplitKeyValuePairs(data, &pairs);
    const WideString key = preflight::rules::SnippetTypeKey();
    const WideString* value = nullptr;
    // The loop runs to the end, so the last of several equal keys counts. The pointer refers into
    // pairs, which must stay unchanged until the value has been used.
    for (const auto& [k, v] : pairs)
      if (k == key) value = &v;
    if (!value) return kSuccess;
    InterfacePtr<IQLXImportPolicy> policy(static_cast<IQLXImportPolicy*>(
        CreateObject(preflight::rules::kPreflightProfileSnippetBoss, kQLXImportPolicyIID)));
    // Without a policy to ask, the type counts as unsupported and the snippet is refused.
    return policy && policy->IsSupportedSnippetType(QRString(*value)) ? kSuccess : kNotProfileSnippetError;
  }
};

const preflight::FactoryRecord<PreflightProfileImportValidation> gPreflightProfileImportValidationRecord{
    kPreflightProfileImportValidationImpl};

}  // namespace
