// A session with a test database, a persistent test object, a scriptable test command and a
// recording invalidation handler, shared by the command framework's tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/Command.h"
#include "host/ICommandData.h"
#include "host/IDataBase.h"
#include "host/IInvalCookie.h"
#include "host/IInvalHandler.h"
#include "host/IQRStream.h"
#include "host/InterfacePtr.h"
#include "kernel/Kernel.h"

namespace cmdtest {

// A persistent number: Set marks it dirty first, as persistent setters do.
class ITestNumber : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{70190};
  virtual int32 Get() const = 0;
  virtual void Set(int32 value) = 0;
};

constexpr ImplementationID kTestNumberImpl{70194};
constexpr ImplementationID kTestCmdImpl{70192};
constexpr ClassID kTestCmdBoss{70191};
constexpr ClassID kTestItemBoss{70193};

class TestNumber : public CQRUnknown<ITestNumber> {
 public:
  using CQRUnknown::CQRUnknown;
  int32 Get() const override { return fValue; }
  void Set(int32 value) override {
    if (value == fValue) return;
    PreDirty();
    fValue = value;
  }
  void ReadWrite(IQRStream* s, ImplementationID) { s->XferInt32(fValue); }

 private:
  int32 fValue = 0;
};

class TestCmd;
// What the next test commands do; reset by the fixture.
struct CmdScript {
  std::function<void(TestCmd&)> onDo;
  std::function<void(TestCmd&)> onNotify;
  std::string name;
  int32 notified = 0;
};
CmdScript& Script();

class TestCmd : public Command {
 public:
  using Command::Command;

 protected:
  // Copies first: a nested command replaces the script while this one runs.
  void Do() override {
    if (auto fn = Script().onDo) fn(*this);
  }
  void DoNotify() override {
    ++Script().notified;
    if (auto fn = Script().onNotify) fn(*this);
  }
  QRString* CreateName() override {
    return Script().name.empty() ? nullptr : new QRString(Script().name, QRString::TranslateDuringCall::kNo);
  }
};

// What cookies and handlers did, in order: "prepare-undo A", "undo A[x,y]", "redo A[x]", "gone A"...
std::vector<std::string>& Log();

class TestCookie final : public IInvalCookie {
 public:
  explicit TestCookie(std::string owner) : fOwner(std::move(owner)) {}
  ~TestCookie() override { Log().push_back("gone cookie " + fOwner); }
  void Add(const std::string& item) { fItems.push_back(item); }
  void Merge(IInvalCookie* other) override {
    auto* o = static_cast<TestCookie*>(other);
    fItems.insert(fItems.end(), o->fItems.begin(), o->fItems.end());
    o->fItems.clear();
  }
  void PrepareUndo() override { Log().push_back("prepare-undo " + fOwner); }
  void Undo() override { Log().push_back("undo " + Describe()); }
  void PrepareRedo() override { Log().push_back("prepare-redo " + fOwner); }
  void Redo() override { Log().push_back("redo " + Describe()); }

 private:
  std::string Describe() const {
    std::string s = fOwner + "[";
    for (size_t i = 0; i < fItems.size(); ++i) s += (i ? "," : "") + fItems[i];
    return s + "]";
  }
  std::string fOwner;
  std::vector<std::string> fItems;
};

// Records into a cookie while the host collects, as the plug-in's observers do.
class TestHandler final : public IInvalHandler {
 public:
  TestHandler(IDataBase* db, InvalHandlerTypeID id, std::string name) : fDataBase(db), fID(id), fName(std::move(name)) {}
  ~TestHandler() override { Log().push_back("gone handler " + fName); }

  // Answers whether it was recorded.
  bool Record(const std::string& item);

  IInvalCookie* EndCollectingInvals() override {
    fCollecting = false;
    return fCookie.release();
  }
  InvalHandlerTypeID GetID() const override { return fID; }
  void InvalidateAllForUndo() override { Log().push_back("all-undo " + fName); }
  void InvalidateAllForRedo() override { Log().push_back("all-redo " + fName); }

 private:
  IDataBase* fDataBase;
  InvalHandlerTypeID fID;
  std::string fName;
  bool fCollecting = false;
  std::unique_ptr<TestCookie> fCookie;
};

// A session with the test classes and one database whose root is a kTestItemBoss.
class CommandFixture : public ::testing::Test {
 protected:
  CommandFixture();
  ~CommandFixture() override;

  // A new item outside any command (not recorded).
  UID NewItem(int32 value);
  // The item's number; -1 when the UID is gone.
  int32 ValueOf(UID uid);
  void SetValue(UID uid, int32 value);
  // Processes a test command doing `onDo`, with `name` and `undoability`.
  ErrorCode Run(std::function<void(TestCmd&)> onDo, std::string name = "kTestCmd",
                ICommand::Undoability undoability = ICommand::Undoability::kRegularUndo);

  hostkernel::ScopedSession fSession;
  IDataBase* fDB = nullptr;
};

}  // namespace cmdtest
