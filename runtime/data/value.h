// Values of the runtime's field kinds: their storage, one set of conversion and
// comparison rules, references to variables and ANY slots. Records and queues read and
// write every field through these.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <variant>

namespace rt {

// Field kinds. DATE is a day number and TIME hundredths since midnight + 1; both are
// held and converted like LONG.
enum class Kind : uint8_t {
  Byte,       // u8
  Short,      // i16
  UShort,     // u16
  Long,       // i32
  ULong,      // u32
  Real,       // double
  Decimal,    // exact: value x 10^-scale in 64 bits, precision <= 18
  String,     // size bytes, blank padded
  CString,    // up to size - 1 bytes, NUL terminated, unpadded
  Date,       // i32
  Time,       // i32
  Memo,       // up to size bytes of text (0: unlimited)
  Blob,       // bytes
  Any,        // an AnySlot
  Reference,  // a non-owning pointer to an object or queue
};

// A field's kind with its size (texts: bytes), precision and scale (DECIMAL).
struct FieldType {
  Kind kind = Kind::Long;
  uint32_t size = 0;
  uint8_t precision = 0;
  uint8_t scale = 0;

  friend bool operator==(const FieldType&, const FieldType&) = default;
};

FieldType DecimalType(int precision, int scale);  // precision clamped to 1..18, scale to 0..p
FieldType TextType(Kind kind, uint32_t size);     // STRING, CSTRING, MEMO
FieldType SimpleType(Kind kind);                  // numbers, DATE, TIME, BLOB, ANY, references

// Bytes and alignment a variable of the type occupies in a record.
std::size_t StorageSize(const FieldType& type);
std::size_t StorageAlign(const FieldType& type);

// A value as read, without ownership: text views point into the variable or entry
// read from and stay valid until that changes.
struct Cell {
  enum class Form : uint8_t { Empty, Integer, Real, Decimal, Text, Pointer };
  Form form = Form::Empty;
  uint8_t scale = 0;    // Decimal
  int64_t integer = 0;  // Integer, Decimal (scaled)
  double real = 0;
  std::string_view text;
  const void* pointer = nullptr;

  // Inline: every field read makes one.
  static Cell OfInteger(int64_t value) {
    Cell cell;
    cell.form = Form::Integer;
    cell.integer = value;
    return cell;
  }
  static Cell OfReal(double value) {
    Cell cell;
    cell.form = Form::Real;
    cell.real = value;
    return cell;
  }
  static Cell OfDecimal(int64_t scaled, int scale);
  static Cell OfText(std::string_view text) {
    Cell cell;
    cell.form = Form::Text;
    cell.text = text;
    return cell;
  }
  static Cell OfPointer(const void* pointer) {
    Cell cell;
    cell.form = Form::Pointer;
    cell.pointer = pointer;
    return cell;
  }
};

// Conversions of a read value (D2's rules; texts read their leading number).
int64_t AsInteger(const Cell& cell);  // truncated toward zero, saturated to 64 bits
double AsReal(const Cell& cell);
int64_t AsScaled(const Cell& cell, int scale, int64_t limit);  // half away from zero
std::string AsText(const Cell& cell);  // plain decimal for numbers; "" for pointers

// Numbers by value across kinds, texts byte-wise with trailing blanks ignored, a number
// against a text as texts; an empty value is 0 against numbers and "" against texts.
int Compare(const Cell& a, const Cell& b);
// The same with texts compared through simple case folding.
int CompareNoCase(const Cell& a, const Cell& b);

bool UfoIsString(const Cell& cell);
bool UfoIsTrue(const Cell& cell);  // not blank, not zero, not null

// An owned value: what an ANY slot holds.
class Value {
 public:
  Value() = default;
  explicit Value(const Cell& cell);
  Cell View() const;
  bool IsEmpty() const { return cell_.form == Cell::Form::Empty; }

 private:
  Cell cell_;  // its text view is unused; text_ holds the text
  std::string text_;
};

class AnySlot;

// A reference to a variable of a known type: a field of a record, a member, an ANY
// slot. A null reference reads as 0 or blank and ignores writes.
class ValueRef {
 public:
  ValueRef() = default;
  ValueRef(const FieldType& type, void* data) : type_(type), data_(data) {}

  bool IsNull() const { return data_ == nullptr; }
  const FieldType& Type() const { return type_; }
  void* Data() const { return data_; }

  Cell Read() const;
  int64_t Integer() const { return AsInteger(Read()); }
  double Real() const { return AsReal(Read()); }
  // The value as a whole number, as its REAL cut to 32 bits gives it; a BYTE, SHORT, USHORT
  // or LONG, whose numbers a REAL holds exactly, read straight from its storage (a tree
  // reads its rows' node fields this way several times per node). 0 for a null reference.
  int32_t Whole() const {
    if (data_ != nullptr) {
      switch (type_.kind) {
        case Kind::Byte:
          return *static_cast<const uint8_t*>(data_);
        case Kind::Short:
          return Stored<int16_t>();
        case Kind::UShort:
          return Stored<uint16_t>();
        case Kind::Long:
          return Stored<int32_t>();
        default:
          break;
      }
    }
    return static_cast<int32_t>(std::trunc(Real()));
  }
  int64_t Scaled(int scale) const;  // DECIMAL with that scale, saturated to 18 digits
  std::string Text() const { return AsText(Read()); }

  // Converted to the variable's type. An integer into a LONG, the write that fills rows,
  // keeps its low 32 bits inline.
  void Assign(const Cell& value) const {
    if (type_.kind == Kind::Long && value.form == Cell::Form::Integer && data_ != nullptr) {
      StoreLong(value.integer);
      return;
    }
    Convert(value);
  }
  // The same for an integer, without a cell made for it (rows write many attribute fields).
  void AssignInteger(int64_t value) const {
    if (type_.kind == Kind::Long && data_ != nullptr) {
      StoreLong(value);
      return;
    }
    ConvertInteger(value);
  }
  void Assign(const ValueRef& other) const { Assign(other.Read()); }
  void Clear() const;  // 0, blanks, empty; a referring ANY clears its variable
  void SetLowest() const;
  void SetHighest() const;

  // The variable's own storage replaced by a copy of another of the same type: ANY
  // slots copy their state (owned value or reference), everything else its value.
  void CopyFrom(const ValueRef& other) const;
  // Storage back to its cleared state: an ANY slot is emptied, nothing outside touched. A
  // LONG, most of a row's fields, inline.
  void Reset() const {
    if (type_.kind == Kind::Long && data_ != nullptr) {
      std::memset(data_, 0, sizeof(int32_t));
      return;
    }
    ResetStorage();
  }

  friend bool operator==(const ValueRef& a, const ValueRef& b) { return a.data_ == b.data_; }

 private:
  void Convert(const Cell& value) const;
  void ConvertInteger(int64_t value) const;
  void ResetStorage() const;
  template <typename T>
  T Stored() const {
    T value;
    std::memcpy(&value, data_, sizeof value);
    return value;
  }
  void StoreLong(int64_t value) const {
    const auto low = static_cast<int32_t>(static_cast<uint64_t>(value));
    std::memcpy(data_, &low, sizeof low);
  }

  FieldType type_;
  void* data_ = nullptr;
};

// An ANY slot: empty, owning a value, or referring to a variable. Assigning to a
// referring slot writes through; otherwise the slot owns a copy. Referring and emptying
// are explicit. Copies copy owned values and keep references.
class AnySlot {
 public:
  bool IsEmpty() const { return std::holds_alternative<std::monostate>(state_); }
  bool IsReference() const { return std::holds_alternative<ValueRef>(state_); }

  void Refer(const ValueRef& variable);  // a null reference empties the slot
  void Empty() { state_ = std::monostate{}; }
  void Own(const Cell& value) { state_ = Value(value); }
  void Assign(const Cell& value);
  Cell Read() const;
  ValueRef Target() const;  // the variable referred to, null otherwise

 private:
  std::variant<std::monostate, Value, ValueRef> state_;
};

}  // namespace rt
