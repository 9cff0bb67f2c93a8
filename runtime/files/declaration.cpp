/*
 * Builds and checks file declarations. The constructor copies the spec and refuses bad input by
 * throwing DeclarationError. It then takes the record layout from a record the factory makes,
 * checks the fields, adds the keys in order and builds the FileSchema last, from the finished
 * declaration. Key numbers are positions in keys_, counted from 1, and labels are compared
 * upper-cased.
 */
#include "runtime/files/declaration.h"

#include <set>

#include "runtime/files/schema.h"
#include "runtime/text/text.h"

namespace rt {
namespace {

[[noreturn]] void Refuse(const std::string& file, const std::string& reason) {
  throw DeclarationError("file " + file + ": " + reason);
}

}  // namespace

// Keeps everything after the first colon, so "A:B:C" gives "B:C"; a label without a colon is
// returned whole.
std::string_view BareLabel(std::string_view label) {
  const std::size_t colon = label.find(':');
  return colon == std::string_view::npos ? label : label.substr(colon + 1);
}

std::string DataFilePath(std::string_view name) {
  std::string path = FileName(name);
  // Only the part after the last '/' decides: "data.old/STUDENTS" gets ".WXM", while "majors.wxm"
  // stays as it is.
  const std::size_t slash = path.find_last_of('/');
  const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  if (path.find('.', start) == std::string::npos) path += ".WXM";
  return path;
}

bool KeyDeclaration::IgnoresCase(int component) const {
  // Component numbers count from 1.
  return IsNoCase() && components_[component - 1].text;
}

FileDeclaration::FileDeclaration(const FileSpec& spec, RecordFactory factory)
    : label_(spec.label),
      prefix_(spec.prefix),
      name_(spec.name),
      path_(DataFilePath(spec.name)),
      attributes_(spec.attributes),
      memoLabel_(spec.memoLabel),
      memoSize_(spec.memoLabel.empty() ? 0 : spec.memoSize),
      blobLabel_(spec.blobLabel),
      factory_(std::move(factory)) {
  if (label_.empty() || name_.empty()) Refuse(label_, "a file needs a label and a name");
  if ((attributes_ & FileThread) == 0) Refuse(label_, "every file must be THREAD");
  // memoSize_ is already 0 when there is no memo label, so a size given without a label is
  // dropped, not refused.
  if (!memoLabel_.empty() && memoSize_ == 0) Refuse(label_, "a memo needs a size");
  // The layout comes from a record the factory makes, so the factory must work before any field
  // can be checked.
  layout_ = factory_()->GetLayout();
  CheckFields();
  for (const KeySpec& key : spec.keys)
    AddKey(key);
  // Made last, because the schema is built from this declaration and needs its layout and keys.
  schema_ = std::make_unique<FileSchema>(*this);
}

FileDeclaration::~FileDeclaration() = default;

int FileDeclaration::FindKey(std::string_view label) const {
  const std::string wanted = UpperLabel(label);
  for (int n = 1; n <= KeyCount(); ++n) {
    // Compares full labels, prefix included, without regard to case.
    if (UpperLabel(keys_[n - 1].label_) == wanted) return n;
  }
  return 0;
}

// Column names are the labels without prefix, next to id, version, memo and blob.
void FileDeclaration::CheckFields() const {
  // Seeded with the row's own columns and SQLite's rowid aliases, so no field may take these
  // names; a field "STU:ID" is refused.
  std::set<std::string> names{"ID", "VERSION", "ROWID", "OID", "_ROWID_"};
  const auto claim = [&](std::string_view label) {
    if (BareLabel(label).empty()) Refuse(label_, "a field without a label");
    if (!names.insert(UpperLabel(BareLabel(label))).second) {
      Refuse(label_, "two fields named " + std::string(BareLabel(label)) + " or a reserved name");
    }
  };
  for (int n = 1; n <= layout_->Count(); ++n) {
    const FieldDesc& field = layout_->Field(n);
    const Kind kind = field.type.kind;
    if (kind != Kind::Long && kind != Kind::Short && kind != Kind::String) {
      Refuse(label_, "field " + field.label + " is not LONG, SHORT or STRING");
    }
    claim(field.label);
  }
  // Memo and blob become columns too, so they share one name space with the fields.
  if (!memoLabel_.empty()) claim(memoLabel_);
  if (!blobLabel_.empty()) claim(blobLabel_);
}

void FileDeclaration::AddKey(const KeySpec& spec) {
  KeyDeclaration key;
  key.label_ = spec.label;
  key.bareLabel_ = BareLabel(spec.label);
  key.attributes_ = spec.attributes;
  if (key.bareLabel_.empty()) Refuse(label_, "a key without a label");
  // Only keys added so far are searched, so the order of spec.keys decides which of two duplicates
  // is reported.
  if (FindKey(spec.label) != 0) Refuse(label_, "two keys labelled " + key.label_);
  for (const KeyDeclaration& other : keys_) {
    // Bare labels clash even under different prefixes, as "STU:K" and "X:k" do.
    if (UpperLabel(other.bareLabel_) == UpperLabel(key.bareLabel_)) {
      Refuse(label_, "two keys labelled " + key.bareLabel_);
    }
    if (other.IsPrimary() && key.IsPrimary()) Refuse(label_, "two PRIMARY keys");
  }
  if (key.IsPrimary() && (spec.attributes & (KeyDup | KeyDynamic)) != 0) {
    Refuse(label_, "PRIMARY key " + key.label_ + " must be unique");
  }
  // A dynamic key must have no components, and every other key needs at least one.
  if (key.IsDynamic() != spec.components.empty()) {
    Refuse(label_, "key " + key.label_ + ": only a dynamic key has no components");
  }
  for (const KeyComponentSpec& component : spec.components) {
    // Find gives 0 when the label names no field.
    const int field = layout_->Find(component.field);
    if (field == 0) {
      Refuse(label_, "key " + key.label_ + ": " + std::string(component.field) + " is no field");
    }
    const bool text = layout_->Field(field).type.kind == Kind::String;
    key.components_.push_back({field, component.ascending, text});
  }
  keys_.push_back(std::move(key));
}

}  // namespace rt
