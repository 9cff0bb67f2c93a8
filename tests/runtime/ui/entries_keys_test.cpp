/*
 * Tests entry controls and alert keys in a child window started by the WindowTest frame. Each case
 * makes changes on the child's thread through RunOn, drives keys and clicks through the driver,
 * waits for idle, and compares the child's event log. That log holds the run loop's
 * "event:control" strings, and for alert events a third part with the key code. Further checks
 * cover which leaving moves accept an entry, Selected on re-selection, padded storage,
 * character-counted filtering, the accept-all pass, and the alert table.
 */
#include <gtest/gtest.h>

#include "runtime/ui/window/window.h"
#include "tests/runtime/ui/window_test_support.h"

namespace rt::test {
namespace {

using Log = std::vector<std::string>;

class EntriesTest : public WindowTest {};

enum class Leave { Tab, Enter, Click };

// One leave-the-entry scenario: what was typed, what code set beforehand, how focus leaves, the
// events expected, and the final bound number.
struct EntryCase {
  const char* what;
  const char* typed;  // null: nothing typed
  int setByCode;      // -1: nothing; else the variable, redisplayed
  const char* textByCode;
  Leave leave;
  Log events;
  int32_t number;
};

// Typing then Tab or clicking away logs "1:2" and then "257:3"; Enter logs "1:2" alone. Untouched,
// Tab or a click logs no "1:2" while Enter still does. A value set by code counts as untouched and
// stays 77. Text set through the Text property is not stored, so the number stays 0.
const EntryCase kEntryCases[] = {
    {"typed, Tab", "12", -1, nullptr, Leave::Tab, {"1:2", "257:3"}, 12},
    {"typed, Enter", "12", -1, nullptr, Leave::Enter, {"1:2"}, 12},
    {"typed, click away", "12", -1, nullptr, Leave::Click, {"1:2", "257:3"}, 12},
    {"untouched, Tab", nullptr, -1, nullptr, Leave::Tab, {"257:3"}, 0},
    {"untouched, Enter", nullptr, -1, nullptr, Leave::Enter, {"1:2"}, 0},
    {"untouched, click away", nullptr, -1, nullptr, Leave::Click, {"257:3"}, 0},
    {"variable set by code, Tab", nullptr, 77, nullptr, Leave::Tab, {"257:3"}, 77},
    {"text set by code, Tab", nullptr, -1, "55", Leave::Tab, {"257:3"}, 0},
};

TEST_F(EntriesTest, LeavingAnEntryAcceptsOnlyWhatTheUserChanged) {
  StartFrame();
  Child a("A");
  StartChild(a);
  for (const EntryCase& c : kEntryCases) {
    SCOPED_TRACE(c.what);
    // Every case starts from 0 on a freshly redisplayed, selected entry. The log Take after idle
    // then discards the events of this setup.
    RunOn(a.thread, [&a, &c] {
      a.number = 0;
      DisplayControls();
      SelectControl(kNumber);
      if (c.setByCode >= 0) {
        a.number = c.setByCode;
        DisplayControls(kNumber);
      }
      if (c.textByCode) SetControlProperty(kNumber, Prop::Text, c.textByCode);
    });
    ASSERT_TRUE(driver.WaitIdle());
    a.log.Take();
    if (c.typed) {
      ASSERT_TRUE(driver.Type("A", kNumber, c.typed));
    }
    switch (c.leave) {
      case Leave::Tab:
        ASSERT_TRUE(driver.Key("A", key::Tab));
        break;
      case Leave::Enter:
        ASSERT_TRUE(driver.Key("A", key::Enter));
        break;
      case Leave::Click:
        ASSERT_TRUE(driver.Click("A", kName));
        break;
    }
    ASSERT_TRUE(driver.WaitIdle());
    EXPECT_EQ(a.log.Take(), c.events);
    EXPECT_EQ(a.number, c.number);
  }
  End();
}

// Selecting the already focused entry still logs "257:2". Selecting the prompt logs a second
// "257:2", then the name entry gives "257:3".
TEST_F(EntriesTest, SelectingAControlRaisesSelectedAlsoWhenItHasTheFocusAlready) {
  StartFrame();
  Child a("A");
  StartChild(a);
  a.log.Take();
  // The window opened with the focus on the number entry; a prompt passes it on to it.
  RunOn(a.thread, [] {
    SelectControl(kNumber);
    SelectControl(kNumberPrompt);
    SelectControl(kName);
  });
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(a.log.Take(), (Log{"257:2", "257:2", "257:3"}));
  End();
}

// The name is stored padded to 10, but the entry shows "Ada" while a display field shows all 10
// characters. Typed "Bo" is stored padded back to 10. The picture limits the entry to 10
// characters, so "Twelve letters" filters to "Twelve let".
TEST_F(EntriesTest, AnEntryShowsItsTextWithoutTheStoredPaddingAndStoresItPadded) {
  StartFrame();
  Child a("A");
  StartChild(a);
  RunOn(a.thread, [&a] {
    a.name.replace(0, 3, "Ada");
    DisplayControls();
  });
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(driver.FindControl("A", kName)->text, "Ada");
  // A display field with the same picture keeps the formatted width.
  EXPECT_EQ(driver.FindControl("A", kDisplay)->text, "Ada       ");
  ASSERT_TRUE(driver.Type("A", kName, "Bo"));
  ASSERT_TRUE(driver.Key("A", key::Tab));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(a.name, "Bo        ");
  EXPECT_EQ(driver.FindControl("A", kName)->text, "Bo");
  const ControlSnapshotPtr entry = driver.FindControl("A", kName);
  EXPECT_EQ(entry->maxLength, 10);
  EXPECT_EQ(FilterEntryText(entry->picture, "Twelve letters"), "Twelve let");
  End();
}

struct FilterCase {
  const char* picture;
  const char* typed;
  const char* kept;
};

// Widths count characters, and a character is kept whole or not at all.
const FilterCase kFilterCases[] = {
    {"@S3", "\u00e9\u00e9\u00e9", "\u00e9\u00e9\u00e9"},
    {"@S3", "\u00e9\u00e9\u00e9\u00e9", "\u00e9\u00e9\u00e9"},
    {"@S2", "\u65e5\u672c\u8a9e", "\u65e5\u672c"},
    {"@S2", "a\U0001F600b", "a\U0001F600"},
    {"@P##\u2116##P", "12\u208234", "1234"},
    {"@P##\u2116##P", "12\u211634", "12\u211634"},
    {"@P##\u2116##P", "1234567", "12345"},
    {"@N5", "1\u00e92", "12"},
    // Bytes that start no whole character never reach a field.
    {"@S5", "ab\xc3", "ab"},
    {"@S5", "a\xa9z", "az"},
    {"@P##\u2116##P", "12\xe2\x84-34", "1234"},
    {"", "x\xe2\x82y", "xy"},
};

TEST(FilterEntryTextTest, KeepsWholeCharactersUpToThePicturesWidthInCharacters) {
  for (const FilterCase& c : kFilterCases) {
    EXPECT_EQ(FilterEntryText(c.picture, c.typed), c.kept) << c.picture << " / " << c.typed;
  }
  EXPECT_EQ(EntryMaxLength("@S3"), 3);
  EXPECT_EQ(EntryMaxLength("@P##\u2116##P"), 5);
}

// A form for the accept-all pass: 1 sheet; 2 tab, 3 entry, 4 hidden entry; 5 tab, 6 entry,
// 7 text, 8 disabled entry; 9 button.
void RegisterAcceptAllForm() {
  // Control numbers follow the order in which the sheet, its tabs and their children appear, as
  // listed in the comment above.
  WindowResource w;
  w.caption = "All";
  w.place = {0, 0, 200, 100};
  ControlResource hidden = MakeControl(ControlKind::Entry, "?E2", "", "E2");
  hidden.hidden = true;
  ControlResource disabled = MakeControl(ControlKind::Entry, "?E4", "", "E4");
  disabled.disabled = true;
  ControlResource tab1 = MakeControl(ControlKind::Tab, "?TAB1", "One");
  tab1.children = {MakeControl(ControlKind::Entry, "?E1", "", "E1"), hidden};
  ControlResource tab2 = MakeControl(ControlKind::Tab, "?TAB2", "Two");
  tab2.children = {MakeControl(ControlKind::Entry, "?E3", "", "E3"),
                   MakeControl(ControlKind::Text, "?MEMO", "", "MEMO"), disabled};
  ControlResource sheet = MakeControl(ControlKind::Sheet, "?SHEET");
  sheet.children = {tab1, tab2};
  w.controls = {sheet, MakeControl(ControlKind::Button, "?OK", "OK")};
  ASSERT_TRUE(RegisterWindowResource(kModule, "ALL", w)) << ErrorText();
}

TEST_F(EntriesTest, AcceptAllPassVisitsEveryEntryInNumberOrderUntilStoppedOrCompleted) {
  RegisterAcceptAllForm();
  // stopAt 0 matches no control, so the pass runs to the end. Stopping at 6 ends it there and
  // leaves the window open.
  for (const int stopAt : {0, 6}) {
    SCOPED_TRACE(stopAt);
    std::string fields[5] = {std::string(5, ' '), std::string(5, ' '), std::string(5, ' '),
                             std::string(5, ' '), std::string(5, ' ')};
    EventLog log;
    driver.Run([&] {
      std::vector<Binding> bindings;
      for (const char* name : {"E1", "E2", "E3", "E4", "MEMO"}) {
        const std::size_t i = bindings.size();
        bindings.push_back({name, ValueRef(TextType(Kind::String, 5), fields[i].data())});
      }
      Window* w = ConstructWindow(kModule, "ALL", bindings);
      OpenWindow(w);
      RunLoop(w, log, [&] {
        // Logs the AcceptAll flag on each entry's Accepted. Resetting it at stopAt ends the pass,
        // while the OK button, control 9, starts it by setting the flag to 1.
        if (CurrentEvent() == event::Accepted && AcceptedControl() != 9) {
          log.Add("all=" + std::to_string(IntegerProperty(0, Prop::AcceptAll)));
          if (AcceptedControl() == stopAt) SetControlProperty(0, Prop::AcceptAll, 0);
        }
        if (AcceptedControl() == 9) SetControlProperty(0, Prop::AcceptAll, 1);
        if (CurrentEvent() == event::Completed) CloseWindow(w);
      });
    });
    ASSERT_TRUE(driver.WaitIdle());
    log.Take();
    ASSERT_TRUE(driver.Type("All", 3, "abc"));
    ASSERT_TRUE(driver.Click("All", 9));
    ASSERT_TRUE(driver.WaitIdle());
    // Pressing OK leaves the typed entry: Accepted, outside any pass.
    const Log head = {"257:3", "1:3", "all=0", "257:9", "1:9"};
    Log expected = head;
    for (const char* e : {"1:3", "all=1", "1:6", "all=1"})
      expected.push_back(e);
    if (stopAt == 0) {
      for (const char* e : {"1:7", "all=1", "562:0"})
        expected.push_back(e);
      EXPECT_EQ(log.Take(), expected);
      ASSERT_TRUE(driver.WaitEnd());
    } else {
      EXPECT_EQ(log.Take(), expected);
      ASSERT_TRUE(driver.Close("All"));
      ASSERT_TRUE(driver.WaitEnd());
    }
    // Typed "abc" is stored padded to the field's 5 characters.
    EXPECT_EQ(fields[0], "abc  ");
  }
}

class KeysTest : public WindowTest {};

TEST_F(KeysTest, AlertTableWritesReplaceAppendAndEmptyWithoutRenumbering) {
  StartFrame();
  Child a("A");
  StartChild(a);
  struct Write {
    int index;
    int code;
  };
  const Write writes[] = {{1, key::F2},  {5, key::F10}, {255, 10001},
                          {2, key::F12}, {1, 0},        {255, 0}};
  std::vector<int64_t> table;
  RunOn(a.thread, [&] {
    for (const Write& w : writes)
      SetControlProperty(0, Prop::Alrt, w.code, w.index);
    // Reads slots 1 to 4 back on the same thread after all the writes.
    for (int i = 1; i <= 4; ++i)
      table.push_back(IntegerProperty(0, Prop::Alrt, i));
  });
  ASSERT_TRUE(driver.WaitIdle());
  // F2 appended, F10 appended (past the end), 10001 appended (255), F10 replaced by F12,
  // slot 1 emptied in place, 255 with 0 appends nothing.
  EXPECT_EQ(table, (std::vector<int64_t>{0, key::F12, 10001, 0}));
  End();
}

TEST_F(KeysTest, AlertedKeysRaiseAlertsInsteadOfTheirActionWithoutTheExtendedBit) {
  StartFrame();
  Child a("A");
  // Zeroing the key code on F2's PreAlert suppresses that key's AlertKey; the F2 case then logs
  // only "16:0:113".
  a.handle = [&a] {
    if (CurrentEvent() == event::PreAlert && EventKeyCode() == key::F2) SetEventKeyCode(0);
  };
  StartChild(a);
  RunOn(a.thread, [] {
    SetControlProperty(0, Prop::Alrt, key::Tab, 1);          // the window's: Tab moves nothing
    SetControlProperty(kNumber, Prop::Alrt, key::Enter, 1);  // the entry's: Enter accepts nothing
    SetControlProperty(0, Prop::Alrt, key::F2, 2);
  });
  ASSERT_TRUE(driver.WaitIdle());
  a.log.Take();
  ASSERT_TRUE(driver.Type("A", kNumber, "5"));
  // Tab sent with the extended bit is still matched by the window's Tab alert and is logged as the
  // bare Tab code 9.
  ASSERT_TRUE(driver.Key("A", key::Tab + key::Extended));
  ASSERT_TRUE(driver.Key("A", key::Enter));
  ASSERT_TRUE(driver.Key("A", key::F2));  // the PreAlert handler cancels its AlertKey
  ASSERT_TRUE(driver.WaitIdle());
  // Each alerted key logs a PreAlert and an AlertKey pair. The entry's Enter alert reports control
  // 2, and neither Tab nor Enter accepts, so the number stays 0 and focus stays on the entry.
  EXPECT_EQ(a.log.Take(), (Log{"16:0:9", "15:0:9", "16:2:13", "15:2:13", "16:0:113"}));
  EXPECT_EQ(a.number, 0);
  EXPECT_EQ(driver.FindWindow("A")->focus, kNumber);
  End();
}

TEST_F(KeysTest, WindowMouseAlertsFireOnTheClientAreaAndOnControlsTakingNoInput) {
  StartFrame();
  Child a("A");
  StartChild(a);
  RunOn(a.thread, [] {
    // Index 255 appends each mouse code to the window's alert table.
    for (int code : {key::MouseLeft, key::MouseLeft2, key::MouseRight})
      SetControlProperty(0, Prop::Alrt, code, 255);
  });
  ASSERT_TRUE(driver.WaitIdle());
  a.log.Take();
  ASSERT_TRUE(driver.Press("A", 0));
  // A double press on a prompt, which takes no input, still raises the window's alert.
  ASSERT_TRUE(driver.Press("A", kNumberPrompt, 0, 0, 2));
  ASSERT_TRUE(driver.Press("A", 0, 0, 0, 1, true));
  ASSERT_TRUE(driver.Press("A", kName));  // takes input and focus; the window's alert still
  ASSERT_TRUE(driver.WaitIdle());
  // The press on the name entry first selects it ("257:3") and then raises the left-button alert.
  EXPECT_EQ(a.log.Take(), (Log{"16:0:1", "15:0:1", "16:0:2", "15:0:2", "16:0:5", "15:0:5", "257:3",
                               "16:0:1", "15:0:1"}));
  End();
}

}  // namespace
}  // namespace rt::test
