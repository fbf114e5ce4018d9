// The export policy of profile files: it marks the snippet as a profile snippet (its QLX type and
// its configuration instruction) and traces what is written to a tracer that, here, discards it.
#include <cstdarg>
#include <memory>

#include "host/IQLXPolicy.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/ProfileSnippetMarks.h"

namespace {

// Where the export's trace goes; the nesting depth never drops below 0.
class AbstractPreflightProfileQLXTracer {
 public:
  virtual ~AbstractPreflightProfileQLXTracer() = default;
  virtual void Trace(const char* format, ...) = 0;
  virtual void Flush() = 0;
  void Enter() { ++fDepth; }
  void Leave() {
    if (fDepth > 0) --fDepth;
  }

 private:
  int32 fDepth = 0;
};

class NullPreflightProfileQLXTracer final : public AbstractPreflightProfileQLXTracer {
 public:
  void Trace(const char*, ...) override {}
  void Flush() override {}
};

// Each callback leaves a trace line; some then hand over to CQLXExportPolicy, while the QLX type,
// the configuration instruction and the ShouldWriteElement answer are settled here alone.
class PreflightProfileExportPolicy final : public CQLXExportPolicy {
 public:
  explicit PreflightProfileExportPolicy(IQRBoss* boss)
      : CQLXExportPolicy(boss), fTracer(std::make_unique<NullPreflightProfileQLXTracer>()) {}

  bool16 ShouldWriteConfigurationPIs(IScript* element) override {
    fTracer->Trace("ShouldWriteConfigurationPIs");
    return CQLXExportPolicy::ShouldWriteConfigurationPIs(element);
  }
  bool16 GetQLXType(WideString* out) override {
    fTracer->Trace("GetQLXType");
    // A caller that passes null still gets kTrue; only the copy of the type is left out.
    if (out) *out = preflight::rules::ProfileQLXType();
    return kTrue;
  }
  void GetConfigurationPIs(std::vector<WideString>* out) override {
    fTracer->Trace("GetConfigurationPIs");
    if (!out) return;
    WideString instruction = preflight::rules::SnippetTypeKey();
    // Builds one key, equals sign and quoted value: for a key K and a type T the string is K="T".
    // The import validation splits the instruction data into such pairs and looks for the same
    // SnippetTypeKey, so the two sides must change together.
    instruction.Append(
        WideString(std::string("=\"") + std::string(preflight::rules::kProfileSnippetType) + "\""));
    out->push_back(instruction);
  }
  bool16 ShouldWriteElement(IScript*) override {
    fTracer->Trace("ShouldWriteElement");
    return kFalse;
  }
  void OnExportBegin(const std::vector<IScript*>& elements) override {
    fTracer->Trace("OnExportBegin");
    CQLXExportPolicy::OnExportBegin(elements);
  }
  void OnExportEnd() override {
    CQLXExportPolicy::OnExportEnd();
    fTracer->Trace("OnExportEnd");
  }
  void OnExportAbort() override {
    CQLXExportPolicy::OnExportAbort();
    fTracer->Trace("OnExportAbort");
  }
  void OnElementBegin(IScript*) override {
    fTracer->Trace("OnElementBegin");
    // Enter follows the begin trace and Leave precedes the end trace, so both lines of an element
    // fall at the same depth: 0 for an outer element, 1 for one nested in it.
    fTracer->Enter();
  }
  void OnElementEnd(IScript*) override {
    fTracer->Leave();
    fTracer->Trace("OnElementEnd");
  }

 private:
  // Made in the constructor and not replaced afterwards, which is why the callbacks use it without
  // a null check.
  std::unique_ptr<AbstractPreflightProfileQLXTracer> fTracer;
};

const preflight::FactoryRecord<PreflightProfileExportPolicy> gPreflightProfileExportPolicyRecord{
    kPreflightProfileExportPolicyImpl};

}  // namespace
