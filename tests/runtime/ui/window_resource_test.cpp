/*
 * Builds window resources in code and checks what registering them yields: the numbers given to
 * controls and menu items, and the refusals of malformed resources. Controls are numbered from 1
 * in depth-first order, with a parent before its children, so a sheet and its tabs take numbers
 * ahead of the controls inside them. Explicitly numbered controls and unnamed tabs take no place
 * in that count. Each test registers through RegisterWindowResource, then either reads the
 * resolved window back with FindWindowResource or checks ErrorCode and ErrorText when registration
 * is refused.
 */
#include "runtime/ui/resource/window_resource.h"

#include <gtest/gtest.h>

#include "runtime/data/error.h"

namespace rt {
namespace {

// Every List control gets a format string that registration accepts, so only the bad-format case,
// which appends to this string, is refused for its format.
ControlResource Make(ControlKind kind, std::string name,
                     std::vector<ControlResource> children = {}) {
  ControlResource c;
  c.kind = kind;
  c.name = std::move(name);
  c.children = std::move(children);
  if (kind == ControlKind::List) c.format = "80L(2)|M~Description~@S20@";
  return c;
}

ControlResource Prompt(std::string name) {
  return Make(ControlKind::Prompt, std::move(name));
}
ControlResource Entry(std::string name) {
  return Make(ControlKind::Entry, std::move(name));
}
ControlResource Button(std::string name) {
  return Make(ControlKind::Button, std::move(name));
}
ControlResource Display(std::string name) {
  return Make(ControlKind::String, std::move(name));
}

// These three buttons close each update form after the sheet, so they take the last three
// automatic numbers.
std::vector<ControlResource> OkCancelHelp() {
  return {Button("?OK"), Button("?CANCEL"), Button("?HELP")};
}

// Both vectors are taken by value and b's controls are appended to a, so the sheet's numbers come
// before the buttons'.
std::vector<ControlResource> Join(std::vector<ControlResource> a, std::vector<ControlResource> b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Numbering trace: ?CURRENTTAB is 1 and ?TAB1 is 2, and the tab's controls run from 3.
// ?CLA:COURSENUMBER, the tab's fourth control, is therefore 6, and ?CLA:TEACHERNUMBER, its
// seventh, is 9.
WindowResource UpdateClasses() {
  WindowResource w;
  w.kind = WindowKind::MdiChild;
  w.controls = Join(
      {Make(
          ControlKind::Sheet, "?CURRENTTAB",
          {Make(ControlKind::Tab, "?TAB1",
                {Prompt("?CLA:CLASSNUMBER:PROMPT"), Entry("?CLA:CLASSNUMBER"),
                 Prompt("?CLA:COURSENUMBER:PROMPT"), Entry("?CLA:COURSENUMBER"), Button("?BUTTON7"),
                 Display("?COU:DESCRIPTION"), Entry("?CLA:TEACHERNUMBER"), Button("?BUTTON7:2"),
                 Prompt("?CLA:TEACHERNUMBER:PROMPT"), Display("?TEA:LASTNAME"),
                 Prompt("?CLA:ROOMNUMBER:PROMPT"), Entry("?CLA:ROOMNUMBER"),
                 Prompt("?CLA:SCHEDULEDTIME:PROMPT"), Entry("?CLA:SCHEDULEDTIME")})})},
      OkCancelHelp());
  return w;
}

// Each name yields its prompt, named with a :PROMPT suffix, followed by its entry, so the nth
// entry sits at index 2n-1 of the result.
std::vector<ControlResource> Pairs(std::vector<std::string> names) {
  std::vector<ControlResource> controls;
  for (const std::string& name : names) {
    controls.push_back(Prompt(name + ":PROMPT"));
    controls.push_back(Entry(name));
  }
  return controls;
}

// Nine prompt and entry pairs follow ?CURRENTTAB (1) and ?TAB1 (2) and take 3 to 20, which puts
// ?TEA:DEPARTMENT, the last entry, at 20.
WindowResource UpdateTeachers() {
  WindowResource w;
  auto general =
      Pairs({"?TEA:NUMBER", "?TEA:FIRSTNAME", "?TEA:LASTNAME", "?TEA:ADDRESS", "?TEA:CITY",
             "?TEA:STATE", "?TEA:ZIP", "?TEA:TELEPHONE", "?TEA:DEPARTMENT"});
  general.push_back(Button("?BUTTON7"));
  general.push_back(Display("?MAJ:DESCRIPTION"));
  w.controls = Join({Make(ControlKind::Sheet, "?CURRENTTAB",
                          {Make(ControlKind::Tab, "?TAB1", general),
                           Make(ControlKind::Tab, "?CLASSESTAB",
                                {Make(ControlKind::List, "?BROWSE:2"), Button("?INSERT:3"),
                                 Button("?CHANGE:3"), Button("?DELETE:3")})})},
                    OkCancelHelp());
  return w;
}

// Ten pairs take 3 to 22 after the sheet and the first tab; ?MAJ:DESCRIPTION is then 23, the
// major's prompt 24 and ?STU:MAJOR 25. The later tabs come after these and do not shift them.
WindowResource UpdateStudents() {
  WindowResource w;
  auto general =
      Pairs({"?STU:FIRSTNAME", "?STU:LASTNAME", "?STU:ADDRESS", "?STU:ADDRESS2", "?STU:CITY",
             "?STU:STATE", "?STU:ZIP", "?STU:TELEPHONE", "?STU:GRADYEAR", "?STU:NUMBER"});
  general.push_back(Display("?MAJ:DESCRIPTION"));
  general.push_back(Prompt("?STU:MAJOR:PROMPT"));
  general.push_back(Entry("?STU:MAJOR"));
  general.push_back(Button("?BUTTON8"));
  w.controls = Join({Make(ControlKind::Sheet, "?CURRENTTAB",
                          {Make(ControlKind::Tab, "?TAB1", general),
                           Make(ControlKind::Tab, "?ENROLLMENTTAB",
                                {Make(ControlKind::List, "?BROWSE:2"), Button("?INSERT:3"),
                                 Button("?CHANGE:3"), Button("?DELETE:3")}),
                           Make(ControlKind::Tab, "?TAB3",
                                {Make(ControlKind::Image, "?IMAGE1"), Entry("?GLO:FILENAME"),
                                 Prompt("?GLO:FILENAME:PROMPT"), Button("?LOOKUPFILE")})})},
                    OkCancelHelp());
  return w;
}

// Numbering: the list is 1, the three buttons 2 to 4 and the sheet 5, then each named tab takes
// one number from 6 on, followed by ?CLOSE and ?HELP. With three named tabs ?CLOSE is 9; with two
// unnamed tabs it is 6.
WindowResource Browse(std::vector<ControlResource> tabs) {
  WindowResource w;
  w.controls = {Make(ControlKind::List, "?BROWSE:1"),
                Button("?INSERT"),
                Button("?CHANGE"),
                Button("?DELETE"),
                Make(ControlKind::Sheet, "?CURRENTTAB", std::move(tabs)),
                Button("?CLOSE"),
                Button("?HELP")};
  return w;
}

// Returns the number of the first resolved control whose resource carries the name, or -1 when
// none does, so a missing control fails the comparison instead of matching.
int NumberOf(const RegisteredWindow& window, const std::string& name) {
  for (const ResolvedControl& c : window.controls) {
    if (c.resource->name == name) return c.number;
  }
  return -1;
}

// One expected number: the label the window is registered under, its resource, the control's name
// and the number that control should get.
struct NumberCase {
  const char* label;
  WindowResource resource;
  const char* control;
  int number;
};

TEST(WindowResource, ProgramWindowsNumberTheirControlsAsTheProgramTests) {
  const std::vector<NumberCase> cases = {
      {"CLA", UpdateClasses(), "?CLA:COURSENUMBER", 6},
      {"CLA", UpdateClasses(), "?CLA:TEACHERNUMBER", 9},
      {"TEA", UpdateTeachers(), "?TEA:DEPARTMENT", 20},
      {"STU", UpdateStudents(), "?STU:MAJOR", 25},
      {"BRS",
       Browse({Make(ControlKind::Tab, "?TAB1"), Make(ControlKind::Tab, "?TAB2"),
               Make(ControlKind::Tab, "?TAB3")}),
       "?CLOSE", 9},
      {"BRS",
       Browse({Make(ControlKind::Tab, "?TAB1"), Make(ControlKind::Tab, "?TAB2"),
               Make(ControlKind::Tab, "?TAB3")}),
       "?HELP", 10},
      // Tabs without a name of their own take no number.
      {"BRC", Browse({Make(ControlKind::Tab, ""), Make(ControlKind::Tab, "")}), "?CLOSE", 6},
  };
  for (const NumberCase& c : cases) {
    // The same labels, CLA and BRS, are registered more than once, and the assertion requires
    // every registration to succeed, so registering again under an existing label is accepted.
    ASSERT_TRUE(RegisterWindowResource("TEST$NUMBERS", c.label, c.resource)) << ErrorText();
    // The lookup uses the module name in lower case while registration used upper case; the
    // non-null check below requires the lookup to ignore that case difference.
    RegisteredWindowPtr window = FindWindowResource("test$numbers", c.label);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(NumberOf(*window, c.control), c.number) << c.label << " " << c.control;
  }
}

TEST(WindowResource, ExplicitNumbersTakeNoPlaceAndMenusCountDownFromTheBar) {
  WindowResource frame;
  frame.kind = WindowKind::Frame;
  // ?TOOL carries its own number, 3119, so the automatic count skips it and ?B follows ?A as 2.
  ControlResource tool = Button("?TOOL");
  tool.number = 3119;
  frame.controls = {Button("?A"), tool, Button("?B")};
  MenuResource file{"&File",
                    "?FILEMENU",
                    "",
                    0,
                    false,
                    StandardAction::None,
                    {{"&Print Setup", "?PRINTSETUP", "", 0, false, StandardAction::PrintSetup, {}},
                     {"", "", "", 0, true, StandardAction::None, {}},
                     {"E&xit", "?EXIT", "", 0, false, StandardAction::Exit, {}}}};
  // The bar's entries and their items are numbered from -1 downward in order. Six numbers are
  // expected, and the resolved entry at index 5 is the help menu.
  frame.menuBar = {file, {"&Help", "?HELPMENU", "", 0, false, StandardAction::Help, {}}};
  ASSERT_TRUE(RegisterWindowResource("TEST$NUMBERS", "FRAME", frame)) << ErrorText();
  RegisteredWindowPtr window = FindWindowResource("TEST$NUMBERS", "FRAME");
  EXPECT_EQ(NumberOf(*window, "?A"), 1);
  EXPECT_EQ(NumberOf(*window, "?TOOL"), 3119);
  EXPECT_EQ(NumberOf(*window, "?B"), 2);
  std::vector<int> menuNumbers;
  for (const ResolvedMenuItem& item : window->menu)
    menuNumbers.push_back(item.number);
  EXPECT_EQ(menuNumbers, (std::vector<int>{-1, -2, -3, -4, -5, -6}));
  EXPECT_EQ(window->menu[5].resource->name, "?HELPMENU");
}

struct BadCase {
  const char* what;
  WindowResource resource;
  const char* message;
};

TEST(WindowResource, BadResourcesAreRefusedNamingResourceControlAndFault) {
  // Wraps the controls in an otherwise default window resource.
  auto with = [](std::vector<ControlResource> controls) {
    WindowResource w;
    w.controls = std::move(controls);
    return w;
  };
  // Both buttons claim 3001; the message names ?B, the second one, whose number meets the first.
  ControlResource explicitA = Button("?A");
  explicitA.number = 3001;
  ControlResource explicitB = Button("?B");
  explicitB.number = 3001;
  ControlResource badList = Make(ControlKind::List, "?LIST");
  badList.format = "80L(2)|M~Description~@S20@[";
  ControlResource badPicture = Entry("?E");
  badPicture.picture = "@Q9";
  ControlResource unknown = Button("?U");
  // The value 99 is cast into ControlKind to reach the unknown-kind refusal.
  unknown.kind = static_cast<ControlKind>(99);
  WindowResource plainWithMenu;
  plainWithMenu.menuBar = {{"&File", "", "", 0, false, StandardAction::None, {}}};
  // Each message names the faulty control first. A tab outside a sheet and a button inside a sheet
  // both fail as wrong parent, and a menu bar on a default-kind window is refused as belonging to
  // a frame.
  const std::vector<BadCase> cases = {
      {"duplicate", with({explicitA, explicitB}), "control ?B: duplicate number 3001"},
      {"format", with({badList}), "control ?LIST: bad list format at"},
      {"picture", with({badPicture}), "control ?E: bad picture"},
      {"kind", with({unknown}), "control ?U: unknown kind"},
      {"tab parent", with({Make(ControlKind::Tab, "?TAB")}), "control ?TAB: wrong parent"},
      {"sheet child", with({Make(ControlKind::Sheet, "?S", {Button("?X")})}),
       "control ?X: wrong parent"},
      {"frame parts", plainWithMenu, "belong to a frame"},
  };
  for (const BadCase& c : cases) {
    // A refusal must set ResourceRefused and an error text naming the module and label, and must
    // leave nothing registered under that label.
    EXPECT_FALSE(RegisterWindowResource("TEST$BAD", c.what, c.resource)) << c.what;
    EXPECT_EQ(ErrorCode(), ResourceRefused);
    EXPECT_NE(ErrorText().find("window resource TEST$BAD " + std::string(c.what)),
              std::string::npos)
        << ErrorText();
    EXPECT_NE(ErrorText().find(c.message), std::string::npos) << ErrorText();
    EXPECT_EQ(FindWindowResource("TEST$BAD", c.what), nullptr);
  }
}

}  // namespace
}  // namespace rt
