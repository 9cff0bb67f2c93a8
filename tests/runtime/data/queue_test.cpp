/*
 * Exercises rt::Queue through its public calls and checks what each leaves behind: the entries,
 * the current position (Pointer), the buffer, the thread's error code and the change journal. Most
 * tests keep a parallel model, such as a vector of rows, a stable-sorted copy or a linear scan,
 * and compare the queue with it after every step. Keyed inserts and reads are held to one rule
 * throughout: a new entry goes before the first entry whose key sorts after it, so after its
 * equals, and a read finds the first equal entry. Other tests check entry encoding across field
 * kinds, sizes and offsets, the lifetime of owned values and references, and memory use.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <numeric>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/data/entry.h"
#include "runtime/data/error.h"
#include "runtime/data/fields.h"
#include "runtime/data/queue.h"
#include "runtime/text/text.h"
#include "tests/runtime/data/display_rows.h"

namespace rt {
namespace {

// Field 1 is the ten-byte name and field 2 the number, in declaration order; Read(i, 1) and
// Read(i, 2) below depend on that, and scripts name the fields by these labels.
struct NameQueueRecord : Record {
  String<10> Name{this, "Q:NAME"};
  Long Number{this, "Q:N"};
};

// Runs a script of statements separated by ';' on a queue of NameQueueRecord:
//   set A 1 | add | addat K | get K | put | del | free | clear
//   key LABEL | addkey [-]LABEL | addkeyn NUMBER | sort LABEL | sortt TEXT | order TEXT
class Script {
 public:
  // queue_ is built on buffer_, which is declared first and so is already constructed here;
  // swapping the two members would hand the queue an unbuilt record.
  Script() : queue_(buffer_) {}

  // Each piece between semicolons becomes one step, with its leading blanks kept; Step's
  // extraction skips them.
  void Run(const std::string& script) {
    std::stringstream steps(script);
    std::string step;
    while (std::getline(steps, step, ';'))
      Step(step);
  }

  // Lists every entry as its name followed by its number, separated by one blank, for example "A1
  // B2". Clip is applied so the padded ten-byte name compares as the bare letter.
  std::string Entries() const {
    std::string entries;
    for (int64_t i = 1; i <= queue_.Records(); ++i) {
      if (!entries.empty()) entries += ' ';
      entries += std::string(Clip(queue_.Read(i, 1).text)) + AsText(queue_.Read(i, 2));
    }
    return entries;
  }
  // The buffer in the same form as one entry; after ClearBuffer the empty name and zero give "0",
  // which the "clear buffer only" case expects.
  std::string Buffer() const {
    return std::string(Clip(buffer_.Name.View())) + buffer_.Number.Text();
  }
  // Zero when no entry is current, as after Delete or Free in the table.
  int64_t Pointer() const { return queue_.Pointer(); }

 private:
  // The first word picks the call and the rest of the line, leading blanks skipped, is its
  // argument; "set A 2" stores name A and number 2 in the buffer.
  void Step(const std::string& step) {
    std::stringstream words(step);
    std::string verb;
    std::string word;
    words >> verb;
    std::getline(words >> std::ws, word);
    if (verb == "set") {
      std::stringstream parts(word);
      std::string name;
      int number = 0;
      parts >> name >> number;
      buffer_.Name = name;
      buffer_.Number = number;
    } else if (verb == "add") {
      queue_.Add();
    } else if (verb == "addat") {
      queue_.AddAt(std::stoi(word));
    } else if (verb == "get") {
      queue_.GetAt(std::stoi(word));
    } else if (verb == "put") {
      queue_.Put();
    } else if (verb == "del") {
      queue_.Delete();
    } else if (verb == "free") {
      queue_.Free();
    } else if (verb == "clear") {
      queue_.ClearBuffer();
    } else if (verb == "key") {
      // A key field named by label; a label the layout lacks leaves the queue as it was and sets
      // UnknownField.
      queue_.GetByKey({KeyField(std::string_view(word))});
    } else if (verb == "addkey") {
      // A leading '-' marks the part descending; substr(descending) drops that one character
      // because true converts to 1.
      const bool descending = word[0] == '-';
      queue_.AddByKey({KeyField(std::string_view(word).substr(descending), descending)});
    } else if (verb == "addkeyn") {
      // A key part given as a field number; 9 lies beyond the two fields, so nothing is added and
      // UnknownField is set.
      queue_.AddByKey({std::stoi(word)});
    } else if (verb == "sort") {
      queue_.Sort(Key{KeyField(std::string_view(word))});
    } else if (verb == "sortt") {
      // The whole order text goes to Sort as it stands, for example "-Q:NAME, -Q:N".
      queue_.Sort(std::string_view(word));
    } else if (verb == "order") {
      // AddByOrder gets the text with its blanks and case untouched; the table expects both to be
      // ignored.
      queue_.AddByOrder(word);
    } else {
      // A misspelt verb fails the test instead of being skipped without notice.
      ADD_FAILURE() << "unknown step " << step;
    }
  }

  NameQueueRecord buffer_;
  Queue queue_;
};

// Each row gives the script and what must hold after it: the listed entries, the pointer, the
// buffer in Buffer's form and the error code.
struct SequenceCase {
  const char* name;
  const char* script;
  const char* entries;
  int64_t pointer;
  const char* buffer;
  int error;
};

// Adds B1, A2, B3 and A4 in that arrival order, so the names are unsorted and A and B each occur
// twice.
constexpr const char* kFour = "set B 1; add; set A 2; add; set B 3; add; set A 4; add";

TEST(QueueSequenceTest, OperationsByTable) {
  // The first A sits at position 2 here, so an unsorted keyed read must scan from the front rather
  // than stop at a later match.
  const std::string four = kFour;
  const std::string unsorted = four + "; set A 0; key Q:NAME";
  // Once sorted the order is A2 A4 B1 B3, so the first A is at 1.
  const std::string sorted = four + "; sort Q:NAME; set A 0; key Q:NAME";
  // get 1 makes B1 current; the stable sort moves it to position 3 and the pointer follows it
  // there.
  const std::string keptCurrent = four + "; get 1; sort Q:NAME";
  // The table fixes edge rules: a failed get keeps pointer and buffer; AddAt above Records()+1
  // appends and below 1 prepends; Put and Delete with nothing current set EntryNotFound; Delete
  // zeroes the pointer but keeps the buffer; Free empties the queue but keeps the buffer. For
  // "order +A,-B", A2 goes before A1 because the number part is descending (2 above 1), and B0
  // follows at 3. The last case expects NoError after an earlier UnknownField, so a later
  // successful call leaves no earlier error behind.
  const SequenceCase cases[] = {
      {"get beyond the end", "set A 1; add; set B 2; add; get 3", "A1 B2", 2, "B2", EntryNotFound},
      {"get 0", "set A 1; add; set B 2; get 0", "A1", 1, "B2", EntryNotFound},
      {"get a negative", "set A 1; add; get -1", "A1", 1, "A1", EntryNotFound},
      {"get reads", "set A 1; add; set B 2; add; get 1", "A1 B2", 1, "A1", NoError},
      {"key not found", "set A 1; add; set Z 9; key Q:NAME", "A1", 1, "Z9", EntryNotFound},
      {"key on empty queue", "set Z 9; key Q:NAME", "", 0, "Z9", EntryNotFound},
      {"first match unsorted", unsorted.c_str(), "B1 A2 B3 A4", 2, "A2", NoError},
      {"first match sorted", sorted.c_str(), "A2 A4 B1 B3", 1, "A2", NoError},
      {"stable sort keeps current", keptCurrent.c_str(), "A2 A4 B1 B3", 3, "B1", NoError},
      {"key by unknown label", "set A 1; add; key Q:NOPE", "A1", 1, "A1", UnknownField},
      {"addbykey after equals",
       "set A 1; addkey Q:NAME; set C 2; addkey Q:NAME; set A 3; addkey Q:NAME", "A1 A3 C2", 2,
       "A3", NoError},
      {"addbykey descending", "set A 1; addkey -Q:N; set B 3; addkey -Q:N; set C 2; addkey -Q:N",
       "B3 C2 A1", 2, "C2", NoError},
      {"addbykey unsorted queue", "set C 1; add; set A 2; add; set B 3; addkey Q:NAME", "B3 C1 A2",
       1, "B3", NoError},
      {"addbykey unknown number", "set A 1; add; set B 2; addkeyn 9", "A1", 1, "B2", UnknownField},
      {"numbers by value", "set A 10; add; set B 9; add; sort Q:N", "B9 A10", 1, "B9", NoError},
      {"addat 1", "set A 1; add; set B 2; addat 1", "B2 A1", 1, "B2", NoError},
      {"addat records + 1", "set A 1; add; set B 2; addat 2", "A1 B2", 2, "B2", NoError},
      {"addat beyond", "set A 1; add; set B 2; addat 99", "A1 B2", 2, "B2", NoError},
      {"addat below 1", "set A 1; add; set B 2; addat -5", "B2 A1", 1, "B2", NoError},
      {"put with nothing current", "set A 1; put", "", 0, "A1", EntryNotFound},
      {"put after delete", "set A 1; add; del; set B 2; put", "", 0, "B2", EntryNotFound},
      {"put in place", "set A 1; add; set B 2; add; get 1; set C 3; put", "C3 B2", 1, "C3",
       NoError},
      {"delete with nothing current", "set A 1; del", "", 0, "A1", EntryNotFound},
      {"delete clears pointer", "set A 1; add; set B 2; add; get 1; del", "B2", 0, "A1", NoError},
      {"free keeps buffer", "set A 1; add; set B 2; add; free", "", 0, "B2", NoError},
      {"clear buffer only", "set A 1; add; clear", "A1", 1, "0", NoError},
      {"order +A,-B",
       "set A 1; order +Q:NAME,-Q:N; set A 2; order +Q:NAME,-Q:N; set B 0; order +Q:NAME,-Q:N",
       "A2 A1 B0", 3, "B0", NoError},
      {"order ignores case and blanks", "set B 1; order  q:name ; set A 2; order + Q:Name", "A2 B1",
       1, "A2", NoError},
      {"order falling keys go first, equals after equals",
       "set C 1; order +Q:NAME; set B 2; order +Q:NAME; set B 3; order +Q:NAME; set A 4; "
       "order +Q:NAME",
       "A4 B2 B3 C1", 1, "A4", NoError},
      {"order rising keys into a descending order",
       "set A 1; order -Q:NAME; set B 2; order -Q:NAME; set B 3; order -Q:NAME; set A 4; "
       "order -Q:NAME",
       "B2 B3 A1 A4", 4, "A4", NoError},
      {"order unknown label appends", "set B 1; add; set A 2; order +Q:NOPE", "B1 A2", 2, "A2",
       UnknownField},
      {"order parsed again after another text",
       "set B 1; order +Q:NAME; set A 2; order +Q:NOPE; set C 0; order -Q:NAME; set D 3; "
       "order +Q:NAME",
       "C0 B1 A2 D3", 4, "D3", NoError},
      {"order bad text appends", "set B 1; add; set A 2; order +Q:NAME,,", "B1 A2", 2, "A2",
       BadOrderText},
      {"sort by text", "set A 1; add; set A 2; add; set B 1; add; sortt -Q:NAME, -Q:N", "B1 A2 A1",
       1, "B1", NoError},
      {"sort bad text unchanged", "set B 1; add; set A 2; add; sortt +Q:NAME,-", "B1 A2", 2, "A2",
       BadOrderText},
  };
  // A fresh Script and a cleared error per case, so no queue, buffer or error state carries from
  // one case to the next.
  for (const SequenceCase& c : cases) {
    ClearError();
    Script script;
    script.Run(c.script);
    EXPECT_EQ(script.Entries(), c.entries) << c.name;
    EXPECT_EQ(script.Pointer(), c.pointer) << c.name;
    EXPECT_EQ(script.Buffer(), c.buffer) << c.name;
    EXPECT_EQ(ErrorCode(), c.error) << c.name;
  }
}

// The tree's key map: one entry per action, kept sorted by key code.
struct KeyMapRecord : Record {
  // Key holds the key code and Index the action number; one entry per action.
  Long Key{this, "KEY"};
  Byte Index{this, "INDEX"};
};

// Binds an action to a key code, re-sorting twice: by Index so the keyed read finds the action's
// entry, then by Key so later reads by key see the map in key order.
void SetAlert(Queue& map, KeyMapRecord& entry, int action, int keyCode) {
  map.Sort(Key{entry.Index});
  entry.Index = static_cast<uint8_t>(action);
  if (!map.GetByKey({entry.Index})) {
    // Index is set again before Add, so the added entry carries the action whatever the failed
    // lookup left in the buffer.
    entry.Index = static_cast<uint8_t>(action);
    entry.Key = keyCode;
    map.Add();
  } else if (entry.Key != keyCode) {
    entry.Key = keyCode;
    map.Put();
  }
  // Stable re-sort by key: entries with the same key keep their Index order from the previous
  // sort.
  map.Sort(Key{entry.Key});
}

// After the defaults, actions 5 and 7 both hold 0x225. The map was last sorted by Index (5, 6, 7,
// 8, 10, 11) before the stable sort by key, so 5 stays ahead of 7 and the keyed read returns
// action 5.
TEST(QueueKeyTest, ReboundKeyFindsTheActionSortedFirst) {
  KeyMapRecord entry;
  Queue map(entry);
  const std::array<std::array<int, 2>, 6> defaults = {
      {{11, 0x221}, {10, 0x222}, {5, 0x226}, {6, 0x228}, {7, 0x225}, {8, 0x227}}};
  for (const auto& [action, key] : defaults)
    SetAlert(map, entry, action, key);
  SetAlert(map, entry, 5, 0x225);  // the application re-binds action 5 to Ctrl+Left
  // The rebind rewrote action 5's entry by Put instead of adding a seventh.
  ASSERT_EQ(map.Records(), 6);
  entry.Key = 0x225;
  ASSERT_TRUE(map.GetByKey({entry.Key}));
  EXPECT_EQ(entry.Index, 5);
  // 0x226 was only action 5's old key, so after the rebind nothing holds it.
  entry.Key = 0x226;
  EXPECT_FALSE(map.GetByKey({entry.Key}));
  EXPECT_EQ(ErrorCode(), EntryNotFound);
}

// Keys compare as bytes without folding case: '&', '\'' and '(' are 0x26, 0x27 and 0x28, and
// "MATH" sorts before "Math" because 'A' (0x41) is below 'a' (0x61).
TEST(QueueKeyTest, KeysCompareByteWiseCaseSensitive) {
  NameQueueRecord buffer;
  Queue queue(buffer);
  for (const char* name : {"MATH", "(", "Math", "'", "&"}) {
    buffer.Name = name;
    queue.AddByKey({buffer.Name});
  }
  std::string order;
  for (int64_t i = 1; i <= queue.Records(); ++i)
    order += std::string(Clip(queue.Read(i, 1).text)) + " ";
  EXPECT_EQ(order, "& ' ( MATH Math ");
  buffer.Name = "math";
  // "math" equals no entry, since case is kept when comparing.
  EXPECT_FALSE(queue.GetByKey({buffer.Name}));
}

// Number = i*37 mod 23 spreads 0 to 22 over 200 entries, about nine per value, so every key has
// many equals and the names record arrival order.
TEST(QueueKeyTest, OrderedQueueAnswersLikeALinearScan) {
  // Keyed reads and inserts of a queue kept ordered search by halves; they must give
  // what the scan from the front gives, equal keys included.
  NameQueueRecord buffer;
  Queue ordered(buffer);
  NameQueueRecord otherBuffer;
  Queue scanned(otherBuffer);
  for (int i = 0; i < 200; ++i) {
    buffer.Number = (i * 37) % 23;
    buffer.Name = std::to_string(i);
    otherBuffer.Number = buffer.Number;
    otherBuffer.Name = buffer.Name;
    ordered.AddByKey({buffer.Number});
    scanned.Add();
  }
  // The scanned copy is added in arrival order and stable-sorted once; if AddByKey places each
  // entry after its equals, both queues list the names in the same order.
  scanned.Sort(Key{otherBuffer.Number});
  for (int64_t i = 1; i <= ordered.Records(); ++i) {
    ASSERT_EQ(AsText(ordered.Read(i, 1)), AsText(scanned.Read(i, 1))) << i;
  }
  // -1 and 23 lie outside 0..22, so both queues must report them as missing.
  for (int number = -1; number <= 23; ++number) {
    buffer.Number = number;
    otherBuffer.Number = number;
    // The scanned queue's key is given as field number 2, the same Number field as the ordered
    // queue's key.
    EXPECT_EQ(ordered.GetByKey({buffer.Number}), scanned.GetByKey({2}));
    EXPECT_EQ(ordered.Pointer(), scanned.Pointer()) << number;
  }
}

// Keyed inserts into a queue of integer kinds, some fields past the first eight (read
// through the entry's offsets), against a model list kept by the rule itself: a new entry
// goes before the first entry whose key sorts after it (after its equals), whatever path
// last changed the queue.
class IntegerKeyQueueTest : public ::testing::Test {
 protected:
  // Field numbers of the layout below; kULong, kUShort, kDate and kId come after the first eight
  // fields.
  static constexpr int kLong = 1;
  static constexpr int kByte = 2;
  static constexpr int kShort = 3;
  static constexpr int kText = 4;
  static constexpr int kULong = 10;
  static constexpr int kUShort = 11;
  static constexpr int kDate = 12;
  static constexpr int kId = 13;

  using Parts = std::vector<std::pair<int, bool>>;  // field number, descending
  using Row = std::vector<Value>;                   // every field, as read back

  // queue_ gets its own buffer from the layout; tests reach it through Field(n).
  IntegerKeyQueueTest() : queue_(Layout()) {}

  // Thirteen fields: integer kinds, one text, fillers of other kinds at 5 to 9 (field 8 a LONG),
  // then four more integer kinds past the first eight.
  static LayoutPtr Layout() {
    std::vector<FieldDesc> fields = {
        {"I:L", SimpleType(Kind::Long)},     {"I:B", SimpleType(Kind::Byte)},
        {"I:S", SimpleType(Kind::Short)},    {"I:T", TextType(Kind::String, 8)},
        {"I:F5", TextType(Kind::String, 3)}, {"I:F6", SimpleType(Kind::Real)},
        {"I:F7", TextType(Kind::String, 3)}, {"I:F8", SimpleType(Kind::Long)},
        {"I:F9", TextType(Kind::String, 3)}, {"I:UL", SimpleType(Kind::ULong)},
        {"I:US", SimpleType(Kind::UShort)},  {"I:D", SimpleType(Kind::Date)},
        {"I:ID", SimpleType(Kind::Long)}};
    return std::make_shared<const rt::Layout>(std::move(fields));
  }

  // The buffer's key fields from one number, spread so that every kind meets equal,
  // smaller and larger values (the ULONG past 2^31, the SHORT negative).
  void SetKey(int64_t value) {
    // Cleared first, so no field keeps a value from the previous entry.
    queue_.ClearBuffer();
    queue_.Field(kLong).Assign(Cell::OfInteger(value - 40));
    // For value 101: LONG 61, BYTE 101 mod 7 = 3, so 120, SHORT (-101) mod 5 * 9000 = -9000, text
    // 'c'.
    queue_.Field(kByte).Assign(Cell::OfInteger(value % 7 * 40));
    queue_.Field(kShort).Assign(Cell::OfInteger(-value % 5 * 9000));
    queue_.Field(kText).Assign(Cell::OfText(std::string(1, static_cast<char>('a' + value % 3))));
    // For value 101: 4000000000 - 1 * 1000000000 = 3000000000, above 2^31; USHORT 65535 - 5 *
    // 13000 = 530; DATE 80000 + 33.
    queue_.Field(kULong).Assign(Cell::OfInteger(int64_t{4000000000} - value % 4 * 1000000000));
    queue_.Field(kUShort).Assign(Cell::OfInteger(65535 - value % 6 * 13000));
    queue_.Field(kDate).Assign(Cell::OfInteger(80000 + value / 3));
    for (int n = 5; n <= 9; ++n)
      queue_.Field(n).Assign(Cell::OfInteger(value % 2));
  }

  // The buffer read back field by field, so the model holds what the fields stored, not what was
  // assigned.
  Row BufferRow() const {
    Row row;
    for (int n = 1; n <= kId; ++n)
      row.emplace_back(queue_.Field(n).Read());
    return row;
  }

  // The first part whose cells differ decides, negated when descending; 0 means equal on every
  // part.
  static int CompareRows(const Row& a, const Row& b, const Parts& parts) {
    for (const auto& [number, descending] : parts) {
      const int order = Compare(a[number - 1].View(), b[number - 1].View());
      if (order != 0) return descending ? -order : order;
    }
    return 0;
  }

  // The entries' ids in queue order, the form the test compares with the model.
  std::vector<std::string> Ids() const {
    std::vector<std::string> ids;
    for (int64_t i = 1; i <= queue_.Records(); ++i)
      ids.push_back(AsText(queue_.Read(i, kId)));
    return ids;
  }

  Queue queue_;
};

TEST_F(IntegerKeyQueueTest, KeyedInsertsGoWhereTheRuleSaysAfterAnyOtherChange) {
  // Script letters: k keyed insert of the next value, r a rewind (the next values go back),
  // = the next insert repeats the last value, p a rewrite of entry 1's key by Put, a an
  // AddAt in front, d a Delete of entry 2, e every entry deleted one by one, f Free, s a
  // Sort by the key.
  const std::string rising = "kkkkkkkk";
  // k inserts the next value, r goes back nine so the next keys land among the existing ones, =
  // repeats a key, and p and a put entries out of key order; inserts after each of these must
  // still follow the rule.
  const std::string script = rising + "=k=k" + "rkkk" + "pkk" + "akk" + "dkk" + "ekkk" + "fkk" +
                             "skk" + "rk=krkk" + rising;
  const struct {
    const char* name;
    Parts parts;
  } cases[] = {
      {"long", {{kLong, false}}},
      {"long descending", {{kLong, true}}},
      {"byte then short descending", {{kByte, false}, {kShort, true}}},
      {"ulong past 2^31", {{kULong, false}}},
      {"ushort and date past the first eight", {{kUShort, false}, {kDate, false}}},
      {"date descending then long", {{kDate, true}, {kLong, false}}},
      {"long then text", {{kLong, false}, {kText, false}}},
      {"text then byte", {{kText, false}, {kByte, false}}},
  };
  for (const auto& c : cases) {
    // Each case starts from an empty queue with the model empty to match.
    queue_.Free();
    Key key;
    for (const auto& [number, descending] : c.parts)
      key.emplace_back(number, descending);
    std::vector<Row> model;
    int64_t value = 100;
    int64_t id = 0;
    bool repeat = false;
    for (const char step : script) {
      switch (step) {
        case 'k': {
          // Without '=', value rises by 1 or 2 by the parity of id: starting at 100, the first k
          // makes 101 and the second 103.
          if (!repeat) value += 1 + id % 2;
          repeat = false;
          SetKey(value);
          queue_.Field(kId).Assign(Cell::OfInteger(++id));
          const Row row = BufferRow();
          // First model entry strictly above the new row: equals are passed over, so the new entry
          // lands after them.
          auto place = std::find_if(model.begin(), model.end(), [&](const Row& entry) {
            return CompareRows(entry, row, c.parts) > 0;
          });
          // 1-based position the queue must report; an empty model or no larger entry gives size +
          // 1.
          const int64_t expected = place - model.begin() + 1;
          model.insert(place, row);
          // AddByKey must succeed and leave the pointer on the new entry.
          ASSERT_TRUE(queue_.AddByKey(key)) << c.name;
          EXPECT_EQ(queue_.Pointer(), expected) << c.name << " id " << id;
          break;
        }
        case 'r':
          value -= 9;
          break;
        case '=':
          repeat = true;
          break;
        case 'p':
          // Entry 1's key is rewritten to value + 50, usually above its neighbours, so the queue
          // is no longer in key order.
          ASSERT_TRUE(queue_.GetAt(1));
          SetKey(value + 50);
          queue_.Field(kId).Assign(Cell::OfInteger(++id));
          ASSERT_TRUE(queue_.Put());
          // The whole row is replaced, id included, just as Put replaces the whole entry.
          model[0] = BufferRow();
          break;
        case 'a':
          // value + 60 at the front also breaks key order.
          SetKey(value + 60);
          queue_.Field(kId).Assign(Cell::OfInteger(++id));
          queue_.AddAt(1);
          model.insert(model.begin(), BufferRow());
          break;
        case 'd':
          ASSERT_TRUE(queue_.GetAt(2));
          ASSERT_TRUE(queue_.Delete());
          model.erase(model.begin() + 1);
          break;
        case 'e':
          // GetAt(1) fails once the queue is empty, which ends the loop.
          while (queue_.GetAt(1))
            queue_.Delete();
          model.clear();
          break;
        case 'f':
          queue_.Free();
          model.clear();
          break;
        case 's':
          // The model uses std::stable_sort, so Sort must keep equal keys in their current order.
          ASSERT_TRUE(queue_.Sort(key));
          std::stable_sort(model.begin(), model.end(), [&](const Row& a, const Row& b) {
            return CompareRows(a, b, c.parts) < 0;
          });
          break;
      }
      // Checked after every step, so a wrong place shows at the first step that makes it.
      std::vector<std::string> ids;
      for (const Row& row : model)
        ids.push_back(AsText(row[kId - 1].View()));
      ASSERT_EQ(Ids(), ids) << c.name << " after " << step << " at id " << id;
    }
  }
}

TEST_F(IntegerKeyQueueTest, ReadIntegerReadsWhatReadReadsForIntegerKindsOnly) {
  for (const int64_t value : {0, 1, 4, 35, 122}) {
    SetKey(value);
    queue_.Field(kId).Assign(Cell::OfInteger(value));
    queue_.Add();
  }
  // Field 8 is a LONG filler and counts; the REAL at 6 and the texts at 4, 5, 7 and 9 do not.
  const std::set<int> integers = {kLong, kByte, kShort, kULong, kUShort, kDate, kId, 8};
  // Positions 0 and Records()+1 and field numbers 0 and kId+1 are out of range; each must return
  // false.
  for (int64_t position = 0; position <= queue_.Records() + 1; ++position) {
    for (int number = 0; number <= kId + 1; ++number) {
      int64_t value = -7;
      const bool read = queue_.ReadInteger(position, number, value);
      // count() yields 0 or 1, which converts to the expected bool.
      const bool expected = position >= 1 && position <= queue_.Records() && integers.count(number);
      ASSERT_EQ(read, expected) << position << " field " << number;
      const Cell cell = queue_.Read(position, number);
      // A failed read leaves value at -7; a successful one equals what Read gives.
      EXPECT_EQ(value, read ? cell.integer : -7) << position << " field " << number;
      if (read) {
        EXPECT_EQ(cell.form, Cell::Form::Integer) << position << " field " << number;
      }
    }
  }
}

// Keyed inserts and reads on text keys of every text kind, one past the first eight fields,
// one beside a REAL, against a model kept by the rule: texts compare byte by byte as
// unsigned bytes, trailing blanks ignored, case kept; a new entry goes after its equals.
struct TextKeyRecord : Record {
  // Fields 1 to 3 are the three text kinds, 4 to 8 fillers, 9 a short string past the first eight,
  // 10 a REAL and 11 the id.
  String<12> Text{this, "T:S"};
  CString<12> Terminated{this, "T:C"};
  Memo<0> Bytes{this, "T:M"};
  Long F4{this, "T:F4"};
  String<3> F5{this, "T:F5"};
  Real F6{this, "T:F6"};
  Long F7{this, "T:F7"};
  String<3> F8{this, "T:F8"};
  String<6> Late{this, "T:LATE"};
  Real Number{this, "T:R"};
  Long Id{this, "T:ID"};
};

// Ties and near-ties: "TASK 0999" with and without trailing blanks, a trailing tab (not a blank),
// an empty and a blank text, high bytes, multi-byte UTF-8 and texts sharing more than eight bytes.
TEST(QueueTextKeyTest, KeyedInsertsAndReadsOrderTextsAsTheRuleSays) {
  const std::vector<std::string> texts = {
      "TASK 1000", "TASK 0999", "task 0999", "TASK 0999  ", "TASK 099",  "TASK 0999\t",
      "",          " ",         "a",         "a\t",         "A",         "ab",
      "é",         "e",         "\xff",      "\x7f",        "ΣΑΣ",       "TASK 1000x",
      "abcdefgh",  "abcdefgi",  "abcdefg",   "abcdefgh ",   "abcdefghij"};
  // 23 texts.
  const int n = static_cast<int>(texts.size());
  // Orders of arrival: rising, falling (each before the first), scattered, each twice
  // scattered and falling.
  std::vector<std::vector<int>> orders(5);
  std::vector<int> rising(texts.size());
  std::iota(rising.begin(), rising.end(), 0);
  // Rising order comes from CollateCompare over the raw texts, and the falling order is its
  // reverse.
  std::stable_sort(rising.begin(), rising.end(),
                   [&](int a, int b) { return CollateCompare(texts[a], texts[b]) < 0; });
  orders[0] = rising;
  orders[1].assign(rising.rbegin(), rising.rend());
  // 7 and 23 share no factor, so i*7 mod 23 visits each index once: 0, 7, 14, 21, 5 and so on.
  for (int i = 0; i < n; ++i)
    orders[2].push_back(i * 7 % n);
  // Each index twice in a row, so every insert is also followed straight away by its equal.
  for (const int i : orders[2])
    orders[3].insert(orders[3].end(), {i, i});
  for (const int i : orders[1])
    orders[4].insert(orders[4].end(), {i, i});
  const struct {
    const char* name;
    std::vector<std::pair<int, bool>> parts;  // field number, descending
  } cases[] = {
      {"string", {{1, false}}},
      {"string descending", {{1, true}}},
      {"cstring", {{2, false}}},
      {"memo", {{3, false}}},
      {"string past the first eight, then real", {{9, false}, {10, false}}},
      {"real descending, then memo", {{10, true}, {3, false}}},
      {"long then cstring descending", {{4, false}, {2, true}}},
  };
  // One buffer and queue for every case; each order starts with Free.
  TextKeyRecord buffer;
  Queue queue(buffer);
  using Row = std::vector<Value>;
  // Same rule as CompareRows above, written here for this layout.
  const auto compareRows = [](const Row& a, const Row& b, const auto& parts) {
    for (const auto& [number, descending] : parts) {
      const int order = Compare(a[number - 1].View(), b[number - 1].View());
      if (order != 0) return descending ? -order : order;
    }
    return 0;
  };
  // The text goes into the three text kinds and the short field 9; F4 takes parity and Number 0,
  // 0.5 or 1.0, so the mixed keys tie on one part and differ on the other.
  const auto set = [&](int text, int id) {
    queue.ClearBuffer();
    for (const int number : {1, 2, 3, 9})
      queue.Field(number).Assign(Cell::OfText(texts[text]));
    buffer.F4 = text % 2;
    buffer.Number = text % 3 * 0.5;
    buffer.Id = id;
  };
  // Reads back every field, so the model compares what each field kept of the text.
  const auto bufferRow = [&] {
    Row row;
    for (int number = 1; number <= buffer.Count(); ++number)
      row.emplace_back(queue.Field(number).Read());
    return row;
  };
  for (const auto& c : cases) {
    Key key;
    for (const auto& [number, descending] : c.parts)
      key.emplace_back(number, descending);
    // Per arrival order the queue is emptied and the model restarted.
    for (const std::vector<int>& order : orders) {
      queue.Free();
      std::vector<Row> model;
      int id = 0;
      for (const int text : order) {
        set(text, ++id);
        const Row row = bufferRow();
        // Same placement rule as the integer test: before the first entry strictly above, after
        // its equals.
        const auto place = std::find_if(model.begin(), model.end(), [&](const Row& entry) {
          return compareRows(entry, row, c.parts) > 0;
        });
        const int64_t expected = place - model.begin() + 1;
        model.insert(place, row);
        ASSERT_TRUE(queue.AddByKey(key)) << c.name;
        ASSERT_EQ(queue.Pointer(), expected) << c.name << " text " << text << " id " << id;
      }
      // Field 11 is the id, so this checks the final order of the whole queue, not only each
      // insert's position.
      for (std::size_t i = 0; i < model.size(); ++i)
        ASSERT_EQ(queue.Read(static_cast<int64_t>(i) + 1, 11).integer, model[i][10].View().integer)
            << c.name << " entry " << i + 1;
      // Each text found at its first equal, or not found, as a scan of the model finds it.
      for (int text = 0; text < n; ++text) {
        set(text, 0);
        // Id 0 is not part of any key, so only the key fields decide the match.
        const Row row = bufferRow();
        const auto first = std::find_if(model.begin(), model.end(), [&](const Row& entry) {
          return compareRows(entry, row, c.parts) == 0;
        });
        // Must find the first equal entry, as the scan does, or report none when the scan finds
        // none.
        const bool found = queue.GetByKey(key);
        ASSERT_EQ(found, first != model.end()) << c.name << " text " << text;
        if (found) {
          EXPECT_EQ(queue.Pointer(), first - model.begin() + 1) << c.name << " " << text;
        }
      }
    }
  }
}

// Texts in fields 1, 2, 3, 5, 8 and 9; the others are numbers, including the REAL at 10, and 0 and
// Count()+1 are out of range.
TEST(EntryCodecTest, ReadTextReadsWhatReadReadsForTextKindsOnly) {
  TextKeyRecord buffer;
  std::vector<ValueRef> fields;
  for (int number = 1; number <= buffer.Count(); ++number)
    fields.push_back(buffer.Field(number));
  // Encodes the buffer fields into entry bytes and reads single fields back from such bytes.
  EntryCodec codec(fields);
  const std::set<int> texts = {1, 2, 3, 5, 8, 9};
  // Empty, trailing blanks, non-ASCII followed by a tab, and twelve bytes that fill the two
  // 12-wide fields.
  for (const char* text : {"", "ab  ", "é\t", "abcdefghijkl"}) {
    for (const int number : texts)
      buffer.Field(number).Assign(Cell::OfText(text));
    buffer.Id = 7;
    const std::string entry(codec.Encode());
    const auto* bytes = reinterpret_cast<const uint8_t*>(entry.data());
    for (int number = 0; number <= buffer.Count() + 1; ++number) {
      // Set beforehand so a false return can be seen to leave it unchanged.
      std::string_view read = "untouched";
      const bool isText = codec.ReadText(bytes, number, read);
      ASSERT_EQ(isText, texts.count(number) == 1) << text << " field " << number;
      const Cell cell = codec.Read(bytes, number);
      EXPECT_EQ(read, isText ? cell.text : "untouched") << text << " field " << number;
    }
  }
}

// Runs of numbers (LONGs among other integer kinds, across the points where an entry keeps
// a field offset) and STRING fields of every size around the short-text limits read back
// as written: through Read, GetAt into the buffer (padding included), ReadFields and
// ReadInteger, from the entry's start and skipped over.
TEST(EntryCodecTest, NumberRunsAndStringsOfEverySizeReadBackAsWritten) {
  // A named list of field types, each turned into a layout with fields F1, F2 and so on.
  struct LayoutCase {
    const char* name;
    std::vector<FieldType> types;
  };
  const FieldType kLong = SimpleType(Kind::Long);
  const auto strings = [](std::initializer_list<uint32_t> sizes) {
    std::vector<FieldType> types;
    for (const uint32_t size : sizes)
      types.push_back(TextType(Kind::String, size));
    return types;
  };
  // Long runs of LONGs, a mix like a display row with a 1024-byte string, integer kinds
  // interleaved, runs after variable-length kinds, and strings of sizes on either side of 8, 16,
  // 32 and 128.
  std::vector<LayoutCase> layouts = {
      {"18 LONGs", std::vector<FieldType>(18, kLong)},
      {"a display row",
       {TextType(Kind::String, 30), kLong, kLong, kLong, kLong, kLong, kLong, kLong,
        TextType(Kind::String, 10), kLong, kLong, kLong, kLong, kLong, SimpleType(Kind::UShort),
        SimpleType(Kind::Short), TextType(Kind::String, 1024), kLong, kLong}},
      {"integer kinds mixed",
       {kLong, SimpleType(Kind::Byte), kLong, kLong, SimpleType(Kind::Short), kLong,
        SimpleType(Kind::UShort), kLong, kLong, kLong, SimpleType(Kind::ULong), DecimalType(9, 2),
        kLong, kLong, SimpleType(Kind::Date), SimpleType(Kind::Time), kLong}},
      {"runs after a REAL and a MEMO",
       {SimpleType(Kind::Real), kLong, kLong, kLong, TextType(Kind::Memo, 0), kLong, kLong, kLong,
        kLong, kLong, kLong, kLong, kLong, kLong}},
      {"short strings", strings({1, 2, 3, 4, 7, 8, 9, 15, 16, 17})},
      {"longer strings", strings({31, 32, 33, 40, 48, 57, 100, 126, 127, 128, 129, 300})},
  };
  // Include both 32-bit limits and pairs on either side of 64, 128 and -64.
  const std::array<int64_t, 12> numbers = {
      0, -1, 63, -64, 64, -65, 127, 128, -8192, 2147483647, -2147483647 - 1, 300000};
  // A text of `length` bytes for a field: its last byte not a blank, blanks and unusual
  // bytes inside.
  const auto textOf = [](std::size_t length, int seed) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
      // Cycles through a blank, 0xFF, a NUL, '!', 'a' and 'b', so texts hold blanks and unusual
      // bytes inside.
      const std::size_t pick = (i * 7 + static_cast<std::size_t>(seed)) % 6;
      text.push_back(pick == 0 ? ' ' : pick == 1 ? '\xff' : pick == 2 ? '\0' : "!ab"[pick - 3]);
    }
    // A last blank becomes 'z', so the text read back cannot lose a trailing blank to the field's
    // padding.
    if (!text.empty() && text.back() == ' ') text.back() = 'z';
    return text;
  };
  for (const LayoutCase& c : layouts) {
    std::vector<FieldDesc> fields;
    for (std::size_t n = 0; n < c.types.size(); ++n)
      fields.push_back({"F" + std::to_string(n + 1), c.types[n]});
    const int count = static_cast<int>(c.types.size());
    Queue queue(std::make_shared<const Layout>(std::move(fields)));
    // The widest STRING field; other kinds count as 0.
    std::size_t longest = 0;
    for (const FieldType& type : c.types)
      longest = std::max<std::size_t>(longest, type.kind == Kind::String ? type.size : 0);
    // Every text length of the longest field, 0 to full; the other fields cycle through theirs.
    const int rows = static_cast<int>(std::max<std::size_t>(longest + 1, numbers.size()));
    std::vector<std::vector<std::string>> written(static_cast<std::size_t>(rows));
    for (int row = 0; row < rows; ++row) {
      for (int n = 1; n <= count; ++n) {
        const ValueRef field = queue.Field(n);
        // written[row] keeps, per field, the text a read must return.
        std::string& text = written[static_cast<std::size_t>(row)].emplace_back();
        switch (field.Type().kind) {
          case Kind::String:
            // Length is row mod (size + 1); a 3-byte field cycles 0, 1, 2, 3.
            text = textOf(static_cast<std::size_t>(row) % (field.Type().size + 1), row + n);
            field.Assign(Cell::OfText(text));
            break;
          case Kind::Memo:
            text = textOf(static_cast<std::size_t>(row) * 3, n);
            field.Assign(Cell::OfText(text));
            break;
          case Kind::Real:
            // REAL and integer kinds record AsText of the value read back from the field, so
            // conversion on assignment is part of what is expected.
            field.Assign(Cell::OfReal(row * 1.5));
            text = AsText(field.Read());
            break;
          default:
            field.Assign(
                Cell::OfInteger(numbers[static_cast<std::size_t>(row + n) % numbers.size()]));
            text = AsText(field.Read());
            break;
        }
      }
      queue.Add();
    }
    // Text cells compare by their raw bytes, other cells by AsText.
    const auto readAs = [](const Cell& cell) {
      return cell.form == Cell::Form::Text ? std::string(cell.text) : AsText(cell);
    };
    std::vector<int> all(static_cast<std::size_t>(count));
    std::iota(all.begin(), all.end(), 1);
    std::vector<Cell> cells(all.size());
    // Every row is read whole through GetAt, ReadFields, Read and ReadInteger.
    for (int row = 0; row < rows; ++row) {
      const int64_t position = row + 1;
      const std::vector<std::string>& expected = written[static_cast<std::size_t>(row)];
      // The buffer full of other bytes: a read leaves none of them behind.
      for (int n = 1; n <= count; ++n) {
        const ValueRef field = queue.Field(n);
        if (field.Type().kind == Kind::String) std::memset(field.Data(), 'x', field.Type().size);
      }
      ASSERT_TRUE(queue.GetAt(position));
      queue.ReadFields(position, all, cells.data());
      for (int n = 1; n <= count; ++n) {
        const std::string name =
            std::string(c.name) + ", row " + std::to_string(row) + ", field " + std::to_string(n);
        const std::string& want = expected[static_cast<std::size_t>(n - 1)];
        const ValueRef field = queue.Field(n);
        EXPECT_EQ(readAs(queue.Read(position, n)), want) << name;
        EXPECT_EQ(readAs(cells[static_cast<std::size_t>(n - 1)]), want) << name;
        // In the buffer a STRING holds the text padded with blanks to its full size.
        if (field.Type().kind == Kind::String) {
          std::string padded = want;
          padded.resize(field.Type().size, ' ');
          EXPECT_EQ(std::string(static_cast<const char*>(field.Data()), field.Type().size), padded)
              << name;
        } else {
          EXPECT_EQ(readAs(field.Read()), want) << name;
        }
        // Only integer kinds answer; they must give the same text as the written value.
        int64_t integer = 0;
        if (queue.ReadInteger(position, n, integer)) {
          EXPECT_EQ(AsText(Cell::OfInteger(integer)), want) << name;
        }
      }
      // Fields named into, out of and across runs, repeated, backwards and out of range.
      const std::vector<std::vector<int>> choices = {{2, 3, 4},
                                                     {3, 5, 6, 7},
                                                     {4, 4, 5, 6},
                                                     {7, 6, 5, 4},
                                                     {8, 9, 10, 11},
                                                     {1, 2, 3, 9, 10},
                                                     {count - 2, count - 1, count, count + 1},
                                                     {0, 1, 2, -1},
                                                     {16, 17, 18, 2, 3},
                                                     {10, 11, 12, 13, 14, 15, 16, 17}};
      // Lists go into, out of and across runs, repeat, go backwards and go out of range; -1, 0 and
      // numbers above count must match Read as well.
      for (const std::vector<int>& chosen : choices) {
        // Seeded with "stale", so every slot must be written, including those for out-of-range
        // numbers.
        std::vector<Cell> read(chosen.size(), Cell::OfText("stale"));
        queue.ReadFields(position, chosen, read.data());
        for (std::size_t k = 0; k < chosen.size(); ++k) {
          const Cell alone = queue.Read(position, chosen[k]);
          EXPECT_EQ(read[k].form, alone.form)
              << c.name << ", row " << row << ", field " << chosen[k];
          EXPECT_EQ(Compare(read[k], alone), 0)
              << c.name << ", row " << row << ", field " << chosen[k];
        }
      }
    }
  }
}

// Journal positions are those at the time of each change.
TEST(QueueJournalTest, ReportsChangesSinceAMark) {
  NameQueueRecord buffer;
  Queue queue(buffer);
  buffer.Name = "A";
  queue.Add();
  // Taken after the first Add, so only later changes are reported.
  const uint64_t mark = queue.Mark();
  // Inserted at 1; the first entry moves to 2, and the Put and Delete below act there.
  queue.AddAt(1);
  queue.GetAt(2);
  queue.Put();
  queue.Delete();
  queue.GetAt(1);  // reads change nothing
  const QueueChanges changes = queue.ChangesSince(mark);
  ASSERT_FALSE(changes.everything);
  ASSERT_EQ(changes.changes.size(), 3u);
  EXPECT_EQ(changes.changes[0].kind, QueueChange::Kind::Inserted);
  EXPECT_EQ(changes.changes[0].position, 1);
  EXPECT_EQ(changes.changes[1].kind, QueueChange::Kind::Put);
  EXPECT_EQ(changes.changes[1].position, 2);
  EXPECT_EQ(changes.changes[2].kind, QueueChange::Kind::Deleted);
  EXPECT_EQ(changes.changes[2].position, 2);
  // A mark taken just now has nothing after it.
  EXPECT_TRUE(queue.ChangesSince(queue.Mark()).changes.empty());

  // The unary plus turns each captureless lambda into a plain function pointer, so all three share
  // one type and fit one initializer list.
  for (const auto& everything : {+[](Queue& q) { q.Free(); }, +[](Queue& q) { q.Sort("Q:N"); },
                                 +[](Queue& q) {
                                   for (int i = 0; i < 5000; ++i)  // more than are kept
                                     q.Add();
                                 }}) {
    // Free, Sort and more adds than the journal keeps must each make older marks answer
    // "everything".
    const uint64_t before = queue.Mark();
    everything(queue);
    EXPECT_TRUE(queue.ChangesSince(before).everything);
    queue.Add();
    // One Add after a bulk change is reported on its own: Mark() - 1 lies one change back.
    EXPECT_EQ(queue.ChangesSince(queue.Mark() - 1).changes.size(), 1u);
  }
}

// A queue made again in the same storage, after as many changes as the one before it, is
// told apart by its marks and identity: caches keyed on them must not take it for the old one.
TEST(QueueJournalTest, AQueueRemadeAtTheSameAddressSharesNoMarkOrIdentityWithTheOld) {
  // The same optional storage is reused, so the second queue lands at the first one's address.
  NameQueueRecord buffer;
  std::optional<Queue> queue;
  std::vector<uint64_t> marks;
  const Queue* address = nullptr;
  uint64_t identity = 0;
  for (const char* how : {"emplace", "emplace again"}) {
    // Each pass builds a queue at the same place; the second must start with a new identity.
    queue.emplace(buffer);
    if (address != nullptr) {
      ASSERT_EQ(&*queue, address) << how;
      EXPECT_NE(queue->Identity(), identity) << how;
      // A mark of the old queue must read as everything changed, not as a valid point in the new
      // one.
      EXPECT_TRUE(queue->ChangesSince(marks.back()).everything) << how;
    }
    address = &*queue;
    identity = queue->Identity();
    EXPECT_NE(identity, 0u) << how;
    marks.push_back(queue->Mark());
    for (const char* name : {"A", "B"}) {
      buffer.Name = name;
      queue->Add();
      marks.push_back(queue->Mark());
    }
    queue->Free();
    marks.push_back(queue->Mark());
    EXPECT_EQ(queue->Identity(), identity) << how;
    queue.reset();
  }
  // Four marks per queue, eight in all, all distinct across both queues.
  EXPECT_EQ(std::set<uint64_t>(marks.begin(), marks.end()).size(), marks.size());
}

// A queue that has used up its range of marks goes on in a range of its own, never in a
// later queue's; a mark taken before reads as "everything".
TEST(QueueJournalTest, AQueueThatUsesUpItsMarksTakesMarksNoOtherQueueHas) {
  // later is built after queue, so its marks begin where a later queue's range begins.
  NameQueueRecord buffer, otherBuffer;
  Queue queue(buffer);
  const Queue later(otherBuffer);
  const uint64_t identity = queue.Identity();
  uint64_t before = 0;
  // Each Free normally moves the mark by one; the loop ends at the first Free that moves it
  // otherwise, when the queue's range of marks is used up.
  do {
    before = queue.Mark();
    queue.Free();
    // Checked on every step: the running queue's marks never reach those of later.
    ASSERT_NE(queue.Mark(), later.Mark());
  } while (queue.Mark() == before + 1);
  // The new range lies above later's marks.
  EXPECT_GT(queue.Mark(), later.Mark());
  EXPECT_EQ(queue.Identity(), identity);
  // before belongs to the old range, so nothing can be reported from it.
  EXPECT_TRUE(queue.ChangesSince(before).everything);
  EXPECT_TRUE(queue.ChangesSince(later.Mark()).everything);
  // In its new range the queue journals single changes again.
  const uint64_t mark = queue.Mark();
  queue.Add();
  const QueueChanges changes = queue.ChangesSince(mark);
  ASSERT_FALSE(changes.everything);
  ASSERT_EQ(changes.changes.size(), 1u);
  EXPECT_EQ(changes.changes[0].kind, QueueChange::Kind::Inserted);
}

TEST(QueueReadTest, ReadsEntriesWithoutTouchingBufferPointerOrError) {
  NameQueueRecord buffer;
  Queue queue(buffer);
  buffer.Name = "A";
  buffer.Number = 1;
  queue.Add();
  buffer.Name = "B";
  buffer.Number = 2;
  queue.Add();
  // Fails and sets EntryNotFound; the reads below must leave that error, the pointer on entry 2
  // and the buffer as they are.
  queue.GetAt(9);
  EXPECT_EQ(queue.Read(1, 1).text, "A");
  EXPECT_EQ(AsInteger(queue.Read(1, 2)), 1);
  // Position 3 and field 3 lie outside, so Read returns an empty cell.
  EXPECT_EQ(queue.Read(3, 1).form, Cell::Form::Empty);
  EXPECT_EQ(queue.Read(1, 3).form, Cell::Form::Empty);
  std::vector<Cell> all;
  queue.ReadAll(1, all);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].text, "A");
  EXPECT_EQ(AsInteger(all[1]), 1);
  EXPECT_EQ(ErrorCode(), EntryNotFound);
  EXPECT_EQ(queue.Pointer(), 2);
  // The buffer still holds B, padded with blanks to ten bytes.
  EXPECT_EQ(buffer.Name.View(), "B         ");
}

// Field 1 is the reference field and field 2 a plain number.
struct PointerQueueRecord : Record {
  Reference<int> Target{this, "P:TARGET"};
  Long Number{this, "P:N"};
};

// A caller releasing what entries point to asks whether any may hold a pointer: after each
// way an entry gets one the answer is yes until the queue is emptied, whatever the entries
// hold by then.
TEST(QueueReferenceTest, MayHoldPointerFromAnyWriteUntilEmptied) {
  // A second queue supplies an entry that once held a pointer, for the AddEntryAt step.
  PointerQueueRecord buffer;
  Queue queue(buffer);
  PointerQueueRecord otherBuffer;
  Queue other(otherBuffer);
  int target = 0;
  struct Step {
    const char* what;
    std::function<void()> act;
    bool may;
  };
  // Each step builds on the queue the previous one left; true once any write carried a pointer,
  // false again after Free, deleting the last entry or Release.
  const std::vector<Step> steps = {
      {"empty", [] {}, false},
      {"added without one", [&] { queue.Add(); }, false},
      {"put with one",
       [&] {
         queue.GetAt(1);
         buffer.Target = &target;
         queue.Put();
       },
       true},
      {"put without it again",
       [&] {
         buffer.Target = nullptr;
         queue.Put();
       },
       true},
      {"sorted", [&] { queue.Sort({buffer.Number}); }, true},
      {"freed", [&] { queue.Free(); }, false},
      {"added at with one",
       [&] {
         buffer.Target = &target;
         queue.AddAt(1);
       },
       true},
      {"its only entry deleted",
       [&] {
         queue.GetAt(1);
         queue.Delete();
       },
       false},
      {"added by key with one",
       [&] {
         buffer.Number = 5;
         queue.AddByKey({buffer.Number});
       },
       true},
      {"released", [&] { queue.Release(); }, false},
      {"copied from a queue that held one",
       [&] {
         otherBuffer.Target = &target;
         other.Add();
         otherBuffer.Target = nullptr;
         other.Put();
         queue.AddEntryAt(1, other, 1);
       },
       true},
  };
  for (const Step& step : steps) {
    step.act();
    // Put back to null still answers true: the answer tracks whether a pointer was ever written,
    // not what the entries now hold.
    EXPECT_EQ(queue.MayHoldPointer(1), step.may) << step.what;
    // The queue answers true for field 2, which is not a reference field, whatever the entries
    // hold.
    EXPECT_TRUE(queue.MayHoldPointer(2)) << step.what << ": not a reference field";
  }
}

// An Any field, a reference to a queue and a short name.
struct AnyQueueRecord : Record {
  Any Value{this, "V"};
  Reference<Queue> Other{this, "PQ"};
  String<8> Name{this, "N"};
};

TEST(QueueAnyTest, OwnedValuesAndReferencesTravelBufferEntryBuffer) {
  AnyQueueRecord buffer;
  Queue queue(buffer);
  Long target;
  // Entry 1's Any refers to target instead of holding a value.
  buffer.Value.Slot().Refer(target.Ref());
  buffer.Other = &queue;
  queue.Add();
  // Emptied first so entry 2 owns its text instead of writing through to target.
  buffer.Value.Slot().Empty();
  buffer.Value.Assign(Cell::OfText("icon.ico"));
  buffer.Other = nullptr;
  queue.Add();

  // GetAt restores the reference, so the buffer again refers to target.
  ASSERT_TRUE(queue.GetAt(1));
  EXPECT_TRUE(buffer.Value.Slot().IsReference());
  EXPECT_EQ(buffer.Other.Get(), &queue);
  // Assigning through a referring Any writes into target.
  buffer.Value.Assign(Cell::OfInteger(77));  // writes through
  EXPECT_EQ(target, 77);
  // The entry refers to the same variable, so reading it shows 77.
  EXPECT_EQ(AsInteger(queue.Read(1, 1)), 77);  // the entry refers to the same variable

  ASSERT_TRUE(queue.GetAt(2));
  EXPECT_FALSE(buffer.Value.Slot().IsReference());
  EXPECT_EQ(buffer.Value.Text(), "icon.ico");
  // An owned value in the buffer is a copy: target and entry 2 stay unchanged.
  buffer.Value.Assign(Cell::OfInteger(5));
  EXPECT_EQ(target, 77);
  EXPECT_EQ(queue.Read(2, 1).text, "icon.ico");
}

// An entry copied from another queue reads back as GetAt there and AddAt here would have
// added it, costs what its original costs, and leaves both buffers and the other queue's
// pointer alone; a copy out of order ends keyed searches by halves.
TEST(QueueEntryTest, AddEntryAtCopiesAnEntryOfAnotherQueue) {
  // Display rows give the copies a wide layout with many fields.
  const auto layout = bench::DisplayRowLayout();
  Queue source(layout);
  for (int64_t row = 1; row <= 3; ++row) {
    bench::FillDisplayRow(source.Buffer(), row * 7);
    source.Add();
  }
  // Source's pointer is 2; every case checks that AddEntryAt leaves it there.
  source.GetAt(2);
  // Source's memory must not change by being copied from.
  const std::size_t sourceBytes = source.HeapBytes();
  // position is where the copy is asked to go, from the source entry, landsAt where it ends up.
  struct Case {
    int64_t position;
    int64_t from;
    int64_t landsAt;  // 0: nothing added
    int error;
  };
  // 9 appends at 3 and -4 goes to the front, as AddAt does; sources 0 and 4 lie outside the three
  // entries.
  for (const Case& c : {Case{1, 3, 1, 0}, Case{2, 1, 2, 0}, Case{9, 2, 3, 0}, Case{-4, 2, 1, 0},
                        Case{1, 0, 0, EntryNotFound}, Case{1, 4, 0, EntryNotFound}}) {
    const std::string name = "at " + std::to_string(c.position) + " from " + std::to_string(c.from);
    Queue copy(layout);
    Queue expected(layout);
    for (const int64_t row : {40, 41}) {
      bench::FillDisplayRow(copy.Buffer(), row);
      copy.Add();
      bench::FillDisplayRow(expected.Buffer(), row);
      expected.Add();
    }
    // Row 99 in the buffer must survive the copy, which neither reads nor writes it.
    bench::FillDisplayRow(copy.Buffer(), 99);
    // A failed copy must leave this mark unchanged; a successful one journals one insert.
    const uint64_t mark = copy.Mark();
    EXPECT_EQ(copy.AddEntryAt(c.position, source, c.from), c.landsAt != 0) << name;
    EXPECT_EQ(ErrorCode(), c.error) << name;
    EXPECT_EQ(source.Pointer(), 2) << name;
    // A fresh buffer with row 99 to compare copy's buffer against.
    Queue untouched(layout);
    bench::FillDisplayRow(untouched.Buffer(), 99);
    EXPECT_TRUE(copy.Buffer().Equals(untouched.Buffer())) << name;
    if (c.landsAt == 0) {
      EXPECT_EQ(copy.Records(), 2) << name;
      EXPECT_EQ(copy.Mark(), mark) << name;
      continue;
    }
    // Builds the expected queue the long way: GetAt in source, copy its buffer, AddAt here.
    source.GetAt(c.from);
    expected.Buffer().CopyFrom(source.Buffer());
    expected.AddAt(c.position);
    // Source's pointer goes back to 2 for the next case's check.
    source.GetAt(2);
    EXPECT_EQ(copy.Pointer(), c.landsAt) << name;
    const QueueChanges changes = copy.ChangesSince(mark);
    ASSERT_EQ(changes.changes.size(), 1u) << name;
    EXPECT_EQ(changes.changes[0].kind, QueueChange::Kind::Inserted) << name;
    EXPECT_EQ(changes.changes[0].position, c.landsAt) << name;
    std::vector<Cell> got;
    std::vector<Cell> want;
    for (int64_t i = 1; i <= 3; ++i) {
      copy.ReadAll(i, got);
      expected.ReadAll(i, want);
      ASSERT_EQ(got.size(), want.size()) << name;
      for (std::size_t n = 0; n < got.size(); ++n)
        EXPECT_EQ(Compare(got[n], want[n]), 0) << name << " entry " << i << " field " << n + 1;
    }
    // The copy costs the same memory as an entry added from a buffer.
    EXPECT_EQ(copy.HeapBytes(), expected.HeapBytes()) << name;
  }
  EXPECT_EQ(source.HeapBytes(), sourceBytes);

  // Another shape adds nothing.
  NameQueueRecord names;
  // Two fields against the display row's 61, so nothing is copied and DifferentLayouts is set.
  Queue other(names);
  EXPECT_FALSE(other.AddEntryAt(1, source, 1));
  EXPECT_EQ(ErrorCode(), DifferentLayouts);
  EXPECT_EQ(other.Records(), 0);

  // Ordered by number, then an entry copied to the front out of that order: a keyed read
  // still finds every entry.
  Queue ordered(names.GetLayout());
  Queue from(names.GetLayout());
  for (const int number : {10, 20, 30}) {
    ordered.Field(2).Assign(Cell::OfInteger(number));
    ordered.AddByKey({2});
  }
  from.Field(2).Assign(Cell::OfInteger(25));
  from.Add();
  // 25 at the front breaks the 10, 20, 30 order; keyed reads must still find every entry, this one
  // included.
  ASSERT_TRUE(ordered.AddEntryAt(1, from, 1));
  for (const int number : {10, 20, 25, 30}) {
    ordered.Field(2).Assign(Cell::OfInteger(number));
    EXPECT_TRUE(ordered.GetByKey({2})) << number;
    EXPECT_EQ(AsInteger(ordered.Field(2).Read()), number);
  }
}

TEST(QueueAnyTest, FreeDeleteDisposeClearAndAssignInEveryOrder) {
  const auto layout = AnyQueueRecord().GetLayout();
  // next_permutation runs all 120 orders of the five steps.
  std::array<int, 5> steps = {0, 1, 2, 3, 4};
  do {
    // other is created from queue; the assertion checks it was made.
    Queue* queue = Queue::New(layout);
    Queue* other = Queue::New(queue);
    ASSERT_NE(other, nullptr);
    // References never keep their variable alive: this one outlives the queues.
    String<20> variable;
    std::string text = "owned text that is long enough to live on the heap";
    // Four entries: even ones own the long text, odd ones refer to variable; every entry points at
    // other in field 2.
    for (int i = 0; i < 4; ++i) {
      queue->ClearBuffer();
      queue->Field(1).Assign(Cell::OfText(text));
      queue->Field(2).Assign(Cell::OfPointer(other));
      if (i % 2 == 1) {
        static_cast<AnySlot*>(queue->Field(1).Data())->Refer(variable.Ref());
      }
      queue->Add();
    }
    // Any step may come after Dispose(other), with entries still holding its pointer.
    for (int step : steps) {
      switch (step) {
        case 0:
          if (queue) queue->Free();
          break;
        case 1:
          if (queue && queue->GetAt(1)) queue->Delete();
          break;
        case 2:
          // Dispose takes the pointer variable and sets it to null, so the second call gets null.
          Queue::Dispose(other);
          Queue::Dispose(other);  // null does nothing
          break;
        case 3:
          if (queue) queue->ClearBuffer();
          break;
        case 4:
          if (queue) queue->Field(1).Assign(Cell::OfText(text));
          break;
      }
    }
    // queue itself goes last; the EXPECT below checks that Dispose set it to null.
    Queue::Dispose(queue);
    EXPECT_EQ(queue, nullptr);
  } while (std::next_permutation(steps.begin(), steps.end()));
}

// Every field of every entry reads back as written, in layouts around the points where
// an entry keeps a field offset and with offsets too large for one or two bytes.
TEST(QueueEntryTest, EveryFieldOfAWideRowReadsBack) {
  // Ten kinds taken in turn, so each layout mixes fixed, variable and Any fields.
  const std::array<FieldType, 10> kinds = {SimpleType(Kind::Long),     TextType(Kind::Memo, 0),
                                           SimpleType(Kind::Real),     DecimalType(9, 2),
                                           TextType(Kind::String, 20), SimpleType(Kind::Byte),
                                           SimpleType(Kind::Short),    TextType(Kind::CString, 10),
                                           SimpleType(Kind::ULong),    SimpleType(Kind::Any)};
  // 8 and 16 and the fields after them meet the points where an entry keeps an offset; 61 is the
  // display row's width.
  for (const int count : {1, 8, 9, 16, 17, 61}) {
    // A memo of 300 bytes pushes later offsets past one byte and 70000 past two.
    for (const std::size_t memo : {std::size_t{3}, std::size_t{300}, std::size_t{70000}}) {
      std::vector<FieldDesc> fields;
      for (int n = 1; n <= count; ++n)
        fields.push_back({"F" + std::to_string(n), kinds[(n - 1) % kinds.size()]});
      Queue queue(std::make_shared<const Layout>(std::move(fields)));
      std::vector<std::vector<Value>> written;
      for (int row = 0; row < 3; ++row) {
        written.emplace_back();
        for (int n = 1; n <= count; ++n) {
          const ValueRef field = queue.Field(n);
          if (field.Type().kind == Kind::Memo) {
            field.Assign(Cell::OfText(std::string(memo + row, static_cast<char>('a' + n % 26))));
          } else {
            // Non-memo fields are assigned a text like "-7.25" (row 0, field 1: 1 * -7), converted
            // by each field's kind; written keeps the result read back.
            field.Assign(Cell::OfText(std::to_string((row * 61 + n) * (n % 2 ? -7 : 7)) + ".25"));
          }
          written.back().emplace_back(field.Read());
        }
        queue.Add();
      }
      // Cleared so GetAt must restore every field.
      queue.ClearBuffer();
      const std::string name = std::to_string(count) + " fields, memo " + std::to_string(memo);
      std::vector<Cell> all;
      for (int64_t position = 1; position <= 3; ++position) {
        ASSERT_TRUE(queue.GetAt(position));
        queue.ReadAll(position, all);
        ASSERT_EQ(all.size(), static_cast<std::size_t>(count)) << name;
        for (int n = 1; n <= count; ++n) {
          const Cell expected = written[position - 1][n - 1].View();
          EXPECT_EQ(Compare(queue.Read(position, n), expected), 0) << name << " field " << n;
          EXPECT_EQ(Compare(all[n - 1], expected), 0) << name << " field " << n;
          EXPECT_EQ(Compare(queue.Field(n).Read(), expected), 0) << name << " field " << n;
        }
      }
      // Past the last entry ReadAll returns no cells.
      queue.ReadAll(4, all);
      EXPECT_TRUE(all.empty()) << name;

      // Chosen fields read as Read reads each, in one walk or out of order, far apart or
      // close, and numbers outside the layout as empty (also right after the last field).
      const std::vector<std::vector<int>> choices = {{1, 2, 3},
                                                     {count},
                                                     {count - 1, count, count + 1, count + 1},
                                                     {2, 9, 10, 17, 18, 33, 61},
                                                     {7, 8, 9, 16, 17},
                                                     {61, 17, 9, 1, 8},
                                                     {0, 1, count + 1, -3, count},
                                                     {5, 5, 1, 60, 60},
                                                     {}};
      // For count 1, count - 1 is 0 and lies outside; 61, 60 and 33 lie outside smaller layouts;
      // the empty list must write nothing.
      for (const std::vector<int>& numbers : choices) {
        for (int64_t position = 1; position <= 4; ++position) {
          // Seeded with "stale" so any slot ReadFields skips shows up.
          std::vector<Cell> cells(numbers.size(), Cell::OfText("stale"));
          queue.ReadFields(position, numbers, cells.data());
          for (std::size_t k = 0; k < numbers.size(); ++k) {
            const Cell expected = queue.Read(position, numbers[k]);
            EXPECT_EQ(cells[k].form, expected.form) << name << " field " << numbers[k];
            EXPECT_EQ(Compare(cells[k], expected), 0) << name << " field " << numbers[k];
          }
        }
      }
    }
  }
}

// An entry rewritten by Put to longer and shorter contents, in place or in a new block,
// reads back whole, leaves its neighbours alone, and gives back a large block it no
// longer needs.
TEST(QueueEntryTest, PutRewritesAnEntryOfAnySize) {
  // A memo, a 30-byte string and a LONG; only the memo's size varies.
  auto layout =
      std::make_shared<const Layout>(std::vector<FieldDesc>{{"M", TextType(Kind::Memo, 0)},
                                                            {"S", TextType(Kind::String, 30)},
                                                            {"N", SimpleType(Kind::Long)}});
  Queue queue(layout);
  // What an empty queue costs, to compare after Release.
  const std::size_t empty = queue.HeapBytes();
  const auto fill = [&queue](std::size_t memo, int number) {
    queue.Field(1).Assign(Cell::OfText(std::string(memo, static_cast<char>('a' + number % 26))));
    queue.Field(2).Assign(Cell::OfText(std::to_string(number) + " x"));
    queue.Field(3).Assign(Cell::OfInteger(number));
  };
  const auto check = [&queue](int64_t position, std::size_t memo, int number) {
    const std::string name = "entry " + std::to_string(position) + ", memo " + std::to_string(memo);
    EXPECT_EQ(queue.Read(position, 1).text, std::string(memo, static_cast<char>('a' + number % 26)))
        << name;
    EXPECT_EQ(Clip(queue.Read(position, 2).text), std::to_string(number) + " x") << name;
    EXPECT_EQ(queue.Read(position, 3).integer, number) << name;
  };
  for (int n = 1; n <= 3; ++n) {
    fill(10, n);
    queue.Add();
  }
  int number = 100;
  std::size_t largest = 0;
  // Sizes grow and shrink around the previous ones, cross 70000 and fall back to small, so Put
  // both rewrites in place and moves to a new block.
  for (const std::size_t memo : {11, 9, 40, 0, 300, 290, 70000, 70001, 69990, 5, 12}) {
    // Taken before each Put; the largest reading includes the 70000-byte entries.
    largest = std::max(largest, queue.HeapBytes());
    ASSERT_TRUE(queue.GetAt(2));
    fill(memo, ++number);
    ASSERT_TRUE(queue.Put());
    check(1, 10, 1);
    check(2, memo, number);
    check(3, 10, 3);
    // Cleared so the second GetAt must restore the rewritten entry from the queue.
    queue.ClearBuffer();
    ASSERT_TRUE(queue.GetAt(2));
    EXPECT_EQ(queue.Field(1).Read().text.size(), memo);
    EXPECT_EQ(queue.Field(3).Integer(), number);
  }
  // After shrinking back to 12 bytes the large block is given back: over 69000 bytes below the
  // peak.
  EXPECT_GT(largest - queue.HeapBytes(), 69000u);
  // Release gives back everything the entries used, leaving the cost of an empty queue.
  queue.Release();
  EXPECT_EQ(queue.HeapBytes(), empty);
}

// A CSTRING whose bytes were filled to its size without a NUL reads back as assigning
// that text would store it.
TEST(QueueEntryTest, CStringWithoutItsNulReadsBackAsAssigned) {
  // A five-byte CSTRING with no room left for a NUL.
  auto layout = std::make_shared<const Layout>(
      std::vector<FieldDesc>{{"C", TextType(Kind::CString, 5)}, {"N", SimpleType(Kind::Long)}});
  Queue queue(layout);
  // Fills all five bytes without a NUL, bypassing Assign.
  std::memcpy(queue.Field(1).Data(), "abcde", 5);
  queue.Add();
  queue.ClearBuffer();
  ASSERT_TRUE(queue.GetAt(1));
  Queue expected(layout);
  expected.Field(1).Assign(Cell::OfText("abcde"));
  EXPECT_EQ(queue.Field(1).Read().text, expected.Field(1).Read().text);
  // The buffer bytes after GetAt match those an assignment of the same text stores.
  EXPECT_EQ(std::memcmp(queue.Field(1).Data(), expected.Field(1).Data(), 5), 0);
}

// A wide row whose key fields lie past the entry's first field offsets, filled with many
// ties: texts equal but for trailing blanks, below a blank after their end, sharing more
// than eight bytes; negative numbers, REAL, DECIMAL.
class WideKeyQueueTest : public ::testing::Test {
 protected:
  // Twelve filler strings push every key field past the first entry offsets.
  static constexpr int kFillers = 12;
  static constexpr int kRows = 240;
  static constexpr int kName = kFillers + 1;
  static constexpr int kNumber = kFillers + 2;
  static constexpr int kReal = kFillers + 3;
  static constexpr int kDecimal = kFillers + 4;
  static constexpr int kCString = kFillers + 5;
  static constexpr int kId = kFillers + 6;

  using Parts = std::vector<std::pair<int, bool>>;  // field number, descending

  // Rows cycle through all 13 texts, both text fields, seven numbers, four REALs and five
  // DECIMALs, so every key meets many ties.
  WideKeyQueueTest() : queue_(WideLayout()) {
    // "abc" and "abc  " tie when trailing blanks are ignored; "abc\t" and "abcdefgh\1" end in
    // bytes below a blank; "abcdefgh" and "abcdefghi" share eight bytes.
    const std::array<const char*, 13> texts = {
        "",           "a",         "abc",        "abc  ",    "abc\t", "abcdefgh", "abcdefghi",
        "abcdefgh\1", "Section 1", "Section 10", "\xC3\xA9", "&",     "MATH"};
    for (int row = 0; row < kRows; ++row) {
      // Each field takes its choice from a different bit range of seed, so the choices vary
      // independently.
      const uint32_t seed = static_cast<uint32_t>(row + 1) * 2654435761u;
      for (int n = 1; n <= kFillers; ++n)
        queue_.Field(n).Assign(Cell::OfText(std::string((row + n) % 5, 'x')));
      queue_.Field(kName).Assign(Cell::OfText(texts[(seed >> 4) % texts.size()]));
      // LONGs from -3 to 3.
      queue_.Field(kNumber).Assign(Cell::OfInteger(static_cast<int64_t>((seed >> 9) % 7) - 3));
      queue_.Field(kReal).Assign(Cell::OfReal(std::array{-1.5, 0.0, 2.25, 1e10}[(seed >> 13) % 4]));
      // Multiples of 125 at two decimal places, from -250 to 250.
      queue_.Field(kDecimal).Assign(
          Cell::OfDecimal((static_cast<int64_t>((seed >> 17) % 5) - 2) * 125, 2));
      queue_.Field(kCString).Assign(Cell::OfText(texts[(seed >> 21) % texts.size()]));
      queue_.Field(kId).Assign(Cell::OfInteger(row + 1));
      queue_.Add();
    }
  }

  static LayoutPtr WideLayout() {
    std::vector<FieldDesc> fields;
    for (int n = 1; n <= kFillers; ++n)
      fields.push_back({"W:FILL" + std::to_string(n), TextType(Kind::String, 6)});
    fields.push_back({"W:NAME", TextType(Kind::String, 12)});
    fields.push_back({"W:N", SimpleType(Kind::Long)});
    fields.push_back({"W:R", SimpleType(Kind::Real)});
    fields.push_back({"W:D", DecimalType(7, 2)});
    fields.push_back({"W:C", TextType(Kind::CString, 12)});
    fields.push_back({"W:ID", SimpleType(Kind::Long)});
    return std::make_shared<const Layout>(std::move(fields));
  }

  // Ids in current queue order.
  std::vector<int64_t> Ids() const {
    std::vector<int64_t> ids;
    for (int64_t i = 1; i <= queue_.Records(); ++i)
      ids.push_back(AsInteger(queue_.Read(i, kId)));
    return ids;
  }

  // Compares two entries by the cells Read gives, first differing part deciding, negated when
  // descending.
  int CompareEntries(int64_t a, int64_t b, const Parts& parts) const {
    for (const auto& [number, descending] : parts) {
      const int order = Compare(queue_.Read(a, number), queue_.Read(b, number));
      if (order != 0) return descending ? -order : order;
    }
    return 0;
  }

  // The ids in the order a stable sort by the cells as read gives.
  std::vector<int64_t> StableOrder(const Parts& parts) const {
    // Sorts positions, not entries; each position then yields its entry's id.
    std::vector<int64_t> positions(static_cast<std::size_t>(queue_.Records()));
    std::iota(positions.begin(), positions.end(), 1);
    std::stable_sort(positions.begin(), positions.end(),
                     [&](int64_t a, int64_t b) { return CompareEntries(a, b, parts) < 0; });
    std::vector<int64_t> ids;
    for (const int64_t position : positions)
      ids.push_back(AsInteger(queue_.Read(position, kId)));
    return ids;
  }

  Queue queue_;
};

// An order text without a sign sorts ascending.
TEST_F(WideKeyQueueTest, SortIsAStableSortOfTheKeyCells) {
  const struct {
    const char* order;
    Parts parts;
  } cases[] = {
      {"+W:N", {{kNumber, false}}},
      {"-W:N", {{kNumber, true}}},
      {"W:NAME", {{kName, false}}},
      {"-W:NAME", {{kName, true}}},
      {"-W:NAME,+W:N", {{kName, true}, {kNumber, false}}},
      {"+W:NAME,-W:N,+W:R", {{kName, false}, {kNumber, true}, {kReal, false}}},
      {"-W:R", {{kReal, true}}},
      {"-W:D,+W:C", {{kDecimal, true}, {kCString, false}}},
      {"+W:C,-W:NAME", {{kCString, false}, {kName, true}}},
  };
  for (const auto& c : cases) {
    // Each case starts from id order, so the stable order is computed from a known start.
    ASSERT_TRUE(queue_.Sort(rt::Key{kId}));
    // Entry 17 is current; after the sort the pointer must follow it.
    ASSERT_TRUE(queue_.GetAt(17));
    const int64_t current = AsInteger(queue_.Read(17, kId));
    const std::vector<int64_t> expected = StableOrder(c.parts);
    // Sort by text must give the same ids as the stable sort of the model.
    ASSERT_TRUE(queue_.Sort(std::string_view(c.order))) << c.order;
    EXPECT_EQ(Ids(), expected) << c.order;
    EXPECT_EQ(AsInteger(queue_.Read(queue_.Pointer(), kId)), current) << c.order;
  }
  // The same parts as a Key of field numbers must sort as the text form does.
  Key byNumbers;
  for (const auto& [number, descending] : cases[5].parts)
    byNumbers.emplace_back(number, descending);
  ASSERT_TRUE(queue_.Sort(rt::Key{kId}));
  ASSERT_TRUE(queue_.Sort(byNumbers));
  EXPECT_EQ(Ids(), StableOrder(cases[5].parts));
}

// The queue stays in row order, so the search is a scan from the front.
TEST_F(WideKeyQueueTest, GetByKeyFindsTheFirstEqualEntryUnsorted) {
  const Parts parts = {{kName, false}, {kNumber, false}};
  // Labels match regardless of case, so "w:n" names W:N.
  const Key key = {KeyField("W:NAME"), KeyField("w:n")};
  // Every seventh row; first is the earliest row equal to it on name and number.
  for (int64_t probe = 1; probe <= kRows; probe += 7) {
    int64_t first = 1;
    while (CompareEntries(first, probe, parts) != 0)
      ++first;
    ASSERT_TRUE(queue_.GetAt(probe));
    // GetAt loaded the probe's fields; the id, not part of the key, is zeroed.
    queue_.Field(kId).Assign(Cell::OfInteger(0));
    ASSERT_TRUE(queue_.GetByKey(key)) << probe;
    EXPECT_EQ(queue_.Pointer(), first) << probe;
  }
  // abc with byte 1 matches none of the thirteen texts, since only blanks are ignored at the end.
  queue_.Field(kName).Assign(Cell::OfText("abc\x01"));
  EXPECT_FALSE(queue_.GetByKey(key));
  EXPECT_EQ(ErrorCode(), EntryNotFound);
}

// A 1024-byte string holding 40 bytes, so the cost shows whether padding is stored in full.
TEST(QueueMemoryTest, EntriesCostTheirContent) {
  auto layout = std::make_shared<const Layout>(
      std::vector<FieldDesc>{{"POS", TextType(Kind::String, 1024)}, {"N", SimpleType(Kind::Long)}});
  Queue queue(layout);
  const std::size_t empty = queue.HeapBytes();
  constexpr int kCount = 10000;
  for (int i = 0; i < kCount; ++i) {
    queue.Field(1).Assign(Cell::OfText(std::string(40, static_cast<char>('a' + i % 26))));
    queue.Field(2).Assign(Cell::OfInteger(i));
    queue.Add();
  }
  // Under 200 bytes per entry, far below the string's 1024.
  EXPECT_LT((queue.HeapBytes() - empty) / kCount, 200u);
  queue.Release();
  EXPECT_EQ(queue.HeapBytes(), empty);
}

// Entries of every size (small ones sharing the queue's blocks, large ones alone) inserted,
// rewritten and deleted in a mixed order: each reads back as written after every round, a
// deleted entry's room serves later entries without growing the queue, and emptying the
// queue by Delete or Free gives back at least what the entries held.
TEST(QueueMemoryTest, EntriesSurviveMixedInsertsRewritesAndDeletes) {
  auto layout = std::make_shared<const Layout>(
      std::vector<FieldDesc>{{"M", TextType(Kind::Memo, 0)}, {"N", SimpleType(Kind::Long)}});
  Queue queue(layout);
  std::vector<std::pair<std::string, int>> model;
  uint32_t seed = 12345;
  // A linear congruential step; the high bits give the draw.
  const auto next = [&seed](uint32_t below) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % below;
  };
  // One in ten entries between 9000 and 38999 bytes, two under 2000, the rest under 120.
  const auto size = [&next] {
    const uint32_t kind = next(10);
    return kind == 0 ? 9000 + next(30000) : kind < 3 ? next(2000) : next(120);
  };
  int number = 0;
  const auto fill = [&](std::pair<std::string, int>& entry) {
    ++number;
    entry = {std::string(size(), static_cast<char>('a' + number % 26)), number};
    queue.Field(1).Assign(Cell::OfText(entry.first));
    queue.Field(2).Assign(Cell::OfInteger(entry.second));
  };
  const auto check = [&](const std::string& when) {
    ASSERT_EQ(queue.Records(), static_cast<int64_t>(model.size())) << when;
    for (std::size_t i = 0; i < model.size(); ++i) {
      const auto position = static_cast<int64_t>(i) + 1;
      ASSERT_EQ(queue.Read(position, 1).text, model[i].first) << when << ", entry " << position;
      ASSERT_EQ(queue.Read(position, 2).integer, model[i].second) << when << ", entry " << position;
    }
  };
  std::size_t grown = 0;
  for (int round = 1; round <= 4; ++round) {
    for (int step = 0; step < 600; ++step) {
      // An empty model draws 0 and always inserts; otherwise half the steps insert, a quarter
      // rewrite and a quarter delete.
      const uint32_t what = next(model.empty() ? 1 : 4);
      if (what <= 1) {
        const std::size_t at = next(static_cast<uint32_t>(model.size()) + 1);
        std::pair<std::string, int> entry;
        fill(entry);
        queue.AddAt(static_cast<int64_t>(at) + 1);
        model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), entry);
      } else {
        const std::size_t at = next(static_cast<uint32_t>(model.size()));
        ASSERT_TRUE(queue.GetAt(static_cast<int64_t>(at) + 1));
        if (what == 2) {
          fill(model[at]);
          ASSERT_TRUE(queue.Put());
        } else {
          ASSERT_TRUE(queue.Delete());
          model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
        }
      }
    }
    check("round " + std::to_string(round));
    // Round 1's size is the standard for the later rounds.
    const std::size_t full = queue.HeapBytes();
    // Later rounds delete as much as they add: the queue holds about what it held.
    if (round == 1) grown = full;
    // Later rounds start empty and end about as full, so reused room keeps the queue below three
    // times round 1.
    EXPECT_LT(full, grown * 3) << "round " << round;
    std::size_t content = 0;
    for (const auto& entry : model)
      content += entry.first.size();
    if (round % 2 == 0) {
      while (queue.GetAt(1))
        ASSERT_TRUE(queue.Delete());
    } else {
      queue.Free();
    }
    model.clear();
    // Emptying gives back at least the texts' bytes, whether by Delete or by Free.
    EXPECT_GE(full - queue.HeapBytes(), content) << "round " << round;
  }
}

TEST(QueueMemoryTest, TypicalDisplayRowUnder400Bytes) {
  Queue queue(bench::DisplayRowLayout());
  // The display row has exactly 61 fields.
  ASSERT_EQ(queue.GetLayout().Count(), 61);
  constexpr int kCount = 20000;
  for (int i = 0; i < kCount; ++i) {
    bench::FillDisplayRow(queue.Buffer(), i);
    queue.Add();
  }
  // Twenty thousand rows like a school tree's must average under 400 bytes.
  EXPECT_LT(queue.HeapBytes() / kCount, 400u);
  ASSERT_TRUE(queue.GetAt(kCount));
  // The last row's position text keeps all 48 characters.
  EXPECT_EQ(Clip(queue.Field("DQ:POSITION").Read().text).size(), 48u);
}

}  // namespace
}  // namespace rt
