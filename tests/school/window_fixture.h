// The school's windows under test: the test frame on the program's thread, every runtime
// thread with its own dictionary, a small school in real data files in a fresh working
// directory, and callers (child windows on threads of their own) that run a form on their
// thread as a list does: request in PendingRequest, record primed, answer read back.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The runtime's picture header must come before the record fields (their type names).
#include "tests/runtime/ui/window_test_support.h"

#include "framework/base/error_manager.h"
#include "framework/window/ini_manager.h"
#include "runtime/ui/events/help.h"
#include "school/dictionary/dictionary.h"
#include "school/frame/frame_commands.h"
#include "school/frame/globals.h"
#include "school/frame/program.h"
#include "school/frame/window_procedure.h"
#include "school/windows/update_form.h"
#include "tests/runtime/files/temp_dir.h"
#include "tests/school/school_fixture.h"

namespace school::test {

// The small school: two majors, two courses, two teachers, three classes, three students
// (one whose major is not stored) and one enrollment.
inline constexpr int32_t kBiology = 1, kHistory = 2, kNoMajor = 9;
inline constexpr int32_t kAlgebra = 1, kPoetry = 2;
inline constexpr int32_t kHale = 111223333, kOrtiz = 222334444;
inline constexpr int32_t kAlgebraClass = 1200001, kPoetryClass = 1200002, kLateClass = 3400003;
inline constexpr int32_t kSmith = 123456789, kJones = 234567890, kAdams = 345678901;

inline std::string Clip(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// A child window on a thread of its own whose loop runs the tasks the test hands it; a
// form it runs opens over it on the same thread.
struct Caller {
  Caller(std::string caption, std::string label) : child(std::move(caption), std::move(label)) {}
  rt::test::Child child;
  rt::test::EventLog answers;  // "response N" after each form
  int Thread() const { return child.thread; }
};

class SchoolWindowTest : public rt::test::TempDirTest {
 public:
  void SetUp() override {
    rt::test::TempDirTest::SetUp();
    rt::test::RegisterFrame();
    rt::test::RegisterChild("CHILD", rt::WindowKind::MdiChild);
    fw::AppErrorHandler.SetUp();
    fw::AppIniFile.SetUp(kIniFileName);
    rt::SetHelpFile("", kHelpFile);
    InstallThreadHooks();
    frameThread = driver.Run([this] {
      SetUpDictionary();
      rt::Window* frame = rt::ConstructApplicationFrame(rt::test::kModule, "FRAME");
      rt::OpenWindow(frame);
      rt::test::RunLoop(frame, frameLog);
    });
    ASSERT_TRUE(driver.WaitIdle());
    if (withSchool) OnFrame(AddSchool);
  }
  void TearDown() override {
    EXPECT_TRUE(driver.Close("Frame"));
    EXPECT_TRUE(driver.WaitEnd());
    fw::AppIniFile.TearDown();
    fw::AppErrorHandler.TearDown();
    rt::test::TempDirTest::TearDown();
  }

  static void AddSchool() {
    ASSERT_EQ(AddMajor("Biology"), 0);
    ASSERT_EQ(AddMajor("History"), 0);
    ASSERT_EQ(AddCourse("Algebra"), 0);
    ASSERT_EQ(AddCourse("Poetry"), 0);
    ASSERT_EQ(AddTeacher(kHale, "Hale", kBiology), 0);
    ASSERT_EQ(AddTeacher(kOrtiz, "Ortiz", kHistory), 0);
    ASSERT_EQ(AddClass(kAlgebraClass, kAlgebra, kHale), 0);
    ASSERT_EQ(AddClass(kPoetryClass, kPoetry, kOrtiz), 0);
    ASSERT_EQ(AddClass(kLateClass, kAlgebra, kOrtiz), 0);
    ASSERT_EQ(AddStudent(kSmith, "Smith", "Ann", kBiology, 2010), 0);
    ASSERT_EQ(AddStudent(kJones, "Jones", "Bob", kHistory, 2011), 0);
    AddStudentWithoutMajor();
    ASSERT_EQ(AddEnrollment(kSmith, kAlgebraClass, 80), 0);
  }

  // Written past validation, as an older program or another tool might have left it.
  static void AddStudentWithoutMajor() {
    StudentsTableRef->FILE->Clear();
    StudentRecord& student = StudentsTableRef->Rec();
    student.Number = kAdams;
    student.LastName = "Adams";
    student.FirstName = "Cy";
    student.Major = kNoMajor;
    student.GradYear = 2009;
    ASSERT_TRUE(StudentsTableRef->FILE->Add());
  }

  // Runs the body on the frame's thread, with its dictionary, and waits for the program.
  void OnFrame(std::function<void()> body) {
    rt::test::RunOn(frameThread, std::move(body));
    ASSERT_TRUE(driver.WaitIdle());
  }

  // A caller lives until the program has ended, as its thread may.
  // `handle` sees every event of the caller's own window.
  Caller& StartCaller(std::string caption, std::string label = "CHILD",
                      std::function<void(Caller&)> handle = {}) {
    Caller* c =
        callers_.emplace_back(std::make_unique<Caller>(std::move(caption), std::move(label))).get();
    if (handle) c->child.handle = [c, handle] { handle(*c); };
    rt::test::RunOn(frameThread,
                    [c] { c->child.thread = rt::StartThread([c] { c->child.Run(); }, 0); });
    EXPECT_TRUE(driver.WaitIdle());
    EXPECT_NE(c->Thread(), 0);
    return *c;
  }

  // The caller primes its thread's record, sets the request and runs the form; the form's
  // answer goes to the caller's log once the form has returned.
  void Call(Caller& caller, int request, std::function<void()> prime, WindowProcedure form) {
    Caller* c = &caller;
    rt::test::RunOn(caller.Thread(), [c, request, prime, form] {
      if (prime) prime();
      PendingRequest = static_cast<uint8_t>(request);
      form();
      c->answers.Add("response " + std::to_string(LastResponse) + " navigation " +
                     std::to_string(NavigationRequest));
    });
    ASSERT_TRUE(driver.WaitIdle());
  }

  // Every enrollment as stored, "student class midterm final paper", in student order.
  std::vector<std::string> Enrollments() {
    std::vector<std::string> rows;
    OnFrame([&rows] {
      rt::FileInstance& file = *EnrollmentTableRef->FILE;
      ASSERT_EQ(EnrollmentTableRef->Open(), 0);
      ASSERT_TRUE(file.Set(file.Key("ENR:StuSeq")));
      while (file.Next()) {
        const EnrollmentRecord& r = EnrollmentTableRef->Rec();
        rows.push_back(r.StudentNumber.Text() + " " + r.ClassNumber.Text() + " " +
                       r.MidtermExam.Text() + " " + r.FinalExam.Text() + " " + r.TermPaper.Text());
      }
      EnrollmentTableRef->Close();
    });
    return rows;
  }

  // Every class as stored, "number course teacher room time", in number order.
  std::vector<std::string> Classes() {
    std::vector<std::string> rows;
    OnFrame([&rows] {
      rt::FileInstance& file = *ClassesTableRef->FILE;
      ASSERT_EQ(ClassesTableRef->Open(), 0);
      ASSERT_TRUE(file.Set(file.Key("CLA:KeyClassNumber")));
      while (file.Next()) {
        const ClassRecord& r = ClassesTableRef->Rec();
        rows.push_back(Clip(r.ClassNumber.Text() + " " + r.CourseNumber.Text() + " " +
                            r.TeacherNumber.Text() + " " + r.RoomNumber.Text() + " " +
                            r.ScheduledTime.Text()));
      }
      ClassesTableRef->Close();
    });
    return rows;
  }

  // The entry's or display field's text as shown.
  std::string Shown(const std::string& caption, int control) const {
    const auto c = driver.FindControl(caption, control);
    if (!c) return "<none>";
    const std::string text = Clip(c->text);
    return text.substr(std::min(text.size(), text.find_first_not_of(' ')));
  }
  int Focus(const std::string& caption) const {
    const auto w = driver.FindWindow(caption);
    return w ? w->focus : -1;
  }
  bool Shows(const std::string& caption) const {
    for (const auto& w : driver.Windows()) {
      if (w->caption == caption) return true;
    }
    return false;
  }
  // Types into an entry and leaves it with Tab, as the user does.
  bool TypeAndTab(const std::string& caption, int control, const std::string& text) {
    return driver.Click(caption, control) && driver.Type(caption, control, text) &&
           driver.Key(caption, rt::key::Tab) && driver.WaitIdle();
  }
  bool Press(const std::string& caption, int control) {
    return driver.Click(caption, control) && driver.WaitIdle();
  }
  // The recall key in the focused entry.
  bool RecallKey(const std::string& caption) {
    return driver.Key(caption, kRecallKey) && driver.WaitIdle();
  }
  void AnswerMessage(int button, const std::string& caption) {
    driver.AnswerButton(button, caption);
  }

  rt::TestDriver driver;
  rt::test::EventLog frameLog;
  int frameThread = 0;
  bool withSchool = true;  // false: the data files start empty

 private:
  std::vector<std::unique_ptr<Caller>> callers_;
};

}  // namespace school::test
