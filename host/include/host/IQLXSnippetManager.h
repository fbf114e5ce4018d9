// The session's interchange (QLX) snippets: script objects written as an XML snippet, with their
// properties and child elements as the scripting definitions give them, and read back by creating
// the same elements through the same definitions. While a snippet is written or read, the request
// context is an interchange one (IProfileQLXUtils), so keys travel as they are stored.
//
// The snippet's form: an XML declaration; the instruction <?qlx-type TYPE?> with the export policy's
// type; one <?qlx DATA?> per configuration instruction; the root <QLXSnippet DOMVersion="1.0">, and
// in it one <Object type="CODE"> per element, holding a <Property code="CODE" name="NAME"
// type="KIND">VALUE</Property> per property and an <Object> per child element. Written are the
// properties a script can set and those the element's creation takes; children are written under
// the element type of their collection (a collection whose type inherits from another collection's
// type of the same parent is not written twice).
#pragma once

#include <string>
#include <vector>

#include "host/ErrorCode.h"
#include "host/IQLXPolicy.h"
#include "host/IQRUnknown.h"

class IQRStream;
class IScript;

// The number of a snippet that cannot be read as one (not XML, cut short, an unknown value kind).
constexpr ErrorCode kQLXMalformedSnippetError = kCorruptDataError;

class QUILL_HOST_API IQLXSnippetManager : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{70800};

  // Writes the elements (and everything under them) into `stream` as one snippet. `flag` is
  // accepted and changes nothing here. Nothing is written unless the whole snippet could be made:
  // a property whose value cannot be written (an object, a file) fails the export.
  virtual ErrorCode ExportToStream(const std::vector<IScript*>& elements, IQLXExportPolicy* policy,
                                   IQRStream* stream, int32 flag) = 0;
  // Reads the snippet's instructions and version and asks the validation about each; the first
  // refusal is the answer, and it is also left in the global error code. Reads the stream from its
  // current position to its end and leaves it there.
  virtual ErrorCode ValidateStream(IQRStream* stream, IQLXImportValidation* validation) = 0;
  // Creates the snippet's elements under `parent`, in order, through "crel" with the parameters of
  // the element's creation, then sets the other properties and creates the children. A failure
  // deletes ("delo") the roots already created, so that nothing half-read stays behind.
  virtual ErrorCode ImportFromStream(IQRStream* stream, IScript* parent, IQLXImportPolicy* policy) = 0;
  // The words of the last failure (where in the file, what is wrong); empty after a success.
  virtual std::string GetLastMessage() const = 0;
  // A property of an element as the scripting definitions route it (policies use these).
  virtual ErrorCode GetElementProperty(IScript* element, ScriptID property, ScriptData* out) = 0;
  virtual ErrorCode SetElementProperty(IScript* element, ScriptID property, const ScriptData& value) = 0;
};
constexpr IID kQLXSnippetManagerIID = IQLXSnippetManager::kDefaultIID;
constexpr ImplementationID kQLXSnippetManagerImpl{70800};
