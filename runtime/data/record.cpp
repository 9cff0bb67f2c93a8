/*
 * Keeps the field registrations of records and the layouts built from them. A struct record's
 * members register through FieldBase's constructor, and GetLayout turns those registrations into a
 * Layout shared by every record of that type, whose label map ignores ASCII case. A copied record
 * gets its members through a thread-local pointer that AdoptCopy follows as each member is copied.
 * DynamicRecord places, constructs and destroys its field storage itself from a given layout.
 */
#include "runtime/data/record.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <typeindex>

#include "runtime/data/error.h"
#include "runtime/data/fields.h"

namespace rt {
namespace {

// The record whose members are being copy-constructed on this thread.
thread_local Record* recordBeingCopied = nullptr;

// The common widths copied as one move instead of a call.
void CopyStorage(void* target, const void* source, std::size_t bytes) {
  switch (bytes) {
    case 1:
      std::memcpy(target, source, 1);
      break;
    case 2:
      std::memcpy(target, source, 2);
      break;
    case 4:
      std::memcpy(target, source, 4);
      break;
    case 8:
      std::memcpy(target, source, 8);
      break;
    default:
      std::memcpy(target, source, bytes);
      break;
  }
}

char AsciiUpper(char c) {
  // Only a to z change, so bytes outside ASCII never affect how labels compare.
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::size_t AlignUp(std::size_t offset, std::size_t align) {
  // Offset 5 with align 4 gives (5 + 3) / 4 * 4 = 8, and offset 8 stays 8.
  return (offset + align - 1) / align * align;
}

}  // namespace

std::string UpperLabel(std::string_view label) {
  std::string upper(label);
  std::transform(upper.begin(), upper.end(), upper.begin(), AsciiUpper);
  return upper;
}

Layout::Layout(std::vector<FieldDesc> fields) : fields_(std::move(fields)) {
  copyBytes_.reserve(fields_.size());
  for (int n = 1; n <= Count(); ++n) {
    const FieldDesc& field = fields_[n - 1];
    // Unlabelled fields never enter the map. When labels repeat, case ignored, emplace keeps the
    // first number and drops the later ones.
    if (!field.label.empty()) byLabel_.emplace(field.label, n);
    const Kind kind = field.type.kind;
    // MEMO and BLOB hold a std::string and ANY holds an AnySlot, which copy as objects, so they
    // get 0. A STRING of size 20 gets 20.
    const bool object = kind == Kind::Memo || kind == Kind::Blob || kind == Kind::Any;
    copyBytes_.push_back(object ? 0 : static_cast<uint32_t>(StorageSize(field.type)));
  }
}

std::size_t Layout::LabelHash::operator()(std::string_view label) const noexcept {
  uint64_t hash = 0xcbf29ce484222325ULL;  // FNV-1a
  for (const char c : label) {
    // Hashing the upper-cased byte makes labels that differ only in ASCII case hash alike, as
    // LabelEqual requires of keys it finds equal.
    hash ^= static_cast<unsigned char>(AsciiUpper(c));
    hash *= 0x100000001b3ULL;
  }
  return static_cast<std::size_t>(hash);
}

bool Layout::LabelEqual::operator()(std::string_view a, std::string_view b) const noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

int Layout::Find(std::string_view label) const {
  const auto found = byLabel_.find(label);
  return found == byLabel_.end() ? 0 : found->second;
}

bool Layout::SameShape(const Layout& other) const {
  // Labels are ignored: only the types, field by field in order, must be equal.
  if (Count() != other.Count()) return false;
  for (int n = 1; n <= Count(); ++n) {
    if (!(Field(n).type == other.Field(n).type)) return false;
  }
  return true;
}

Record::~Record() {
  // A record destroyed before all its members were adopted stops being the copy target, so
  // AdoptCopy cannot reach freed memory.
  if (recordBeingCopied == this) recordBeingCopied = nullptr;
}

Record::Record(const Record& other) : layout_(other.layout_), copySource_(&other) {
  fields_.reserve(other.fields_.size());
  // The copy starts with no registrations. The derived members, copied after this base, append
  // themselves through AdoptCopy. A source with none leaves nothing to adopt.
  recordBeingCopied = other.fields_.empty() ? nullptr : this;
}

void Record::AdoptCopy(const FieldBase* member, const FieldBase& from, const ValueRef& ref) {
  Record* record = recordBeingCopied;
  if (record == nullptr || record->copySource_ == nullptr) return;
  const auto& sourceFields = record->copySource_->fields_;
  const std::size_t next = record->fields_.size();
  // Members are matched by position: only a copy of the source's next registration is taken.
  if (next >= sourceFields.size() || sourceFields[next].member != &from) return;
  record->fields_.push_back({member, ref, sourceFields[next].label});
  // The copy is complete once the counts match. Clearing both pointers keeps later field copies on
  // this thread from attaching to this record.
  if (record->fields_.size() == sourceFields.size()) {
    record->copySource_ = nullptr;
    recordBeingCopied = nullptr;
  }
}

void Record::Register(const FieldBase* member, const ValueRef& ref, std::string_view label) {
  fields_.push_back({member, ref, label});
}

const LayoutPtr& Record::GetLayout() const {
  if (layout_) return layout_;
  static std::mutex mutex;
  static std::map<std::type_index, LayoutPtr> byType;
  const std::lock_guard lock(mutex);
  // The map is keyed by dynamic type, so every record of one struct type shares the layout built
  // from whichever record asks first. That record must have all its members registered by then.
  LayoutPtr& shared = byType[std::type_index(typeid(*this))];
  if (!shared) {
    std::vector<FieldDesc> fields;
    fields.reserve(fields_.size());
    for (const Registration& field : fields_) {
      fields.push_back({std::string(field.label), field.ref.Type()});
    }
    shared = std::make_shared<const Layout>(std::move(fields));
  }
  layout_ = shared;
  return layout_;
}

ValueRef Record::Field(std::string_view label) const {
  // Find gives 0 for an unknown label, which Field(int) turns into a null reference.
  return Field(GetLayout()->Find(label));
}

int Record::FieldNumber(const FieldBase& member) const {
  for (int n = 1; n <= Count(); ++n) {
    if (fields_[n - 1].member == &member) return n;
  }
  return 0;
}

void Record::Clear() {
  // A Clear run before every member has registered is planned again on a later call, since the
  // count then differs.
  if (clearPlan_.fields != fields_.size()) PlanClear();
  for (void* data : clearPlan_.longs)
    std::memset(data, 0, sizeof(int32_t));
  for (const auto& [data, size] : clearPlan_.zeros) {
    // REAL, DECIMAL and eight-byte references all take eight bytes, so the default writes eight.
    // BYTE writes one, and SHORT or USHORT two.
    switch (size) {
      case 1:
        std::memset(data, 0, 1);
        break;
      case 2:
        std::memset(data, 0, 2);
        break;
      default:
        std::memset(data, 0, 8);
        break;
    }
  }
  for (const auto& [data, size] : clearPlan_.strings)
    std::memset(data, ' ', size);
  for (const ValueRef& ref : clearPlan_.others)
    ref.Reset();
}

// As ValueRef::Reset does each field.
void Record::PlanClear() {
  clearPlan_ = {};
  clearPlan_.fields = fields_.size();
  for (const Registration& field : fields_) {
    const ValueRef& ref = field.ref;
    // A null reference has no storage and is left out of every list.
    if (ref.IsNull()) continue;
    const Kind kind = ref.Type().kind;
    const std::size_t bytes = StorageSize(ref.Type());
    if (kind == Kind::Long || kind == Kind::ULong || kind == Kind::Date || kind == Kind::Time) {
      clearPlan_.longs.push_back(ref.Data());
    } else if (kind == Kind::Byte || kind == Kind::Short || kind == Kind::UShort ||
               kind == Kind::Real || kind == Kind::Decimal ||
               (kind == Kind::Reference && bytes == 8)) {
      clearPlan_.zeros.emplace_back(ref.Data(), static_cast<uint8_t>(bytes));
    } else if (ref.Type().kind == Kind::String) {
      clearPlan_.strings.emplace_back(ref.Data(), ref.Type().size);
    } else {
      // CSTRING, MEMO, BLOB, ANY and references that are not eight bytes wide go through Reset.
      clearPlan_.others.push_back(ref);
    }
  }
}

bool Record::CopyFrom(const Record& other) {
  const Layout& layout = *GetLayout();
  const Layout& from = *other.GetLayout();
  if (&layout != &from && !layout.SameShape(from)) {
    SetError(DifferentLayouts);
    return false;
  }
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    const ValueRef& target = fields_[i].ref;
    const ValueRef& source = other.fields_[i].ref;
    const std::size_t bytes = layout.CopyBytes(static_cast<int>(i) + 1);
    // A 0 marks fields that copy as objects through ValueRef::CopyFrom. The rest copy raw, and the
    // copy is skipped when both refer to the same storage, as when a record is copied onto itself.
    if (bytes == 0) {
      target.CopyFrom(source);
    } else if (target.Data() != source.Data()) {
      CopyStorage(target.Data(), source.Data(), bytes);
    }
  }
  ClearError();
  return true;
}

bool Record::Equals(const Record& other) const {
  if (!GetLayout()->SameShape(*other.GetLayout())) return false;
  for (int n = 1; n <= Count(); ++n) {
    if (Compare(Field(n).Read(), other.Field(n).Read()) != 0) return false;
  }
  return true;
}

FieldBase::FieldBase(Record* owner, std::string_view label, const FieldType& type, void* data)
    : type_(type), data_(data) {
  if (owner != nullptr) owner->Register(this, Ref(), label);
}

FieldBase::FieldBase(const FieldBase& other, void* data) : type_(other.type_), data_(data) {
  Record::AdoptCopy(this, other, Ref());
}

DynamicRecord::DynamicRecord(LayoutPtr layout) : Record(std::move(layout)) {
  Build();
}

// Builds its own storage before copying values, so the two records never share fields.
DynamicRecord::DynamicRecord(const DynamicRecord& other) : Record(other.GetLayout()) {
  Build();
  CopyFrom(other);
}

DynamicRecord& DynamicRecord::operator=(const DynamicRecord& other) {
  CopyFrom(other);
  return *this;
}

void DynamicRecord::Build() {
  const Layout& layout = *GetLayout();
  std::vector<std::size_t> offsets;
  std::size_t size = 0;
  for (int n = 1; n <= layout.Count(); ++n) {
    const FieldType& type = layout.Field(n).type;
    // Each field starts at the next multiple of its alignment. A BYTE at 0 followed by a LONG puts
    // the LONG at 4 and the size at 8.
    size = AlignUp(size, StorageAlign(type));
    offsets.push_back(size);
    size += StorageSize(type);
  }
  // With 16-byte units, 17 bytes need (17 + 15) / 16 = 2 units.
  const std::size_t units = (size + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t);
  // Allocates at least one unit even for an empty layout. The storage is value-initialised, so
  // every byte starts zero.
  storage_.reset(new std::max_align_t[std::max<std::size_t>(units, 1)]());
  char* base = reinterpret_cast<char*>(storage_.get());
  for (int n = 1; n <= layout.Count(); ++n) {
    const FieldDesc& field = layout.Field(n);
    void* data = base + offsets[n - 1];
    if (field.type.kind == Kind::Memo || field.type.kind == Kind::Blob) {
      data = new (data) std::string();
    } else if (field.type.kind == Kind::Any) {
      data = new (data) AnySlot();
    }
    Register(nullptr, ValueRef(field.type, data), field.label);
  }
  // Clear then gives each field its cleared value, turning zero-filled STRING storage into blanks.
  Clear();
}

DynamicRecord::~DynamicRecord() {
  // Only the objects that Build placed need destroying; storage_ releases the bytes afterwards.
  for (int n = 1; n <= Count(); ++n) {
    const ValueRef field = Field(n);
    if (field.Type().kind == Kind::Memo || field.Type().kind == Kind::Blob) {
      static_cast<std::string*>(field.Data())->~basic_string();
    } else if (field.Type().kind == Kind::Any) {
      static_cast<AnySlot*>(field.Data())->~AnySlot();
    }
  }
}

}  // namespace rt
