// Declarations of indexed data files: process-wide, immutable descriptions kept beside
// their record types (label, prefix, physical name, memo, blob, keys, attributes), checked
// once when made. A malformed declaration is a programming error and throws.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/data/record.h"

namespace rt {

// Key attributes, combined with |. A key without KeyDup is unique.
enum KeyAttribute : unsigned {
  KeyPrimary = 1,  // the file's primary key; unique; at most one
  KeyDup = 2,      // several records may share a value
  KeyOpt = 4,      // records whose components are all 0 or blank are left out
  KeyNoCase = 8,   // text components compare through case folding
  KeyDynamic = 16  // no components, no index, never maintained
};

// File attributes, combined with |.
enum FileAttribute : unsigned {
  FileCreate = 1,  // a missing file is created when first opened
  FileThread = 2   // each thread has its own instance (required)
};

struct KeyComponentSpec {
  std::string_view field;  // the field's label, "STU:LASTNAME"
  bool ascending = true;
};

struct KeySpec {
  std::string_view label;  // "STU:KeyGradYear"
  std::vector<KeyComponentSpec> components;
  unsigned attributes = 0;
};

// What a file declaration is written from; the declaration copies what it keeps.
struct FileSpec {
  std::string_view label{};   // "Students"
  std::string_view prefix{};  // "STU"
  std::string_view name{};    // physical name as written: "STUDENTS", "majors.wxm"
  std::string_view memoLabel{};
  uint32_t memoSize = 0;  // bytes of the memo; with memoLabel
  std::string_view blobLabel{};
  std::vector<KeySpec> keys{};
  unsigned attributes = 0;
};

class DeclarationError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

struct KeyComponent {
  int field = 0;  // record field number, from 1
  bool ascending = true;
  bool text = false;  // a STRING field
};

class KeyDeclaration {
 public:
  const std::string& Label() const { return label_; }          // as declared
  const std::string& BareLabel() const { return bareLabel_; }  // without the prefix
  unsigned Attributes() const { return attributes_; }
  const std::vector<KeyComponent>& Components() const { return components_; }

  bool IsPrimary() const { return (attributes_ & KeyPrimary) != 0; }
  bool IsDynamic() const { return (attributes_ & KeyDynamic) != 0; }
  bool IsUnique() const { return !IsDynamic() && (attributes_ & KeyDup) == 0; }
  bool IsOptional() const { return (attributes_ & KeyOpt) != 0; }
  bool IsNoCase() const { return (attributes_ & KeyNoCase) != 0; }
  // A text component of a NOCASE key.
  bool IgnoresCase(int component) const;

 private:
  friend class FileDeclaration;
  std::string label_;
  std::string bareLabel_;
  unsigned attributes_ = 0;
  std::vector<KeyComponent> components_;
};

class FileSchema;

class FileDeclaration {
 public:
  using RecordFactory = std::function<std::unique_ptr<Record>()>;

  // The declaration of a file whose record type is R (an rt::Record struct).
  template <typename R>
  static FileDeclaration Of(const FileSpec& spec) {
    return FileDeclaration(spec, [] { return std::unique_ptr<Record>(new R()); });
  }

  FileDeclaration(const FileSpec& spec, RecordFactory factory);
  // Fixed in place: its schema and instances refer to it.
  FileDeclaration(const FileDeclaration&) = delete;
  FileDeclaration& operator=(const FileDeclaration&) = delete;
  ~FileDeclaration();

  const std::string& Label() const { return label_; }
  const std::string& Prefix() const { return prefix_; }
  const std::string& Name() const { return name_; }  // as declared
  // The path of the database: the name, with ".WXM" when its last component has no '.'.
  const std::string& Path() const { return path_; }
  unsigned Attributes() const { return attributes_; }

  const Layout& RecordLayout() const { return *layout_; }
  bool HasMemo() const { return memoSize_ > 0; }
  bool HasBlob() const { return !blobLabel_.empty(); }
  const std::string& MemoLabel() const { return memoLabel_; }
  uint32_t MemoSize() const { return memoSize_; }
  const std::string& BlobLabel() const { return blobLabel_; }

  int KeyCount() const { return static_cast<int>(keys_.size()); }
  const KeyDeclaration& Key(int number) const { return keys_[number - 1]; }  // from 1
  int FindKey(std::string_view label) const;                                 // 0 when none

  std::unique_ptr<Record> MakeRecord() const { return factory_(); }
  const FileSchema& Schema() const { return *schema_; }

 private:
  void CheckFields() const;
  void AddKey(const KeySpec& spec);

  std::string label_;
  std::string prefix_;
  std::string name_;
  std::string path_;
  unsigned attributes_ = 0;
  std::string memoLabel_;
  uint32_t memoSize_ = 0;
  std::string blobLabel_;
  std::vector<KeyDeclaration> keys_;
  RecordFactory factory_;
  LayoutPtr layout_;
  std::unique_ptr<const FileSchema> schema_;
};

// A label without its prefix: "STU:NUMBER" -> "NUMBER".
std::string_view BareLabel(std::string_view label);
// A physical name as the database path: ".WXM" added when the last component has no '.'.
std::string DataFilePath(std::string_view name);

}  // namespace rt
