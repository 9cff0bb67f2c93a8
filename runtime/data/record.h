// Records and their layouts: the fields of a file record, a queue's buffer or a group,
// reached by number (from 1), by label (case-insensitive) and, in a struct, by member.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "runtime/data/value.h"

namespace rt {

class FieldBase;

struct FieldDesc {
  std::string label;  // "STU:LASTNAME", "DDOF4:1" or empty
  FieldType type;
};

// The fields of a record type, numbered from 1.
class Layout {
 public:
  Layout() = default;
  explicit Layout(std::vector<FieldDesc> fields);

  int Count() const { return static_cast<int>(fields_.size()); }
  const FieldDesc& Field(int number) const { return fields_[number - 1]; }  // 1..Count
  // The number of the field with that label, ASCII case ignored; 0 when none.
  int Find(std::string_view label) const;
  // Same kinds and sizes field by field: whole records copy between such layouts.
  bool SameShape(const Layout& other) const;
  // The bytes a whole-record copy moves for field n as they are; 0 for MEMO, BLOB and
  // ANY, which copy as the objects they hold.
  std::size_t CopyBytes(int number) const { return copyBytes_[number - 1]; }

 private:
  // Labels hashed and compared with ASCII case ignored, so a lookup builds no string.
  struct LabelHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view label) const noexcept;
  };
  struct LabelEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept;
  };

  std::vector<FieldDesc> fields_;
  std::vector<uint32_t> copyBytes_;
  std::unordered_map<std::string, int, LabelHash, LabelEqual> byLabel_;  // -> first number
};

using LayoutPtr = std::shared_ptr<const Layout>;

// A label with its ASCII letters upper-cased: the form in which labels compare.
std::string UpperLabel(std::string_view label);

// A record: a struct whose rt:: members register in declaration order, or a
// DynamicRecord made from a layout. Copying a record copies values, never registrations.
class Record {
 public:
  virtual ~Record();

  // Built once per struct type, on first use.
  const LayoutPtr& GetLayout() const;
  int Count() const { return static_cast<int>(fields_.size()); }
  // Field n; a null reference for 0 or beyond the last field.
  ValueRef Field(int number) const {
    return number < 1 || number > Count() ? ValueRef() : fields_[number - 1].ref;
  }
  ValueRef Field(std::string_view label) const;  // null for an unknown label
  // Integers into fields first, first + 1 ... as AssignInteger writes each, without a
  // reference made per field; numbers outside the record are left out.
  void AssignIntegers(int first, std::span<const int64_t> values) const {
    // Read once: a store through a field could, for all the compiler knows, move them.
    const Registration* const fields = fields_.data();
    const int count = Count();
    for (std::size_t k = 0; k < values.size(); ++k) {
      const int number = first + static_cast<int>(k);
      if (number >= 1 && number <= count) fields[number - 1].ref.AssignInteger(values[k]);
    }
  }
  // The number of a member of this record; 0 when it is not one.
  int FieldNumber(const FieldBase& member) const;

  // Numbers 0, texts blank, memos empty, ANY slots emptied (nothing outside is touched).
  void Clear();
  // Whole-record copy between records of one shape; across shapes nothing changes and
  // the error is DifferentLayouts. Sets the error state either way.
  bool CopyFrom(const Record& other);
  // Field by field by value (texts ignoring trailing blanks); false across shapes.
  bool Equals(const Record& other) const;

 protected:
  Record() = default;
  explicit Record(LayoutPtr layout) : layout_(std::move(layout)) {}
  Record(const Record& other);
  // Members assign their own values; registrations stay.
  Record& operator=(const Record&) { return *this; }

  void Register(const FieldBase* member, const ValueRef& ref, std::string_view label);

 private:
  friend class FieldBase;
  struct Registration {
    const FieldBase* member;
    ValueRef ref;
    std::string_view label;
  };

  // A member being copy-constructed finds its new record through the copy in progress.
  static void AdoptCopy(const FieldBase* member, const FieldBase& from, const ValueRef& ref);

  // Clear's work, planned once every member has registered (a record's registrations only
  // grow, and keep their storage): the storage of numbers, dates, times and references,
  // whose cleared value is all zero bytes, zeroed and STRING storage blanked in place, every
  // other field reset through its reference. A copy plans its own.
  struct ClearPlan {
    std::size_t fields = 0;                        // the registrations planned for
    std::vector<void*> longs;                      // four bytes each
    std::vector<std::pair<void*, uint8_t>> zeros;  // one, two or eight bytes
    std::vector<std::pair<void*, uint32_t>> strings;
    std::vector<ValueRef> others;
  };
  void PlanClear();

  std::vector<Registration> fields_;
  mutable LayoutPtr layout_;
  const Record* copySource_ = nullptr;
  ClearPlan clearPlan_;
};

// A record made at run time from a layout (a queue's own buffer).
class DynamicRecord : public Record {
 public:
  explicit DynamicRecord(LayoutPtr layout);
  DynamicRecord(const DynamicRecord& other);
  DynamicRecord& operator=(const DynamicRecord& other);
  ~DynamicRecord() override;

 private:
  void Build();

  std::unique_ptr<std::max_align_t[]> storage_;
};

}  // namespace rt
