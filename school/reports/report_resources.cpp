/*
 * Describes every school report and the shared progress window as resource data built in code,
 * which RunReport in report_frame registers under each report's module. Small builders make the
 * report controls (text, variables, page numbers, boxes, lines, totals and images), as well as
 * bands and groups. Each report function combines these into a paper area, an optional page header
 * and footer, group headers and footers keyed on a break variable, and a numbered detail band.
 * Variables are named by their bound use names: file fields by prefix and label, plus the report's
 * own locals.
 */
#include "school/reports/report_resources.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "school/reports/report_frame.h"

namespace school {
namespace {

using Align = rt::PageTextAlign;
using Control = rt::ReportControlResource;
using Controls = std::vector<Control>;

// Each page font is a face, a size, a weight and a fourth value left at 0. kItalic adds the italic
// flag to the normal weight.
const rt::PageFont kBold{"Arial", 10, 700, 0};
const rt::PageFont kHeading{"Arial", 8, 700, 0};
const rt::PageFont kSubtitle{"Arial", 12, 700, 0};
const rt::PageFont kTitle{"Arial", 14, 700, 0};
const rt::PageFont kItalic{"Arial", 10, 400 | rt::PageFont::kItalic, 0};
const rt::PageFont kTimes{"Times New Roman", 10, 400, 0};
const rt::PageFont kTimesTitle{"Times New Roman", 18, 700, 0};

// Every control is built here; font and align stay empty unless a caller gives them, so such a
// control has no font or alignment of its own.
Control Make(rt::ReportControlKind kind, rt::PageRect place, std::optional<rt::PageFont> font,
             std::optional<Align> align) {
  Control c;
  c.kind = kind;
  c.place = place;
  c.font = std::move(font);
  c.align = align;
  return c;
}

Control Text(std::string text, rt::PageRect place, std::optional<rt::PageFont> font = {},
             std::optional<Align> align = {}) {
  Control c = Make(rt::ReportControlKind::Text, place, std::move(font), align);
  c.text = std::move(text);
  return c;
}

// Column headings use bold Arial 8 and are left-aligned unless the caller passes Right.
Control Heading(std::string text, rt::PageRect place, Align align = Align::Left) {
  return Text(std::move(text), place, kHeading, align);
}

// A variable control prints the bound value named by use through its picture.
Control Var(std::string use, std::string picture, rt::PageRect place,
            std::optional<rt::PageFont> font = {}, std::optional<Align> align = {}) {
  Control c = Make(rt::ReportControlKind::Variable, place, std::move(font), align);
  c.use = std::move(use);
  c.picture = std::move(picture);
  return c;
}

Control PageNumber(std::string picture, rt::PageRect place, std::optional<rt::PageFont> font,
                   Align align) {
  Control c = Make(rt::ReportControlKind::PageNumber, place, std::move(font), align);
  c.picture = std::move(picture);
  return c;
}

Control Box(std::string caption, rt::PageRect place) {
  Control c = Make(rt::ReportControlKind::Box, place, {}, {});
  c.text = std::move(caption);
  return c;
}

// Lines have zero height, so only x, y and width place them. lineWidth defaults to 10; the
// enrollment detail passes a lighter 5.
Control Line(int x, int y, int width, int lineWidth = 10) {
  Control c = Make(rt::ReportControlKind::Line, {x, y, width, 0}, {}, {});
  c.lineWidth = lineWidth;
  return c;
}

Control TextBox(std::string use, rt::PageRect place) {
  Control c = Make(rt::ReportControlKind::TextBox, place, {}, {});
  c.use = std::move(use);
  return c;
}

Control Image(std::string name, rt::PageRect place) {
  Control c = Make(rt::ReportControlKind::Image, place, {}, {});
  c.name = std::move(name);
  return c;
}

// reset names a group's break variable: each Count, and the grade average, pass the break of the
// group whose footer they sit in.
Control Total(rt::TotalKind kind, std::string use, std::string reset, std::string picture,
              rt::PageRect place) {
  Control c = Make(rt::ReportControlKind::Total, place, {}, {});
  c.total = kind;
  c.use = std::move(use);
  c.reset = std::move(reset);
  c.picture = std::move(picture);
  return c;
}

// Bands default to number 0 at point (0, 0). Detail bands pass a number, which SchoolReportProcess
// prints through the spec's detail, and page bands pass their point on the sheet.
rt::ReportBandResource Band(int height, Controls controls, int number = 0,
                            rt::PagePoint place = {}) {
  rt::ReportBandResource band;
  band.number = number;
  band.place = place;
  band.height = height;
  band.controls = std::move(controls);
  return band;
}

// Every group keeps its header with what follows. When newPage is set, each new break value starts
// on a fresh page.
rt::ReportGroupResource Group(std::string breakUse, std::optional<rt::ReportBandResource> header,
                              std::optional<rt::ReportBandResource> footer, bool newPage) {
  rt::ReportGroupResource group;
  group.breakUse = std::move(breakUse);
  group.header = std::move(header);
  group.footer = std::move(footer);
  group.newPageBefore = newPage;
  group.keepWithNext = true;  // a header never ends a page
  return group;
}

// The area is given as left, top, width and height, and the report's own font is Arial 10 at
// normal weight.
rt::ReportResource Paper(std::string title, rt::PageRect area) {
  rt::ReportResource r;
  r.title = std::move(title);
  r.area = area;
  r.font = {"Arial", 10, 400, 0};
  return r;
}

// A title centred over the area, on the paper above it.
rt::ReportBandResource PageTitle(std::string title, int x, int y, int width) {
  // The title text is 350 high within a 400 band and spans the full width, so Center places it
  // over the middle of the area.
  return Band(400, {Text(std::move(title), {0, 0, width, 350}, kTitle, Align::Center)}, 0, {x, y});
}

// "Page" and the number, centred under the area.
rt::ReportBandResource PageFooter(int x, int y, int width, const std::string& picture,
                                  std::optional<rt::PageFont> font) {
  // Splitting at the middle puts a right-aligned "Page " against a left-aligned number, so the two
  // read as one centred phrase; a width of 6500 gives two halves of 3250.
  const int middle = width / 2;
  return Band(250,
              {Text("Page ", {0, 0, middle, 200}, font, Align::Right),
               PageNumber(picture, {middle, 0, middle, 200}, font, Align::Left)},
              0, {x, y});
}

// A class header's boxes: the class's room and time, the teacher's last and first name.
Controls ClassAndTeacherBoxes(int y) {
  // Values sit 200 below the top of each 550-high box. The class box spans 0 to 3100 and the
  // teacher box 3300 to 6500, so a box placed at y 50 ends at 600 and one placed at y 350 ends at
  // 900.
  const int inside = y + 200;
  return {Box("Class", {0, y, 3100, 550}),
          Var("CLA:ROOMNUMBER", "n4", {100, inside, 600, 200}),
          Text("Room", {750, inside, 500, 200}),
          Var("CLA:SCHEDULEDTIME", "s20", {1300, inside, 1700, 200}),
          Box("Teacher", {3300, y, 3200, 550}),
          Var("TEA:LASTNAME", "s20", {3400, inside, 1500, 200}),
          Var("TEA:FIRSTNAME", "s20", {4950, inside, 1500, 200})};
}

// An empty use counts records instead of totalling a field.
Control Count(std::string reset, rt::PageRect place) {
  return Total(rt::TotalKind::Count, "", std::move(reset), "n5", place);
}

// A class's schedule line: course, room and time under "Class", "Room" and "Time".
rt::ReportBandResource ScheduleDetail(int number) {
  // The columns match the schedule headings: class from 0 to 3000, room from 3100 to 3800 and time
  // from 3900 to 6000. Both schedule reports use it, each with its own band number.
  return Band(250,
              {Var("COU:DESCRIPTION", "S30", {0, 0, 3000, 200}),
               Var("CLA:ROOMNUMBER", "n4", {3100, 0, 700, 200}),
               Var("CLA:SCHEDULEDTIME", "s20", {3900, 0, 2100, 200})},
              number);
}

}  // namespace

// Controls are listed in the order of the numbers report_frame.h gives them: the bar is 1, the
// user string 2, the percent text 3 and Cancel 4. The controller's SetControlProperty and
// AddButton calls address them by those numbers.
rt::WindowResource ProgressWindowResource() {
  rt::WindowResource w;
  w.kind = rt::WindowKind::Plain;
  w.caption = "Report Progress...";
  w.font = {"MS Sans Serif", 8, 400};
  w.place = {100, 60, 142, 62};
  auto control = [](rt::ControlKind kind, std::string name, std::string text,
                    rt::PlaceResource place) {
    rt::ControlResource c;
    c.kind = kind;
    c.name = std::move(name);
    c.text = std::move(text);
    c.place = place;
    return c;
  };
  rt::ControlResource bar =
      control(rt::ControlKind::Progress, "?PROGRESS:THERMOMETER", "", {15, 15, 111, 12});
  // Only the bar is bound, to PERCENT under kPercentUse, which matches the binding RunReport
  // passes to ConstructWindow.
  bar.use = kPercentUse;
  w.controls = {
      bar, control(rt::ControlKind::String, "?PROGRESS:USERSTRING", "", {4, 3, 134, 10}),
      control(rt::ControlKind::String, "?PROGRESS:PCTTEXT", "0% Complete", {4, 30, 134, 10}),
      control(rt::ControlKind::Button, "?PROGRESS:CANCEL", "Cancel", {46, 42, 50, 15})};
  return w;
}

rt::ReportResource ClassSchedules1Report() {
  // The area starts at y 1552, below the page title's 400-high band at y 1000. The footer at y
  // 9250 lies below the area's end at 1552 + 7448 = 9000.
  rt::ReportResource r = Paper("Student Class Schedules", {1000, 1552, 6000, 7448});
  r.pageHeader = PageTitle("Student Schedule", 1000, 1000, 6000);
  // There is one group per student, breaking on the enrollment's student number with a new page
  // each time; its empty 250 footer adds space after the last class.
  r.groups = {Group("ENR:StudentNumber",
                    Band(900, {Var("STU:NUMBER", "P###-##-####P", {0, 0, 1300, 200}, kBold),
                               Var("STU:FIRSTNAME", "S20", {1400, 0, 2000, 200}, kBold),
                               Var("STU:LASTNAME", "S20", {3500, 0, 2500, 200}, kBold),
                               Heading("Class", {0, 450, 3000, 200}),
                               Heading("Room", {3100, 450, 700, 200}, Align::Right),
                               Heading("Time", {3900, 450, 2100, 200}), Line(0, 700, 6000)}),
                    Band(250, {}), true)};
  // This band is numbered 8, and it prints only when the spec's detail names it.
  r.details = {ScheduleDetail(8)};
  // The page number's picture carries its own "Page" wording, centred across the 6000 width.
  r.pageFooter =
      Band(250, {PageNumber("pPage <<<#p", {0, 0, 6000, 200}, {}, Align::Center)}, 0, {1000, 9250});
  return r;
}

rt::ReportResource ClassSchedules2Report() {
  rt::ReportResource r = Paper("Teacher Class Schedules", {1000, 1552, 6000, 7448});
  r.pageHeader = PageTitle("Teacher's Schedule", 1000, 1000, 6000);
  // The headings go over the columns they name, whatever their order.
  r.groups = {Group(
      "TEA:NUMBER",
      Band(900, {Var("TEA:FIRSTNAME", "S20", {0, 0, 2000, 200}, kBold),
                 Var("TEA:LASTNAME", "S20", {2100, 0, 2400, 200}, kBold),
                 Var("TEA:NUMBER", "P###-##-####P", {4600, 0, 1400, 200}, kBold, Align::Right),
                 Heading("Class", {0, 450, 3000, 200}), Heading("Time", {3900, 450, 2100, 200}),
                 Heading("Room", {3100, 450, 700, 200}, Align::Right), Line(0, 700, 6000)}),
      Band(250, {}), true)};
  // It uses the same columns as the student schedule, numbered 7.
  r.details = {ScheduleDetail(7)};
  r.pageFooter =
      Band(250, {PageNumber("pPage <<<#p", {0, 0, 6000, 200}, {}, Align::Center)}, 0, {1000, 9250});
  return r;
}

rt::ReportResource AttendanceSheetsReport() {
  // The area starts at y 1417, below the 400-high title band placed at y 900.
  rt::ReportResource r = Paper("Attendance Sheets", {1010, 1417, 6500, 7438});
  r.pageHeader = PageTitle("Attendance", 1010, 900, 6500);
  Controls header = {Var("COU:DESCRIPTION", "s40", {0, 0, 6500, 250}, kSubtitle)};
  // The class boxes start at y 350, under the 250-high course title, and end at 900, before the
  // rule at 1050 and the headings at 1150.
  for (Control& box : ClassAndTeacherBoxes(350))
    header.push_back(std::move(box));
  for (Control c : {Line(0, 1050, 6500), Heading("Student Number", {0, 1150, 1500, 200}),
                    Heading("Last Name", {1600, 1150, 2100, 200}),
                    Heading("First Name", {3800, 1150, 2100, 200})}) {
    header.push_back(std::move(c));
  }
  // The course group breaks on the course's number: two courses may share a title.
  r.groups = {Group("COU:NUMBER", std::nullopt, std::nullopt, false),
              Group("CLA:ClassNumber", Band(1450, header), Band(250, {}), true)};
  // The detail columns sit under their headings: number at 0, last name at 1600 and first name at
  // 3800, even though first name is listed before last name.
  r.details = {Band(250,
                    {Var("ENR:StudentNumber", "P###-##-####P", {0, 0, 1500, 200}),
                     Var("STU:FIRSTNAME", "S20", {3800, 0, 2100, 200}),
                     Var("STU:LASTNAME", "s20", {1600, 0, 2100, 200})},
                    10)};
  // The footer sits at y 9150, below the area's end at 1417 + 7438 = 8855.
  r.pageFooter = PageFooter(1010, 9150, 6500, "n5", {});
  return r;
}

rt::ReportResource CourseEnrollmentReport() {
  // There is no page header, so the area starts at y 1000.
  rt::ReportResource r = Paper("Course Enrollment", {1000, 1000, 6500, 7833});
  // The class header holds the boxes from y 50 to 600, a rule at 750 and the headings at 850,
  // within a band 1150 high.
  Controls klass = ClassAndTeacherBoxes(50);
  for (Control c :
       {Line(0, 750, 6500), Heading("Midterm Exam", {2900, 850, 800, 200}, Align::Right),
        Heading("Final Exam", {3800, 850, 800, 200}, Align::Right),
        Heading("Term Paper", {4700, 850, 800, 200}, Align::Right),
        Heading("Final Grade", {5600, 850, 650, 200}, Align::Right),
        Heading("Student Number", {0, 850, 1100, 200}, Align::Right)}) {
    klass.push_back(std::move(c));
  }
  // This group breaks on the report's CONSTANT, which never changes, so its header prints the
  // title once, at the start.
  rt::ReportGroupResource title =
      Group(kConstantUse,
            Band(600, {Text("Enrollment Report", {0, 0, 6500, 450}, kTimesTitle, Align::Center)}),
            std::nullopt, false);
  // Each course prints its title and full description. Its footer counts the course's students
  // with a Count reset on the course number.
  rt::ReportGroupResource course =
      Group("COU:NUMBER",
            Band(550, {Var("COU:DESCRIPTION", "s40", {0, 0, 6500, 250}, kSubtitle),
                       TextBox("COU:CompleteDescription", {0, 300, 6500, 200})}),
            Band(450, {Count("COU:NUMBER", {0, 100, 600, 200}),
                       Text("Students Enrolled in this Course", {700, 100, 4000, 200}, kBold)}),
            false);
  rt::ReportGroupResource classes =
      Group("CLA:ClassNumber", Band(1150, klass),
            Band(350, {Count("CLA:ClassNumber", {0, 50, 600, 200}),
                       Text("Students Enrolled in this Class", {700, 50, 4000, 200})}),
            false);
  r.groups = {title, course, classes};
  // The last name fills the unheaded space from 1200 to 2800, the letter follows the grade at
  // 6330, and a light rule at 250 separates the rows.
  r.details = {Band(300,
                    {Var("ENR:StudentNumber", "n-13", {0, 0, 1100, 200}),
                     Var("ENR:MidtermExam", "n-6", {2900, 0, 800, 200}),
                     Var("ENR:FinalExam", "n-6", {3800, 0, 800, 200}),
                     Var("ENR:TermPaper", "n-6", {4700, 0, 800, 200}),
                     Var("STU:LASTNAME", "s20", {1200, 0, 1600, 200}),
                     Var("FINALGRADE", "n6.2", {5600, 0, 650, 200}),
                     Var("FINALLETTERGRADE", "s1", {6330, 0, 170, 200}), Line(0, 250, 6500, 5)},
                    8)};
  // The footer sits at y 9100, below the area's end at 1000 + 7833 = 8833, set in Times.
  r.pageFooter = PageFooter(1000, 9100, 6500, "n5", kTimes);
  return r;
}

rt::ReportResource EnrollSummaryReport() {
  rt::ReportResource r = Paper("Course Enrollment Summary", {1000, 1104, 6500, 7729});
  r.pageHeader = PageTitle("Enrollment Summary Report", 1000, 600, 6500);
  rt::ReportGroupResource course =
      Group("COU:NUMBER", Band(350, {Var("COU:DESCRIPTION", "s40", {0, 0, 6500, 250}, kSubtitle)}),
            Band(500, {Line(0, 50, 6500), Count("COU:NUMBER", {0, 150, 600, 200}),
                       Text("Students Enrolled in this Course", {700, 150, 4000, 200}, kBold)}),
            false);
  rt::ReportGroupResource classes =
      Group("CLA:ClassNumber", Band(700, ClassAndTeacherBoxes(50)),
            Band(350, {Count("CLA:ClassNumber", {0, 50, 600, 200}),
                       Text("Students Enrolled in this Class", {700, 50, 4000, 200})}),
            false);
  // Groups nest in this order: classes within courses, so a class break sits inside each course.
  r.groups = {course, classes};
  r.details = {Band(0, {}, 8)};  // counted, printing nothing
  return r;
}

rt::ReportResource FinalGradesReport() {
  // The area starts at y 2010, below the 900-high page header placed at y 1000.
  rt::ReportResource r = Paper("Final Grades", {1000, 2010, 6500, 6823});
  r.pageHeader = Band(900,
                      {Text("Wexmoore University", {0, 0, 6500, 400}, kTitle, Align::Center),
                       Text("Final Grade Report", {0, 450, 6500, 300}, kSubtitle, Align::Center)},
                      0, {1000, 1000});
  // The headings go over the columns they name, whatever their order.
  rt::ReportGroupResource student = Group(
      "STU:NUMBER",
      Band(800,
           {Var("FULLNAME", "s35", {1000, 0, 3900, 200}, kBold),
            Text("Student:", {0, 0, 900, 200}, kBold),
            Var("ENR:StudentNumber", "P###-##-####P", {5000, 0, 1500, 200}, kBold, Align::Right),
            Heading("Term Paper", {4900, 450, 700, 200}, Align::Right),
            Heading("Final Grade", {5700, 450, 650, 200}, Align::Right),
            Heading("Class", {0, 450, 1900, 200}), Heading("Instructor", {2000, 450, 1300, 200}),
            Heading("Mid-Term", {3400, 450, 650, 200}, Align::Right),
            Heading("Final", {4150, 450, 650, 200}, Align::Right)}),
      Band(500, {Line(0, 50, 6500),
                 Total(rt::TotalKind::Average, "FINALGRADE", "STU:NUMBER", "n6.2",
                       {5700, 150, 650, 200}),
                 Text("Overall GPA:", {3900, 150, 1700, 200}, kBold, Align::Right)}),
      true);
  // There is one group per student, each on a new page. Its footer averages FINALGRADE over the
  // student's records and resets on the student number.
  r.groups = {student};
  // There is one line per enrollment under the headings. FINALGRADE and FINALLETTERGRADE hold
  // whatever the spec's compute set before this band printed.
  r.details = {Band(250,
                    {Var("ENR:MidtermExam", "n-6", {3400, 0, 650, 200}),
                     Var("ENR:FinalExam", "n-6", {4150, 0, 650, 200}),
                     Var("ENR:TermPaper", "n-6", {4900, 0, 700, 200}),
                     Var("FINALGRADE", "n6.2", {5700, 0, 650, 200}),
                     Var("FINALLETTERGRADE", "s1", {6380, 0, 120, 200}),
                     Var("COU:DESCRIPTION", "S30", {0, 0, 1900, 200}),
                     Var("TEA:LASTNAME", "S20", {2000, 0, 1300, 200})},
                    12)};
  r.pageFooter = PageFooter(1000, 9100, 6500, "n5", kTimes);
  return r;
}

// Cards of 4.25 by 2.198 inches, two across and four down, the four rows centred on the
// sheet; the outer edges lie on the sheet's edges.
rt::ReportResource StudentIDsReport() {
  // The area spans the full 8500 width from x 0. Its height of 8792 is four card rows of 2198, and
  // starting at y 1104 leaves 1104 above and below on a sheet 11000 high.
  rt::ReportResource r = Paper("Student IDs", {0, 1104, 8500, 8792});
  // Two columns of 4250 fill the 8500 width.
  r.columns = 2;
  // Each card is one detail band exactly the size of its box. The photo sits at the left, and the
  // text lines start at x 1450, each 250 below the one before.
  r.details = {Band(2198,
                    {Box("", {0, 0, 4250, 2198}),
                     Text("Wexmoore University", {150, 120, 3950, 300}, kSubtitle, Align::Center),
                     Text("Student Identification", {150, 430, 3950, 220}, kItalic, Align::Center),
                     Image("?PHOTO", {250, 800, 1000, 1000}),
                     Var("FULLNAME", "s35", {1450, 800, 2650, 200}, kBold),
                     Var("STU:NUMBER", "P###-##-####P", {1450, 1050, 2650, 200}),
                     Var("STU:ADDRESS", "S20", {1450, 1300, 2650, 200}),
                     Var("STU:ADDRESS2", "s20", {1450, 1550, 2650, 200}),
                     Var("CSZ", "s35", {1450, 1800, 2650, 200})},
                    1)};
  return r;
}

}  // namespace school
