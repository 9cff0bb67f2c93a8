/*
 * Builds and drives a list-box tree of records in levels, with a header and footers on the third
 * level. RegisterQuillmarkResource describes the window and its controls once per module.
 * QuillmarkController::SetUp opens files, sets up the tree, opens the window and wires buttons and
 * resizing. QuillmarkTree::SetUp adds each level's section, loader and queues, links each level to
 * the one above, and hangs the header and footers under level 2. Each file section formats a row
 * in FormatNode through the FormatColumns, ColourCells and StyleOf hooks. The enrollment section
 * adds grade text, letter colours and totals that the footers read back.
 */
#include "school/windows/quillmark_tree.h"

#include <cstdio>

#include "framework/data/file_manager.h"
#include "framework/data/relation_manager.h"
#include "runtime/data/error.h"
#include "runtime/text/text.h"
#include "school/dictionary/dictionary.h"
#include "school/frame/globals.h"
#include "school/windows/resource_parts.h"
#include "school/windows/update_forms.h"

namespace school {
namespace {

using namespace quillmark;

// The platform draws a window's own toolbar above its client area; here the toolbar is part
// of the client, so the controls below it lie lower by its height.
constexpr int kToolbarHeight = 18;
constexpr int64_t kLargestAverage = 99999;  // DECIMAL(7,2) holds at most 99 999.99
constexpr int32_t kHeaderGrey = 0xE0E0E0;

// Five text columns, then the grade column format three times, then a last narrow column. For
// gradeIndent 4 each grade part is "28R(4)|M*Y@S5@".
std::string ListFormat(int gradeIndent) {
  const std::string grade = "28R(" + std::to_string(gradeIndent) + ")|M*Y@S5@";
  return "150L(2)|M*IYT(L)@S255@50L(2)|M*Y@S16@80L(2)|M*Y@S25@20L(2)|M*Y@S16@50L(2)|M*Y@S16@" +
         grade + grade + grade + "4LM*Y@S1@";
}

// Toolbar buttons are 16 wide and sit at y 2 inside the toolbar. They are not passed through
// Numbered, so they are not moved down.
rt::ControlResource ToolbarButton(std::string name, int number, std::string icon, int x) {
  rt::ControlResource button =
      parts::Control(rt::ControlKind::ToolbarButton, std::move(name), "", {x, 2, 16, 14});
  button.number = number;
  button.icon = std::move(icon);
  return button;
}

// Moves a client control below the toolbar. The list's y of 9 becomes 27, and the buttons' y of
// 128 becomes 146, ending at 160, which is the window height of 142 + 18.
rt::ControlResource Numbered(rt::ControlResource control, int number) {
  control.number = number;
  control.place.y += kToolbarHeight;
  return control;
}

// The school's keys: node and branch on Ctrl+arrows, the level on Alt+PgUp/PgDn.
namespace key_action = treelib::KeyAction;
// Each pair is a tree action and its key code. DefineKeys registers all 13 through SetAlert after
// the base keys.
constexpr std::array<std::pair<int, int32_t>, 13> kKeys = {{
    {key_action::ContractNode, 0x225},  // Ctrl+Left
    {key_action::ExpandNode, 0x227},    // Ctrl+Right
    {key_action::CollapseNode, 0x226},  // Ctrl+Up
    {key_action::ExplodeNode, 0x228},   // Ctrl+Down
    {key_action::RefreshTree, 0x66A},   // Ctrl+Alt+keypad *
    {key_action::ParentBranch, 0x421},  // Alt+PgUp
    {key_action::NextBranch, 0x422},    // Alt+PgDn
    {key_action::Insert, 0x2D},         // Ins
    {key_action::Delete, 0x2E},         // Del
    {key_action::Change, 0x20D},        // Ctrl+Enter
    {key_action::ChangeByClick, 5},     // left double-click
    {key_action::CollapseTree, 0x126},  // Shift+Up
    {key_action::ExplodeTree, 0x128},   // Shift+Down
}};

// Menu entries by name and text. DefinePopup appends them in this order after the base entries.
constexpr std::array<std::pair<std::string_view, std::string_view>, 14> kPopup = {{
    {"RefreshNode", "&Refresh Node"},
    {"RefreshTree", "Refresh &Tree\tCtrl-Alt *"},
    {"S1", "-"},
    {"Insert", "&Insert\tIns"},
    {"Change", "&Change\t2 Click"},
    {"Delete", "&Delete\tDel"},
    {"View", "&View"},
    {"S2", "-"},
    {"Select", "&Select\t2 Click"},
    {"S3", "-"},
    {"ExpandAll", "Explode &All\tShft Dn"},
    {"ExpandNode", "&Explode Node\tCtrl Dn"},
    {"ContractNode", "C&ollapse Node\tCtrl Up"},
    {"ContractAll", "Co&llapse All\tShft Up"},
}};

// Tooltips by control number. Configure sets each after the toolbar is added.
constexpr std::array<std::pair<int32_t, std::string_view>, 14> kTips = {{
    {3005, "Go to bottom of tree"},
    {3006, "Go to top of tree"},
    {3007, "Go to next page"},
    {3008, "Go to previous page"},
    {3009, "Go to next record"},
    {3010, "Go to previous record"},
    {3001, "Insert a new record"},
    {3002, "Change an existing record"},
    {3003, "Delete an existing record"},
    {kRefresh, "Refresh Tree"},
    {kExplodeTree, "Explode Tree"},
    {kExplodeBranch, "Explode Branch"},
    {kCollapseTree, "Collapse Tree"},
    {kCollapseBranch, "Collapse Branch"},
}};

// The letter scale of grades 1-100, by tens, and each letter's colour.
constexpr std::string_view kLetters = "FFFFFFDCBA";
// Any letter other than A to D, including F, falls to the default colour.
int32_t LetterColour(char letter) {
  switch (letter) {
    case 'A':
      return 0x00D7FF;  // gold
    case 'B':
      return 0x93E3FF;  // light orange
    case 'C':
      return 0xDAF4FF;  // pale cream
    case 'D':
      return 0x8576FF;  // salmon
    default:
      return 0x0000FF;  // red
  }
}

}  // namespace

void RegisterQuillmarkResource(const QuillmarkLook& look) {
  // The resource is built only once per module. Later calls, such as reopening the window, return
  // here.
  if (rt::FindWindowResource(look.module, kQuillmarkLabel)) return;
  rt::WindowResource w;
  w.kind = rt::WindowKind::MdiChild;
  w.caption = look.caption;
  w.font = {"Tahoma", 8, 400};
  w.helpId = look.helpId;
  // The height adds the toolbar because the toolbar lies inside the client area.
  w.place = {4, 4, 440, 142 + kToolbarHeight};
  rt::ControlResource toolbar =
      parts::Control(rt::ControlKind::Toolbar, "?TOOLBAR1", "", {0, 0, 440, kToolbarHeight});
  // The five buttons step by 16 from x 3, the same as each button's width, so they sit edge to
  // edge.
  toolbar.children = {ToolbarButton("?TOOLBAR:REFRESH", kRefresh, "REFRESH2.ICO", 3),
                      ToolbarButton("?TOOLBAR:EXPTREE", kExplodeTree, "EXPTREE2.ICO", 19),
                      ToolbarButton("?TOOLBAR:EXPNODE", kExplodeBranch, "EXPNODE2.ICO", 35),
                      ToolbarButton("?TOOLBAR:CONTREE", kCollapseTree, "CONTREE2.ICO", 51),
                      ToolbarButton("?TOOLBAR:CONNODE", kCollapseBranch, "CONNODE2.ICO", 67)};
  rt::ControlResource list =
      parts::Control(rt::ControlKind::List, "?QUILLMARK", "", {2, 9, 436, 115});
  list.format = ListFormat(look.gradeIndent);
  // This use name must match the queue name passed to ConstructMdiWindow so the list shows that
  // queue.
  list.use = "TREEQ";
  w.controls = {toolbar,
                Numbered(list, kList),
                Numbered(parts::Button("?VIEW", "View", {1, 128, 45, 14}), kView),
                Numbered(parts::Button("?INSERT", "&Insert", {50, 128, 45, 14}), kInsert),
                Numbered(parts::Button("?CHANGE", "&Change", {99, 128, 45, 14}), kChange),
                Numbered(parts::Button("?DELETE", "&Delete", {149, 128, 45, 14}), kDelete),
                Numbered(parts::HelpButton({344, 128, 45, 14}), kHelp),
                Numbered(parts::Button("?CLOSE", "Close", {393, 128, 45, 14}), kClose)};
  // A failed registration is only printed to stderr, and the procedure continues.
  if (!rt::RegisterWindowResource(look.module, kQuillmarkLabel, std::move(w)))
    std::fprintf(stderr, "rudazaro: %s\n", rt::ErrorText().c_str());
}

// The tree

void QuillmarkTree::DestructParts() {
  // Order: footers, then the header, then each level's loader before its section.
  for (treelib::TreeSection* footer : parts_.footers)
    footer->Destruct();
  parts_.header->Destruct();
  for (const QuillmarkLevel& level : parts_.levels) {
    level.loader->Destruct();
    level.section->Destruct();
  }
}

void QuillmarkTree::SetUp(int32_t listbox, rt::Queue& displayQueue,
                          fw::WindowController& controller, fw::PopupMenu& popup,
                          treelib::TreeProgress* progress) {
  // The base SetUp runs first. The fields added after it are bookkeeping fields under id 0.
  TreeManager::SetUp(listbox, displayQueue, controller, popup, progress);
  AddField(0, kLevel, treelib::TreeFieldLevel);
  AddField(0, kOrder, treelib::TreeFieldOrder);
  AddField(0, kPosition, treelib::TreeFieldPosition);
  AddField(0, kPosQ, treelib::TreeFieldPosQ);
  AddField(0, kCacheItem, treelib::TreeFieldCacheItem);
  AddField(0, kSectionId, treelib::TreeFieldSectionId);
  // Display columns are numbered from 1, so kColumnText[0] is column 1.
  for (size_t column = 0; column < kColumnText.size(); ++column)
    AddField(static_cast<int32_t>(column + 1), kColumnText[column], 0);
  // There is one file section per entry in ids_, taken from parts_.levels in the same order. Each
  // returned id is kept for the links below.
  for (size_t level = 0; level < ids_.size(); ++level) {
    const QuillmarkLevel& l = parts_.levels[level];
    ids_[level] =
        AddFileSection(*l.section, *l.relations, *l.loadQueue, *l.cacheQueue, l.view, *l.loader);
  }
  // An insert on a node adds a record of the level below it.
  parts_.levels[0].section->SetInsertChild(ids_[1]);
  parts_.levels[1].section->SetInsertChild(ids_[2]);
  // The header and footers belong to the last level, under each class's enrollments.
  AddHeader(*parts_.header, ids_[2]);
  // Footers are added only when QuillmarkFootersRegistered is set. Otherwise they are built but
  // never shown.
  if (QuillmarkFootersRegistered) {
    for (treelib::TreeSection* footer : parts_.footers)
      AddFooter(*footer, ids_[2], 0);
  }
  // Each level is linked to the level above it: classes to teachers, enrollments to classes.
  AddLink(ids_[1], ids_[0], 0);
  AddLink(ids_[2], ids_[1], 0);
  SetFontLeadingFactor(0.2);
  // The styles are handed over last, after every section exists.
  STYLER = parts_.styles;
}

void QuillmarkTree::Configure() {
  // The base Configure runs first, so these assignments override its defaults.
  TreeManager::Configure();
  ENABLETREECONTRACT = 0;
  ENABLETREEEXPLODE = 1;
  INVISIBLEREFRESH = 0;
  DISABLELOCATOR = 0;
  // Taken from the tree's options, so each tree that uses this class chooses these two settings
  // itself.
  ENABLELASTLEVELINSERTS = parts_.options.lastLevelInserts;
  EMPTYTREEINSERT = 1;
  ENABLEKEYBOARDUPDATE = 1;
  REFRESHTREEAFTERUPDATE = 0;
  SELECTAFTERREFRESH = parts_.options.selectAfterRefresh;
  SELECTINSERTED = 1;
  PLUSCLICKEXPLODE = 0;
  MINUSCLICKCOLLAPSE = 0;
  // The toolbar is added through the router before the tips are set on TOOLBARITEM.
  AddToolbar(*router_);
  for (const auto& [control, tip] : kTips)
    TOOLBARITEM->SetTip(control, tip);
}

void QuillmarkTree::DefineKeys() {
  TreeManager::DefineKeys();
  for (const auto& [action, key] : kKeys)
    SetAlert(action, key);
}

void QuillmarkTree::DefinePopup() {
  TreeManager::DefinePopup();
  for (const auto& [name, text] : kPopup)
    POPUP->AddEntry(name, text);
}

// The controller

QuillmarkController::QuillmarkController(std::string_view procedure, rt::Window* window,
                                         QuillmarkTree& tree, rt::Queue& displayQueue,
                                         fw::PopupMenu& popup, treelib::TreeProgress& progress,
                                         std::vector<ResizeRule> rules)
    : ProcedureController(procedure),
      window_(window),
      tree_(tree),
      displayQueue_(displayQueue),
      popup_(popup),
      progress_(progress),
      rules_(std::move(rules)) {
  // Hands the controller's TOOLBAR to the tree when the controller is constructed, before SetUp.
  tree.UseToolbar(TOOLBAR);
}

fw::Level QuillmarkController::SetUp() {
  // If the base setup does not continue, the procedure stops here, before any file is opened.
  if (const fw::Level level = ProcedureController::SetUp(); level != fw::LevelContinue) {
    return level;
  }
  FIRSTFIELD = kList;
  // Close answers Cancelled when the procedure was called to select a record, and Completed
  // otherwise.
  AddButton(kClose, REQUEST == fw::RequestSelect ? fw::ResponseCancelled : fw::ResponseCompleted);
  // Files open and FILESOPENED is set before the tree is set up, because the tree's sections use
  // those files.
  OpenFiles();
  FILESOPENED = 1;
  tree_.SetUp(kList, displayQueue_, *this, popup_, &progress_);
  // The window opens after the tree is set up. The button control numbers are handed to the tree
  // after that.
  OpenWindow(window_);
  tree_.VIEWCONTROL = kView;
  tree_.INSERTCONTROL = kInsert;
  tree_.CHANGECONTROL = kChange;
  tree_.DELETECONTROL = kDelete;
  // Ruled resizing with no defaults. Only the controls given in rules_ get their own position and
  // resize rule.
  resizer_.SetUp(fw::ResizeRuled, 0, 0);
  resizer_.DEFERMOVES = 0;
  for (const ResizeRule& rule : rules_)
    resizer_.SetControlRule(rule.control, rule.position, rule.resize);
  SetResizer(resizer_);
  // The saved position is restored before the first Resize, so controls are laid out for the
  // restored size.
  RestorePosition();
  resizer_.Resize();
  RegisterAlertKeys();
  return fw::LevelContinue;
}

// A file level

void QuillmarkFileSection::DefineSection() {
  // Files and cache pairs are added before the base DefineSection runs.
  for (fw::FileManager* file : look_.files)
    AddFile(*file);
  for (const CachePair& pair : look_.cache)
    AddCacheField(pair.field, pair.cache);
  TreeFileSection::DefineSection();
  SetAllow(1, 1, 1);
  POPUP = nullptr;
  // Level-wide colours for all fields, then per-column overrides from the look.
  AddColors(0, 0, look_.text, look_.background, kListColour, kListColour);
  for (const LevelLook::Override& column : look_.columns)
    AddColors(column.field, 0, column.text, column.background, kListColour, kListColour);
  // Icons 1 to 3 are blank, closed and opened. FormatNode picks one by node state.
  AddIcon(1, 1, "~BLANK.ICO");
  AddIcon(1, 2, "~CLOSED.ICO");
  AddIcon(1, 3, "~OPENED.ICO");
  // Subclass hook, called last. The enrollment section adds its totals and sort here.
  DefineLevel();
}

void QuillmarkFileSection::FormatNode(int32_t level, int expanded, int contracted, int leaf) {
  // The base formats first. Text, then colours, then ColourCells run, so cell colours set by
  // ColourCells win over the level's colours.
  TreeFileSection::FormatNode(level, expanded, contracted, leaf);
  FormatColumns(leaf);
  for (const int32_t field : kColumnText)
    ApplyColors(field, 0);
  ColourCells();
  // Leaf rows show icon 1, contracted rows icon 2, and expanded rows icon 3.
  SetIcon(1, leaf != 0 ? 1 : contracted != 0 ? 2 : 3);
  std::array<std::string, kColumnText.size()> styles;
  for (std::size_t i = 0; i < kColumnText.size(); ++i)
    styles[i] = StyleOf(kColumnText[i]);
  // Every text column gets a style, empty where StyleOf gives none.
  SetStyles(kColumnText, styles);
}

std::string_view QuillmarkFileSection::FullName(std::string_view prefix, std::string_view first,
                                                std::string_view last) {
  // Built in the member name_. The returned view stays valid only until the next FullName call on
  // this section. Only the first name passes through rt::Clip.
  name_.assign(prefix);
  name_.append(rt::Clip(first));
  name_ += ' ';
  name_.append(last);
  return name_;
}

int QuillmarkFileSection::UpdateRecord(int request) {
  // The base result is not used. The request is stored in PendingRequest before the level's form
  // runs, and the method returns LastResponse.
  TreeFileSection::UpdateRecord(request);
  PendingRequest = static_cast<uint8_t>(request);
  look_.form();
  return LastResponse;
}

// Grades

int32_t GradeColour(int grade) {
  // Worked values: 85 gives index 84/10 = 8, which is 'B'. 100 gives index 9, which is 'A'. Grades
  // 1 to 60 give indices 0 to 5, all 'F'. 61 gives index 6, which is 'D'.
  if (grade <= 0) return kGradeGrey;
  if (grade > 100) return kListColour;
  return LetterColour(kLetters[static_cast<size_t>((grade - 1) / 10)]);
}

std::string GradeText(int grade) {
  static constexpr char kPicture[] = "N3B";
  // Every grade a form can enter, formatted once; rows show one of them per cell.
  static const std::array<std::string, 101> kValid = [] {
    std::array<std::string, 101> texts;
    for (size_t g = 0; g < texts.size(); ++g)
      texts[g] = rt::FormatInteger(static_cast<int64_t>(g), kPicture);
    return texts;
  }();
  if (grade >= 0 && grade <= 100) return kValid[static_cast<size_t>(grade)];
  // Grades outside 0 to 100 are formatted on every call.
  return rt::FormatInteger(grade, kPicture);
}

const std::string& YearText(int32_t year) {
  static constexpr char kPicture[] = "n_4";
  // Rows show a few years over and over: each year of these is formatted once per thread,
  // when first shown.
  static constexpr int32_t kFirstKept = 1900;
  static constexpr size_t kKept = 256;
  // Slots cover years 1900 to 2155. The subtraction is cast to unsigned, so a year before 1900
  // wraps to a large index and takes the uncached path.
  thread_local std::array<std::string, kKept> kept;
  thread_local std::string other;
  const auto index = static_cast<size_t>(static_cast<int64_t>(year) - kFirstKept);
  if (index >= kKept) {
    // A year outside the range is stored in the one shared string per thread. Its reference is
    // valid only until the next such year is formatted on that thread.
    other = rt::FormatInteger(year, kPicture);
    return other;
  }
  std::string& text = kept[index];
  if (text.empty()) text = rt::FormatInteger(year, kPicture);
  return text;
}

const std::string& FillerText() {
  // Formatted once, the first time the filler text is asked for.
  static const std::string kText = rt::FormatInteger(0, "N1B");
  return kText;
}

std::string RightJustified(std::string_view text, size_t width) {
  // Text that is already as wide as width or wider is returned whole, not cut.
  return std::string(width > text.size() ? width - text.size() : 0, ' ') + std::string(text);
}

std::string GradeTotalText(int32_t sum, const rt::ValueRef& total) {
  // A zero sum gives a blank cell. Otherwise the total is read through rt::AsScaled with bounds 0
  // and kLargestAverage.
  if (sum == 0) return "";
  return std::to_string(rt::AsScaled(total.Read(), 0, kLargestAverage));
}

// The enrollment level

LevelLook EnrollmentLook(EnrollmentCacheQueue& c) {
  // Reads the enrollment, student and major buffers, so it must be called after those files exist.
  const EnrollmentRecord& e = EnrollmentTableRef->Rec();
  const StudentRecord& s = StudentsTableRef->Rec();
  const MajorRecord& m = MajorsTableRef->Rec();
  LevelLook look;
  look.files = {EnrollmentTableRef, StudentsTableRef, MajorsTableRef};
  look.cache = {{e.StudentNumber.Ref(), c.STUDENTNUMBER.Ref()},
                {e.ClassNumber.Ref(), c.CLASSNUMBER.Ref()},
                {e.MidtermExam.Ref(), c.MIDTERMEXAM.Ref()},
                {e.FinalExam.Ref(), c.FINALEXAM.Ref()},
                {e.TermPaper.Ref(), c.TERMPAPER.Ref()},
                {s.Number.Ref(), c.NUMBER.Ref()},
                {s.FirstName.Ref(), c.FIRSTNAME.Ref()},
                {s.LastName.Ref(), c.LASTNAME.Ref()},
                {s.Address.Ref(), c.ADDRESS.Ref()},
                {s.Address2.Ref(), c.ADDRESS2.Ref()},
                {s.City.Ref(), c.CITY.Ref()},
                {s.State.Ref(), c.STATE.Ref()},
                {s.Zip.Ref(), c.ZIP.Ref()},
                {s.Telephone.Ref(), c.TELEPHONE.Ref()},
                {s.Major.Ref(), c.MAJOR.Ref()},
                {s.GradYear.Ref(), c.GRADYEAR.Ref()},
                {m.Number.Ref(), c.MAJNUMBER.Ref()},
                {m.Description.Ref(), c.MAJDESCRIPTION.Ref()}};
  look.text = kBlack;
  look.background = kWhite;
  // The filler column gets white text on white over the black-on-white level colours.
  look.columns = {{kFiller, kWhite, kWhite}};
  look.form = UpdateEnrollment;
  return look;
}

void QuillmarkEnrollmentSection::DefineLevel() {
  // Average totals also receive the field that keeps their running sum. Count, minimum and maximum
  // totals do not.
  for (const EnrollmentTotal& total : totals_) {
    if (total.kind == treelib::TotalAverage) {
      AddAverage(total.name, total.kind, total.sum, total.target, total.source);
    } else {
      AddTotal(total.name, total.kind, total.target, total.source);
    }
  }
  // Rows in a class are sorted on the student's last name, copied into the load row's DDOF4_1
  // field.
  DDO->AddField(loadRow_.DDOF4_1.Ref(), StudentsTableRef->Rec().LastName.Ref(), 1);
  DDO->AddSortKey(0, 0, "+DDOF4:1");
}

// The totals are asked about in the same order on every row, so the search starts after
// the total last asked about.
int QuillmarkEnrollmentSection::IncludeInTotal(std::string_view totalName) {
  // With 10 totals, if the last total asked about was MidAvg at index 1, a query for FinalAvg
  // checks index 2 first and finds it at once. If there are no totals, the loop is skipped.
  const size_t count = totals_.size();
  for (size_t k = 0; k < count; ++k) {
    const size_t i = (lastAsked_ + 1 + k) % count;
    const EnrollmentTotal& total = totals_[i];
    if (total.name != totalName) continue;
    lastAsked_ = i;
    // For grade totals, a grade of zero or below leaves the row out, so empty grades do not lower
    // averages or minimums.
    if (total.overGrade) return total.source.Integer() > 0 ? 1 : 0;
    break;
  }
  // An unknown name, or a total not marked overGrade, gets the base answer.
  return QuillmarkFileSection::IncludeInTotal(totalName);
}

void QuillmarkEnrollmentSection::FormatColumns(int /*leaf*/) {
  const StudentRecord& s = StudentsTableRef->Rec();
  const EnrollmentRecord& e = EnrollmentTableRef->Rec();
  // The columns are name, student number, major, graduation year, phone, then the three grades.
  SetText(rt::Cell::OfText(FullName("", s.FirstName.View(), s.LastName.View())), kColumnText[0], 1);
  SetText(rt::Cell::OfInteger(s.Number), kColumnText[1], 0);
  SetText(rt::Cell::OfText(MajorsTableRef->Rec().Description.View()), kColumnText[2], 1);
  SetText(rt::Cell::OfText(YearText(s.GradYear)), kColumnText[3], 1);
  SetText(rt::Cell::OfText(s.Telephone.View()), kColumnText[4], 1);
  // The same three grades, in the same order, are used by ColourCells.
  const std::array<int, 3> grades = {e.MidtermExam, e.FinalExam, e.TermPaper};
  for (size_t i = 0; i < grades.size(); ++i)
    SetText(rt::Cell::OfText(GradeText(grades[i])), kGradeText[i], 1);
}

void QuillmarkEnrollmentSection::ColourCells() {
  const EnrollmentRecord& e = EnrollmentTableRef->Rec();
  const std::array<int, 3> grades = {e.MidtermExam, e.FinalExam, e.TermPaper};
  for (size_t i = 0; i < grades.size(); ++i) {
    // A grade above 100 returns kListColour and is skipped, so its cell keeps the level's colours.
    if (const int32_t colour = GradeColour(grades[i]); colour != kListColour)
      SetColor(kGradeText[i], colour, 2);
  }
}

rt::ViewSpec EnrollmentViewSpec() {
  // Students are joined through ENR:StudentNumber, taking only the listed fields. Majors are
  // joined under students through STU:Major.
  return rt::ViewSpec{
      .primary = &Enrollment(),
      .joins = {{.file = &Students(),
                 .key = "STU:KeyStudentNumber",
                 .links = {"ENR:StudentNumber"},
                 .fields = {"STU:NUMBER", "STU:FIRSTNAME", "STU:LASTNAME", "STU:ADDRESS",
                            "STU:ADDRESS2", "STU:CITY", "STU:STATE", "STU:ZIP", "STU:TELEPHONE",
                            "STU:Major", "STU:GRADYEAR"},
                 .joins = {{.file = &Majors(), .key = "MAJ:KeyNumber", .links = {"STU:Major"}}}}}};
}

// The header and the footers of the enrollment level

void QuillmarkStudentHeader::DefineSection() {
  // These flags are set before the base DefineSection runs.
  OPENEXPANDED = 1;
  SUPPRESSNORECS = 1;
  TreeHeaderSection::DefineSection();
  POPUP = nullptr;
  // Grey band for all fields; the filler gets its own text colour on white.
  AddColors(0, 0, kBlack, kHeaderGrey, kListColour, kListColour);
  AddColors(kFiller, 0, look_.fillerText, kWhite, kListColour, kListColour);
  if (look_.icons) {
    AddIcon(1, 1, "~EMPTY.ICO");
    AddIcon(1, 2, "~CLOSED.ICO");
    AddIcon(1, 3, "~OPENED.ICO");
  }
}

void QuillmarkStudentHeader::FormatNode(int32_t level, int expanded, int contracted, int leaf) {
  TreeHeaderSection::FormatNode(level, expanded, contracted, leaf);
  // The eight titles go into the first eight text columns. The filler is written separately below.
  static constexpr std::array<std::string_view, 8> kTitles = {
      "Student", "Student #", "Major", "Grad", "Phone", "Mid", "Final", "Paper"};
  for (size_t column = 0; column < kTitles.size(); ++column)
    SetText(rt::Cell::OfText(kTitles[column]), kColumnText[column], 1);
  SetText(rt::Cell::OfText(FillerText()), kFiller, 1);
  // Icons are set only when the header was defined with them, matching DefineSection.
  if (look_.icons) SetIcon(1, leaf != 0 ? 1 : contracted != 0 ? 2 : 3);
  for (const int32_t field : kColumnText) {
    ApplyColors(field, 0);
    SetStyle(field, "Student Header");
  }
}

void QuillmarkFooter::DefineSection() {
  TreeSection::DefineSection();
  POPUP = nullptr;
  // All fields get white text on the footer's band colour. The filler is reset to its own text
  // colour on white.
  AddColors(0, 0, kWhite, look_.band, kListColour, kListColour);
  AddColors(kFiller, 0, look_.fillerText, kWhite, kListColour, kListColour);
}

void QuillmarkFooter::FormatNode(int32_t level, int expanded, int contracted, int leaf) {
  TreeSection::FormatNode(level, expanded, contracted, leaf);
  // Only footers given a count show it, in the first column.
  if (look_.count != nullptr)
    SetText(rt::Cell::OfText("Enrollment: " + look_.count->Text()), kColumnText[0], 1);
  // The label sits in the fifth text column, just left of the grades.
  SetText(rt::Cell::OfText(look_.label), kColumnText[4], 1);
  for (size_t i = 0; i < look_.grades.size(); ++i) {
    const FooterGrade& grade = look_.grades[i];
    SetText(rt::Cell::OfText(GradeTotalText(*grade.sum, grade.total)), kGradeText[i], 1);
  }
  for (size_t c = 0; c < kColumnText.size(); ++c) {
    const int32_t field = kColumnText[c];
    const int column = static_cast<int>(c) + 1;
    // Columns before firstBanded and the filler column are not banded. With firstBanded 5, columns
    // 1 to 4 get white text.
    const bool banded = column >= look_.firstBanded && field != kFiller;
    ApplyColors(field, 0);
    if (!banded && field != kFiller) SetColor(field, kWhite, 2);
    // Banded cells use "Student Footer". The filler gets that style only when styledFiller is set.
    SetStyle(field, banded || (field == kFiller && look_.styledFiller) ? "Student Footer" : "");
  }
}

// Orders

void QuillmarkLoader::DefineOrder() {
  TreePageLoader::DefineOrder();
  // Every loader orders by its key. A range over the parent's records is added only when both
  // relations are given, so the teacher loader has none.
  SetBaseOrder(key_);
  if (child_ != nullptr && parent_ != nullptr) AddRelationRange(field_, *child_, *parent_);
}

// Styles

void QuillmarkStyles::DefineStyles() {
  // Set before the base DefineStyles runs.
  MAXSTYLESIZE = 14;
  TreeStyleManager::DefineStyles();
  for (const StyleLook& style : styles_) {
    SetFont(style.name, style.face, style.size, style.style);
    // Each style sets its own text colour; the other three colours are always kListColour.
    SetColors(style.name, style.text, kListColour, kListColour, kListColour);
  }
}

}  // namespace school
