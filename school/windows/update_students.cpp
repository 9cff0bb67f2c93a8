/*
 * Builds and runs the student update form, with General, Enrollment and Photo tabs. UpdateStudents
 * binds each entry to a field: the students table record, the major's description, the form's own
 * photo-name field and the enrollment queue. UpdateStudentsController passes FormController the
 * spec and relations, adds the major lookup and the enrollment child list, and manages the photo.
 * The picture is loaded from the record's blob when the window opens. It is replaced when a file
 * name is typed or chosen, scaled to fit 100 units, and written back on completion when
 * PhotoChanged is set. Each name is also copied into GLO.FILENAME under FileNameLock.
 */
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

#include "framework/base/error_manager.h"
#include "framework/window/file_selector.h"
#include "framework/window/window_resizer.h"
#include "runtime/data/error.h"
#include "runtime/data/value.h"
#include "runtime/ui/window/event_codes.h"
#include "runtime/ui/window/operations.h"
#include "runtime/ui/window/properties.h"
#include "school/dictionary/dictionary.h"
#include "school/windows/resource_parts.h"
#include "school/windows/select_window.h"
#include "school/windows/update_forms.h"

namespace school {
namespace {

using namespace students_form;

// The name the enrollment list's `use` and the window binding both refer to.
constexpr char kQueue[] = "QUEUE:BROWSE:2";
// Shown in the image control when a new student is inserted; AfterWindowOpened then sets
// PhotoChanged.
constexpr char kNoPhoto[] = "NoPhoto.BMP";
// The photograph fits into this many units either way.
constexpr int kPhotoSide = 100;

// The values of the last student completed on this thread.
thread_local StudentRecord UpdateStudentsRecallRecord;

// GLO:FILENAME is the process's one value while each form's entry shows a value of its own:
// the runtime reads a bound variable on its window's thread without a lock.
std::mutex FileNameLock;

// Every write this file makes to GLO.FILENAME goes through here and holds FileNameLock while it
// writes.
void ShareFileName(const std::string& name) {
  const std::lock_guard<std::mutex> lock(FileNameLock);
  GLO.FILENAME = name;
}

// The list's format shows six columns: class number, time, description and the three grades.
// StudentNumber, Class and Course are carried but not displayed.
struct EnrollmentRow : rt::Record {
  rt::Long ClassNumber{this, "ENR:ClassNumber"};
  rt::String<20> ScheduledTime{this, "CLA:SCHEDULEDTIME"};
  rt::String<40> Description{this, "COU:DESCRIPTION"};
  rt::Short MidtermExam{this, "ENR:MidtermExam"};
  rt::Short FinalExam{this, "ENR:FinalExam"};
  rt::Short TermPaper{this, "ENR:TermPaper"};
  rt::Long StudentNumber{this, "ENR:StudentNumber"};
  rt::Long Class{this, "CLA:ClassNumber"};
  rt::Long Course{this, "COU:NUMBER"};
  rt::Byte MARK{this, "MARK"};
  rt::String<1024> VIEWPOSITION{this, "VIEWPOSITION"};
};

// The form's own photo file name, shown in its entry.
struct PhotoName : rt::Record {
  // Bound under the same name as the global field, so the form's entry edits this record's own
  // copy. It holds 64 characters, matching the entry's @s64 picture.
  rt::String<64> FILENAME{this, "GLO:FILENAME"};
};

// The same enrollment, class and course joins as UpdateGradesView, without the student join.
const rt::ViewDeclaration& EnrollmentView() {
  static const rt::ViewDeclaration view(rt::ViewSpec{
      .primary = &Enrollment(),
      .fields = {"ENR:StudentNumber", "ENR:ClassNumber", "ENR:MidtermExam", "ENR:FinalExam",
                 "ENR:TermPaper"},
      .joins = {{.file = &Classes(),
                 .key = "CLA:KeyClassNumber",
                 .links = {"ENR:ClassNumber"},
                 .fields = {"CLA:ClassNumber", "CLA:SCHEDULEDTIME", "CLA:CourseNumber"},
                 .joins = {{.file = &Courses(),
                            .key = "COU:KeyNumber",
                            .links = {"CLA:CourseNumber"},
                            .fields = {"COU:DESCRIPTION", "COU:NUMBER"}}}}}});
  return view;
}

std::vector<rt::ControlResource> GeneralTab() {
  using namespace parts;
  // F10 and the drop id "Majors" belong to the major entry, which the controller also registers as
  // a lookup backed by SelectMajors.
  rt::ControlResource major = Entry("?STU:MAJOR", "@n4", "STU:Major", {64, 183, 30, 12});
  major.dropId = "Majors";
  major.alerts = {rt::key::F10};
  return {
      Prompt("?STU:FIRSTNAME:PROMPT", "&First Name:", {14, 24, 46, 10}),
      Entry("?STU:FIRSTNAME", "@S20", "STU:FIRSTNAME", {64, 23, 84, 12}),
      Prompt("?STU:LASTNAME:PROMPT", "&Last Name:", {14, 40, 46, 10}),
      Entry("?STU:LASTNAME", "@S20", "STU:LASTNAME", {64, 39, 84, 12}),
      Prompt("?STU:ADDRESS:PROMPT", "&Address:", {14, 56, 46, 10}),
      Entry("?STU:ADDRESS", "@S20", "STU:ADDRESS", {64, 55, 84, 12}),
      Prompt("?STU:ADDRESS2:PROMPT", "Address 2:", {14, 72, 46, 10}),
      Entry("?STU:ADDRESS2", "@s20", "STU:ADDRESS2", {64, 71, 84, 12}),
      Prompt("?STU:CITY:PROMPT", "&City:", {14, 88, 46, 10}),
      Entry("?STU:CITY", "@S20", "STU:CITY", {64, 87, 84, 12}),
      Prompt("?STU:STATE:PROMPT", "&State:", {14, 104, 46, 10}),
      Entry("?STU:STATE", "@S2", "STU:STATE", {64, 103, 16, 12}),
      Prompt("?STU:ZIP:PROMPT", "&Zip:", {90, 104, 20, 10}),
      Entry("?STU:ZIP", "@n05", "STU:ZIP", {112, 103, 36, 12}),
      Prompt("?STU:TELEPHONE:PROMPT", "&Telephone:", {14, 120, 46, 10}),
      Entry("?STU:TELEPHONE", "@s12", "STU:TELEPHONE", {64, 119, 56, 12}),
      Prompt("?STU:GRADYEAR:PROMPT", "Grad Year:", {14, 136, 46, 10}),
      Entry("?STU:GRADYEAR", "@n4", "STU:GRADYEAR", {64, 135, 30, 12}),
      Prompt("?STU:NUMBER:PROMPT", "&Number:", {14, 152, 46, 10}),
      Entry("?STU:NUMBER", "@P###-##-####P", "STU:NUMBER", {64, 151, 56, 12}),
      Display("?MAJ:DESCRIPTION", "@s20", "MAJ:DESCRIPTION", {64, 168, 84, 10}),
      Prompt("?STU:MAJOR:PROMPT", "Major:", {14, 184, 46, 10}),
      major,
      Button("?BUTTON8", "...", {96, 183, 12, 12}),
  };
}

std::vector<rt::ControlResource> EnrollmentTab() {
  using namespace parts;
  rt::ControlResource list = Control(rt::ControlKind::List, "?BROWSE:2", "", {10, 22, 236, 156});
  list.format =
      "[52L(2)|M~Class Number~@p##-#####p@80L(2)|M~Scheduled Time~@s20@/120L(2)|M~Description~"
      "@S30@]|M~Class~[52R(2)|M~Midterm Exam~C(0)@n3@44R(2)|M~Final Exam~C(0)@n3@44R(2)|M~Term "
      "Paper~C(0)@n3@]|M~Grades~";
  list.use = kQueue;
  list.message = "Browsing Records";
  // The ":3" suffix names the buttons the controller attaches to the enrollment list as insert,
  // change and delete.
  return {list, Button("?INSERT:3", "&Insert", {104, 182, 45, 14}),
          Button("?CHANGE:3", "&Change", {152, 182, 45, 14}),
          Button("?DELETE:3", "&Delete", {200, 182, 45, 14})};
}

std::vector<rt::ControlResource> PhotoTab() {
  using namespace parts;
  // The image control is 100 by 100, the same size as kPhotoSide.
  return {Control(rt::ControlKind::Image, "?IMAGE1", "", {14, 24, 100, 100}),
          Entry("?GLO:FILENAME", "@s64", "GLO:FILENAME", {14, 150, 200, 12}),
          Prompt("?GLO:FILENAME:PROMPT", "Image File Name:", {14, 138, 80, 10}),
          Button("?LOOKUPFILE", "...", {218, 150, 12, 12})};
}

rt::WindowResource Resource() {
  using namespace parts;
  rt::WindowResource w;
  // A plain window, unlike the MDI child windows of the grades and majors forms.
  w.kind = rt::WindowKind::Plain;
  w.caption = "Update the Students File";
  w.font = {"Tahoma", 8, 400};
  w.helpId = "~UpdateStudents";
  w.place = {4, 4, 264, 232};
  w.controls = {
      Sheet("?CURRENTTAB", {4, 4, 256, 204},
            {Tab("?TAB1", "General", GeneralTab()),
             Tab("?ENROLLMENTTAB", "Enrollment", EnrollmentTab()),
             Tab("?TAB3", "Photo", PhotoTab())}),
      Button("?OK", "OK", {126, 214, 42, 14}),
      Button("?CANCEL", "Cancel", {172, 214, 42, 14}),
      HelpButton({218, 214, 42, 14}),
  };
  return w;
}

// Registers the description once per module and label, and prints any failure to stderr.
void RegisterResource() {
  if (rt::FindWindowResource(kUpdateStudentsModule, kFormLabel)) return;
  if (!rt::RegisterWindowResource(kUpdateStudentsModule, kFormLabel, Resource()))
    std::fprintf(stderr, "rudazaro: %s\n", rt::ErrorText().c_str());
}

// Each entry is paired with a history slot number. The major entry also appears in .validated.
FormSpec Spec() {
  return {.procedure = "UpdateStudents",
          .fileLabel = "Students",
          .firstField = kFirstNamePrompt,
          .okButton = kOk,
          .cancelButton = kCancel,
          .helpButton = kHelp,
          .history = {{kFirstName, 2},
                      {kLastName, 3},
                      {kAddress, 4},
                      {kAddress2, 5},
                      {kCity, 6},
                      {kState, 7},
                      {kZip, 8},
                      {kTelephone, 9},
                      {kGradYear, 11},
                      {kNumber, 1},
                      {kMajor, 10}},
          .validated = {{kMajor, 11}}};
}

// Reads the image control's width or height as an integer. ScalePhoto calls it after each change,
// so it always sees the current size.
int ImageSize(rt::Prop side) {
  return static_cast<int>(rt::AsInteger(rt::GetControlProperty(kImage, side).View()));
}

// The image control's picture bytes as text. An empty result means no picture could be read, and
// ShowPhoto tests for exactly that.
std::string ImageBytes() {
  return rt::AsText(rt::GetControlProperty(kImage, rt::Prop::ImageBlob).View());
}

// The procedure's locals the controller works on.
struct StudentsLocals {
  EnrollmentRow row;
  // Built over the row declared just before it.
  rt::Queue queue{row};
  PhotoName name;
};

class UpdateStudentsController : public FormController {
 public:
  UpdateStudentsController(rt::Window* window, StudentsLocals& locals)
      : FormController(Spec(),
                       {*StudentsTableRef, UpdateStudentsRecallRecord, *EnrollmentRelationsRef,
                        *StudentsRelationsRef},
                       window),
        locals_(locals) {
    // The lookup writes the chosen number into the students table's Major field.
    AddLookup({.entry = kMajor,
               .button = kMajorButton,
               .select = SelectMajors,
               .picture = "",
               .field = StudentsTableRef->Rec().Major.Ref(),
               .tabs = 1});
    steps_.SetUp(kStepControls);
    AddChildList({.list = kEnrollment,
                  .insert = kInsert,
                  .change = kChange,
                  .remove = kDelete,
                  .view = &EnrollmentView(),
                  .queue = &locals.queue,
                  .position = locals.row.VIEWPOSITION.Ref(),
                  .child = EnrollmentRelationsRef,
                  .parent = StudentsRelationsRef,
                  .key = "ENR:StuSeq",
                  .steps = &steps_,
                  .ask = 1,
                  .columns = [&locals](fw::BrowseManager& list) { Columns(list, locals.row); }});
  }

  // Whatever the number, `UpdateEnrollment` on this thread.
  fw::Level CallProcedure(int number, int request) override {
    // The base call's result is discarded.
    FormController::CallProcedure(number, request);
    return CallChildForm(UpdateEnrollment, request);
  }

  // The picture shown is stored with the record once one was chosen or an insert began.
  fw::Level OnCompleted() override {
    // PhotoChanged is set in two places: when an insert begins, and after ShowPhoto loads bytes.
    // The blob is set before the base completion runs.
    if (PhotoChanged) StudentsTableRef->FILE->Blob() = ImageBytes();
    return FormController::OnCompleted();
  }

  // 0 until the window opens for an insert or a picture is loaded successfully; OnCompleted checks
  // it.
  uint8_t PhotoChanged = 0;
  // The ratio from the most recent ScalePhoto branch that ran.
  double PhotoRatio = 0;

 protected:
  // Copies the student's major number into the majors record and fetches it by MAJ:KeyNumber, or
  // clears it when no match is found. The bound MAJ:DESCRIPTION display then shows that major's
  // description, or nothing.
  void ReadDisplayFields() override {
    MajorsTableRef->Rec().Number = StudentsTableRef->Rec().Major;
    MajorsTableRef->FetchOrClear(MajorsTableRef->FILE->Key("MAJ:KeyNumber"));
  }

  // The window cannot shrink below 160 by 204. NoWidth and NoHeight let the image take the
  // picture's own size, which ScalePhoto then reads. Non-insert requests load the stored blob. An
  // insert shows kNoPhoto and marks it changed so that the new record stores it. The local and
  // shared names are both cleared.
  void AfterWindowOpened() override {
    rt::SetControlProperty(0, rt::Prop::MinWidth, 160);
    rt::SetControlProperty(0, rt::Prop::MinHeight, 204);
    resizer_.SetUp(1, 0, 0);
    resizer_.DEFERMOVES = 0;
    resizer_.PrepareControls();
    SetResizer(resizer_);
    rt::SetControlProperty(kImage, rt::Prop::NoWidth, 1);
    rt::SetControlProperty(kImage, rt::Prop::NoHeight, 1);
    if (ORIGINALREQUEST != fw::RequestInsert) {
      rt::SetControlProperty(kImage, rt::Prop::ImageBlob,
                             std::string_view(StudentsTableRef->FILE->Blob()));
    } else {
      rt::SetControlProperty(kImage, rt::Prop::Text, std::string_view(kNoPhoto));
      PhotoChanged = 1;
    }
    locals_.name.FILENAME = "";
    ShareFileName("");
    ScalePhoto();
  }

  // Re-lays out the controls once the saved window place has been applied.
  void AfterPlaceRestored() override { resizer_.Resize(); }

  void AfterFormClientAttached() override {
    dialog_.SetUp();
    // CLEARONCANCEL is set; the dialog offers the image filter first and then all files.
    dialog_.CLEARONCANCEL = 1;
    dialog_.SetFileFilter("*.GIF;*.BMP;*.JPG;*.PCX", "Image Files");
    dialog_.AddFileFilter("*.*", "All Files");
    dialog_.WINDOWTITLE = "Choose a File";
  }

  // A typed name is shared and shown only when the form is not in accept-all mode. The lookup
  // button opens the dialog. Both paths return LevelContinue.
  fw::Level AfterAccepted(int control) override {
    if (control == kFileName && !InAcceptAllMode()) {
      const std::string name = locals_.name.FILENAME.Text();
      ShareFileName(name);
      ShowPhoto(name);
    }
    if (control == kLookupFile) ChooseFile();
    return fw::LevelContinue;
  }

 private:
  // Each column pairs an enrollment, class or course field with the row field it fills.
  static void Columns(fw::BrowseManager& list, EnrollmentRow& row) {
    const EnrollmentRecord& e = EnrollmentTableRef->Rec();
    list.AddNumberColumn(e.ClassNumber.Ref(), row.ClassNumber.Ref());
    list.AddTextColumn(ClassesTableRef->Rec().ScheduledTime.Ref(), 20, 20, row.ScheduledTime.Ref());
    list.AddTextColumn(CoursesTableRef->Rec().Description.Ref(), 40, 40, row.Description.Ref());
    list.AddNumberColumn(e.MidtermExam.Ref(), row.MidtermExam.Ref());
    list.AddNumberColumn(e.FinalExam.Ref(), row.FinalExam.Ref());
    list.AddNumberColumn(e.TermPaper.Ref(), row.TermPaper.Ref());
    list.AddNumberColumn(e.StudentNumber.Ref(), row.StudentNumber.Ref());
    list.AddNumberColumn(ClassesTableRef->Rec().ClassNumber.Ref(), row.Class.Ref());
    list.AddNumberColumn(CoursesTableRef->Rec().Number.Ref(), row.Course.Ref());
  }

  // The dialog's whole answer is loaded; the entry shows as much of it as it holds.
  void ChooseFile() {
    // UpdateComponents runs before the dialog opens. The shared name is taken from the entry's
    // field, so it is limited to 64 characters.
    UpdateComponents();
    const std::string answer = dialog_.ShowDialog(1);
    locals_.name.FILENAME = answer;
    ShareFileName(locals_.name.FILENAME.Text());
    rt::DisplayControls();
    if (!InAcceptAllMode()) ShowPhoto(answer);
  }

  // A name that gives the image control no picture bytes would leave nothing to store:
  // the previous picture is put back, and any name but a blank one is reported.
  void ShowPhoto(const std::string& name) {
    // An empty or all-blank name, such as "   ", leaves the picture and PhotoChanged untouched.
    if (name.find_first_not_of(' ') == std::string::npos) return;
    // The current bytes are saved so they can be restored if the new name yields none.
    const std::string previous = ImageBytes();
    // The size is released before loading so the new picture's natural size can be scaled.
    rt::SetControlProperty(kImage, rt::Prop::NoWidth, 1);
    rt::SetControlProperty(kImage, rt::Prop::NoHeight, 1);
    rt::SetControlProperty(kImage, rt::Prop::Text, std::string_view(name));
    if (ImageBytes().empty()) {
      // A built-in picture loads without error but has no bytes to store.
      if (rt::ErrorCode() == rt::NoError)
        rt::SetError(rt::ImageUnreadable, "a built-in picture has no image bytes to store");
      fw::AppErrorHandler.ReportForFile(53, name);
      // The earlier bytes are put back and rescaled. PhotoChanged keeps its earlier value.
      rt::SetControlProperty(kImage, rt::Prop::ImageBlob, std::string_view(previous));
      ScalePhoto();
      return;
    }
    ScalePhoto();
    PhotoChanged = 1;
  }

  // The longer side becomes 100, the proportions kept; a picture that fits keeps its size.
  int ScalePhoto() {
    // The height is checked first, then the width, and the second check sees the size the first
    // one set. For 400 wide by 200 high: the height exceeds 100, so the ratio is 2.0 and the
    // picture becomes 200 by 100; the width then exceeds 100, so the ratio is 0.5 and the picture
    // becomes 100 by 50. Each division happens only when its divisor is over 100. The return value
    // is always 0, and callers ignore it.
    if (ImageSize(rt::Prop::Height) > kPhotoSide) {
      PhotoRatio = static_cast<double>(ImageSize(rt::Prop::Width)) / ImageSize(rt::Prop::Height);
      rt::SetControlProperty(kImage, rt::Prop::Height, kPhotoSide);
      rt::SetControlProperty(kImage, rt::Prop::Width, static_cast<int>(PhotoRatio * 100.0));
    }
    if (ImageSize(rt::Prop::Width) > kPhotoSide) {
      PhotoRatio = static_cast<double>(ImageSize(rt::Prop::Height)) / ImageSize(rt::Prop::Width);
      rt::SetControlProperty(kImage, rt::Prop::Width, kPhotoSide);
      rt::SetControlProperty(kImage, rt::Prop::Height, static_cast<int>(PhotoRatio * 100.0));
    }
    return 0;
  }

  StudentsLocals& locals_;
  fw::StepManager steps_;
  fw::WindowResizer resizer_;
  fw::FileSelector dialog_;
};

}  // namespace

// The entries bind straight to the students table record. GLO:FILENAME binds to the local
// PhotoName, and the queue binds under kQueue. All of these live on this stack frame until
// RunWindowProcedure returns.
void UpdateStudents() {
  RegisterResource();
  StudentsLocals locals;
  StudentRecord& s = StudentsTableRef->Rec();
  rt::Window* window =
      rt::ConstructWindow(kUpdateStudentsModule, kFormLabel,
                          {{"STU:FIRSTNAME", s.FirstName.Ref()},
                           {"STU:LASTNAME", s.LastName.Ref()},
                           {"STU:ADDRESS", s.Address.Ref()},
                           {"STU:ADDRESS2", s.Address2.Ref()},
                           {"STU:CITY", s.City.Ref()},
                           {"STU:STATE", s.State.Ref()},
                           {"STU:ZIP", s.Zip.Ref()},
                           {"STU:TELEPHONE", s.Telephone.Ref()},
                           {"STU:GRADYEAR", s.GradYear.Ref()},
                           {"STU:NUMBER", s.Number.Ref()},
                           {"STU:Major", s.Major.Ref()},
                           {"MAJ:DESCRIPTION", MajorsTableRef->Rec().Description.Ref()},
                           {"GLO:FILENAME", locals.name.FILENAME.Ref()},
                           {kQueue, {}, &locals.queue}});
  UpdateStudentsController controller(window, locals);
  RunWindowProcedure(controller, window);
}

}  // namespace school
