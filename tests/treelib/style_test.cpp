/*
 * Checks how TreeStyleManager numbers styles, passes each style's font and colours to the list
 * control's style properties, and fills styles from an INI file. A style gets its number when its
 * name is first set or asked for, and an emptied table starts numbering again. Loading reads one
 * INI section per style under the manager's prefix, writes missing keys with defaults once, and
 * posts a tree refresh when a loaded style differs. The test driver queues the font dialog's
 * answers before the window runs.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>

#include "framework/window/ini_manager.h"
#include "tests/treelib/tree_fixture.h"
#include "treelib/styles/tree_style_manager.h"

namespace treelib::test {
namespace {

// Reads the list control's integer property `prop` for style number `number`, which is what the
// manager gave the list.
int64_t Style(rt::Prop prop, int number) {
  return rt::test::IntegerProperty(kList, prop, number);
}

TEST_F(TreeTest, StylesAreNumberedByFirstUseAndSizesCappedOnlyInTheList) {
  RunTree({}, [](TreeWindow& w) {
    TreeStyleManager styles;
    styles.SetUp(w.tree);
    EXPECT_EQ(styles.MaxFontSize(), 0);
    styles.MAXSTYLESIZE = 14;
    styles.SetFont("Student Header", "Arial", 10, FontWeightBold | FontItalic);
    styles.SetColors("Student Footer", 0xFF, -1, 0xFFFFFF, 0x800000);
    styles.SetFont("Global Default", "Tahoma", 8, FontWeightNormal);
    // Three names came before: Student Header 1, Student Footer 2 and Global Default 3. Teacher,
    // first named by this question, takes 4, and the next question finds Footer's existing 2
    // instead of adding it again.
    EXPECT_EQ(styles.StyleNumber("Teacher"), 4);
    EXPECT_EQ(styles.StyleNumber("Student Footer"), 2);
    styles.SetFont("Teacher", "Arial", 20, FontWeightBold | FontUnderline | FontStrikeOut);
    // Size 20 is over MAXSTYLESIZE 14, so the list gets 14, while MaxFontSize still reports the
    // style's own 20.
    EXPECT_EQ(Style(rt::Prop::ListStylePointSize, 4), 14);
    EXPECT_EQ(styles.MaxFontSize(), 20);
    EXPECT_EQ(Style(rt::Prop::ListStyleWeight, 4), 0x6000 + 700);
    EXPECT_EQ(Style(rt::Prop::ListStyleWeight, 1), 0x1000 + 700);
    EXPECT_EQ(rt::AsText(rt::GetControlProperty(kList, rt::Prop::ListStyleTypeface, 1).View()),
              "Arial");
    EXPECT_EQ(Style(rt::Prop::ListStyleForeground, 2), 0xFF);
    EXPECT_EQ(Style(rt::Prop::ListStyleSelectedBackground, 2), 0x800000);
    // No limit set: the list shows the style's own size.
    styles.MAXSTYLESIZE = 0;
    styles.SetFont("Global Default", "Tahoma", 9, FontWeightNormal);
    EXPECT_EQ(Style(rt::Prop::ListStylePointSize, 3), 9);
    // The tree's lines follow the largest size.
    w.tree.STYLER = &styles;
    w.tree.SetLineHeight();
    EXPECT_EQ(rt::test::IntegerProperty(kList, rt::Prop::LineHeight), 33);  // 20 x 1.2 x 4/3
    w.tree.STYLER = nullptr;
    // Emptied, the table numbers its styles afresh: no answer from before is given again,
    // the one just given neither.
    EXPECT_EQ(styles.StyleNumber("Teacher"), 4);
    styles.STYLES->Free();
    // Numbering starts over at 1 in the order of asking, so Teacher, asked first, is 1 and Student
    // Footer is 2.
    EXPECT_EQ(styles.StyleNumber("Teacher"), 1);
    EXPECT_EQ(styles.StyleNumber("Student Footer"), 2);
    styles.Release();
    EXPECT_FALSE(styles.STYLES);
  });
}

TEST_F(TreeTest, StylesLoadFromTheIniFileWithDefaults) {
  {
    std::ofstream ini("styles.ini");
    ini << "[TreeStyleGreek]\nFace=Arial\nSize=12\nWeight=700\nCharacterSet=161\n";
  }
  RunTree({}, [](TreeWindow& w) {
    fw::IniManager ini;
    ini.SetUp("styles.ini");
    TreeStyleManager styles;
    styles.STYLEINI = &ini;
    // The prefix carries trailing spaces, yet Plain's section is read and written as
    // TreeStylePlain, so the prefix is used without them.
    styles.STYLEPREFIX = "TreeStyle   ";
    w.tree.WINDOWOPENED = 1;
    styles.SetUp(w.tree);
    styles.StyleNumber("Plain");
    // Plain has no section in the file and is style 1. Greek, asked second, is style 2, which is
    // why the character set 161 and size 12 show on style 2.
    styles.StyleNumber("Greek");
    styles.Reload();
    std::string face;
    int32_t size = 0, weight = 0;
    // Plain, found nowhere in the file, takes the defaults System, 10 and 400, and its
    // CharacterSet 0 is written back to the file.
    styles.GetFont("Plain", face, size, weight);
    EXPECT_EQ(face + " " + std::to_string(size) + " " + std::to_string(weight), "System 10 400");
    EXPECT_EQ(Style(rt::Prop::ListStyleCharSet, 2), 161);
    EXPECT_EQ(Style(rt::Prop::ListStylePointSize, 2), 12);
    rt::AnySlot written;
    ini.ReadValue("TreeStylePlain", "CharacterSet", written);
    EXPECT_EQ(rt::AsText(written.Read()), "0");
    // Greek differs from its defaults, so a refresh keeping the selection is posted.
    EXPECT_EQ(w.tree.REFRESHPOSTED, 1);
    w.tree.REFRESHPOSTED = 0;
    // Greek now matches what the last load gave the list, so reloading the same file posts no
    // refresh.
    styles.Reload();
    EXPECT_EQ(w.tree.REFRESHPOSTED, 0);
    styles.Release();
    ini.TearDown();
  });
}

// Every INI write replaces the file (a new one renamed over it), so an unchanged inode
// and text mean nothing was written.
struct FileState {
  ino_t inode = 0;
  std::string text;
  friend bool operator==(const FileState&, const FileState&) = default;
};
FileState StateOf(const char* path) {
  FileState state;
  struct stat info {};
  if (::stat(path, &info) == 0) state.inode = info.st_ino;
  std::ifstream in(path);
  state.text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return state;
}

TEST_F(TreeTest, ReloadingStylesAtEachGainOfFocusLeavesAnUpToDateIniFileAlone) {
  {
    std::ofstream ini("styles.ini");
    ini << "[TreeStyleGreek]\nFace=Arial\nSize=12\n";
  }
  RunTree({}, [](TreeWindow& w) {
    fw::IniManager ini;
    ini.SetUp("styles.ini");
    TreeStyleManager styles;
    styles.STYLEINI = &ini;
    styles.STYLEPREFIX = "TreeStyle";
    styles.SetUp(w.tree);
    const FileState before = StateOf("styles.ini");
    styles.StyleNumber("Greek");
    // The file lacks Weight and CharacterSet for Greek, so this first load writes them with their
    // defaults beside the existing Face and Size.
    styles.Reload();
    // The keys missing from the file were written once.
    const FileState loaded = StateOf("styles.ini");
    EXPECT_NE(loaded.text, before.text);
    for (const char* key : {"Weight=400", "CharacterSet=0", "Face=Arial", "Size=12"}) {
      EXPECT_NE(loaded.text.find(key), std::string::npos) << key;
    }
    // Each later reload stands for a gain of focus. The file now holds every key, so neither its
    // inode nor its text may change.
    for (int focus = 0; focus < 3; ++focus) {
      styles.Reload();
      EXPECT_EQ(StateOf("styles.ini"), loaded) << focus;
    }
    styles.Release();
    ini.TearDown();
  });
}

TEST_F(TreeTest, ConfiguringAStyleAsksTheFontDialogUnderItsTitle) {
  rt::FontChoice chosen{"Liberation Serif", 16, 0x0000FF, FontWeightBold | FontItalic, 0};
  // The font dialog takes the queued answers in order: this choice for the first ConfigureStyle,
  // then a cancel for the second.
  driver.AnswerFont(chosen);
  driver.AnswerFont(std::nullopt);
  RunTree({}, [](TreeWindow& w) {
    TreeStyleManager styles;
    styles.SetUp(w.tree);
    styles.SetColors("Student Header", 1, 2, 3, 4);
    // An empty title makes the caption "Configure Style: " followed by the style name. The
    // dialog's colour replaces only the text colour 1 and leaves 2, 3 and 4.
    styles.ConfigureStyle(0, "", "Student Header");
    std::string face;
    int32_t size = 0, weight = 0, text = 0, back = 0, selText = 0, selBack = 0;
    styles.GetFont("Student Header", face, size, weight);
    styles.GetColors("Student Header", text, back, selText, selBack);
    EXPECT_EQ(face, "Liberation Serif");
    EXPECT_EQ(size, 16);
    EXPECT_EQ(weight, 0x1000 + 700);
    EXPECT_EQ((std::vector<int32_t>{text, back, selText, selBack}),
              (std::vector<int32_t>{0xFF, 2, 3, 4}));
    // Cancelled: nothing changes.
    styles.ConfigureStyle(0, "Mine", "Student Header");
    styles.GetFont("Student Header", face, size, weight);
    EXPECT_EQ(size, 16);
    // A control that configures no style does nothing.
    styles.HandleStyleButton(77);
    styles.Release();
  });
  const auto asked = driver.AskedRequests();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0]->caption, "Configure Style: Student Header");
  EXPECT_EQ(asked[1]->caption, "Mine");
}

}  // namespace
}  // namespace treelib::test
