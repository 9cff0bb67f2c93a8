// A browse window over the test dictionary's parents for the list tests: a list of
// number, code (read-only, with colours), name and grade, a Change button, orders by
// number, by name (descending) and by code, with a locator on each, and an edit-in-place
// controller.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

// The runtime's picture header must come before the record fields (their type names).
#include "tests/runtime/ui/window_test_support.h"

#include "framework/window/browse_manager.h"
#include "framework/window/cell_edit_controller.h"
#include "framework/window/locator.h"
#include "framework/window/window_controller.h"
#include "runtime/files/view.h"
#include "tests/framework/data_fixture.h"

namespace fw::test {

inline constexpr const char* kBrowseModule = "TEST$BROWSE";
inline constexpr const char* kBrowseCaption = "Parents";
inline constexpr int kList = 1, kChange = 2, kInsert = 3;
inline constexpr int kPageRows = 4;
// List columns in order.
inline constexpr int kNumberColumn = 1, kCodeColumn = 2, kNameColumn = 3, kGradeColumn = 4;

// The row: number, code with its four colours, name, grade, the view position.
struct ParentRow : rt::Record {
  rt::Long Number{this, "Q:Number"};
  rt::String<8> Code{this, "Q:Code"};
  rt::Long CodeText{this, "Q:CodeText"};
  rt::Long CodeBack{this, "Q:CodeBack"};
  rt::Long CodeSelText{this, "Q:CodeSelText"};
  rt::Long CodeSelBack{this, "Q:CodeSelBack"};
  rt::String<20> Name{this, "Q:Name"};
  rt::Short Grade{this, "Q:Grade"};
  rt::String<1024> Position{this, "Q:Position"};
};
inline constexpr int kNumberField = 1, kCodeField = 2, kCodeTextField = 3;

inline std::string TrimRight(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

inline std::string Trim(std::string text) {
  text = TrimRight(std::move(text));
  return text.erase(0, text.find_first_not_of(' '));
}

inline const rt::ViewDeclaration& ParentsView() {
  static const rt::ViewDeclaration view({.primary = &Parents()});
  return view;
}

inline void RegisterBrowseWindow() {
  rt::WindowResource w;
  w.kind = rt::WindowKind::Plain;
  w.caption = kBrowseCaption;
  w.place = {0, 0, 300, 120};
  rt::ControlResource list;
  list.kind = rt::ControlKind::List;
  list.name = "?LIST";
  list.format = "30R(1)|M~No~@n5@40L(2)|M*~Code~@s8@80L(2)|M~Name~@s20@30R(1)|M~Grade~@n3@";
  // A header line of 12 and rows of 10: four whole rows.
  list.place = {0, 0, 200, 12 + kPageRows * 10 + 2};
  list.use = "PARQ";
  rt::ControlResource change = rt::test::MakeControl(rt::ControlKind::Button, "?CHANGE", "&Change");
  change.place = {210, 0, 40, 14};
  rt::ControlResource insert = rt::test::MakeControl(rt::ControlKind::Button, "?INSERT", "&Insert");
  insert.place = {210, 20, 40, 14};
  w.controls = {list, change, insert};
  ASSERT_TRUE(rt::RegisterWindowResource(kBrowseModule, "BROWSE", w)) << rt::ErrorText();
}

// The window procedure; `configure` sets the list's actions before the window opens and
// `form` answers the list's requests (with ASKPROCEDURE set).
class ParentBrowse : public WindowController {
 public:
  ParentBrowse(TestFiles& files, bool editInPlace) : files_(files), editInPlace_(editInPlace) {}

  BrowseManager list;
  CellEditController eip;
  Locator byNumber;
  Locator byName;
  Locator byCode;
  std::function<void(ParentBrowse&)> configure;
  std::function<Level(ParentBrowse&, int request)> form;

  TestFiles& Files() { return files_; }

  Level OnEvent() override {
    if (rt::test::RanTask()) return LevelContinue;
    return WindowController::OnEvent();
  }
  Level CallProcedure(int number, int request) override {
    return form ? form(*this, request) : WindowController::CallProcedure(number, request);
  }

  Level SetUp() override {
    WindowController::SetUp();
    rt::Window* window = rt::ConstructWindow(kBrowseModule, "BROWSE", {{"PARQ", {}, &queue_}});
    if (!window) return LevelFatal;
    OpenWindow(window);
    ParentRecord& p = files_.parents.Rec();
    list.SetUp(kList, row_.Position.Ref(), rt::ThreadView(ParentsView()), queue_,
               files_.parentRelations, *this);
    list.CHANGECONTROL = kChange;
    list.AddSortKey(nullptr, files_.parents.FILE->Key("PAR:KeyNumber"));
    byNumber.SetUp(0, p.Number.Ref(), true, list);
    list.SetLocator(&byNumber);
    list.AddSortKey(nullptr, files_.parents.FILE->Key("PAR:KeyName"));
    byName.SetUp(0, p.Name.Ref(), true, list);
    list.SetLocator(&byName);
    list.AddSortKey(nullptr, files_.parents.FILE->Key("PAR:KeyCode"));
    byCode.SetUp(0, p.Code.Ref(), true, list);
    list.SetLocator(&byCode);
    list.SelectOrder(1);
    list.AddColumn(p.Number.Ref(), row_.Number.Ref());
    list.AddColumn(p.Code.Ref(), row_.Code.Ref());
    list.AddColumn(p.Name.Ref(), row_.Name.Ref());
    list.AddColumn(p.Grade.Ref(), row_.Grade.Ref());
    if (editInPlace_) {
      eip.SetUp(list);
      eip.AddEditColumn(nullptr, kNumberField, false);
      eip.AddEditColumn(nullptr, kCodeField, false);
      list.EIP = &eip;
    }
    if (configure) configure(*this);
    RegisterAlertKeys();
    return LevelContinue;
  }

 private:
  TestFiles& files_;
  bool editInPlace_;
  ParentRow row_;
  rt::Queue queue_{row_};
};

// Runs the browse over parents added first; `stored` gets every parent as "code name grade"
// in number order after the window closed.
class BrowseTest : public DataTest {
 public:
  struct Parent {
    std::string code;
    std::string name;
    int grade;
  };

 protected:
  void SetUp() override {
    DataTest::SetUp();
    RegisterBrowseWindow();
  }

  void Start(std::vector<Parent> parents, bool editInPlace,
             std::function<void(ParentBrowse&)> configure = {}) {
    driver.Run([this, parents, editInPlace, configure] {
      TestFiles files;
      files.SetUp();
      int32_t number = 0;
      for (const Parent& parent : parents)
        AddNumbered(files, ++number, parent);
      {
        ParentBrowse browse(files, editInPlace);
        browse.configure = configure;
        browse.form = form_;
        browse_ = &browse;
        thread_ = rt::CurrentThread();
        browse.Execute();
        browse_ = nullptr;
      }
      ReadStored(files);
      files.TearDown();
    });
    ASSERT_TRUE(driver.WaitIdle());
  }

  // Numbered here rather than by the file: the lists need no automatic numbers.
  static void AddNumbered(TestFiles& files, int32_t number, const Parent& parent) {
    files.parents.FILE->Clear();
    files.parents.Rec().Number = number;
    files.parents.Rec().Code = parent.code;
    files.parents.Rec().Name = parent.name;
    files.parents.Rec().Grade = static_cast<int16_t>(parent.grade);
    ASSERT_EQ(files.parents.Insert(), LevelContinue);
  }

  void ReadStored(TestFiles& files) {
    ASSERT_EQ(files.parents.Open(), LevelContinue);
    rt::KeyInstance& key = files.parents.FILE->Key("PAR:KeyNumber");
    for (int number = 1;; ++number) {
      files.parents.Rec().Number = number;
      if (files.parents.FetchQuietly(key) != LevelContinue) break;
      stored_.push_back(TrimRight(files.parents.Rec().Code.Text()) + " " +
                        TrimRight(files.parents.Rec().Name.Text()) + " " +
                        files.parents.Rec().Grade.Text());
    }
    files.parents.Close();
  }

  void End() {
    ASSERT_TRUE(driver.Close(kBrowseCaption));
    ASSERT_TRUE(driver.WaitEnd());
  }

  // Runs the action on the window's thread, then waits until the program is idle.
  void On(std::function<void(ParentBrowse&)> action) {
    rt::test::RunOn(thread_, [this, action] { action(*browse_); });
    ASSERT_TRUE(driver.WaitIdle());
  }
  bool WindowShown() const {
    for (const auto& window : driver.Windows()) {
      if (window->caption == kBrowseCaption) return true;
    }
    return false;
  }

  std::string Cell(int64_t row, int column) const {
    const auto cell = driver.ListCell(kBrowseCaption, kList, row, column);
    return cell ? Trim(cell->text) : "<not shown>";
  }
  int64_t Selection() const { return driver.ListSelection(kBrowseCaption, kList); }
  int Focus() const { return driver.FindWindow(kBrowseCaption)->focus; }
  bool Key(int code) {
    const bool done = driver.Key(kBrowseCaption, code);
    return driver.WaitIdle() && done;
  }
  bool TypeInEditor(const std::string& text) {
    const bool done = driver.Type(kBrowseCaption, Focus(), text);
    return driver.WaitIdle() && done;
  }

  ParentBrowse* browse_ = nullptr;  // lives on the program thread while the window runs
  std::atomic<int> thread_{0};
  std::function<Level(ParentBrowse&, int request)> form_;  // given to the window at Start
  std::vector<std::string> stored_;
};

}  // namespace fw::test
