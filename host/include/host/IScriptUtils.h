// The host's script utilities, on the utilities boss: running a script file, making proxy script
// objects, the default parent (the application's script object) and the document of a script object.
#pragma once

#include "host/ErrorCode.h"
#include "host/IDs.h"
#include "host/IQRUnknown.h"
#include "host/IScript.h"
#include "host/QRString.h"
#include "host/ScriptData.h"

class IDocument;

class QUILL_HOST_API IScriptUtils : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{30485};

  // Runs the script file `file` (a file value, or a string read as a path) with the argument record
  // `arguments` (the script sees its properties; "pArg" also as `args`). `result` gets the script's
  // completion value, `errorText` the message of a failure ("file:line: text"). Answers kSuccess,
  // or the error number the script's uncaught exception carries, kScriptThrewError when it carries
  // none, kScriptSyntaxError or kScriptFileError. `target` (may be nil) becomes the script's `this`
  // object; `flagA`, `flagB`, `undoMode`, `undoName` and `reserved` are accepted and change nothing
  // in this host (its scripts have no undo mode of their own). A script may run inside another.
  virtual ErrorCode RunScript(IScript* target, const ScriptData& file, const ScriptData& arguments,
                              ScriptData* result, QRString* errorText, int16 flagA, int16 flagB,
                              ScriptID undoMode, const QRString& undoName, void** reserved) = 0;
  // A new proxy script object of `cls` with the type, the parent and the integer set, with a
  // reference; nil when the class cannot be made or lacks IScript.
  virtual IScript* CreateProxyScriptObject(const ScriptInfo& context, ClassID cls, ScriptID type,
                                           IScript* parent, int32 value) = 0;
  // The application's script object, with a reference.
  virtual IScript* QueryDefaultParent() = 0;
  // The document an object belongs to (the object itself, or the nearest document among its
  // parents), with a reference; nil when it belongs to none.
  virtual IDocument* QueryDocument(const IScript* object, const ScriptInfo& context) = 0;
  // True when the request's context wants keys as they are stored rather than translated: while
  // the host reads or writes an interchange file.
  virtual bool16 IsInterchangeContext(const ScriptInfo& context) = 0;
  // The script object of a host or plug-in object (its IScript), with a reference; nil when it has
  // none.
  virtual IScript* QueryScriptObject(const IQRUnknown* object) = 0;
  // True when the host has a runner for the file: its extension is ".qjs" (any case).
  virtual bool16 HasScriptRunner(const QLFile& file) = 0;
};
constexpr IID kScriptUtilsIID = IScriptUtils::kDefaultIID;
