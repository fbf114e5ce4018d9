// The script engine: one Duktape heap per run, its native functions and the conversion of values.
//
// Duktape reports errors by longjmp, which skips C++ destructors. So every function that calls the
// Duktape API (the native functions, the reading and pushing of values, the set-up of a run) keeps
// nothing with a destructor on its frame: values in flight live in the run (JsRun), and the C++ work
// of a native function (InnerXxx) runs in a call that has returned, and released every holder, before
// anything is pushed or thrown. Script code never runs while the host reads a value: the prelude's
// plain() copies every argument to data first.
#include "script/ScriptEngine.h"

#include <duktape.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <unordered_set>

#include "host/FileReader.h"
#include "host/IScriptUtils.h"
#include "host/InterfacePtr.h"
#include "host/ScriptCodes.h"
#include "script/JsValue.h"
#include "script/ScriptClient.h"
#include "script/ScriptDefinitions.h"
#include "script/ScriptFiles.h"
#include "script/ScriptInternals.h"
#include "script/ScriptPrelude.h"

namespace hostscript {
namespace {

// Hidden properties (Duktape's hidden symbols: scripts cannot name them) of the values the host
// knows: the kind ('o' object, 'f' file, 'e' enumeration), an object's holder, a file's path or an
// enumeration's code.
constexpr const char* kHiddenKind =
    "\xFF"
    "qkind";
constexpr const char* kHiddenHolder =
    "\xFF"
    "qholder";
constexpr const char* kHiddenText =
    "\xFF"
    "qtext";
// The prelude's functions, in the heap stash.
constexpr const char* kStashInternals = "qinternals";

// How deep values nest, and how long lists grow, before the host refuses them.
constexpr int kMaxDepth = 64;
// The limit is 1,048,576 items. ReadObject checks it before it sizes the C++ list, so a sparse
// array with a huge length property is refused at the cost of one comparison.
constexpr size_t kMaxItems = 1 << 20;

// The engine code of requests made by scripts.
constexpr ScriptID kEngineCode = ScriptCodes::Code("qjs ");

// Guards gOutput and is held while the sink runs. It is not recursive, so a sink must not call
// SetScriptOutput, or run a script that prints, on the same thread.
std::mutex gOutputMutex;
// Shared by every run in the process; while it is empty, printed lines go to stdout.
std::function<void(std::string_view)> gOutput;

// Owns one reference to a script object on behalf of one JavaScript wrapper. PushValue makes a new
// holder for each object it pushes, so two wrappers of the same object have two holders, and
// pointer equality of holders says nothing about identity; InnerSame compares bosses instead.
struct Holder {
  InterfacePtr<IScript> object;
};

// Handed to the host through the run's context, so that code which asks the engine whether it may
// interact with the user is told no.
class NonInteractiveEngine final : public IScriptEngine {
 public:
  bool16 IsUserInteractionEnabled() const override { return kFalse; }
  bool16 EngineTest() const override { return kFalse; }
};

// One run: its heap's memory, its script, the objects its wrappers hold, and the values in flight.
struct JsRun {
  // Sum of the sizes Duktape asked for, without the headers. It stays at or below
  // kMaxScriptHeapBytes, which is what keeps the subtractions in Allocate and Reallocate from
  // wrapping round.
  size_t allocated = 0;
  std::string source;
  std::string name;
  // Borrowed from the caller of RunScriptSource, which does not return before the run is over.
  const ScriptData* arguments = nullptr;
  // Borrowed as well, and may be null. RunInHeap takes a reference of its own before it wraps the
  // object.
  IScript* thisObject = nullptr;

  // The context below points at this member, so the run must stay at one address for its whole
  // life.
  NonInteractiveEngine engine;
  ScriptInfo context;
  // The run's own share of the definitions. Pointers to properties, methods and elements found in
  // them stay valid until the run ends, even if other definitions become current meanwhile.
  std::shared_ptr<const ScriptDefinitions> defs;
  // Owns the holders and is also the test of validity: a pointer read from the script heap is used
  // as a holder only if it is found here.
  std::unordered_set<Holder*> holders;

  // The current native call: its arguments, its answer or its failure.
  std::vector<JsValue> args;
  // Set by the C++ work of a native function. Left empty, it reaches the script as undefined,
  // which is how requests without an answer end.
  ScriptData result;
  // Answers being pushed: a push may run prelude code that calls back into a native function, which
  // must not disturb what is being pushed (a deque keeps the answers where they are as it grows).
  std::deque<ScriptData> pushing;
  // The code and the text mean something only after a helper has returned false or null.
  ErrorCode errorCode = kSuccess;
  std::string errorText;
  // Overwritten by each encoding helper, so its bytes must be pushed, and thereby copied into the
  // heap, before any prelude function is called: that function may call a native which encodes
  // something else.
  std::string scratch;

  // The end of the run.
  JsValue completion;
  // Decides the outcome: RunInHeap returns 0 on its failure paths too, and RunScriptSource looks
  // here to tell them from success.
  ErrorCode runCode = kSuccess;
  std::string runMessage;

  ~JsRun() { ReleaseAllHolders(); }

  // Takes care of holders whose wrapper never got its finalizer. It may run twice, since clearing
  // the set leaves nothing for the second pass.
  void ReleaseAllHolders() {
    for (Holder* h : holders) delete h;
    holders.clear();
  }
};

// ---- memory ------------------------------------------------------------------------------------------

// Each block carries its size in front, so that the run can count what its heap holds.
constexpr size_t kHeader = 16;

void* Allocate(void* udata, duk_size_t size) {
  auto* run = static_cast<JsRun*>(udata);
  // Compares by subtraction because adding a huge size to the total could overflow. On null,
  // Duktape collects garbage and tries again before it raises an error inside the script.
  if (size > kMaxScriptHeapBytes - run->allocated) return nullptr;
  auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
  if (!block) return nullptr;
  std::memcpy(block, &size, sizeof(size));
  run->allocated += size;
  // Duktape sees the address behind the header. Sixteen bytes, rather than just the size of the
  // count, keep that address as well aligned as the one malloc gave, for alignments up to 16.
  return block + kHeader;
}

void Free(void* udata, void* ptr) {
  if (!ptr) return;
  auto* run = static_cast<JsRun*>(udata);
  // Steps back to the address malloc returned; the size stored there is what must come off the
  // total, since Duktape does not pass it.
  unsigned char* block = static_cast<unsigned char*>(ptr) - kHeader;
  duk_size_t size = 0;
  std::memcpy(&size, block, sizeof(size));
  run->allocated -= size;
  std::free(block);
}

void* Reallocate(void* udata, void* ptr, duk_size_t size) {
  if (!ptr) return Allocate(udata, size);
  if (size == 0) {
    Free(udata, ptr);
    return nullptr;
  }
  auto* run = static_cast<JsRun*>(udata);
  unsigned char* block = static_cast<unsigned char*>(ptr) - kHeader;
  duk_size_t old = 0;
  std::memcpy(&old, block, sizeof(old));
  // Only growth is charged against the limit. With 100 bytes left, growing a block from 40 to 120
  // needs 80 and passes, while a fresh block of 120 would be refused. Shrinking passes even at the
  // limit.
  if (size > old && size - old > kMaxScriptHeapBytes - run->allocated) return nullptr;
  auto* grown = static_cast<unsigned char*>(std::realloc(block, size + kHeader));
  // A failed realloc leaves the old block as it was, and Duktape goes on using it, so neither its
  // header nor the total may have changed by this point.
  if (!grown) return nullptr;
  std::memcpy(grown, &size, sizeof(size));
  // Subtracting first cannot go below zero, because the total includes the old size.
  run->allocated = run->allocated - old + size;
  return grown + kHeader;
}

// Every call into the heap is protected, so an error without a catch point is a fault of this file.
void Fatal(void*, const char* message) {
  std::fprintf(stderr, "script engine: unrecoverable error: %s\n", message ? message : "(none)");
  // Duktape requires that its fatal handler does not return, as the heap is unusable afterwards.
  std::abort();
}

// The run is the user pointer of the heap's allocator, so native functions and finalizers find it
// from the context alone, with no global variable. Finalizers still need it while the heap is
// being destroyed.
JsRun* RunOf(duk_context* ctx) {
  duk_memory_functions functions;
  duk_get_memory_functions(ctx, &functions);
  return static_cast<JsRun*>(functions.udata);
}

// ---- C++ helpers that never throw (called from frames that must not hold destructors) ---------------

bool Fail(JsRun* run, ErrorCode code, const char* text) noexcept {
  try {
    run->errorCode = code;
    run->errorText = text;
  } catch (...) {
    // Storing the text can itself run out of memory. The code then reports that instead, and the
    // text stays as it was, perhaps empty; ThrowFailure has a default for that case.
    run->errorCode = kOutOfMemoryError;
  }
  return false;
}

bool BeginCall(JsRun* run, size_t count) noexcept {
  try {
    // Clearing before resizing gives fresh values. Resizing alone would keep the items and keys of
    // the previous call, and AddField would append to them.
    run->args.clear();
    run->args.resize(count);
    // Without this reset, a function that sets no result would answer with the one before it.
    run->result = ScriptData();
    run->errorCode = kSuccess;
    run->errorText.clear();
    return true;
  } catch (...) {
    return Fail(run, kOutOfMemoryError, "out of memory");
  }
}

bool SetText(JsRun* run, std::u16string* out, const char* bytes, size_t length) noexcept {
  try {
    *out = DecodeFromEngine(std::string_view(bytes, length));
    return true;
  } catch (...) {
    return Fail(run, kOutOfMemoryError, "out of memory");
  }
}

bool ResizeItems(JsRun* run, JsValue* value, size_t count) noexcept {
  try {
    // Sizes the list once, before its items are read, so the address of each item stays valid
    // while nested values are filled in.
    value->items.resize(count);
    return true;
  } catch (...) {
    return Fail(run, kOutOfMemoryError, "out of memory");
  }
}

// Keys and items run in parallel: the key at position i names the item at position i. The returned
// pointer is good until the next field is added to the same record, so the caller must finish
// reading one field before it adds another.
JsValue* AddField(JsRun* run, JsValue* record, const char* key, size_t length) noexcept {
  try {
    record->keys.push_back(DecodeFromEngine(std::string_view(key, length)));
    record->items.emplace_back();
    return &record->items.back();
  } catch (...) {
    Fail(run, kOutOfMemoryError, "out of memory");
    return nullptr;
  }
}

bool EncodeText(JsRun* run, const ScriptData& value) noexcept {
  try {
    EncodeForEngine(value.GetQRString().Units(), &run->scratch);
    return true;
  } catch (...) {
    return Fail(run, kOutOfMemoryError, "out of memory");
  }
}

bool EncodeFilePath(JsRun* run, const ScriptData& value) noexcept {
  try {
    EncodeForEngine(value.GetFile().GetTString(), &run->scratch);
    return true;
  } catch (...) {
    return Fail(run, kOutOfMemoryError, "out of memory");
  }
}

// A holder of the object (adopting `adopted`), entered in the run; nil when none can be made.
Holder* NewHolder(JsRun* run, IScript* adopted) noexcept {
  // The caller gives up its reference whether or not this succeeds: the holder keeps it, or the
  // handler below releases it. A null object makes an empty holder, so callers that may pass one
  // must check the holder's object too.
  try {
    auto* h = new Holder{InterfacePtr<IScript>(adopted)};
    run->holders.insert(h);
    return h;
  } catch (...) {
    if (adopted) adopted->Release();
    return nullptr;
  }
}

IScript* ShareScript(IScript* object) noexcept {
  // Adds the reference that NewHolder will adopt, for an object the run merely borrows.
  if (object) object->AddRef();
  return object;
}

IScript* AcquireScriptOf(const ScriptData& value) noexcept {
  try {
    // Gives the reference out as a raw pointer, so that PushValue has no smart pointer on its
    // frame when Duktape jumps. The caller must pass it on to NewHolder.
    return ScriptObjectOf(value).forget();
  } catch (...) {
    return nullptr;
  }
}

Holder* FindHolder(JsRun* run, void* pointer) noexcept {
  auto* h = static_cast<Holder*>(pointer);
  // Compares the address without reading through it, so null or a pointer to a holder already
  // freed is simply not found.
  return run->holders.contains(h) ? h : nullptr;
}

void ReleaseHolder(JsRun* run, void* pointer) noexcept {
  auto* h = static_cast<Holder*>(pointer);
  // The set decides who frees a holder. If the finalizer comes a second time, or finds no pointer,
  // nothing is erased and nothing is deleted.
  if (run->holders.erase(h) == 0) return;
  delete h;
}

const ScriptData* StartPush(JsRun* run) noexcept {
  try {
    // The answer moves out of run->result because a native function called during the push resets
    // that field in BeginCall.
    run->pushing.push_back(std::move(run->result));
    return &run->pushing.back();
  } catch (...) {
    Fail(run, kOutOfMemoryError, "out of memory");
    return nullptr;
  }
}

void EndPush(JsRun* run) noexcept {
  if (!run->pushing.empty()) run->pushing.pop_back();
}

// The name of an enumeration code in the scratch text (empty when it has none).
bool EncodeEnumerationName(JsRun* run, ScriptID code) noexcept {
  try {
    run->scratch = run->defs->EnumerationName(code);
    return true;
  } catch (...) {
    return Fail(run, kOutOfMemoryError, "out of memory");
  }
}

void AppendMessage(JsRun* run, const char* text) noexcept {
  try {
    // A message that cannot grow is left shorter; the failure itself is not lost, since its code
    // is stored separately.
    run->runMessage += text ? text : "";
  } catch (...) {
  }
}

void SetRunFailure(JsRun* run, ErrorCode code) noexcept { run->runCode = code; }

// Appends "name:line: " for the first frame of `stack` in the run's script; false when none is.
bool AppendScriptLocation(JsRun* run, const char* stack) noexcept {
  if (!stack) return false;
  try {
    const std::string text(stack);
    // Looks for the run's name as a traceback writes it. With the name "a.js" and a frame "at f
    // (a.js:12)", the marker is "(a.js:", the digits are "12", and "a.js:12: " is appended. The
    // innermost frame comes first in a traceback, so frames of other files above it are passed
    // over.
    const std::string marker = "(" + run->name + ":";
    const size_t at = text.find(marker);
    if (at == std::string::npos) return false;
    size_t end = at + marker.size();
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    // No digits after the marker means this was not a location, and the caller falls back to the
    // error's own file name.
    if (end == at + marker.size()) return false;
    run->runMessage += run->name + ":" + text.substr(at + marker.size(), end - at - marker.size()) + ": ";
    return true;
  } catch (...) {
    return false;
  }
}

// ---- reading values (no destructors on these frames) ------------------------------------------------

bool ReadValue(duk_context* ctx, duk_idx_t idx, JsRun* run, JsValue* out, int depth);

char HiddenKind(duk_context* ctx, duk_idx_t idx) {
  if (!duk_is_object(ctx, idx)) return 0;
  duk_get_prop_string(ctx, idx, kHiddenKind);
  const char* kind = duk_get_string(ctx, -1);
  // Anything but a string of exactly one character counts as no kind. The character is copied out
  // before the pop, after which the heap may free the string.
  const char k = kind && kind[0] && !kind[1] ? kind[0] : 0;
  duk_pop(ctx);
  return k;
}

bool ReadHiddenText(duk_context* ctx, duk_idx_t idx, JsRun* run, JsValue* out) {
  duk_get_prop_string(ctx, idx, kHiddenText);
  duk_size_t length = 0;
  // The bytes belong to the string on the stack, so SetText must copy them before the pop below.
  const char* bytes = duk_get_lstring(ctx, -1, &length);
  const bool ok =
      bytes ? SetText(run, &out->text, bytes, length) : Fail(run, kInvalidScriptValueError, "a broken value");
  duk_pop(ctx);
  return ok;
}

bool ReadObject(duk_context* ctx, duk_idx_t idx, JsRun* run, JsValue* out, int depth) {
  // The marked kinds come first: their contents are hidden properties, which the record branch at
  // the end would not enumerate. They do not recurse either, so they are accepted even at the
  // depth limit.
  switch (HiddenKind(ctx, idx)) {
    case 'o': {
      duk_get_prop_string(ctx, idx, kHiddenHolder);
      Holder* h = FindHolder(run, duk_get_pointer(ctx, -1));
      duk_pop(ctx);
      if (!h) return Fail(run, kInvalidScriptObjectError, "the object is not one of this run's");
      out->kind = JsValue::Kind::kObject;
      // A borrowed pointer, valid while the holder exists. During a native call the arguments stay
      // on Duktape's stack, which keeps their wrappers from being finalized.
      out->object = h->object.get();
      return true;
    }
    case 'f':
      out->kind = JsValue::Kind::kFile;
      return ReadHiddenText(ctx, idx, run, out);
    case 'e':
      out->kind = JsValue::Kind::kEnumeration;
      return ReadHiddenText(ctx, idx, run, out);
    default:
      break;
  }
  // The outermost value has depth 0, so 64 lists may nest, at depths 0 to 63, and one more is
  // refused. A list that contains itself ends here as an error instead of exhausting the C++
  // stack.
  if (depth >= kMaxDepth) return Fail(run, kInvalidScriptValueError, "the value is nested too deeply");
  if (duk_is_function(ctx, idx))
    return Fail(run, kInvalidScriptValueError, "a function cannot be passed to the host");
  if (duk_is_array(ctx, idx)) {
    const duk_size_t count = duk_get_length(ctx, idx);
    if (count > kMaxItems) return Fail(run, kInvalidScriptValueError, "the list is too long");
    out->kind = JsValue::Kind::kList;
    if (!ResizeItems(run, out, count)) return false;
    for (duk_size_t i = 0; i < count; ++i) {
      // A hole in the array reads as undefined, so positions are kept.
      duk_get_prop_index(ctx, idx, duk_uarridx_t(i));
      const bool ok = ReadValue(ctx, -1, run, &out->items[i], depth + 1);
      duk_pop(ctx);
      if (!ok) return false;
    }
    return true;
  }
  // A typed array is an object too, and would otherwise be read as a record with one field per
  // byte or element.
  if (duk_is_buffer_data(ctx, idx))
    return Fail(run, kInvalidScriptValueError, "a buffer cannot be passed to the host");
  out->kind = JsValue::Kind::kRecord;
  // Takes the object's own enumerable properties with string keys; inherited ones and symbols stay
  // out.
  duk_enum(ctx, idx, DUK_ENUM_OWN_PROPERTIES_ONLY);
  // Each step leaves the key at -2 and its value at -1, above the enumerator, hence two pops per
  // field and one more when the loop ends or is given up.
  while (duk_next(ctx, -1, 1)) {
    duk_size_t length = 0;
    const char* key = duk_get_lstring(ctx, -2, &length);
    JsValue* field = key ? AddField(run, out, key, length) : nullptr;
    const bool ok = field && ReadValue(ctx, -1, run, field, depth + 1);
    duk_pop_2(ctx);
    if (!ok) {
      duk_pop(ctx);
      // With a key present, AddField or ReadValue has already recorded why it failed, and that
      // reason must not be overwritten.
      return key ? false : Fail(run, kInvalidScriptValueError, "a record key is not a string");
    }
  }
  duk_pop(ctx);
  return true;
}

bool ReadValue(duk_context* ctx, duk_idx_t idx, JsRun* run, JsValue* out, int depth) {
  // The readers below push values while they still use idx. A relative index such as -1 would then
  // mean whatever was pushed last, so it is made absolute first.
  idx = duk_normalize_index(ctx, idx);
  switch (duk_get_type(ctx, idx)) {
    case DUK_TYPE_NONE:
    case DUK_TYPE_UNDEFINED:
      out->kind = JsValue::Kind::kUndefined;
      return true;
    case DUK_TYPE_NULL:
      out->kind = JsValue::Kind::kNull;
      return true;
    case DUK_TYPE_BOOLEAN:
      out->kind = JsValue::Kind::kBoolean;
      out->boolean = duk_get_boolean(ctx, idx) != 0;
      return true;
    case DUK_TYPE_NUMBER:
      out->kind = JsValue::Kind::kNumber;
      out->number = duk_get_number(ctx, idx);
      return true;
    case DUK_TYPE_STRING: {
      duk_size_t length = 0;
      const char* bytes = duk_get_lstring(ctx, idx, &length);
      out->kind = JsValue::Kind::kString;
      // The length is passed along, so text with a zero character inside is not cut short there.
      return SetText(run, &out->text, bytes, length);
    }
    case DUK_TYPE_OBJECT:
      return ReadObject(ctx, idx, run, out, depth);
    default:
      return Fail(run, kInvalidScriptValueError, "a value of this kind cannot be passed to the host");
  }
}

// ---- pushing values (no destructors on these frames) ------------------------------------------------

duk_ret_t Finalize(duk_context* ctx) {
  // Called when a wrapper becomes unreachable, or for those left when the heap is destroyed. The
  // object is argument 0.
  duk_get_prop_string(ctx, 0, kHiddenHolder);
  void* pointer = duk_get_pointer(ctx, -1);
  duk_pop(ctx);
  ReleaseHolder(RunOf(ctx), pointer);
  return 0;
}

// Leaves the prelude's function `name` on the stack.
void PushInternal(duk_context* ctx, const char* name) {
  // The stack grows to stash, functions, function; the two removals take out the lower two.
  // RunInHeap must have stored the functions in the stash before this is first used.
  duk_push_heap_stash(ctx);
  duk_get_prop_string(ctx, -1, kStashInternals);
  duk_get_prop_string(ctx, -1, name);
  duk_remove(ctx, -2);
  duk_remove(ctx, -2);
}

// The wrapper of an object; the holder is the run's already, so a failure here leaks nothing.
void PushHolder(duk_context* ctx, Holder* h) {
  // The function goes below its argument, as duk_call expects, and the call replaces both with the
  // wrapper. If the prelude throws, control jumps to the nearest protected call, and the run's set
  // still owns the holder.
  PushInternal(ctx, "wrap");
  duk_push_object(ctx);
  duk_push_string(ctx, "o");
  duk_put_prop_string(ctx, -2, kHiddenKind);
  duk_push_pointer(ctx, h);
  duk_put_prop_string(ctx, -2, kHiddenHolder);
  // Two parameters, because Duktape passes a finalizer the object and a flag that tells whether
  // the heap is being destroyed.
  duk_push_c_function(ctx, &Finalize, 2);
  duk_set_finalizer(ctx, -2);
  duk_call(ctx, 1);
}

bool PushValue(duk_context* ctx, JsRun* run, const ScriptData& value, int depth) {
  // True means exactly one value was added to the stack. On false, half-built lists or records may
  // be left there, so callers must throw or leave their native frame, which discards them. Unlike
  // ReadObject, this counts simple values too: a number at depth 64 is refused.
  if (depth >= kMaxDepth) return Fail(run, kInvalidScriptValueError, "the value is nested too deeply");
  switch (value.GetType()) {
    case ScriptData::kEmpty:
      duk_push_undefined(ctx);
      return true;
    case ScriptData::kBoolean:
      duk_push_boolean(ctx, value.GetBoolean() ? 1 : 0);
      return true;
    case ScriptData::kShortInt:
    case ScriptData::kInt32:
    case ScriptData::kInt64: {
      int64 n = 0;
      (void)value.GetInt64(&n);
      // Whole numbers are exact up to 2^53 in size; larger ones are rounded to the nearest double.
      duk_push_number(ctx, double(n));
      return true;
    }
    case ScriptData::kReal:
    case ScriptData::kUnit:
      // Units arrive in the script as plain numbers.
      duk_push_number(ctx, value.GetReal());
      return true;
    case ScriptData::kString:
      if (!EncodeText(run, value)) return false;
      duk_push_lstring(ctx, run->scratch.data(), run->scratch.size());
      return true;
    case ScriptData::kEnumeration: {
      const uint32 code = value.GetEnumeration().Get();
      // Unpacks the code from its highest byte down: 0x61626364 gives "abcd". The closing zero is
      // not pushed, since the length of 4 is given.
      const char text[5] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code), 0};
      if (!EncodeEnumerationName(run, value.GetEnumeration())) return false;
      PushInternal(ctx, "makeEnum");
      duk_push_lstring(ctx, text, 4);
      // Both texts are copied into the heap before the call, because makeEnum may reach a native
      // function that reuses the scratch text.
      duk_push_lstring(ctx, run->scratch.data(), run->scratch.size());
      duk_call(ctx, 2);
      return true;
    }
    case ScriptData::kFile:
      if (!EncodeFilePath(run, value)) return false;
      PushInternal(ctx, "makeFile");
      duk_push_lstring(ctx, run->scratch.data(), run->scratch.size());
      duk_call(ctx, 1);
      return true;
    case ScriptData::kList: {
      const ScriptData::List& items = value.GetList();
      duk_push_array(ctx);
      for (size_t i = 0; i < items.size(); ++i) {
        if (!PushValue(ctx, run, items[i], depth + 1)) return false;
        duk_put_prop_index(ctx, -2, duk_uarridx_t(i));
      }
      return true;
    }
    case ScriptData::kRecord: {
      const ScriptData::Record& properties = value.GetRecord();
      duk_push_object(ctx);
      // Properties are keyed by their four-character codes, not by names. Should a code occur
      // twice, the later value replaces the earlier one.
      for (size_t i = 0; i < properties.size(); ++i) {
        const uint32 code = properties[i].first.Get();
        const char key[5] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code), 0};
        if (!PushValue(ctx, run, properties[i].second, depth + 1)) return false;
        duk_put_prop_lstring(ctx, -2, key, 4);
      }
      return true;
    }
    case ScriptData::kObject: {
      IScript* object = AcquireScriptOf(value);
      // A value whose object can no longer be obtained becomes null in the script, not an error.
      if (!object) {
        duk_push_null(ctx);
        return true;
      }
      // From here on the reference is the holder's business, also on failure, so nothing is
      // released in this function.
      Holder* h = NewHolder(run, object);
      if (!h) return Fail(run, kOutOfMemoryError, "out of memory");
      PushHolder(ctx, h);
      return true;
    }
  }
  return Fail(run, kInvalidScriptValueError, "a value the engine cannot hold");
}

duk_ret_t ThrowFailure(duk_context* ctx, JsRun* run) {
  // The error blames the script's line that made the request, not this file.
  duk_push_error_object_raw(ctx, DUK_ERR_ERROR, nullptr, 0, "%s",
                            run->errorText.empty() ? "the request failed" : run->errorText.c_str());
  // Scripts can read this property from a caught error, and RecordThrown takes it as the run's
  // code if nobody catches the error.
  duk_push_int(ctx, run->errorCode);
  duk_put_prop_string(ctx, -2, "number");
  return duk_throw(ctx);
}

// ---- the C++ work of the native functions (ordinary C++: no Duktape calls) ---------------------------

using Inner = bool (*)(JsRun& run);

// Copies a string and so may throw, unlike Fail. It is meant for code running under RunInner,
// which catches that.
bool Failed(JsRun& run, ErrorCode code, const std::string& text) {
  run.errorCode = code;
  run.errorText = text;
  return false;
}

bool Failed(JsRun& run, const ScriptResult& r) { return Failed(run, r.code, r.message); }

// The border between C++ exceptions and Duktape: none may pass through the interpreter's C frames,
// so they end here as recorded failures. Running out of memory inside the C++ work is a
// std::exception like others and is reported as kFailure.
bool RunInner(JsRun* run, Inner inner) noexcept {
  try {
    return inner(*run);
  } catch (const std::exception& e) {
    return Fail(run, kFailure, e.what());
  } catch (...) {
    return Fail(run, kFailure, "the host failed");
  }
}

// Files and enumerations keep their path or code in the same field as strings, so this works for
// all three.
std::string Text(const JsValue& v) { return Utf16ToUtf8(v.text); }

// Argument `i` as the script object it names.
IScript* TargetOf(JsRun& run, size_t i) {
  if (i >= run.args.size() || run.args[i].kind != JsValue::Kind::kObject) return nullptr;
  return run.args[i].object;
}

std::string TypeNameOf(JsRun& run, IScript* target) {
  const ScriptID type = target->GetObjectType(run.context);
  const TypeDef* t = run.defs->FindType(type);
  // A type without a definition is named by its code, so that messages can still say something.
  return t ? t->name : CodeText(type);
}

bool NeedTarget(JsRun& run, IScript** out) {
  *out = TargetOf(run, 0);
  if (*out) return true;
  return Failed(run, kInvalidScriptObjectError, "not a script object");
}

// On failure the reason is already recorded in the run, and callers simply return false.
bool Converted(JsRun& run, const JsValue& value, ValueKind kind, ScriptData* out) {
  std::string why;
  std::optional<ScriptData> d = ToScriptData(value, kind, *run.defs, &why);
  if (!d) return Failed(run, kInvalidScriptValueError, why);
  *out = std::move(*d);
  return true;
}

bool InnerMemberKind(JsRun& run) {
  IScript* target = nullptr;
  if (!NeedTarget(run, &target)) return false;
  const std::string name = Text(run.args.at(1));
  const ScriptID type = target->GetObjectType(run.context);
  int32 kind = 0;
  // The order settles names used more than once: a property hides a method, and a method hides
  // elements. The answer is 0 when the type has none of them.
  if (run.defs->FindPropertyByName(type, name)) {
    kind = 1;
  } else if (run.defs->FindMethodByName(type, name)) {
    kind = 2;
  } else if (run.defs->FindElementByName(type, name)) {
    kind = 3;
  }
  run.result = ScriptData::Int32(kind);
  return true;
}

bool InnerNoMember(JsRun& run) {
  IScript* target = nullptr;
  if (!NeedTarget(run, &target)) return false;
  // Answers with a failure on every path. The other member functions return it too when a lookup
  // fails, which works because they all keep the object in argument 0 and the name in argument 1.
  return Failed(run, kScriptPropertyNotFoundError,
                "the " + TypeNameOf(run, target) + " has no property, method or elements \"" +
                    Text(run.args.at(1)) + "\"");
}

bool InnerGetProperty(JsRun& run) {
  IScript* target = nullptr;
  if (!NeedTarget(run, &target)) return false;
  const PropertyRoute route =
      run.defs->FindPropertyByName(target->GetObjectType(run.context), Text(run.args.at(1)));
  if (!route) return InnerNoMember(run);
  ScriptResult r = ScriptClient(run.context).Get(target, route.code());
  if (!r.ok()) return Failed(run, r);
  run.result = std::move(r.value);
  return true;
}

bool InnerSetProperty(JsRun& run) {
  IScript* target = nullptr;
  if (!NeedTarget(run, &target)) return false;
  const PropertyRoute route =
      run.defs->FindPropertyByName(target->GetObjectType(run.context), Text(run.args.at(1)));
  if (!route) return InnerNoMember(run);
  ScriptData value;
  // A route can lack a property definition; the value must then convert to an object.
  const ValueKind kind = route.property ? route.property->kind : ValueKind::kObject;
  if (!Converted(run, run.args.at(2), kind, &value)) return false;
  ScriptResult r = ScriptClient(run.context).Set(target, route.code(), value);
  if (!r.ok()) return Failed(run, r);
  return true;
}

// The parameters of a call: one object whose keys all name parameters gives them by name; anything
// else gives them in their declared order.
bool Parameters(JsRun& run, const std::vector<ParameterDef>& declared, const JsValue& given,
                const std::string& what, ScriptParameters* out) {
  auto find = [&declared](const std::string& key) -> const ParameterDef* {
    for (const ParameterDef& p : declared)
      if (p.name == key || CodeText(p.code) == key) return &p;
    return nullptr;
  };
  // With a parameter "to" declared, f({to: x}) is a call by name, while f({size: 1}) passes the
  // whole record as the first parameter, since one unknown key is enough to make it positional. An
  // empty record has no unknown key, so f({}) gives no parameters. Wrapped objects and files are
  // not records and stay positional.
  bool named = given.items.size() == 1 && given.items[0].kind == JsValue::Kind::kRecord && !declared.empty();
  if (named) {
    for (const std::u16string& key : given.items[0].keys) named = named && find(Utf16ToUtf8(key));
  }
  if (named) {
    const JsValue& record = given.items[0];
    for (size_t i = 0; i < record.keys.size(); ++i) {
      const ParameterDef* p = find(Utf16ToUtf8(record.keys[i]));
      ScriptData value;
      if (!Converted(run, record.items[i], p->kind, &value)) return false;
      if (!value.IsEmpty()) out->emplace_back(p->code, std::move(value));
    }
    return true;
  }
  // Fewer arguments than declared are accepted here. More are refused, which also keeps the index
  // into the declared parameters below within bounds.
  if (given.items.size() > declared.size())
    return Failed(run, kInvalidScriptValueError,
                  what + " takes " + std::to_string(declared.size()) + " parameters, not " +
                      std::to_string(given.items.size()));
  // Each value travels with its parameter's code, so f(undefined, 5) sends just the second
  // parameter without shifting it into the first place.
  for (size_t i = 0; i < given.items.size(); ++i) {
    ScriptData value;
    if (!Converted(run, given.items[i], declared[i].kind, &value)) return false;
    // An undefined argument is one that was not given.
    if (!value.IsEmpty()) out->emplace_back(declared[i].code, std::move(value));
  }
  return true;
}

bool InnerCallMethod(JsRun& run) {
  IScript* target = nullptr;
  if (!NeedTarget(run, &target)) return false;
  const MethodDef* method =
      run.defs->FindMethodByName(target->GetObjectType(run.context), Text(run.args.at(1)));
  if (!method) return InnerNoMember(run);
  ScriptParameters parameters;
  if (!Parameters(run, method->parameters, run.args.at(2), "the method \"" + method->name + "\"",
                  &parameters))
    return false;
  ScriptResult r = ScriptClient(run.context).Call(target, method->code, parameters);
  if (!r.ok()) return Failed(run, r);
  run.result = std::move(r.value);
  return true;
}

const ElementDef* ElementsNamed(JsRun& run, IScript* parent) {
  // The pointer leads into the run's definitions. Null means the failure is already recorded by
  // InnerNoMember.
  const ElementDef* e = run.defs->FindElementByName(parent->GetObjectType(run.context), Text(run.args.at(1)));
  if (!e) InnerNoMember(run);
  return e;
}

bool InnerElements(JsRun& run) {
  IScript* parent = nullptr;
  if (!NeedTarget(run, &parent)) return false;
  const ElementDef* e = ElementsNamed(run, parent);
  if (!e) return false;
  // The request is chosen by number: 0 counts, 1 takes one by index, 2 takes all, 3 finds by name
  // and 4 by ID. A value that is not a number becomes -1 and ends in the default case.
  const int op = run.args.at(2).kind == JsValue::Kind::kNumber ? int(run.args.at(2).number) : -1;
  const ScriptClient client(run.context);
  ScriptResult r;
  switch (op) {
    case 0:
      r = client.Count(parent, e->type);
      break;
    case 1: {
      const JsValue& at = run.args.size() > 3 ? run.args[3] : JsValue();
      // A missing index turns into NaN and fails the test below with the same message as 1.5, -1
      // or infinity. The upper bound is the largest int32, so the conversion that follows is
      // exact.
      const double n = at.kind == JsValue::Kind::kNumber ? at.number : std::nan("");
      if (!std::isfinite(n) || std::trunc(n) != n || n < 0 || n > 2147483647.0)
        return Failed(run, kInvalidScriptValueError, "an element index must be a whole number from 0");
      r = client.Nth(parent, e->type, int32(n));
      break;
    }
    case 2:
      r = client.All(parent, e->type);
      break;
    case 3:
    case 4: {
      ScriptData key;
      if (!Converted(run, run.args.size() > 3 ? run.args[3] : JsValue(), ValueKind::kAny, &key)) return false;
      r = op == 3 ? client.ByName(parent, e->type, key) : client.ByID(parent, e->type, key);
      break;
    }
    default:
      return Failed(run, kInvalidScriptValueError, "an unknown element request");
  }
  if (!r.ok()) return Failed(run, r);
  run.result = std::move(r.value);
  return true;
}

bool InnerAddElement(JsRun& run) {
  IScript* parent = nullptr;
  if (!NeedTarget(run, &parent)) return false;
  const ElementDef* e = ElementsNamed(run, parent);
  if (!e) return false;
  ScriptParameters parameters;
  if (!Parameters(run, e->createParameters, run.args.at(2), "adding to \"" + e->name + "\"", &parameters))
    return false;
  ScriptResult r = ScriptClient(run.context).Create(parent, e->type, parameters);
  if (!r.ok()) return Failed(run, r);
  run.result = std::move(r.value);
  return true;
}

bool InnerIndexOf(JsRun& run) {
  IScript* object = nullptr;
  if (!NeedTarget(run, &object)) return false;
  ScriptResult r = ScriptClient(run.context).IndexOf(object);
  if (!r.ok()) return Failed(run, r);
  run.result = std::move(r.value);
  return true;
}

bool InnerTypeCode(JsRun& run) {
  IScript* target = nullptr;
  if (!NeedTarget(run, &target)) return false;
  run.result = ScriptData::String(QRString(CodeText(target->GetObjectType(run.context))));
  return true;
}

bool InnerTypeName(JsRun& run) {
  IScript* target = nullptr;
  if (!NeedTarget(run, &target)) return false;
  run.result = ScriptData::String(QRString(TypeNameOf(run, target)));
  return true;
}

bool InnerSame(JsRun& run) {
  IScript* a = TargetOf(run, 0);
  IScript* b = TargetOf(run, 1);
  // Compares the bosses behind the interfaces, since the same boss may be reached through
  // different wrappers. If either argument is not an object the answer is false, even for two
  // nulls.
  run.result = ScriptData::Boolean(a && b && GetBossOf(a) == GetBossOf(b));
  return true;
}

bool InnerIsValid(JsRun& run) {
  IScript* target = TargetOf(run, 0);
  // Asking about something that is not an object is answered with false instead of an error,
  // unlike the functions that use NeedTarget.
  run.result = ScriptData::Boolean(target && !target->HasBeenDeleted(run.context));
  return true;
}

bool InnerTranslate(JsRun& run) {
  QRString text(Text(run.args.at(0)), QRString::TranslateDuringCall::kYes);
  run.result = ScriptData::String(text);
  return true;
}

bool InnerPrint(JsRun& run) {
  std::string line = Text(run.args.at(0));
  line.push_back('\n');
  // Line and newline go out under one lock, so lines printed by runs on different threads do not
  // mix.
  std::lock_guard lock(gOutputMutex);
  if (gOutput) {
    gOutput(line);
  } else {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
  }
  return true;
}

std::filesystem::path PathOf(JsRun& run) {
  QLFile f;
  f.SetTString(run.args.at(0).text);
  return f.GetPath();
}

bool InnerFileExists(JsRun& run) {
  std::error_code ec;
  // The overload with an error code does not throw for a path that cannot be examined; the script
  // gets false.
  run.result = ScriptData::Boolean(std::filesystem::exists(PathOf(run), ec));
  return true;
}

bool InnerFileIsFolder(JsRun& run) {
  std::error_code ec;
  run.result = ScriptData::Boolean(std::filesystem::is_directory(PathOf(run), ec));
  return true;
}

bool InnerFileRead(JsRun& run) {
  std::u16string text;
  std::string why;
  if (ErrorCode e = ReadTextFile(PathOf(run), &text, &why); e != kSuccess) return Failed(run, e, why);
  run.result = ScriptData::String(QRString(std::move(text)));
  return true;
}

bool InnerFileWrite(JsRun& run) {
  std::string why;
  if (ErrorCode e = WriteTextFile(PathOf(run), run.args.at(1).text, &why); e != kSuccess)
    return Failed(run, e, why);
  return true;
}

bool InnerFileOpen(JsRun& run) {
  std::string why;
  if (ErrorCode e = OpenWithDefaultApplication(PathOf(run), &why); e != kSuccess) return Failed(run, e, why);
  return true;
}

bool InnerEnumCode(JsRun& run) {
  const std::string text = Text(run.args.at(0));
  // A text that reads as a code is taken as one first; the enumeration names are searched only
  // after that.
  std::optional<ScriptID> code = CodeFromText(text);
  if (!code) code = run.defs->FindEnumerationByName(text);
  if (!code)
    return Failed(run, kInvalidScriptValueError,
                  "\"" + FileReader::Excerpt(text) +
                      "\" is neither a code of four characters nor an enumeration's name");
  run.result = ScriptData::String(QRString(CodeText(*code)));
  return true;
}

bool InnerEnumName(JsRun& run) {
  const std::optional<ScriptID> code = CodeFromText(Text(run.args.at(0)));
  // Text that is not a code, and a code without a name, are no failure here.
  run.result = ScriptData::String(QRString(code ? run.defs->EnumerationName(*code) : std::string()));
  return true;
}

// ---- the native functions ----------------------------------------------------------------------------

// Reads the arguments, runs the C++ work, then pushes its answer or throws its failure.
duk_ret_t Drive(duk_context* ctx, Inner inner, duk_idx_t expected) {
  JsRun* run = RunOf(ctx);
  // Missing arguments read as undefined, so that the C++ work always finds them.
  duk_set_top(ctx, expected);
  bool ok = BeginCall(run, size_t(expected));
  // Stops at the first argument that cannot be read, leaving its reason in the run. The slots were
  // made by BeginCall and do not move while they are filled.
  for (duk_idx_t i = 0; ok && i < expected; ++i) ok = ReadValue(ctx, i, run, &run->args[size_t(i)], 0);
  if (ok) ok = RunInner(run, inner);
  const ScriptData* answer = ok ? StartPush(run) : nullptr;
  ok = answer && PushValue(ctx, run, *answer, 0);
  EndPush(run);
  if (!ok) return ThrowFailure(ctx, run);
  return 1;
}

// A Duktape C function carries no C++ state, so each piece of work gets a function of its own,
// with the work and the argument count fixed at compile time.
template <Inner kInner, duk_idx_t kArgs>
duk_ret_t Native(duk_context* ctx) {
  return Drive(ctx, kInner, kArgs);
}

// kindOf(v): the hidden kind of a value ('' for a value the host does not know).
duk_ret_t NativeKindOf(duk_context* ctx) {
  const char k = HiddenKind(ctx, 0);
  const char text[2] = {k, 0};
  duk_push_string(ctx, text);
  return 1;
}

// tag(object, kind, text): marks a File ('f') or an Enumeration ('e') made by the prelude.
duk_ret_t NativeTag(duk_context* ctx) {
  const char* kind = duk_get_string(ctx, 1);
  // The kind "o" is refused, which leaves PushHolder as the one place that marks wrappers of host
  // objects.
  if (!duk_is_object(ctx, 0) || !kind || (std::strcmp(kind, "f") != 0 && std::strcmp(kind, "e") != 0) ||
      !duk_is_string(ctx, 2))
    return duk_type_error(ctx, "tag needs an object, a kind and a text");
  // Storing a property pops the value, so a copy is pushed and the argument itself stays in place.
  duk_dup(ctx, 1);
  duk_put_prop_string(ctx, 0, kHiddenKind);
  duk_dup(ctx, 2);
  duk_put_prop_string(ctx, 0, kHiddenText);
  return 0;
}

struct NativeEntry {
  const char* name;
  duk_c_function function;
  // For the functions built from Native this must match the count in the template, since Drive
  // sets the stack to that size again.
  duk_idx_t args;
};

constexpr NativeEntry kNatives[] = {
    {"memberKind", &Native<&InnerMemberKind, 2>, 2},
    {"noMember", &Native<&InnerNoMember, 2>, 2},
    {"getProperty", &Native<&InnerGetProperty, 2>, 2},
    {"setProperty", &Native<&InnerSetProperty, 3>, 3},
    {"callMethod", &Native<&InnerCallMethod, 3>, 3},
    {"elements", &Native<&InnerElements, 4>, 4},
    {"addElement", &Native<&InnerAddElement, 3>, 3},
    {"indexOf", &Native<&InnerIndexOf, 1>, 1},
    {"typeCode", &Native<&InnerTypeCode, 1>, 1},
    {"typeName", &Native<&InnerTypeName, 1>, 1},
    {"same", &Native<&InnerSame, 2>, 2},
    {"isValid", &Native<&InnerIsValid, 1>, 1},
    {"translate", &Native<&InnerTranslate, 1>, 1},
    {"print", &Native<&InnerPrint, 1>, 1},
    {"fileExists", &Native<&InnerFileExists, 1>, 1},
    {"fileIsFolder", &Native<&InnerFileIsFolder, 1>, 1},
    {"fileRead", &Native<&InnerFileRead, 1>, 1},
    {"fileWrite", &Native<&InnerFileWrite, 2>, 2},
    {"fileOpen", &Native<&InnerFileOpen, 1>, 1},
    {"enumCode", &Native<&InnerEnumCode, 1>, 1},
    {"enumName", &Native<&InnerEnumName, 1>, 1},
    {"kindOf", &NativeKindOf, 1},
    {"tag", &NativeTag, 3},
};

// ---- a run ------------------------------------------------------------------------------------------

// "file:line: message" of a thrown value at `idx`, and its error number when it carries one.
void RecordThrown(duk_context* ctx, duk_idx_t idx, JsRun* run, ErrorCode fallback) {
  idx = duk_normalize_index(ctx, idx);
  ErrorCode code = fallback;
  if (duk_is_object(ctx, idx)) {
    duk_get_prop_string(ctx, idx, "number");
    if (duk_is_number(ctx, -1)) {
      const double n = duk_get_number(ctx, -1);
      // Accepts a whole number other than 0 that fits in 32 bits, so throwing {number: 7} ends the
      // run with code 7. For 0, 1.5 or NaN the fallback stays.
      if (std::trunc(n) == n && n >= -2147483648.0 && n <= 2147483647.0 && n != 0) code = ErrorCode(n);
    }
    duk_pop(ctx);
    // The script's own line: the first frame of the traceback in the script's file (the line a
    // host error names first is the prelude's, which made the request for the script).
    duk_get_prop_string(ctx, idx, "stack");
    const bool located = AppendScriptLocation(run, duk_get_string(ctx, -1));
    duk_pop(ctx);
    duk_get_prop_string(ctx, idx, "fileName");
    // The error's own file and line serve when no traceback frame lies in the script, as with a
    // syntax error, where nothing of the script has run yet.
    const char* file = located ? nullptr : duk_get_string(ctx, -1);
    if (file && *file) {
      AppendMessage(run, file);
      duk_get_prop_string(ctx, idx, "lineNumber");
      if (duk_is_number(ctx, -1)) {
        AppendMessage(run, ":");
        AppendMessage(run, duk_safe_to_string(ctx, -1));
      }
      duk_pop(ctx);
      AppendMessage(run, ": ");
    }
    duk_pop(ctx);
  }
  // A host error says its text; anything else says what it is ("TypeError: ...").
  if (code != fallback && duk_is_error(ctx, idx)) {
    duk_get_prop_string(ctx, idx, "message");
    AppendMessage(run, duk_safe_to_string(ctx, -1));
    duk_pop(ctx);
  } else {
    // This turns the stack value itself into text, so it must come after the last look at the
    // object's properties. A thrown string appears as it is.
    AppendMessage(run, duk_safe_to_string(ctx, idx));
  }
  SetRunFailure(run, code);
}

// The whole run inside one protected call: set-up, compilation, the script, its completion value.
duk_ret_t RunInHeap(duk_context* ctx, void* udata) {
  auto* run = static_cast<JsRun*>(udata);
  // Must be the first value pushed, since the code below addresses it as index 0.
  duk_push_object(ctx);  // 0: the host's natives
  for (const NativeEntry& n : kNatives) {
    duk_push_c_function(ctx, n.function, n.args);
    duk_put_prop_string(ctx, 0, n.name);
  }
  if (duk_peval_lstring(ctx, kScriptPrelude.data(), kScriptPrelude.size()) != 0) {
    AppendMessage(run, "the script prelude does not compile: ");
    RecordThrown(ctx, -1, run, kFailure);
    return 0;
  }
  // The evaluated prelude has left a function on the stack. It is called with the natives and the
  // global object, and its result takes its place at index 1.
  duk_dup(ctx, 0);
  duk_push_global_object(ctx);
  if (duk_pcall(ctx, 2) != 0) {  // 1: the prelude's functions
    AppendMessage(run, "the script prelude fails: ");
    RecordThrown(ctx, -1, run, kFailure);
    return 0;
  }
  // This must precede the first wrapper, enumeration or file pushed, as PushInternal takes the
  // prelude's functions from here. Scripts cannot reach the stash.
  duk_push_heap_stash(ctx);
  duk_dup(ctx, 1);
  duk_put_prop_string(ctx, -2, kStashInternals);
  duk_pop(ctx);

  Holder* appHolder = NewHolder(run, QueryApplicationScript());
  // Without an application the holder exists but is empty, and the global is null.
  if (appHolder && appHolder->object) {
    PushHolder(ctx, appHolder);
  } else {
    duk_push_null(ctx);
  }
  duk_put_global_string(ctx, "app");
  if (!PushValue(ctx, run, *run->arguments, 0)) {
    AppendMessage(run, run->errorText.c_str());
    SetRunFailure(run, run->errorCode);
    return 0;
  }
  duk_put_global_string(ctx, "scriptArgs");
  const ScriptData* given = run->arguments->FindProperty(ScriptCodes::kArgumentsProperty);
  if (given) {
    if (!PushValue(ctx, run, *given, 0)) {
      AppendMessage(run, run->errorText.c_str());
      SetRunFailure(run, run->errorCode);
      return 0;
    }
  } else {
    // Scripts can loop over args without a test, because it is an empty array when the caller gave
    // none.
    duk_push_array(ctx);
  }
  duk_put_global_string(ctx, "args");

  duk_push_lstring(ctx, run->source.data(), run->source.size());
  // Duktape uses this name in tracebacks, and AppendScriptLocation searches for exactly the same
  // one.
  duk_push_string(ctx, run->name.c_str());
  if (duk_pcompile(ctx, 0) != 0) {
    RecordThrown(ctx, -1, run, kScriptSyntaxError);
    // Overrides whatever RecordThrown chose, so that a failed compilation is reported under one
    // code.
    SetRunFailure(run, kScriptSyntaxError);
    return 0;
  }
  duk_int_t rc = 0;
  // The holder will release one reference, so one is added for it; the caller's own stays
  // untouched.
  Holder* self = run->thisObject ? NewHolder(run, ShareScript(run->thisObject)) : nullptr;
  if (self && self->object) {
    // A method call expects the function with its this value on top, which is where PushHolder
    // leaves the wrapper.
    PushHolder(ctx, self);
    rc = duk_pcall_method(ctx, 0);
  } else {
    rc = duk_pcall(ctx, 0);
  }
  if (rc != 0) {
    RecordThrown(ctx, -1, run, kScriptThrewError);
    return 0;
  }
  // The completion value, copied to data by the prelude, then read.
  PushInternal(ctx, "plain");
  // The function must lie below its argument, but the script's value was there first. The call is
  // protected because copying may run the script's own getters, which can throw.
  duk_swap(ctx, -1, -2);
  if (duk_pcall(ctx, 1) != 0) {
    RecordThrown(ctx, -1, run, kScriptThrewError);
    return 0;
  }
  if (!ReadValue(ctx, -1, run, &run->completion, 0)) {
    AppendMessage(run, "the script's result cannot be passed to the host: ");
    AppendMessage(run, run->errorText.c_str());
    SetRunFailure(run, run->errorCode);
  }
  return 0;
}

}  // namespace

// Sets up a run, executes it inside one protected call, converts its completion value and tears
// the heap down. The heap keeps the run's address as its user pointer, so the run must outlive it.
RunOutcome RunScriptSource(std::string_view source, const std::string& name, const ScriptData& arguments,
                           IScript* thisObject) {
  RunOutcome outcome;
  auto run = std::make_unique<JsRun>();
  run->source.assign(source);
  run->name = name;
  run->arguments = &arguments;
  run->thisObject = thisObject;
  run->defs = CurrentScriptDefinitions();
  run->context.engine = kEngineCode;
  run->context.engineContext.engine = &run->engine;

  duk_context* ctx = duk_create_heap(&Allocate, &Reallocate, &Free, run.get(), &Fatal);
  // No heap exists at this point, so there is nothing to destroy and the run cleans up after
  // itself.
  if (!ctx) {
    outcome.code = kOutOfMemoryError;
    outcome.message = name + ": the script engine cannot start";
    return outcome;
  }
  if (duk_safe_call(ctx, &RunInHeap, run.get(), 0, 1) != DUK_EXEC_SUCCESS) {
    // Only the set-up can fail here (out of memory before the script ran); the heap is not asked
    // anything more, since asking could fail the same way outside a protected call.
    run->runCode = kOutOfMemoryError;
    run->runMessage = name + ": the script engine ran out of memory";
  }
  if (run->runCode == kSuccess) {
    std::string why;
    // Read while the heap still holds the objects the value names.
    std::optional<ScriptData> result = ToScriptData(run->completion, ValueKind::kAny, *run->defs, &why);
    if (result) {
      outcome.result = std::move(*result);
    } else {
      run->runCode = kInvalidScriptValueError;
      run->runMessage = name + ": the script's result cannot be passed to the host: " + why;
    }
  }
  // Releasing the heap runs the finalizers, which release the objects the wrappers held.
  run->completion = JsValue();
  // Comes while the run is still alive, because both the finalizers and Free work on it.
  duk_destroy_heap(ctx);
  // Catches the holders no finalizer released, such as the empty one made when there is no
  // application.
  run->ReleaseAllHolders();
  outcome.code = run->runCode;
  if (outcome.code != kSuccess) outcome.message = run->runMessage;
  return outcome;
}

RunOutcome RunScriptFile(const QLFile& file, const ScriptData& arguments, IScript* thisObject) {
  RunOutcome outcome;
  std::string source;
  if (FileReader::Failure f = FileReader::ReadWholeText(file.GetPath(), source, kMaxScriptFileBytes)) {
    outcome.code = kScriptFileError;
    outcome.message = f.message;
    return outcome;
  }
  // Checked before the engine sees the bytes, so that a file in another encoding gets a clear
  // message instead of a puzzling syntax error.
  if (!IsValidUtf8(source)) {
    outcome.code = kScriptFileError;
    outcome.message = FileReader::EscapeForDisplay(file.GetPathString()) + ": is not UTF-8 text";
    return outcome;
  }
  // The path doubles as the script's name, so error messages and tracebacks point to the file.
  return RunScriptSource(source, file.GetPathString(), arguments, thisObject);
}

void SetScriptOutput(std::function<void(std::string_view)> sink) {
  // Waits for a line being printed to finish. Once this returns, no run is still inside the old
  // sink; an empty function brings stdout back.
  std::lock_guard lock(gOutputMutex);
  gOutput = std::move(sink);
}

}  // namespace hostscript
