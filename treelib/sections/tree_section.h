// The sources of a tree's nodes: the base every section derives from (one node made by
// prepare, insert and format; a node's record fetched back; tear-down), the setters that
// fill a row's column texts, colours, icons and styles, and the header section shown
// above a file level's records. Footers are application classes derived from TreeSection.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

// The picture header must come before the record fields (their type names).
#include "runtime/text/picture.h"

#include "runtime/data/fields.h"
#include "runtime/data/value.h"
#include "treelib/queues/tree_queues.h"

namespace fw {
class PopupMenu;
}

namespace treelib {

class TreeManager;

// A section's colours per (column text field, key); key 0 holds the defaults.
struct ColorRecord : rt::Record {
  rt::Long F{this, "F"};
  rt::Long C{this, "C"};
  rt::Long FN{this, "FN"};  // text
  rt::Long BN{this, "BN"};  // background
  rt::Long FS{this, "FS"};  // selected text
  rt::Long BS{this, "BS"};  // selected background
};
using ColorQueue = RecordQueue<ColorRecord>;

class TreeSection {
 public:
  TreeSection() = default;
  virtual ~TreeSection();
  TreeSection(const TreeSection&) = delete;
  TreeSection& operator=(const TreeSection&) = delete;

  TreeManager* TM = nullptr;
  fw::PopupMenu* POPUP = nullptr;  // the section's own popup, or null
  int TYPE = 0;                    // 3 file section, 5 header, 6 footer
  int SECTIONID = 0;
  int SUPPRESS = 0;  // 1: Load adds no node
  std::unique_ptr<ColorQueue> CQ;
  std::unique_ptr<IconQueue> IQ;
  rt::Queue* TREEQ = nullptr;  // the queue nodes are written into

  // Never called by the library.
  virtual void Hook1() {}
  // Fills the node's column fields; overrides of headers and footers call this first.
  virtual void FormatNode(int32_t level, int expanded, int contracted, int leaf);
  // Whether a header's or footer's FormatNode reads the display queue: its node then
  // stands there at its place, as prepared, while it formats, and is written again after.
  // A section whose FormatNode only fills the buffer answers false: its node goes into the
  // queue once, formatted.
  virtual bool FormatReadsDisplay() const { return true; }
  virtual void SelectionChanged(int64_t row);
  // Adds the section's single node; 4 when suppressed.
  virtual int Load(int32_t level);
  virtual void NodePrepared() {}
  // Where an application registers colours, icons and (for file sections) files.
  virtual void DefineSection() {}
  virtual void TearDown();
  // Makes the record context of the node on that row current.
  virtual int FetchRecord(int64_t row, int flag);
  // Sets the node fields in the display buffer.
  virtual void PrepareNode(int32_t level);
  // The position text of a new node.
  virtual std::string GetPosition();

  void SetUp(int sectionId, TreeManager& tree);
  void Destruct();
  void SectionEntry();

  // Node formatting, from FormatNode while the node's row is in TREEQ's buffer. `field` is
  // the display-queue field of a column's text; a setter writes nothing into an attribute
  // the column's list format does not give it.
  //
  // Unless raw, the value goes through the column's own picture.
  void SetText(const rt::Cell& value, int32_t field, int raw);
  void SetColors(int32_t field, int32_t text, int32_t background, int32_t selectedText,
                 int32_t selectedBackground);
  // which: 1 text, 2 background, 3 selected text, 4 selected background; others are ignored.
  void SetColor(int32_t field, int32_t colour, int which);
  // Field 0 registers the colours for every list column.
  void AddColors(int32_t field, int32_t key, int32_t text, int32_t background, int32_t selectedText,
                 int32_t selectedBackground);
  // Key 0 falls back to the colours registered for (0, 0); another unknown key writes nothing.
  void ApplyColors(int32_t field, int32_t key);
  void WriteColors(int32_t field, int32_t text, int32_t background, int32_t selectedText,
                   int32_t selectedBackground);
  void AddIcon(int32_t field, int32_t key, const std::string& iconName);
  // An unregistered (field, key) leaves the icon field as it is.
  void SetIcon(int32_t field, int32_t key);
  // Nothing without a style manager.
  void SetStyle(int32_t field, const std::string& styleName);
  // SetStyle(fields[i], styleNames[i]) for each field, the columns checked once for them all.
  void SetStyles(std::span<const int32_t> fields, std::span<const std::string> styleNames);

 private:
  // The display-queue field of a column's attribute; 0 when the column lacks it.
  int32_t ColorField(int32_t field, int which);
  int32_t IconField(int32_t field);
  int32_t StyleField(int32_t field);
  bool ReadColors(int32_t field, int32_t key);

  // The display-queue fields a column's colours and style are written into (null where its
  // format gives none), worked out once per column and asked for on every row; worked out
  // again once the columns' formats change or the display queue is another (told by its
  // identity: one made later at the old one's address may have another buffer).
  struct ColumnTargets {
    std::array<rt::ValueRef, 4> colours;
    bool styled = false;  // the format gives a style field, though it may lie past the queue's
    rt::ValueRef style;
  };
  // Null for a column beyond those kept.
  const ColumnTargets* TargetsOf(int32_t field);
  // Forgets what was found once the columns' formats or the display queue changed.
  void CheckTargets();
  // TargetsOf for targets just checked.
  const ColumnTargets* CheckedTargetsOf(int32_t field);
  void ForgetTargets();
  std::vector<std::optional<ColumnTargets>> targets_;
  uint64_t targetsQueue_ = 0;  // the display queue's identity
  uint64_t targetsGeneration_ = 0;
  uint64_t targetsMade_ = 0;  // counts the times targets_ was begun again

  // What ApplyColors writes for a kept column with key 0, and where: the colours found and
  // the column's targets, asked for on every row and found once while the colours table,
  // the display queue, the column formats and the targets are those they were found under.
  struct AppliedColumn {
    bool known = false;
    bool found = false;
    std::array<int32_t, 4> values{};
    const ColumnTargets* targets = nullptr;
  };
  // The column's entry, null beyond those kept or with another key.
  AppliedColumn* AppliedOf(int32_t field, int32_t key);
  std::vector<AppliedColumn> applied_;
  uint64_t appliedMark_ = 0;   // the colours table's
  uint64_t appliedQueue_ = 0;  // the display queue's identity
  uint64_t appliedGeneration_ = 0;
  uint64_t appliedTargets_ = 0;

  // What a keyed read of one of the section's tables found per (field, key), asked for
  // every cell of every row; forgotten once the table has changed since or is another queue
  // (its journal mark moves with every change and is no other queue's; 0 is none).
  template <typename Answer>
  struct CellLookups {
    // Rows ask about the same few columns with key 0: those answers are found by index.
    static constexpr int32_t kIndexed = 256;
    std::vector<std::optional<Answer>> byField;  // key 0, fields 0 .. kIndexed - 1
    std::map<std::pair<int32_t, int32_t>, Answer> answers;
    uint64_t mark = 0;
    void Follow(const rt::Queue* current) {
      const uint64_t now = current != nullptr ? current->Mark() : 0;
      if (now == mark) return;
      byField.clear();
      answers.clear();
      mark = now;
    }
    // The answer for the field and key, worked out by `look` the first time it is asked.
    template <typename Look>
    const Answer& Find(int32_t field, int32_t key, const Look& look) {
      if (key == 0 && field >= 0 && field < kIndexed) {
        if (byField.empty()) byField.resize(kIndexed);
        std::optional<Answer>& known = byField[static_cast<std::size_t>(field)];
        if (!known) known.emplace(look());
        return *known;
      }
      auto known = answers.find({field, key});
      if (known == answers.end()) known = answers.emplace(std::make_pair(field, key), look()).first;
      return known->second;
    }
  };
  struct AppliedColors {
    bool found = false;
    int32_t text = 0, background = 0, selectedText = 0, selectedBackground = 0;
  };
  CellLookups<AppliedColors> colours_;
  CellLookups<std::optional<rt::Value>> icons_;
};

// One node above the records of a file level (a row of column titles, say); it can open
// and close over them unless it stands at their level (NOINDENT).
class TreeHeaderSection : public TreeSection {
 public:
  int RECUR = 0;  // 1: shown on a level loaded as its own child too
  int OPENEXPANDED = 0;
  int NONCLOSING = 0;
  int NOINDENT = 0;
  int SUPPRESSNORECS = 0;   // 1: no header when its level loaded no records
  int64_t LOADINDEX = 0;    // display row the header goes to (set by the loader)
  int64_t PARENTINDEX = 0;  // display row of its parent node (set by the loader)
  int FLAGS = 0;            // 2: the header of a top-level section
  int EXPAND = 0;           // 1: its level loaded records, so it can open and close

  // level: the level of the section's records minus 1.
  int Load(int32_t level) override;
  // An action on a header acts on its parent's record.
  int FetchRecord(int64_t row, int flag) override;
  // "0" for a top-level header, else its parent node's position.
  std::string GetPosition() override;
};

}  // namespace treelib
