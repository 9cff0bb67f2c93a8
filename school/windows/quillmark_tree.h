// What the school's two Quillmark tree windows share, written once and given each window's
// own values: the window with its toolbar, list and buttons, the display queue, the
// controller's set-up, the tree's fields, options, keys, popup and tips, the shape of a
// file level (files, cached fields, colours, icons, the edit path to its form), the
// enrollment level with the grade cells, and the styles.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The picture header must come before the record fields (their type names).
#include "runtime/text/picture.h"

#include "framework/window/popup_menu.h"
#include "framework/window/window_resizer.h"
#include "runtime/data/fields.h"
#include "runtime/data/queue.h"
#include "runtime/files/view.h"
#include "school/frame/frame_commands.h"
#include "school/frame/window_procedure.h"
#include "treelib/page_loader/tree_page_loader.h"
#include "treelib/progress/tree_progress.h"
#include "treelib/sections/tree_file_section.h"
#include "treelib/sections/tree_section.h"
#include "treelib/styles/tree_style_manager.h"
#include "treelib/tree_manager/tree_manager.h"

namespace fw {
class FileManager;
class RelationManager;
}  // namespace fw

namespace school {

inline constexpr char kQuillmarkLabel[] = "P1$QUICKWINDOW";

// The controls of both windows: the window's own toolbar, the list and the buttons.
namespace quillmark {
inline constexpr int kRefresh = 3119;
inline constexpr int kExplodeTree = 3120;
inline constexpr int kCollapseTree = 3121;
inline constexpr int kExplodeBranch = 3122;
inline constexpr int kCollapseBranch = 3123;
inline constexpr int kList = 3124;
inline constexpr int kClose = 3125;
inline constexpr int kView = 3126;
inline constexpr int kInsert = 3127;
inline constexpr int kChange = 3128;
inline constexpr int kDelete = 3129;
inline constexpr int kHelp = 3130;

// The display queue's fields: each column's text, then the node fields.
inline constexpr std::array<int32_t, 9> kColumnText = {1, 9, 15, 21, 27, 33, 39, 45, 51};
inline constexpr int32_t kFiller = 51;  // column 9: one character no node fills
inline constexpr int32_t kLevel = 7;
inline constexpr int32_t kSectionId = 57;
inline constexpr int32_t kOrder = 58;
inline constexpr int32_t kPosition = 59;
inline constexpr int32_t kPosQ = 60;
inline constexpr int32_t kCacheItem = 61;
// The grade columns 6, 7 and 8: midterm, final, term paper.
inline constexpr std::array<int32_t, 3> kGradeText = {33, 39, 45};

// Colours as 0x00BBGGRR; -1 is the list's own.
inline constexpr int32_t kBlack = 0;
inline constexpr int32_t kWhite = 0xFFFFFF;
inline constexpr int32_t kListColour = -1;
inline constexpr int32_t kGradeGrey = 0xB0B0B0;
}  // namespace quillmark

// The list shows nine columns; per column its text, then the attributes its format asks
// for: column 1 four colours, icon, tree level, style; the others four colours and style.
struct TreeDisplayQueue : rt::Record {
  rt::String<255> QM_ACTUALTREECOLUMN{this, "QM_ACTUALTREECOLUMN"};
  rt::Long TreeText{this}, TreeBack{this}, TreeSelText{this}, TreeSelBack{this};
  rt::Long TreeIcon{this};
  rt::Long INDENT{this, "INDENT"};
  rt::Long TreeStyle{this};
  rt::String<16> QM_DATACOLUMN001{this, "QM_DATACOLUMN001"};
  rt::Long C2Text{this}, C2Back{this}, C2SelText{this}, C2SelBack{this}, C2Style{this};
  rt::String<25> QM_DATACOLUMN002{this, "QM_DATACOLUMN002"};
  rt::Long C3Text{this}, C3Back{this}, C3SelText{this}, C3SelBack{this}, C3Style{this};
  rt::String<16> QM_DATACOLUMN003{this, "QM_DATACOLUMN003"};
  rt::Long C4Text{this}, C4Back{this}, C4SelText{this}, C4SelBack{this}, C4Style{this};
  rt::String<16> QM_DATACOLUMN004{this, "QM_DATACOLUMN004"};
  rt::Long C5Text{this}, C5Back{this}, C5SelText{this}, C5SelBack{this}, C5Style{this};
  rt::String<5> QM_DATACOLUMN005{this, "QM_DATACOLUMN005"};
  rt::Long C6Text{this}, C6Back{this}, C6SelText{this}, C6SelBack{this}, C6Style{this};
  rt::String<5> QM_DATACOLUMN006{this, "QM_DATACOLUMN006"};
  rt::Long C7Text{this}, C7Back{this}, C7SelText{this}, C7SelBack{this}, C7Style{this};
  rt::String<5> QM_DATACOLUMN007{this, "QM_DATACOLUMN007"};
  rt::Long C8Text{this}, C8Back{this}, C8SelText{this}, C8SelBack{this}, C8Style{this};
  rt::String<1> QM_DATACOLUMN010{this, "QM_DATACOLUMN010"};
  rt::Long C9Text{this}, C9Back{this}, C9SelText{this}, C9SelBack{this}, C9Style{this};
  rt::UShort HANDLE{this, "HANDLE"};
  rt::Byte ORDER{this, "ORDER"};
  rt::String<1024> POSITION{this, "POSITION"};
  rt::Long POSQ{this, "POSQ"};
  rt::Long CACHEQ{this, "CACHEQ"};
};

// A level's load queue; the enrollment level's also holds the students' last names it
// sorts by.
struct TreeLoadQueue : rt::Record {
  rt::Long DDO_ORIGINAL_SEQUENCE{this, "DDO_ORIGINAL_SEQUENCE"};
  rt::Byte DDO_EXPAND{this, "DDO_EXPAND"};
};
struct EnrollmentLoadQueue : rt::Record {
  rt::Long DDO_ORIGINAL_SEQUENCE{this, "DDO_ORIGINAL_SEQUENCE"};
  rt::Byte DDO_EXPAND{this, "DDO_EXPAND"};
  rt::String<20> DDOF4_1{this, "DDOF4:1"};
};

// The enrollment level's cache: every field of its view, enrollment, student and major.
struct EnrollmentCacheQueue : rt::Record {
  rt::Long ITEM{this, "ITEM"};
  rt::Long STUDENTNUMBER{this, "QMCACHE::ENR:STUDENTNUMBER"};
  rt::Long CLASSNUMBER{this, "QMCACHE::ENR:CLASSNUMBER"};
  rt::Short MIDTERMEXAM{this, "QMCACHE::ENR:MIDTERMEXAM"};
  rt::Short FINALEXAM{this, "QMCACHE::ENR:FINALEXAM"};
  rt::Short TERMPAPER{this, "QMCACHE::ENR:TERMPAPER"};
  rt::Long NUMBER{this, "QMCACHE::STU:NUMBER"};
  rt::String<20> FIRSTNAME{this, "QMCACHE::STU:FIRSTNAME"};
  rt::String<20> LASTNAME{this, "QMCACHE::STU:LASTNAME"};
  rt::String<20> ADDRESS{this, "QMCACHE::STU:ADDRESS"};
  rt::String<20> ADDRESS2{this, "QMCACHE::STU:ADDRESS2"};
  rt::String<20> CITY{this, "QMCACHE::STU:CITY"};
  rt::String<2> STATE{this, "QMCACHE::STU:STATE"};
  rt::Long ZIP{this, "QMCACHE::STU:ZIP"};
  rt::String<12> TELEPHONE{this, "QMCACHE::STU:TELEPHONE"};
  rt::Long MAJOR{this, "QMCACHE::STU:MAJOR"};
  rt::Long GRADYEAR{this, "QMCACHE::STU:GRADYEAR"};
  rt::Long MAJNUMBER{this, "QMCACHE::MAJ:NUMBER"};
  rt::String<20> MAJDESCRIPTION{this, "QMCACHE::MAJ:DESCRIPTION"};
};

// The window of one tree, registered under its module.
struct QuillmarkLook {
  std::string_view module;
  std::string_view caption;
  std::string_view helpId;  // the help topic, "~" and the procedure's name
  int gradeIndent = 2;      // right indent of the grade columns
};
void RegisterQuillmarkResource(const QuillmarkLook& look);

// The options that differ between the windows.
struct QuillmarkOptions {
  int lastLevelInserts = 0;
  int selectAfterRefresh = 0;
};

class QuillmarkFileSection;

// A level as the tree registers it.
struct QuillmarkLevel {
  QuillmarkFileSection* section = nullptr;
  fw::RelationManager* relations = nullptr;
  rt::Queue* loadQueue = nullptr;
  rt::Queue* cacheQueue = nullptr;
  rt::ViewInstance* view = nullptr;
  treelib::TreePageLoader* loader = nullptr;
};

// What a tree registers: three levels top down, the header and the footers of the lowest,
// and the style manager.
struct QuillmarkParts {
  std::array<QuillmarkLevel, 3> levels;
  treelib::TreeHeaderSection* header = nullptr;
  std::vector<treelib::TreeSection*> footers;
  treelib::TreeStyleManager* styles = nullptr;
  QuillmarkOptions options;
};

// Whether the trees register their footers, read as a window sets its tree up; benchmarks
// clear it to weigh what the footers cost.
inline std::atomic<bool> QuillmarkFootersRegistered{true};

// The tree: fields, levels with their header, footers and links, options and tips, the
// school's keys and the popup.
class QuillmarkTree : public treelib::TreeManager {
 public:
  explicit QuillmarkTree(QuillmarkParts parts) : parts_(std::move(parts)) {}

  void SetUp(int32_t listbox, rt::Queue& displayQueue, fw::WindowController& controller,
             fw::PopupMenu& popup, treelib::TreeProgress* progress) override;
  void Configure() override;
  void DefineKeys() override;
  void DefinePopup() override;

  // The section id of a level (0 top), known once SetUp has registered it.
  int LevelId(int level) const { return ids_.at(static_cast<size_t>(level)); }
  // The window's toolbar router, which the tree's client joins in Configure.
  void UseToolbar(fw::Toolbar& toolbar) { router_ = &toolbar; }
  // Releases what the library asks to be released by hand: the footers, the header, then
  // each level's loader and section.
  void DestructParts();

 private:
  QuillmarkParts parts_;
  fw::Toolbar* router_ = nullptr;
  std::array<int, 3> ids_{};
};

// A resizer rule: control, position strategy, resize strategy.
struct ResizeRule {
  int control;
  int position;
  int resize;
};

// The controller: the common set-up of a window procedure with the tree's list first, the
// Close button, the files (OpenFiles, CloseFiles), the tree and its buttons, the resizer
// with the window's rules, the place kept, and the alert keys.
class QuillmarkController : public ProcedureController {
 public:
  // The popup and progress belong to the procedure, which destroys them after the run.
  QuillmarkController(std::string_view procedure, rt::Window* window, QuillmarkTree& tree,
                      rt::Queue& displayQueue, fw::PopupMenu& popup,
                      treelib::TreeProgress& progress, std::vector<ResizeRule> rules);

  fw::Level SetUp() override;

 protected:
  virtual void OpenFiles() = 0;

 private:
  rt::Window* window_;
  QuillmarkTree& tree_;
  rt::Queue& displayQueue_;
  fw::PopupMenu& popup_;
  treelib::TreeProgress& progress_;
  std::vector<ResizeRule> rules_;
  fw::WindowResizer resizer_;
};

// A record field and the cache field that keeps its value per node.
struct CachePair {
  rt::ValueRef field;
  rt::ValueRef cache;
};

// A level's look: its files (its own first), cached fields, default colours, an override
// of some columns' colours, the form its nodes are edited with and the style of each
// column ("" the blank style).
struct LevelLook {
  std::vector<fw::FileManager*> files;
  std::vector<CachePair> cache;
  int32_t text = quillmark::kBlack;
  int32_t background = quillmark::kWhite;
  struct Override {
    int32_t field;
    int32_t text;
    int32_t background;
  };
  std::vector<Override> columns;
  WindowProcedure form = nullptr;
};

// Every file level: the common DefineSection and FormatNode around the level's own column
// texts (FormatColumns), and the edit path to its form on the window's thread.
class QuillmarkFileSection : public treelib::TreeFileSection {
 public:
  explicit QuillmarkFileSection(LevelLook look) : look_(std::move(look)) {}

  void DefineSection() override;
  void FormatNode(int32_t level, int expanded, int contracted, int leaf) override;
  int UpdateRecord(int request) override;
  int InsertChildSection() override { return insertChild_; }
  // The levels filter through their views alone.
  bool FilterReadsJoins() const override { return false; }
  // Nor do their hooks read a record at its check, and no row shows a field of a level
  // below it.
  bool CheckReadsRecord() const override { return false; }

  // The level an insert on one of this level's nodes adds to (0, unless set: a sibling).
  void SetInsertChild(int sectionId) { insertChild_ = sectionId; }

 protected:
  // Registrations after the common ones (totals, the display order).
  virtual void DefineLevel() {}
  // The column texts; colours, icon and styles follow.
  virtual void FormatColumns(int leaf) = 0;
  // The cells a level colours after its defaults.
  virtual void ColourCells() {}
  virtual std::string StyleOf(int32_t /*field*/) const { return ""; }
  // The prefix, the first name without its trailing blanks, a blank and the last name, in a
  // text the section keeps and writes over on the next row.
  std::string_view FullName(std::string_view prefix, std::string_view first, std::string_view last);

 private:
  LevelLook look_;
  int insertChild_ = 0;
  std::string name_;
};

// Background of a grade cell: grey for 0 or less, else the colour of its letter ("F" up
// to 60, then "D", "C", "B", "A" by tens); above 100 no letter applies, so the level's own
// background (-1 asks for it).
int32_t GradeColour(int grade);
// The grade's text: up to three digits, blank for 0.
std::string GradeText(int grade);
// A graduation year's text through "n_4"; valid on this thread until the next call.
const std::string& YearText(int32_t year);
// The filler column's text on the rows that fill it: 0 through "N1B", formatted once.
const std::string& FillerText();

// A total of the enrollment level: its name, kind, target and source; an average also has
// its sum. A total over a grade counts only the records with that grade above 0.
struct EnrollmentTotal {
  std::string name;
  int kind = treelib::TotalCount;
  rt::ValueRef target;
  rt::ValueRef source;
  rt::ValueRef sum{};  // averages only
  bool overGrade = false;
};

// The enrollment level both windows show: each student's name, number, major, graduation
// year, telephone and grade cells, by last name whatever its case, with the window's totals.
class QuillmarkEnrollmentSection : public QuillmarkFileSection {
 public:
  QuillmarkEnrollmentSection(LevelLook look, EnrollmentLoadQueue& loadRow,
                             std::vector<EnrollmentTotal> totals)
      : QuillmarkFileSection(std::move(look)), loadRow_(loadRow), totals_(std::move(totals)) {
    // In name order, the order the level asks about them in.
    std::sort(totals_.begin(), totals_.end(),
              [](const EnrollmentTotal& a, const EnrollmentTotal& b) { return a.name < b.name; });
  }

  int IncludeInTotal(std::string_view totalName) override;

 protected:
  void DefineLevel() override;
  void FormatColumns(int leaf) override;
  void ColourCells() override;

 private:
  EnrollmentLoadQueue& loadRow_;
  std::vector<EnrollmentTotal> totals_;
  size_t lastAsked_ = 0;  // the total IncludeInTotal found last
};

// The enrollment level's files and cached fields on this thread.
LevelLook EnrollmentLook(EnrollmentCacheQueue& cache);

// The text behind blanks that fill the width.
std::string RightJustified(std::string_view text, size_t width);

// The view of the enrollment level: each enrollment with its student and the student's
// major; the level shows and caches the student's fields, never the photograph, which
// is left unread.
rt::ViewSpec EnrollmentViewSpec();

// A footer's text of a grade total (average, lowest or highest): the value rounded to a
// whole number, half away from zero; empty when no record of the last load counted for
// that grade. Only grades above 0 count, so the grade's sum is 0 exactly when none did;
// the other targets then hold an earlier load's value or their reset value.
std::string GradeTotalText(int32_t sum, const rt::ValueRef& total);

// The row of column titles above the enrollments of a class, on light grey; column 1 may
// carry an icon by the header's state.
struct HeaderLook {
  bool icons = false;
  int32_t fillerText = quillmark::kWhite;  // column 9 is white, its text of this colour
};

class QuillmarkStudentHeader : public treelib::TreeHeaderSection {
 public:
  explicit QuillmarkStudentHeader(HeaderLook look) : look_(look) {}
  void DefineSection() override;
  void FormatNode(int32_t level, int expanded, int contracted, int leaf) override;
  bool FormatReadsDisplay() const override { return false; }

 private:
  HeaderLook look_;
};

// A grade column of a footer: the total it shows and the sum of the same grade, which
// tells whether any record counted.
struct FooterGrade {
  const rt::Long* sum = nullptr;
  rt::ValueRef total;
};

// A footer row below the enrollments of a class: white on a coloured band from a column
// through column 8, the columns before the band white; column 9 white, its text of its
// own colour.
struct FooterLook {
  const rt::Long* count = nullptr;  // column 1 "Enrollment: " and the count, when given
  std::string label;                // column 5, as shown
  std::array<FooterGrade, 3> grades;
  int32_t band = quillmark::kBlack;
  int firstBanded = 1;  // the first column of the band, which takes the footer's style
  int32_t fillerText = quillmark::kListColour;
  bool styledFiller = true;  // column 9 in the footer's style, else the blank style
};

class QuillmarkFooter : public treelib::TreeSection {
 public:
  explicit QuillmarkFooter(FooterLook look) : look_(std::move(look)) {}
  void DefineSection() override;
  void FormatNode(int32_t level, int expanded, int contracted, int leaf) override;
  bool FormatReadsDisplay() const override { return false; }

 private:
  FooterLook look_;
};

// A level's order: its key and, below the top, the range of the parent node's record.
class QuillmarkLoader : public treelib::TreePageLoader {
 public:
  QuillmarkLoader(rt::KeyInstance& key, fw::RelationManager* child = nullptr,
                  fw::RelationManager* parent = nullptr, rt::ValueRef field = {})
      : key_(key), child_(child), parent_(parent), field_(field) {}
  void DefineOrder() override;

 private:
  rt::KeyInstance& key_;
  fw::RelationManager* child_;
  fw::RelationManager* parent_;
  rt::ValueRef field_;
};

// A style the window defines in code.
struct StyleLook {
  std::string_view name;
  std::string_view face;
  int32_t size;
  int32_t style;
  int32_t text = quillmark::kListColour;
};

class QuillmarkStyles : public treelib::TreeStyleManager {
 public:
  explicit QuillmarkStyles(std::vector<StyleLook> styles) : styles_(std::move(styles)) {}
  void DefineStyles() override;

 private:
  std::vector<StyleLook> styles_;
};

// The course tree window "Quillmark of Classes and Enrollments", a procedure of the frame.
void QMClasses();
// The teacher tree window "Tree of Teachers, Classes, and Enrollment", a procedure of the
// frame.
void QMTeacher();

}  // namespace school
