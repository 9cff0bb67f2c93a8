#include "runtime/data/entry.h"

#include <cmath>
#include <cstring>

#include "runtime/text/text.h"

namespace rt {
namespace {

// Tags of an encoded ANY slot and of a REAL.
enum AnyTag : uint8_t {
  AnyEmpty,
  AnyReference,
  AnyInteger,
  AnyReal,
  AnyDecimal,
  AnyText,
  AnyPointer
};
enum RealTag : uint8_t { RealZero, RealBits };

void PutVarint(std::string& out, uint64_t value) {
  while (value >= 0x80) {
    out.push_back(static_cast<char>(value | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<char>(value));
}

uint64_t GetVarint(const uint8_t*& data) {
  uint64_t value = 0;
  int shift = 0;
  while (*data & 0x80) {
    value |= uint64_t{*data++ & 0x7Fu} << shift;
    shift += 7;
  }
  return value | (uint64_t{*data++} << shift);
}

void PutSigned(std::string& out, int64_t value) {
  const uint64_t bits = static_cast<uint64_t>(value);
  PutVarint(out, (bits << 1) ^ (value < 0 ? ~uint64_t{0} : 0));
}

int64_t GetSigned(const uint8_t*& data) {
  const uint64_t zigzag = GetVarint(data);
  return static_cast<int64_t>((zigzag >> 1) ^ (~(zigzag & 1) + 1));
}

template <typename T>
void PutRaw(std::string& out, const T& value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof(T));
}

template <typename T>
T GetRaw(const uint8_t*& data) {
  T value;
  std::memcpy(&value, data, sizeof(T));
  data += sizeof(T);
  return value;
}

void PutText(std::string& out, std::string_view text) {
  PutVarint(out, text.size());
  out.append(text);
}

std::string_view GetText(const uint8_t*& data) {
  const std::size_t size = GetVarint(data);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  data += size;
  return text;
}

void PutReal(std::string& out, double value) {
  if (value == 0 && !std::signbit(value)) {
    out.push_back(RealZero);
    return;
  }
  out.push_back(RealBits);
  PutRaw(out, value);
}

double GetReal(const uint8_t*& data) {
  return *data++ == RealZero ? 0.0 : GetRaw<double>(data);
}

void PutAny(std::string& out, const AnySlot& slot) {
  if (slot.IsReference()) {
    const ValueRef target = slot.Target();
    out.push_back(AnyReference);
    PutRaw(out, target.Type());
    PutRaw(out, target.Data());
    return;
  }
  const Cell value = slot.Read();
  switch (value.form) {
    case Cell::Form::Empty:
      out.push_back(AnyEmpty);
      break;
    case Cell::Form::Integer:
      out.push_back(AnyInteger);
      PutSigned(out, value.integer);
      break;
    case Cell::Form::Real:
      out.push_back(AnyReal);
      PutReal(out, value.real);
      break;
    case Cell::Form::Decimal:
      out.push_back(AnyDecimal);
      out.push_back(static_cast<char>(value.scale));
      PutSigned(out, value.integer);
      break;
    case Cell::Form::Text:
      out.push_back(AnyText);
      PutText(out, value.text);
      break;
    case Cell::Form::Pointer:
      out.push_back(AnyPointer);
      PutRaw(out, value.pointer);
      break;
  }
}

// An encoded ANY: its value, or the variable it refers to.
struct AnyState {
  Cell value;
  ValueRef target;
};

AnyState GetAny(const uint8_t*& data) {
  AnyState state;
  switch (*data++) {
    case AnyReference: {
      const auto type = GetRaw<FieldType>(data);
      state.target = ValueRef(type, GetRaw<void*>(data));
      state.value = state.target.Read();
      break;
    }
    case AnyInteger:
      state.value = Cell::OfInteger(GetSigned(data));
      break;
    case AnyReal:
      state.value = Cell::OfReal(GetReal(data));
      break;
    case AnyDecimal: {
      const int scale = *data++;
      state.value = Cell::OfDecimal(GetSigned(data), scale);
      break;
    }
    case AnyText:
      state.value = Cell::OfText(GetText(data));
      break;
    case AnyPointer:
      state.value = Cell::OfPointer(GetRaw<const void*>(data));
      break;
    default:
      break;
  }
  return state;
}

void EncodeField(const ValueRef& field, std::string& out) {
  const FieldType& type = field.Type();
  switch (type.kind) {
    case Kind::Real:
      PutReal(out, *static_cast<const double*>(field.Data()));
      break;
    case Kind::String:
      PutText(out, Clip(field.Read().text));
      break;
    case Kind::CString:
    case Kind::Memo:
    case Kind::Blob:
      PutText(out, field.Read().text);
      break;
    case Kind::Any:
      PutAny(out, *static_cast<const AnySlot*>(field.Data()));
      break;
    case Kind::Reference:
      PutRaw(out, *static_cast<void* const*>(field.Data()));
      break;
    default:  // integers, DATE, TIME, DECIMAL
      PutSigned(out, field.Read().integer);
      break;
  }
}

void DecodeField(const uint8_t*& data, const ValueRef& field) {
  const FieldType& type = field.Type();
  switch (type.kind) {
    case Kind::Real:
      *static_cast<double*>(field.Data()) = GetReal(data);
      break;
    case Kind::String:
    case Kind::CString:
    case Kind::Memo:
    case Kind::Blob:
      field.Assign(Cell::OfText(GetText(data)));
      break;
    case Kind::Any: {
      const AnyState state = GetAny(data);
      auto& slot = *static_cast<AnySlot*>(field.Data());
      state.target.IsNull() ? slot.Own(state.value) : slot.Refer(state.target);
      break;
    }
    case Kind::Reference:
      *static_cast<void**>(field.Data()) = GetRaw<void*>(data);
      break;
    case Kind::Decimal:
      *static_cast<int64_t*>(field.Data()) = GetSigned(data);
      break;
    default:
      field.Assign(Cell::OfInteger(GetSigned(data)));
      break;
  }
}

const uint8_t* SkipEntryField(const uint8_t* data, const FieldType& type) {
  switch (type.kind) {
    case Kind::Real:
      GetReal(data);
      break;
    case Kind::String:
    case Kind::CString:
    case Kind::Memo:
    case Kind::Blob:
      GetText(data);
      break;
    case Kind::Any:
      GetAny(data);
      break;
    case Kind::Reference:
      data += sizeof(void*);
      break;
    default:
      GetVarint(data);
      break;
  }
  return data;
}

// The field at data into an empty cell, as Cell::Of... would make it; data moves past it.
// Written in place: a list row reads every field of its entry this way.
void TakeEncodedField(const uint8_t*& data, const FieldType& type, Cell& cell) {
  switch (type.kind) {
    case Kind::Real:
      cell.form = Cell::Form::Real;
      cell.real = GetReal(data);
      break;
    case Kind::String:
    case Kind::CString:
    case Kind::Memo:
    case Kind::Blob:
      cell.form = Cell::Form::Text;
      cell.text = GetText(data);
      break;
    case Kind::Any:
      cell = GetAny(data).value;
      break;
    case Kind::Reference:
      cell.form = Cell::Form::Pointer;
      cell.pointer = GetRaw<const void*>(data);
      break;
    case Kind::Decimal:
      cell = Cell::OfDecimal(GetSigned(data), type.scale);
      break;
    default:
      cell.form = Cell::Form::Integer;
      cell.integer = GetSigned(data);
      break;
  }
}

// An entry opens with the offsets of fields 1 + kStride, 1 + 2 kStride, ... from the
// start of its fields, so a field is reached by skipping fewer than kStride others
// (keys sit anywhere in a wide row and are read once per comparison). One byte gives
// the offsets' width, the narrowest that holds the last one. Layouts of up to kStride
// fields have no header.
constexpr int kStride = 8;

std::size_t Checkpoints(std::size_t fieldCount) {
  return fieldCount == 0 ? 0 : (fieldCount - 1) / kStride;
}

std::size_t OffsetWidth(std::size_t largest) {
  std::size_t width = 1;
  while (width < sizeof(uint64_t) && largest >> (8 * width) != 0)
    width *= 2;
  return width;
}

std::size_t HeaderSize(const uint8_t* entry, std::size_t fieldCount) {
  const std::size_t checkpoints = Checkpoints(fieldCount);
  return checkpoints == 0 ? 0 : 1 + checkpoints * entry[0];
}

// Offset of checkpoint number (from 1) of an entry that has a header.
std::size_t CheckpointOffset(const uint8_t* entry, std::size_t number) {
  const std::size_t width = entry[0];
  const uint8_t* at = entry + 1 + (number - 1) * width;
  switch (width) {
    case 1:
      return *at;
    case 2:
      return GetRaw<uint16_t>(at);
    case 4:
      return GetRaw<uint32_t>(at);
    default:
      return GetRaw<uint64_t>(at);
  }
}

void StoreOffset(char* at, uint64_t offset, std::size_t width) {
  const auto store = [at](auto narrowed) { std::memcpy(at, &narrowed, sizeof(narrowed)); };
  switch (width) {
    case 1:
      store(static_cast<uint8_t>(offset));
      break;
    case 2:
      store(static_cast<uint16_t>(offset));
      break;
    case 4:
      store(static_cast<uint32_t>(offset));
      break;
    default:
      store(offset);
      break;
  }
}

// The header at out[start...] was written with 8-byte offsets: narrowed in place to the
// width the last one needs, the bytes freed are removed.
void NarrowHeader(std::string& out, std::size_t start, std::size_t checkpoints) {
  char* header = out.data() + start;
  uint64_t last = 0;
  std::memcpy(&last, header + 1 + (checkpoints - 1) * sizeof(uint64_t), sizeof(uint64_t));
  const std::size_t width = OffsetWidth(last);
  header[0] = static_cast<char>(width);
  // Slot j moves left onto bytes already read: slots are read in increasing order.
  for (std::size_t j = 0; j < checkpoints; ++j) {
    uint64_t offset = 0;
    std::memcpy(&offset, header + 1 + j * sizeof(uint64_t), sizeof(uint64_t));
    StoreOffset(header + 1 + j * width, offset, width);
  }
  out.erase(start + 1 + checkpoints * width, checkpoints * (sizeof(uint64_t) - width));
}

}  // namespace

void EncodeEntry(const std::vector<ValueRef>& fields, std::string& out) {
  const std::size_t start = out.size();
  const std::size_t checkpoints = Checkpoints(fields.size());
  out.append(checkpoints == 0 ? 0 : 1 + checkpoints * sizeof(uint64_t), '\0');
  const std::size_t fieldsAt = out.size();
  for (std::size_t n = 0; n < fields.size(); ++n) {
    if (n != 0 && n % kStride == 0) {
      const uint64_t offset = out.size() - fieldsAt;
      std::memcpy(&out[start + 1 + (n / kStride - 1) * sizeof(uint64_t)], &offset, sizeof(offset));
    }
    EncodeField(fields[n], out);
  }
  if (checkpoints != 0) NarrowHeader(out, start, checkpoints);
}

void DecodeEntry(const uint8_t* entry, const std::vector<ValueRef>& fields) {
  entry += HeaderSize(entry, fields.size());
  for (const ValueRef& field : fields)
    DecodeField(entry, field);
}

Cell ReadEntryField(const uint8_t* entry, const Layout& layout, int number) {
  if (number < 1 || number > layout.Count()) return {};
  const std::size_t checkpoint = static_cast<std::size_t>(number - 1) / kStride;
  const uint8_t* data = entry + HeaderSize(entry, static_cast<std::size_t>(layout.Count()));
  if (checkpoint > 0) data += CheckpointOffset(entry, checkpoint);
  for (int n = static_cast<int>(checkpoint) * kStride + 1; n < number; ++n)
    data = SkipEntryField(data, layout.Field(n).type);
  Cell cell;
  TakeEncodedField(data, layout.Field(number).type, cell);
  return cell;
}

void ReadEntryFields(const uint8_t* entry, const Layout& layout, std::vector<Cell>& cells) {
  cells.assign(static_cast<std::size_t>(layout.Count()), Cell{});
  const uint8_t* data = entry + HeaderSize(entry, static_cast<std::size_t>(layout.Count()));
  for (int n = 1; n <= layout.Count(); ++n)
    TakeEncodedField(data, layout.Field(n).type, cells[static_cast<std::size_t>(n) - 1]);
}

}  // namespace rt
