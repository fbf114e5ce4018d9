// Shared helpers of the text model's tests: a session with a document of the fixtures open, and
// short ways to reach its stories and their interfaces.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "document/DocumentModel.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IStoryList.h"
#include "host/ITextComposer.h"
#include "host/InterfacePtr.h"
#include "host/WideString.h"
#include "kernel/Kernel.h"

namespace texttest {

inline std::string Fixture(const std::string& name) { return std::string(QUILL_TEST_DIR) + "/fixtures/" + name; }

inline std::u16string U(const char* utf8) { return WideString(std::string_view(utf8)).Units(); }

class TextDocumentTest : public testing::Test {
 protected:
  // Opens the fixture; with `compose`, composes its text as the idle task would.
  void OpenFixture(const std::string& name, bool compose = true) {
    IDocument* raw = nullptr;
    hostdoc::DocStatus st = hostdoc::OpenDocument(QLFile(Fixture(name)), hostdoc::OpenMode::kNormal, &raw);
    ASSERT_TRUE(st.ok()) << st.message;
    fDoc.reset(raw);
    fDB = fDoc->GetDocDataBase();
    if (compose) Compose();
  }
  void Compose() {
    InterfacePtr<ITextComposer> composer(fDoc, kTextComposerIID);
    ASSERT_TRUE(composer);
    composer->ComposeDocument();
  }
  template <class I>
  InterfacePtr<I> At(UID uid, IID iid = I::kDefaultIID) const {
    return InterfacePtr<I>(static_cast<I*>(fDB->Instantiate(uid, iid)));
  }
  UIDRef Story(uint32 uid) const { return UIDRef(fDB, UID(uid)); }
  void TearDown() override {
    fDoc.reset();
    hostdoc::CloseAllDocuments();
  }

  hostkernel::ScopedSession fSession;
  InterfacePtr<IDocument> fDoc;
  IDataBase* fDB = nullptr;
};

}  // namespace texttest
