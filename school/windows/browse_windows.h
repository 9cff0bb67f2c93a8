// The six browse windows the frame's Browse menu starts, each on a thread of its own:
// `BrowseClasses`, `BrowseCourses`, `BrowseEnrollment`, `BrowseMajors`, `BrowseStudents`
// and `BrowseTeachers`. Each is one entry of the browse family (browse_window.h); the
// names below are those each browse gives the family's objects.
#pragma once

#include "school/windows/browse_window.h"

namespace school {

// The entries, for the procedures and for whoever needs a browse's controls.
const BrowseSpec& BrowseClassesSpec();
const BrowseSpec& BrowseCoursesSpec();
const BrowseSpec& BrowseEnrollmentSpec();
const BrowseSpec& BrowseMajorsSpec();
const BrowseSpec& BrowseStudentsSpec();
const BrowseSpec& BrowseTeachersSpec();

using BrowseClassesController = BrowseController;
using BrowseClassesBrowser = BrowseList;
using BrowseClassesResizer = BrowseResizer;
using BrowseCoursesController = BrowseController;
using BrowseCoursesBrowser = BrowseList;
using BrowseCoursesResizer = BrowseResizer;
using BrowseEnrollmentController = BrowseController;
using BrowseEnrollmentBrowser = BrowseList;
using BrowseEnrollmentResizer = BrowseResizer;
using BrowseMajorsController = BrowseController;
using BrowseMajorsBrowser = BrowseList;
using BrowseMajorsResizer = BrowseResizer;
using BrowseTeachersController = BrowseController;
using BrowseTeachersBrowser = BrowseList;
using BrowseTeachersResizer = BrowseResizer;
using BrowseStudentsBrowser = BrowseList;
using BrowseStudentsResizer = BrowseResizer;

// Every event goes to the start lock's filter first; one it consumed ends there and the
// window stays open.
class BrowseStudentsController : public BrowseController {
 public:
  using BrowseController::BrowseController;
  fw::Level OnEvent() override;
};

void BrowseClasses();
void BrowseCourses();
void BrowseEnrollment();
void BrowseMajors();
void BrowseStudents();
void BrowseTeachers();

// Registers the six with the frame's Browse menu.
void RegisterBrowses();

}  // namespace school
