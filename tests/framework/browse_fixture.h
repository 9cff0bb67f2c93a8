// The browse-list tests' window: a list of children with their parent's name over real
// data files, its record buttons, and a scripted form answering the list's requests. The
// test runs code on the window's thread and reads the list's state there.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "tests/framework/window_fixture.h"

#include "framework/data/step_manager.h"
#include "framework/window/browse_manager.h"
#include "framework/window/locator.h"
#include "runtime/files/position.h"
#include "runtime/files/view.h"
#include "tests/framework/data_fixture.h"
#include "tests/framework/frame_files_fixture.h"

namespace fw::test {

inline constexpr int kList = 1, kInsert = 2, kChange = 3, kDelete = 4, kView = 5;
inline constexpr int kPage = 5;  // rows of a page
inline const std::string kKids = "Kids";

struct KidRow : rt::Record {
  rt::Long No{this};
  rt::String<20> Parent{this};
  rt::String<64> Position{this};
};

inline void RegisterKidsWindow() {
  using rt::ControlKind;
  using rt::test::MakeControl;
  rt::WindowResource w;
  w.kind = rt::WindowKind::Plain;
  w.caption = kKids;
  w.place = {10, 10, 400, 160};
  rt::ControlResource list = MakeControl(ControlKind::List, "?KIDS", "", "KIDQ");
  list.format = "32R(1)|M~No~L(2)@n6@80L(2)|M~Parent~@S20@200L(2)|M~Position~@S64@";
  list.place = {0, 0, 390, 100};
  w.controls = {list, MakeControl(ControlKind::Button, "?INSERT", "&Insert"),
                MakeControl(ControlKind::Button, "?CHANGE", "&Change"),
                MakeControl(ControlKind::Button, "?DELETE", "&Delete"),
                MakeControl(ControlKind::Button, "?VIEW", "&View")};
  ASSERT_TRUE(rt::RegisterWindowResource(kModule, "KIDS", w)) << rt::ErrorText();
}

// Children with their parent looked up by code.
inline const rt::ViewDeclaration& KidView() {
  static const rt::ViewDeclaration view(rt::ViewSpec{
      .primary = &Children(),
      .joins = {{.file = &Parents(), .key = "PAR:KeyCode", .links = {"CHI:ParentCode"}}}});
  return view;
}

// The list as the window's thread sees it.
struct ListState {
  std::vector<int> rows;  // the children's numbers, top to bottom
  std::vector<std::string> parents;
  int64_t selected = 0;
  std::string position;  // the selected row's view position
  int thumb = 0;
  int64_t reads = 0;  // records read since the reads were last cleared
};

class KidsWindow;

struct KidsOptions {
  int request = RequestNone;
  bool buttons = true;
  bool childList = false;  // ranged on the parent in the parents' buffer (code A1), located
                           // by sequence
  // The form: answers the request; may write, and set the navigation request.
  std::function<Level(KidsWindow&, int request)> form;
};

class KidsWindow : public WindowController {
 public:
  explicit KidsWindow(KidsOptions options) : options_(std::move(options)) {}

  TestFiles files;
  KidRow row;
  rt::Queue queue{row};
  BrowseManager browse;
  NumberStepManager steps;
  Locator locator;
  Toolbar toolbar;
  int32_t navigation = 0;
  std::vector<int> requests;  // what the form was asked, in order

  Level SetUp() override {
    REQUEST = options_.request;
    WindowController::SetUp();
    VCRREQUEST = &navigation;
    files.SetUp();
    rt::Window* window = rt::ConstructWindow(kModule, "KIDS", {{"KIDQ", {}, &queue}});
    if (!window) return LevelFatal;
    OpenWindow(window);
    rt::SetControlProperty(kList, rt::Prop::Items, kPage);
    browse.SetUp(kList, row.Position.Ref(), rt::ThreadView(KidView()), queue, files.childRelations,
                 *this);
    steps.SetUp(0);
    browse.AddSortKey(&steps, files.children.FILE->Key("CHI:KeyChildNo"));
    if (options_.childList) {
      browse.AddSortKey(nullptr, files.children.FILE->Key("CHI:KeyParent"));
      files.parents.Rec().Code = "A1";
      browse.AddRelationRange({}, files.childRelations, files.parentRelations);
      locator.SetUp(0, files.children.FILE->Field("CHI:Seq"), true, browse);
      browse.SetLocator(&locator);
    }
    browse.AddNumberColumn(files.children.FILE->Field("CHI:ChildNo"), row.No.Ref());
    browse.AddTextColumn(files.parents.FILE->Field("PAR:Name"), 20, 20, row.Parent.Ref());
    if (options_.buttons) {
      browse.INSERTCONTROL = kInsert;
      browse.CHANGECONTROL = kChange;
      browse.DELETECONTROL = kDelete;
      browse.VIEWCONTROL = kView;
    }
    browse.ASKPROCEDURE = options_.form ? 1 : 0;
    browse.AttachToolbar(toolbar);
    SetToolbar(toolbar);
    RegisterAlertKeys();
    return LevelContinue;
  }

  Level TearDown() override {
    browse.TearDown();
    files.TearDown();
    return WindowController::TearDown();
  }

  Level OnEvent() override {
    if (rt::test::RanTask()) return LevelContinue;
    return WindowController::OnEvent();
  }

  Level CallProcedure(int number, int request) override {
    static_cast<void>(number);
    requests.push_back(request);
    return options_.form(*this, request);
  }

  ListState Capture() {
    ListState state;
    for (int64_t n = 1; n <= queue.Records(); ++n) {
      queue.GetAt(n);
      state.rows.push_back(row.No);
      state.parents.push_back(Clip(row.Parent.Text()));
    }
    state.selected = browse.SelectedRow();
    if (state.selected != 0) {
      queue.GetAt(state.selected);
      state.position = Clip(row.Position.Text());
    }
    state.thumb = browse.Thumb();
    state.reads = browse.ReadsDone();
    return state;
  }

 private:
  KidsOptions options_;
};

// A temporary working directory, the frame, and the kids window on a thread of its own.
class BrowseTest : public FrameFilesTest {
 protected:
  void RegisterResources() override { RegisterKidsWindow(); }

  // Parents A1 (Ann) and B2 (Bob) and children 1..count, alternately of A1 and B2.
  void AddKids(int count) {
    if (!parentsAdded_) {
      WithFiles([](TestFiles& f) {
        AddParent(f, "A1", "Ann");
        AddParent(f, "B2", "Bob");
      });
      parentsAdded_ = true;
    }
    WriteChildren(count, [](int id) { return ChildValues{id % 2 == 1 ? "A1" : "B2", id, ""}; });
  }

  void OpenKids(KidsOptions options = {}) {
    thread_ = StartProcedure([this, options] {
      KidsWindow window(options);
      window_ = &window;
      response_ = window.Execute();
      window_ = nullptr;
    });
  }
  // Runs the action on the window's thread and answers the list's state after it.
  ListState On(std::function<void(KidsWindow&)> action = {}) {
    ListState state;
    std::mutex mutex;
    rt::test::RunOn(thread_, [this, &action, &state, &mutex] {
      KidsWindow& window = *window_;
      if (action) action(window);
      std::lock_guard lock(mutex);
      state = window.Capture();
    });
    EXPECT_TRUE(driver.WaitIdle());
    std::lock_guard lock(mutex);
    return state;
  }
  void CloseKids() {
    if (window_) {
      ASSERT_TRUE(driver.Close(kKids));
    }
    ASSERT_TRUE(driver.WaitIdle());
  }

  static std::string PositionOf(int id) { return rt::PositionText(id); }

  int thread_ = 0;
  std::atomic<KidsWindow*> window_{nullptr};  // dereferenced only on the window's thread
  std::atomic<int> response_{0};
  bool parentsAdded_ = false;
};

}  // namespace fw::test
