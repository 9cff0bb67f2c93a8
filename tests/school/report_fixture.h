// The reports under test: the test frame, every thread with its own dictionary, data files
// made by hand per case, and a report started on a thread of its own as the frame's menu
// starts it, run on the hand clock until its preview, whose page list the test reads.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/school/window_fixture.h"

#include "runtime/report/page_list.h"
#include "school/reports/reports.h"
#include "tests/runtime/report/bmp_bytes.h"
#include "tests/runtime/report/page_dump.h"

namespace school::test {

inline const std::string kProgressCaption = "Report Progress...";

// An enrollment with its three grades; `validated` false writes it past the table's checks,
// as another program might have.
inline void AddGrades(int32_t student, int32_t klass, int16_t midterm, int16_t final, int16_t paper,
                      bool validated = true) {
  EnrollmentTableRef->FILE->Clear();
  EnrollmentRecord& enrollment = EnrollmentTableRef->Rec();
  enrollment.StudentNumber = student;
  enrollment.ClassNumber = klass;
  enrollment.MidtermExam = midterm;
  enrollment.FinalExam = final;
  enrollment.TermPaper = paper;
  if (validated) {
    ASSERT_EQ(EnrollmentTableRef->Insert(), 0);
  } else {
    ASSERT_EQ(EnrollmentTableRef->Open(), 0);
    EXPECT_TRUE(EnrollmentTableRef->FILE->Add()) << rt::ErrorText();
    EnrollmentTableRef->Close();
  }
}

// A class in a room at a time; one without a teacher, which the form refuses, written as
// from elsewhere.
inline void AddClassAt(int32_t number, int32_t course, int32_t teacher, int32_t room,
                       const std::string& time) {
  FillClass(number, course, teacher, room, time);
  if (teacher != 0) {
    ASSERT_EQ(ClassesTableRef->Insert(), 0);
    return;
  }
  ASSERT_EQ(ClassesTableRef->Open(), 0);
  EXPECT_TRUE(ClassesTableRef->FILE->Add()) << rt::ErrorText();
  ClassesTableRef->Close();
}

// A student with an address and a photograph's bytes.
inline void AddCardholder(int32_t number, const std::string& last, const std::string& first,
                          std::string photo, int32_t zip = 2134) {
  StudentsTableRef->FILE->Clear();
  StudentRecord& student = StudentsTableRef->Rec();
  student.Number = number;
  student.LastName = last;
  student.FirstName = first;
  student.Address = "1 Main St";
  student.City = "Boston";
  student.State = "MA";
  student.Zip = zip;
  student.Major = kBiology;
  StudentsTableRef->FILE->Blob() = std::move(photo);
  ASSERT_EQ(StudentsTableRef->Insert(), 0);
}

class SchoolReportTest : public SchoolWindowTest {
 protected:
  void SetUp() override {
    withSchool = false;
    SchoolWindowTest::SetUp();
    OnFrame([] {
      ASSERT_EQ(AddMajor("Biology"), 0);
      ASSERT_EQ(AddMajor("History"), 0);
    });
  }

  // Starts the report from the frame's thread, on a thread of its own.
  int Start(WindowProcedure report) {
    std::atomic<int> thread{0};
    OnFrame([&thread, report] { thread = rt::StartThread(report, 25000); });
    return thread;
  }

  // One tick of the progress window's timer.
  void Tick() {
    driver.AdvanceClock(10);
    ASSERT_TRUE(driver.WaitIdle());
  }

  // Runs the report to its preview, which the user closes; the pages previewed (null, test
  // failed, when none was).
  std::shared_ptr<const rt::PageList> Preview(WindowProcedure report) {
    const std::size_t before = Previews().size();
    driver.AnswerPreview(false);
    Start(report);
    Tick();
    const auto previews = Previews();
    EXPECT_EQ(previews.size(), before + 1);
    EXPECT_EQ(driver.FindWindow(kProgressCaption), nullptr);
    return previews.size() == before + 1 ? previews.back()->pages : nullptr;
  }

  std::vector<std::shared_ptr<const rt::DisplayRequest>> Previews() const {
    std::vector<std::shared_ptr<const rt::DisplayRequest>> previews;
    for (const auto& request : driver.AskedRequests()) {
      if (request->kind == rt::DisplayRequest::Kind::Preview) previews.push_back(request);
    }
    return previews;
  }

  // Every page's printed lines.
  static std::vector<std::vector<std::string>> Pages(const rt::PageList& pages) {
    std::vector<std::vector<std::string>> lines;
    for (const rt::Page& page : pages.pages)
      lines.push_back(rt::report_test::TextLines(page));
    return lines;
  }
};

}  // namespace school::test
