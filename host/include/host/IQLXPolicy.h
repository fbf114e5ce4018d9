// The policies that steer the host's interchange (QLX) snippets: an export policy that marks what a
// snippet is, an import validation that refuses files that are not the snippets a caller wants, and
// an import policy that follows the elements as they are created. A snippet holds script objects
// (the elements) with their properties and their child elements; see IQLXSnippetManager.h.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "host/ErrorCode.h"
#include "host/IDs.h"
#include "host/IQRUnknown.h"
#include "host/QRString.h"
#include "host/ScriptData.h"
#include "host/WideString.h"

class IScript;

namespace QLXCore {
// The target of the configuration processing instructions of a snippet.
inline constexpr std::u16string_view kNamespacePrefix = u"qlx";
// The version of the element tree this host writes and reads.
inline constexpr std::u16string_view kDOMVersion = u"1.0";
}  // namespace QLXCore

// Numbers of the interchange: the host's own (70800 to 70819 in every role) and the three policy
// interfaces the plug-ins' data names.
constexpr IID kQLXImportValidationIID{111626};
constexpr IID kQLXImportPolicyIID{111627};
constexpr IID kQLXExportPolicyIID{111628};
// The element interface of the interchange: the script object (IScript) of what is written or read.
constexpr IID kDOMElementIID{111618};

class QUILL_HOST_API IQLXExportPolicy : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID = kQLXExportPolicyIID;

  // Whether the configuration instructions are written before `element` (the first root).
  virtual bool16 ShouldWriteConfigurationPIs(IScript* element) = 0;
  // The snippet's type, written as its first instruction; false for none.
  virtual bool16 GetQLXType(WideString* out) = 0;
  // Appends the configuration instructions' texts ("key=\"value\"").
  virtual void GetConfigurationPIs(std::vector<WideString>* out) = 0;
  // True when `element` is to be left out of the snippet with its children.
  virtual bool16 ShouldWriteElement(IScript* element) = 0;
  virtual void OnExportBegin(const std::vector<IScript*>& elements) = 0;
  virtual void OnExportEnd() = 0;
  virtual void OnExportAbort() = 0;
  virtual void OnElementBegin(IScript* element) = 0;
  virtual void OnElementEnd(IScript* element) = 0;
};

class QUILL_HOST_API IQLXImportValidation : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID = kQLXImportValidationIID;

  // 0 when the snippet's type (empty when the file names none) is one the caller takes.
  virtual ErrorCode ValidateQLXType(const WideString& type) = 0;
  // 0 when the processing instruction (target and data) is acceptable.
  virtual ErrorCode ValidateProcessingInstruction(const WideString& target, const WideString& data) = 0;
  // 0 when the element tree's version is one this host reads.
  virtual ErrorCode ValidateDOMVersion(const WideString& version) = 0;
};

// What the host knows of an element it is about to create: its element type and the properties the
// file gives it, in file order.
struct QLXImportHelper {
  ScriptID elementType;
  std::vector<std::pair<ScriptID, ScriptData>> properties;
  // The property of that code; nil when the file gives none.
  const ScriptData* FindProperty(ScriptID code) const {
    for (const auto& [c, v] : properties)
      if (c == code) return &v;
    return nullptr;
  }
};

class QUILL_HOST_API IQLXImportPolicy : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID = kQLXImportPolicyIID;

  // `root` is the element the snippet's roots are created under.
  virtual void OnImportBegin(IScript* root) = 0;
  virtual void OnImportEnd() = 0;
  // Before the element is created under `parent`.
  virtual void OnElementCreate(IScript* parent, const QLXImportHelper& helper) = 0;
  // After the element is created and its properties set; its children follow.
  virtual void OnElementCreated(IScript* parent, IScript* created, int32 flag) = 0;
  virtual bool16 IsSupportedSnippetType(const QRString& type) = 0;
  // Whether the import goes on when setting `property` of `element` was refused with `error`
  // (the policy then puts things right in OnElementCreated). The base answers false: any refusal
  // ends the import.
  virtual bool16 ShouldContinueAfterRefusal(IScript* element, ScriptID property, ErrorCode error) = 0;
};

// The bases: every operation does nothing, and the questions answer what lets a snippet through.
class QUILL_HOST_API CQLXExportPolicy : public CQRUnknown<IQLXExportPolicy> {
 public:
  explicit CQLXExportPolicy(IQRBoss* boss) : CQRUnknown(boss) {}
  bool16 ShouldWriteConfigurationPIs(IScript*) override { return kTrue; }
  bool16 GetQLXType(WideString*) override { return kFalse; }
  void GetConfigurationPIs(std::vector<WideString>*) override {}
  bool16 ShouldWriteElement(IScript*) override { return kFalse; }
  void OnExportBegin(const std::vector<IScript*>&) override {}
  void OnExportEnd() override {}
  void OnExportAbort() override {}
  void OnElementBegin(IScript*) override {}
  void OnElementEnd(IScript*) override {}

 protected:
  ~CQLXExportPolicy() = default;
};

class QUILL_HOST_API CQLXImportValidation : public CQRUnknown<IQLXImportValidation> {
 public:
  explicit CQLXImportValidation(IQRBoss* boss) : CQRUnknown(boss) {}
  ErrorCode ValidateQLXType(const WideString&) override { return kSuccess; }
  ErrorCode ValidateProcessingInstruction(const WideString&, const WideString&) override { return kSuccess; }
  // Only the version this host writes.
  ErrorCode ValidateDOMVersion(const WideString& version) override;

 protected:
  ~CQLXImportValidation() = default;
};

class QUILL_HOST_API CQLXImportPolicy : public CQRUnknown<IQLXImportPolicy> {
 public:
  explicit CQLXImportPolicy(IQRBoss* boss) : CQRUnknown(boss) {}
  void OnImportBegin(IScript*) override {}
  void OnImportEnd() override {}
  void OnElementCreate(IScript*, const QLXImportHelper&) override {}
  void OnElementCreated(IScript*, IScript*, int32) override {}
  bool16 IsSupportedSnippetType(const QRString&) override { return kFalse; }
  bool16 ShouldContinueAfterRefusal(IScript*, ScriptID, ErrorCode) override { return kFalse; }

 protected:
  ~CQLXImportPolicy() = default;
};
