/*
 * Ties each built window and report procedure to its frame menu item in one call, so the frame
 * reaches them by item without linking them; the reports and the browses register their own groups
 * through RegisterReports and RegisterBrowses.
 */
#include "school/procedures/procedures.h"

#include "school/frame/frame_commands.h"
#include "school/reports/reports.h"
#include "school/windows/browse_windows.h"
#include "school/windows/quillmark_tree.h"
#include "school/windows/relation_tree.h"
#include "school/windows/update_grades.h"

namespace school {

void RegisterProcedures() {
  RegisterFrameProcedure(menu::kCourseTree, QMClasses);
  RegisterFrameProcedure(menu::kTeacherTree, QMTeacher);
  RegisterReports();
  RegisterFrameProcedure(menu::kClassRelationTree, ClassTree);
  RegisterFrameProcedure(menu::kStudentsRelationTree, StudentTree);
  RegisterFrameProcedure(menu::kUpdateGrades, UpdateGrades);
  RegisterBrowses();
}

}  // namespace school
