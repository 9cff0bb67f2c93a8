/*
 * Moves values between field storage and Cells, and orders Cells. ValueRef::Read turns a field's
 * bytes into a Cell according to its FieldType, and Convert writes one back through AsInteger,
 * AsReal, AsScaled or AsText. StorageSize and StorageAlign fix each kind's footprint for record
 * layouts. Comparison brings numbers to one exact scale when neither is REAL, and falls back to
 * text when a side is neither numeric nor empty. An AnySlot holds nothing, an owned Value or a
 * ValueRef, and forwards reads and writes to the field it refers to.
 */
#include "runtime/data/value.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <limits>
#include <string>

#include "runtime/text/number.h"
#include "runtime/text/text.h"

namespace rt {
namespace {

// DECIMAL precision and Cell scales never exceed this, and 10^18 - 1 still fits int64_t.
constexpr int kMaxPrecision = 18;

// A GCC and Clang extension, used so that cross-multiplied numbers cannot overflow.
__extension__ typedef __int128 Wide;

int64_t PowerOfTen(int exponent) {
  int64_t result = 1;
  for (int i = 0; i < exponent; ++i)
    result *= 10;
  return result;
}

// The magnitude is taken in unsigned arithmetic so INT64_MIN negates without overflow, and zero
// leaves the digits empty. For example, 1234 at scale 2 gives digits 1234 and exponent -2.
NumberText IntegerNumber(int64_t value, int scale) {
  NumberText number;
  number.negative = value < 0;
  const uint64_t magnitude =
      value < 0 ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  if (magnitude != 0) number.digits = std::to_string(magnitude);
  number.exponent = -scale;
  return number;
}

// For example, 1234 at scale 2 becomes 1234.0 / 100.0 = 12.34. Numbers outside plus or minus 2^53
// convert through ToReal on their digits.
double DecimalToReal(int64_t scaled, int scale) {
  constexpr int64_t kExact = int64_t{1} << 53;
  // Both operands exact, so the quotient is correctly rounded.
  if (scaled > -kExact && scaled < kExact && scale <= 22) {
    return static_cast<double>(scaled) / static_cast<double>(PowerOfTen(scale));
  }
  return ToReal(IntegerNumber(scaled, scale));
}

bool IsNumeric(Cell::Form form) {
  return form == Cell::Form::Integer || form == Cell::Form::Real || form == Cell::Form::Decimal ||
         form == Cell::Form::Pointer;
}

template <typename T>
int Order(T a, T b) {
  // Uses only <, so it serves __int128 and long double alike; a NaN orders equal to anything.
  return a < b ? -1 : (b < a ? 1 : 0);
}

int CompareNumbers(const Cell& a, const Cell& b) {
  if (a.form == Cell::Form::Integer && b.form == Cell::Form::Integer) {
    return Order(a.integer, b.integer);
  }
  const bool exactA = a.form != Cell::Form::Real;
  const bool exactB = b.form != Cell::Form::Real;
  if (exactA && exactB) {
    // Scales are at most 18, so both sides fit 128 bits once brought to one scale.
    const int scaleA = a.form == Cell::Form::Decimal ? a.scale : 0;
    const int scaleB = b.form == Cell::Form::Decimal ? b.scale : 0;
    const int64_t intA = a.form == Cell::Form::Pointer ? AsInteger(a) : a.integer;
    const int64_t intB = b.form == Cell::Form::Pointer ? AsInteger(b) : b.integer;
    // Cross-multiplying keeps the comparison exact. For example, 1.5 held as 15 at scale 1 against
    // integer 2 compares 15 * 1 with 2 * 10, giving -1.
    const Wide left = static_cast<Wide>(intA) * PowerOfTen(scaleB);
    const Wide right = static_cast<Wide>(intB) * PowerOfTen(scaleA);
    return Order(left, right);
  }
  // A REAL on either side makes the comparison approximate, done in long double.
  const auto wide = [](const Cell& cell) -> long double {
    if (cell.form == Cell::Form::Real) return cell.real;
    if (cell.form == Cell::Form::Decimal) {
      return static_cast<long double>(cell.integer) / PowerOfTen(cell.scale);
    }
    return static_cast<long double>(AsInteger(cell));
  };
  return Order(wide(a), wide(b));
}

using TextCompare = int (*)(std::string_view, std::string_view);

int CompareWith(const Cell& a, const Cell& b, TextCompare compareTexts) {
  const bool emptyA = a.form == Cell::Form::Empty;
  const bool emptyB = b.form == Cell::Form::Empty;
  // Empty beside a number counts as 0. When either side is text or another non-numeric form, both
  // sides go through AsText and compare with the given function.
  if ((IsNumeric(a.form) || emptyA) && (IsNumeric(b.form) || emptyB)) {
    return CompareNumbers(emptyA ? Cell::OfInteger(0) : a, emptyB ? Cell::OfInteger(0) : b);
  }
  if (a.form == Cell::Form::Text && b.form == Cell::Form::Text) {
    return compareTexts(a.text, b.text);
  }
  return compareTexts(AsText(a), AsText(b));
}

template <typename T>
T& At(void* data) {
  return *static_cast<T*>(data);
}

// Storing 300 into a BYTE keeps 44, and storing -1 into a USHORT keeps 65535.
template <typename T>
T Narrow(int64_t value) {
  // Narrowing keeps the low bits, as an integer assignment does.
  return static_cast<T>(static_cast<uint64_t>(value));
}

void StoreText(const FieldType& type, void* data, std::string_view text) {
  char* target = static_cast<char*>(data);
  // STRING pads with blanks to its full size. CSTRING keeps one byte for the terminator, so a
  // size-0 CSTRING stores nothing.
  if (type.kind == Kind::String) {
    const std::size_t fit = FitBytes(text, type.size);
    // Uses memmove because the text may be a view of this same storage, as the field's own Read
    // gives.
    std::memmove(target, text.data(), fit);
    std::memset(target + fit, ' ', type.size - fit);
    return;
  }
  // CSTRING
  const std::size_t fit = type.size == 0 ? 0 : FitBytes(text, type.size - 1);
  std::memmove(target, text.data(), fit);
  if (type.size != 0) target[fit] = '\0';
}

void StoreMemo(const FieldType& type, std::string& target, std::string_view text) {
  // Size 0 means the memo keeps the whole text.
  const std::size_t fit = type.size == 0 ? text.size() : FitBytes(text, type.size);
  target.assign(text.substr(0, fit));
}

void StoreInteger(Kind kind, void* data, int64_t value) {
  switch (kind) {
    case Kind::Byte:
      At<uint8_t>(data) = Narrow<uint8_t>(value);
      break;
    case Kind::Short:
      At<int16_t>(data) = Narrow<int16_t>(value);
      break;
    case Kind::UShort:
      At<uint16_t>(data) = Narrow<uint16_t>(value);
      break;
    case Kind::ULong:
      At<uint32_t>(data) = Narrow<uint32_t>(value);
      break;
    default:  // LONG, DATE, TIME
      At<int32_t>(data) = Narrow<int32_t>(value);
      break;
  }
}

int64_t DecimalLimit(const FieldType& type) {
  // Precision 5 gives 99999.
  return PowerOfTen(type.precision) - 1;
}

void StoreLimit(const FieldType& type, void* data, bool highest) {
  switch (type.kind) {
    case Kind::Byte:
      At<uint8_t>(data) = highest ? UINT8_MAX : 0;
      break;
    case Kind::Short:
      At<int16_t>(data) = highest ? INT16_MAX : INT16_MIN;
      break;
    case Kind::UShort:
      At<uint16_t>(data) = highest ? UINT16_MAX : 0;
      break;
    case Kind::ULong:
      At<uint32_t>(data) = highest ? UINT32_MAX : 0;
      break;
    case Kind::Long:
    case Kind::Date:
    case Kind::Time:
      At<int32_t>(data) = highest ? INT32_MAX : INT32_MIN;
      break;
    case Kind::Real:
      // Uses the finite extremes, not infinities.
      At<double>(data) = highest ? DBL_MAX : -DBL_MAX;
      break;
    case Kind::Decimal:
      At<int64_t>(data) = highest ? DecimalLimit(type) : -DecimalLimit(type);
      break;
    case Kind::String:
      // Highest fills with 0xFF bytes; lowest fills with blanks, the same as a cleared STRING.
      std::memset(data, highest ? 0xFF : ' ', type.size);
      break;
    case Kind::CString:
      if (type.size == 0) break;
      std::memset(data, highest ? 0xFF : 0, type.size - 1);
      static_cast<char*>(data)[type.size - 1] = '\0';
      break;
    case Kind::Memo:
      // Highest is size bytes of 0xFF, so a size-0 memo becomes empty either way.
      At<std::string>(data).assign(highest ? type.size : 0, '\xFF');
      break;
    case Kind::Any:
      // Only a slot referring to another field passes the limit on; an owned value or an empty
      // slot is left as it is.
      if (const ValueRef target = At<AnySlot>(data).Target(); !target.IsNull()) {
        highest ? target.SetHighest() : target.SetLowest();
      }
      break;
    case Kind::Blob:
    case Kind::Reference:
      break;
  }
}

}  // namespace

FieldType DecimalType(int precision, int scale) {
  // DecimalType(25, 30) gives precision 18 and scale 18. DecimalType(0, 2) gives precision 1 and
  // scale 1.
  const int p = std::clamp(precision, 1, kMaxPrecision);
  return FieldType{Kind::Decimal, 8, static_cast<uint8_t>(p),
                   static_cast<uint8_t>(std::clamp(scale, 0, p))};
}

FieldType TextType(Kind kind, uint32_t size) {
  return FieldType{kind, size, 0, 0};
}

FieldType SimpleType(Kind kind) {
  FieldType type{kind, 0, 0, 0};
  // The size comes from StorageSize, so text kinds made here get size 0.
  type.size = static_cast<uint32_t>(StorageSize(type));
  return type;
}

std::size_t StorageSize(const FieldType& type) {
  switch (type.kind) {
    case Kind::Byte:
      return 1;
    case Kind::Short:
    case Kind::UShort:
      return 2;
    case Kind::Long:
    case Kind::ULong:
    case Kind::Date:
    case Kind::Time:
      return 4;
    case Kind::Real:
    case Kind::Decimal:
      return 8;
    case Kind::String:
    case Kind::CString:
      return type.size;
    case Kind::Memo:
    case Kind::Blob:
      return sizeof(std::string);
    case Kind::Any:
      return sizeof(AnySlot);
    case Kind::Reference:
      return sizeof(void*);
  }
  return 0;
}

std::size_t StorageAlign(const FieldType& type) {
  switch (type.kind) {
    case Kind::String:
    case Kind::CString:
      return 1;
    case Kind::Memo:
    case Kind::Blob:
      return alignof(std::string);
    case Kind::Any:
      return alignof(AnySlot);
    default:
      // Numbers and references align to their own size.
      return StorageSize(type);
  }
}

Cell Cell::OfDecimal(int64_t scaled, int scale) {
  Cell cell;
  cell.form = Form::Decimal;
  cell.integer = scaled;
  // Scales clamp to 0 through 18.
  cell.scale = static_cast<uint8_t>(std::clamp(scale, 0, kMaxPrecision));
  return cell;
}

int64_t AsInteger(const Cell& cell) {
  switch (cell.form) {
    case Cell::Form::Integer:
      return cell.integer;
    case Cell::Form::Real:
      return RealToInteger(cell.real);
    case Cell::Form::Decimal:
      // Division truncates toward zero: -1250 at scale 2 gives -12.
      return cell.integer / PowerOfTen(cell.scale);
    case Cell::Form::Text:
      return ToInteger(ReadNumber(cell.text));
    case Cell::Form::Pointer:
      // Returns the address as an integer.
      return static_cast<int64_t>(reinterpret_cast<uintptr_t>(cell.pointer));
    case Cell::Form::Empty:
      break;
  }
  return 0;
}

double AsReal(const Cell& cell) {
  switch (cell.form) {
    case Cell::Form::Real:
      return cell.real;
    case Cell::Form::Decimal:
      return DecimalToReal(cell.integer, cell.scale);
    case Cell::Form::Text:
      return ToReal(ReadNumber(cell.text));
    default:
      return static_cast<double>(AsInteger(cell));
  }
}

int64_t AsScaled(const Cell& cell, int scale, int64_t limit) {
  switch (cell.form) {
    case Cell::Form::Real:
      return RealToScaled(cell.real, scale, limit);
    case Cell::Form::Decimal:
      if (cell.scale == scale) {
        // At the same scale only the limit applies: 12345 at scale 2 with limit 9999 gives 9999. A
        // negative limit acts as 0.
        const int64_t cap = std::max<int64_t>(limit, 0);
        return std::clamp(cell.integer, -cap, cap);
      }
      return ToScaled(IntegerNumber(cell.integer, cell.scale), scale, limit);
    case Cell::Form::Text:
      return ToScaled(ReadNumber(cell.text), scale, limit);
    default:
      return ToScaled(IntegerNumber(AsInteger(cell), 0), scale, limit);
  }
}

std::string AsText(const Cell& cell) {
  switch (cell.form) {
    case Cell::Form::Integer:
      return IntegerText(cell.integer);
    case Cell::Form::Real:
      return RealText(cell.real);
    case Cell::Form::Decimal:
      return ScaledText(cell.integer, cell.scale);
    case Cell::Form::Text:
      return std::string(cell.text);
    default:
      // Pointer and Empty cells give empty text.
      return {};
  }
}

int Compare(const Cell& a, const Cell& b) {
  return CompareWith(a, b, &CollateCompare);
}

int CompareNoCase(const Cell& a, const Cell& b) {
  // The lambda calls the string_view overload of rt::CompareNoCase.
  return CompareWith(
      a, b, [](std::string_view x, std::string_view y) { return rt::CompareNoCase(x, y); });
}

bool UfoIsString(const Cell& cell) {
  return cell.form == Cell::Form::Text;
}

bool UfoIsTrue(const Cell& cell) {
  switch (cell.form) {
    case Cell::Form::Empty:
      return false;
    case Cell::Form::Text:
      // Text is true only when Clip leaves something. DECIMAL, like the integer forms, tests its
      // stored integer.
      return !Clip(cell.text).empty();
    case Cell::Form::Real:
      return cell.real != 0;
    case Cell::Form::Pointer:
      return cell.pointer != nullptr;
    default:
      return cell.integer != 0;
  }
}

Value::Value(const Cell& cell) : cell_(cell), text_(cell.text) {
  // text_ keeps the text and the cell's own view is cleared; View later points that view back at
  // text_.
  cell_.text = {};
}

Cell Value::View() const {
  Cell cell = cell_;
  if (cell.form == Cell::Form::Text) cell.text = text_;
  return cell;
}

Cell ValueRef::Read() const {
  // A null reference reads as an Empty cell.
  if (data_ == nullptr) return {};
  switch (type_.kind) {
    case Kind::Byte:
      return Cell::OfInteger(At<uint8_t>(data_));
    case Kind::Short:
      return Cell::OfInteger(At<int16_t>(data_));
    case Kind::UShort:
      return Cell::OfInteger(At<uint16_t>(data_));
    case Kind::ULong:
      return Cell::OfInteger(At<uint32_t>(data_));
    case Kind::Long:
    case Kind::Date:
    case Kind::Time:
      return Cell::OfInteger(At<int32_t>(data_));
    case Kind::Real:
      return Cell::OfReal(At<double>(data_));
    case Kind::Decimal:
      return Cell::OfDecimal(At<int64_t>(data_), type_.scale);
    case Kind::String:
      // STRING reads its full size, trailing blanks included; CSTRING stops at the first NUL
      // within its size.
      return Cell::OfText(std::string_view(static_cast<const char*>(data_), type_.size));
    case Kind::CString:
      return Cell::OfText(std::string_view(static_cast<const char*>(data_),
                                           strnlen(static_cast<const char*>(data_), type_.size)));
    case Kind::Memo:
    case Kind::Blob:
      // The text views the field's string and is valid only while that string is unchanged.
      return Cell::OfText(At<std::string>(data_));
    case Kind::Any:
      return At<AnySlot>(data_).Read();
    case Kind::Reference:
      return Cell::OfPointer(At<void*>(data_));
  }
  return {};
}

int64_t ValueRef::Scaled(int scale) const {
  // The limit is 10^18 - 1, the widest DECIMAL.
  return AsScaled(Read(), scale, PowerOfTen(kMaxPrecision) - 1);
}

void ValueRef::Convert(const Cell& value) const {
  if (data_ == nullptr) return;
  switch (type_.kind) {
    case Kind::Real:
      At<double>(data_) = AsReal(value);
      break;
    case Kind::Decimal:
      // AsScaled bounds the result by the limit of the field's precision.
      At<int64_t>(data_) = AsScaled(value, type_.scale, DecimalLimit(type_));
      break;
    case Kind::String:
    case Kind::CString:
      // Text is stored directly, without building an intermediate string.
      if (value.form == Cell::Form::Text) {
        StoreText(type_, data_, value.text);
      } else {
        StoreText(type_, data_, AsText(value));
      }
      break;
    case Kind::Memo:
    case Kind::Blob:
      StoreMemo(type_, At<std::string>(data_), AsText(value));
      break;
    case Kind::Any:
      At<AnySlot>(data_).Assign(value);
      break;
    case Kind::Reference:
      // Only pointers are kept; any other value stores null.
      At<const void*>(data_) = value.form == Cell::Form::Pointer ? value.pointer : nullptr;
      break;
    default:
      StoreInteger(type_.kind, data_, AsInteger(value));
      break;
  }
}

void ValueRef::ConvertInteger(int64_t value) const {
  if (data_ == nullptr) return;
  // Integer kinds store the value directly without building a Cell; every other kind converts
  // through Assign.
  switch (type_.kind) {
    case Kind::Real:
    case Kind::Decimal:
    case Kind::String:
    case Kind::CString:
    case Kind::Memo:
    case Kind::Blob:
    case Kind::Any:
    case Kind::Reference:
      Assign(Cell::OfInteger(value));
      break;
    default:
      StoreInteger(type_.kind, data_, value);
      break;
  }
}

void ValueRef::Clear() const {
  if (data_ == nullptr) return;
  if (type_.kind == Kind::Any) {
    AnySlot& slot = At<AnySlot>(data_);
    const ValueRef target = slot.Target();
    // An ANY referring to another field clears that field; otherwise the slot itself is emptied.
    target.IsNull() ? slot.Empty() : target.Clear();
    return;
  }
  Reset();
}

void ValueRef::ResetStorage() const {
  if (data_ == nullptr) return;
  switch (type_.kind) {
    case Kind::String:
      std::memset(data_, ' ', type_.size);
      break;
    case Kind::CString:
      // Only the first byte is zeroed, which is enough for an empty text.
      if (type_.size != 0) At<char>(data_) = '\0';
      break;
    case Kind::Memo:
    case Kind::Blob:
      At<std::string>(data_).clear();
      break;
    case Kind::Any:
      At<AnySlot>(data_).Empty();
      break;
    case Kind::Real:
      At<double>(data_) = 0;
      break;
    case Kind::Decimal:
      At<int64_t>(data_) = 0;
      break;
    case Kind::Reference:
      At<void*>(data_) = nullptr;
      break;
    default:
      StoreInteger(type_.kind, data_, 0);
      break;
  }
}

void ValueRef::SetLowest() const {
  if (data_ != nullptr) StoreLimit(type_, data_, false);
}

void ValueRef::SetHighest() const {
  if (data_ != nullptr) StoreLimit(type_, data_, true);
}

void ValueRef::CopyFrom(const ValueRef& other) const {
  // Copying onto its own storage, or into a null reference, does nothing.
  if (data_ == nullptr || data_ == other.data_) return;
  if (other.IsNull()) {
    Reset();
  } else if (type_.kind == Kind::Any && other.type_.kind == Kind::Any) {
    // Slot to slot copies the slot, so a copied reference keeps referring to the same field.
    At<AnySlot>(data_) = At<AnySlot>(other.data_);
  } else if (type_.kind == Kind::Memo || type_.kind == Kind::Blob) {
    StoreMemo(type_, At<std::string>(data_), other.Read().text);
  } else if (type_ == other.type_ && type_.kind != Kind::Any) {
    // The same type copies the raw bytes; differing types convert through Assign.
    std::memcpy(data_, other.data_, StorageSize(type_));
  } else {
    Assign(other.Read());
  }
}

void AnySlot::Refer(const ValueRef& variable) {
  // A slot referring to itself would read and write through itself forever.
  if (variable.IsNull() || variable.Data() == this) {
    Empty();
  } else {
    state_ = variable;
  }
}

void AnySlot::Assign(const Cell& value) {
  if (const ValueRef* target = std::get_if<ValueRef>(&state_)) {
    target->Assign(value);
  } else {
    state_ = Value(value);  // built before the old value goes: value may view into it
  }
}

Cell AnySlot::Read() const {
  // An empty slot reads as an Empty cell.
  if (const ValueRef* target = std::get_if<ValueRef>(&state_)) return target->Read();
  if (const Value* value = std::get_if<Value>(&state_)) return value->View();
  return {};
}

ValueRef AnySlot::Target() const {
  // Returns null unless the slot refers to a field.
  if (const ValueRef* target = std::get_if<ValueRef>(&state_)) return *target;
  return {};
}

}  // namespace rt
