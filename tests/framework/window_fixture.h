// Shared pieces of the window controller tests: a person record and an in-memory file
// standing in for the data half, a person form over them, and a frame whose thread starts
// the procedures under test on threads of their own.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

// The runtime's picture header must come before the record fields (their type names).
#include "tests/runtime/ui/window_test_support.h"

#include "framework/window/window_controller.h"
#include "runtime/data/fields.h"

namespace fw::test {

inline constexpr const char* kModule = "TEST$FRAMEWORK";

inline std::string Clip(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

struct PersonRecord : rt::Record {
  rt::Long Number{this, "PER:NUMBER"};
  rt::String<20> Name{this, "PER:NAME"};
  rt::String<20> City{this, "PER:CITY"};
};

// The person form: 1 prompt, 2 number, 3 name, 4 prompt, 5 city, 6 OK, 7 Cancel, 8 Help.
inline constexpr int kPrompt = 1, kNumber = 2, kName = 3, kCityPrompt = 4, kCity = 5, kOk = 6,
                     kCancel = 7, kHelp = 8;

inline void RegisterPersonForm() {
  using rt::ControlKind;
  using rt::test::MakeControl;
  rt::WindowResource w;
  w.kind = rt::WindowKind::Plain;
  w.caption = "Person";
  w.place = {20, 20, 200, 120};
  rt::ControlResource number = MakeControl(ControlKind::Entry, "?PER:NUMBER", "", "NUMBER", "@n5");
  number.readOnly = true;
  w.controls = {MakeControl(ControlKind::Prompt, "?PER:NAME:PROMPT", "&Name"),
                number,
                MakeControl(ControlKind::Entry, "?PER:NAME", "", "NAME", "@s20"),
                MakeControl(ControlKind::Prompt, "?PER:CITY:PROMPT", "&City"),
                MakeControl(ControlKind::Entry, "?PER:CITY", "", "CITY", "@s20"),
                MakeControl(ControlKind::Button, "?OK", "&OK"),
                MakeControl(ControlKind::Button, "?CANCEL", "Cancel"),
                MakeControl(ControlKind::Button, "?HELP", "&Help")};
  ASSERT_TRUE(rt::RegisterWindowResource(kModule, "PERSON", w)) << rt::ErrorText();
}

// Both data-half interfaces over rows kept in memory, logging what the form asked.
class MemoryFile : public UpdateFile, public PrimaryRelation {
 public:
  PersonRecord buffer;
  std::vector<std::string> rows;  // "number name city" as written
  std::vector<std::string> calls;
  int nextNumber = 1;
  Level insertAnswer = LevelContinue;
  Level updateAnswer = LevelContinue;
  Level deleteAnswer = LevelContinue;

  std::string Row() const {
    return buffer.Number.Text() + " " + Clip(buffer.Name.Text()) + " " + Clip(buffer.City.Text());
  }
  int LiveStates() const { return static_cast<int>(states_.size()); }

  int SaveState() override {
    states_[++lastState_] = Snapshot();
    return lastState_;
  }
  void RestoreState(int state) override {
    const auto& [number, name, city] = states_.at(state);
    buffer.Number = number;
    buffer.Name = name;
    buffer.City = city;
  }
  void FreeState(int state) override { states_.erase(state); }
  bool DiffersFromState(int state) override { return states_.at(state) != Snapshot(); }
  Level PrepareNewRecord(bool keepValues) override {
    if (!keepValues) {
      buffer.Name = "";
      buffer.City = "";
    }
    buffer.Number = nextNumber++;
    primed_ = true;
    calls.push_back("PrepareNewRecord " + buffer.Number.Text());
    return LevelContinue;
  }
  void CancelAutoNumber() override {
    if (!std::exchange(primed_, false)) return;
    calls.push_back("CancelAutoNumber " + buffer.Number.Text());
  }
  Level Insert() override {
    calls.push_back("Insert");
    if (insertAnswer != LevelContinue) return insertAnswer;
    rows.push_back(Row());
    primed_ = false;
    return LevelContinue;
  }
  Level Update() override {
    calls.push_back("Update");
    if (updateAnswer == LevelContinue) rows.push_back(Row());
    return updateAnswer;
  }
  Level Delete(bool ask) override {
    calls.push_back(ask ? "Delete asking" : "Delete");
    if (ask) {
      const Level answer = AppErrorHandler.Report(4);
      if (answer != LevelContinue) return answer;
    }
    if (deleteAnswer == LevelContinue) rows.push_back("deleted " + Row());
    return deleteAnswer;
  }

 private:
  using State = std::tuple<int32_t, std::string, std::string>;
  State Snapshot() const {
    return {buffer.Number, Clip(buffer.Name.Text()), Clip(buffer.City.Text())};
  }
  std::map<int, State> states_;
  int lastState_ = 0;
  bool primed_ = false;
};

// A record form over a person file and its primary relation (by default the memory file,
// both at once). During the OK pass a blank name is refused.
class PersonForm : public WindowController {
 public:
  PersonForm(UpdateFile& file, PersonRecord& record, PrimaryRelation& primary, int request,
             int32_t& navigation, std::string label = "PERSON")
      : file_(file),
        record_(record),
        primary_(primary),
        request_(request),
        navigation_(navigation),
        label_(std::move(label)) {}
  PersonForm(MemoryFile& file, int request, int32_t& navigation, std::string label = "PERSON")
      : PersonForm(file, file.buffer, file, request, navigation, std::move(label)) {}

  int insertAction = InsertClose;
  int changeAction = ChangeStay;
  Toolbar toolbar;

  Level SetUp() override {
    REQUEST = request_;
    WindowController::SetUp();
    VCRREQUEST = &navigation_;
    PRIMARY = &primary_;
    RegisterUpdateFile(file_);
    if (REQUEST == RequestInsert) file_.PrepareNewRecord(true);
    if (const Level level = PrepareUpdate(); level != LevelContinue) return level;
    const std::vector<rt::Binding> bindings = {{"NUMBER", record_.Number.Ref()},
                                               {"NAME", record_.Name.Ref()},
                                               {"CITY", record_.City.Ref()}};
    rt::Window* window = rt::ConstructWindow(kModule, label_, bindings);
    if (!window) return LevelFatal;
    OpenWindow(window);
    FIRSTFIELD = kPrompt;
    OKCONTROL = kOk;
    INSERTACTION = insertAction;
    CHANGEACTION = changeAction;
    AddButton(kCancel, ResponseCancelled);
    SetToolbar(toolbar);
    AttachFormClient();
    return LevelContinue;
  }

  Level OnAccepted() override {
    const bool passing = rt::AsInteger(rt::GetControlProperty(0, rt::Prop::AcceptAll).View()) != 0;
    if (passing && rt::EventControl() == kName && Clip(record_.Name.Text()).empty()) {
      rt::SetControlProperty(0, rt::Prop::AcceptAll, 0);
      rt::SelectControl(kName);
      return LevelNotify;
    }
    return WindowController::OnAccepted();
  }

 private:
  UpdateFile& file_;
  PersonRecord& record_;
  PrimaryRelation& primary_;
  int request_;
  int32_t& navigation_;
  std::string label_;
};

// A frame on the program's thread; procedures under test start from it.
class FrameworkTest : public rt::test::WindowTest {
 protected:
  void SetUp() override {
    rt::test::WindowTest::SetUp();
    RegisterPersonForm();
    AppErrorHandler.SetUp();
  }
  void TearDown() override { AppErrorHandler.TearDown(); }
  // Runs the procedure on a thread the frame starts, as the frame's menu does.
  int StartProcedure(std::function<void()> procedure) {
    std::atomic<int> thread{0};
    rt::test::RunOn(frameThread, [&thread, procedure] { thread = rt::StartThread(procedure, 0); });
    EXPECT_TRUE(driver.WaitIdle());
    return thread;
  }
};

}  // namespace fw::test
