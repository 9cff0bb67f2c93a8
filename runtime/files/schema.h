// The SQL form of a declared file: its tables, the indexes of its keys, the text that
// describes its layout inside the file, and every statement the driver runs on it.
// Statements are numbered (StatementId) so that each attached file caches them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

class FileDeclaration;

// Never change: stored in every data file's layout table.
constexpr int kLayoutFormat = 1;
constexpr std::string_view kRecordTable = "rz_records";
constexpr std::string_view kLayoutTable = "rz_layout";
constexpr int32_t kApplicationId = 0x525A4446;  // marks this program's data files

enum class StatementKind : uint8_t {
  Insert,         // ?1..: every field, memo, blob
  Update,         // the same, then id and the version read
  Delete,         // id, version
  VersionOf,      // id
  ReadById,       // id
  ReadByIdInKey,  // id; nothing when the record is outside the (OPT) key
  Get,            // the key's component values
  First,          // limit; in order, from the start
  After,          // component values, id, limit; one segment of a resume
  CountAll,
  CountKey,
  Probe,  // component values, id to leave out
  MaxOf,  // the largest value of a one-component key
};

// One statement of a file. key 0 is row id order (First, After); segment numbers the
// runs of same-direction components (After).
struct StatementId {
  StatementKind kind = StatementKind::ReadById;
  int key = 0;
  bool backward = false;
  int segment = 0;

  uint32_t Code() const {
    return static_cast<uint32_t>(kind) | static_cast<uint32_t>(key) << 8 |
           static_cast<uint32_t>(backward) << 16 | static_cast<uint32_t>(segment) << 17;
  }
};

// Text columns of keys carry their key's collation in the table, so that plain column
// references (which the planner needs for row-value ranges) compare by the key's rules.
// A text field cannot be a component of both a NOCASE key and another key.
class FileSchema {
 public:
  explicit FileSchema(const FileDeclaration& declaration);

  // Result columns of every read: id, version, the fields in order, memo, blob.
  static constexpr int kFirstFieldColumn = 2;
  int MemoColumn() const;
  int BlobColumn() const;

  // Statements creating the tables and indexes of an empty database attached as schema.
  std::vector<std::string> CreateSql(std::string_view schema) const;
  // The index names of the NOCASE keys (rebuilt when the folding changes).
  std::vector<std::string> NoCaseIndexes() const;

  // Lines describing fields, memo, blob and keys without prefixes: equal texts, one file.
  const std::string& LayoutText() const { return layoutText_; }

  std::string Sql(const StatementId& id, std::string_view schema) const;
  // Resume segments of a key: its runs of components of one direction, row id included.
  int SegmentCount(int key) const;
  // Every statement on a key with components, for plan checks.
  std::vector<StatementId> KeyStatements(int key) const;

 private:
  struct Run {
    std::vector<int> components;  // indexes into the key's components; -1 is the row id
    bool ascending = true;
  };

  std::string Columns() const;
  std::string From(std::string_view schema, int key) const;
  std::string ComponentTerm(int key, int component) const;  // column with its collation
  std::string Equalities(int key, int count, std::string_view prefix) const;
  std::string OrderBy(int key, bool backward) const;
  std::string SegmentCondition(int key, bool backward, int segment) const;
  std::string KeyRead(std::string_view schema, int key, bool backward,
                      const std::string& condition) const;
  std::string BuildLayoutText() const;

  const FileDeclaration& declaration_;
  std::vector<std::string> columns_;     // quoted field columns, then memo, blob
  std::vector<const char*> collations_;  // per field: of the keys it is a component of
  std::vector<std::vector<Run>> runs_;   // per key, from key 1
  std::string layoutText_;
};

// "name" quoted as an SQL identifier.
std::string QuoteIdentifier(std::string_view name);

// The quoted name of a key's index.
std::string IndexName(const FileDeclaration& file, int key);
// The OPT key's index term. Every query through the key repeats it verbatim: only then
// may SQLite use the partial index.
std::string OptTerm(const FileDeclaration& file, int key, const std::string& qualifier = {});

}  // namespace rt
