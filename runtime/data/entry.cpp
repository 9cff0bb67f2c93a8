#include "runtime/data/entry.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>

#include "runtime/text/text.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The most bytes a variable-length number takes, and a text's length before it.
constexpr std::size_t kMaxVarint = 10;
// The most bytes an encoded ANY takes besides its text.
constexpr std::size_t kMaxAny = 1 + sizeof(FieldType) + sizeof(void*) + kMaxVarint;

template <typename T>
T Load(const void* data) {
  T value;
  std::memcpy(&value, data, sizeof(T));
  return value;
}

void PutVarint(uint8_t*& out, uint64_t value) {
  while (value >= 0x80) {
    *out++ = static_cast<uint8_t>(value | 0x80);
    value >>= 7;
  }
  *out++ = static_cast<uint8_t>(value);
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

void PutSigned(uint8_t*& out, int64_t value) {
  const uint64_t bits = static_cast<uint64_t>(value);
  PutVarint(out, (bits << 1) ^ (value < 0 ? ~uint64_t{0} : 0));
}

int64_t GetSigned(const uint8_t*& data) {
  const uint64_t zigzag = GetVarint(data);
  return static_cast<int64_t>((zigzag >> 1) ^ (~(zigzag & 1) + 1));
}

template <typename T>
void PutRaw(uint8_t*& out, const T& value) {
  std::memcpy(out, &value, sizeof(T));
  out += sizeof(T);
}

template <typename T>
T GetRaw(const uint8_t*& data) {
  const T value = Load<T>(data);
  data += sizeof(T);
  return value;
}

void PutText(uint8_t*& out, std::string_view text) {
  PutVarint(out, text.size());
  std::memcpy(out, text.data(), text.size());
  out += text.size();
}

std::string_view GetText(const uint8_t*& data) {
  const std::size_t size = GetVarint(data);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  data += size;
  return text;
}

// A STRING field of fewer than kShortText bytes has a one-byte length: it is clipped and
// copied here, in a few moves, as calls to Clip and memcpy would cost more than the work.
constexpr std::size_t kShortText = 0x80;
constexpr uint64_t kBlankWord = 0x2020202020202020ULL;

// Length of a short text without its trailing blanks.
[[gnu::always_inline]] inline std::size_t ClippedSize(const char* text, std::size_t size) {
#if defined(__SSE2__)
  if (size >= 16) {
    const __m128i blanks = _mm_set1_epi8(' ');
    // Bit i set: byte i of the 16 at `at` is not a blank.
    const auto kept = [&blanks, text](std::size_t at) {
      const auto* lanes = reinterpret_cast<const __m128i*>(text + at);
      return ~static_cast<unsigned>(
                 _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(lanes), blanks))) &
             0xFFFFu;
    };
    std::size_t end = size;
    for (; end >= 16; end -= 16) {
      if (const unsigned bits = kept(end - 16); bits != 0)
        return end - 16 + static_cast<std::size_t>(std::bit_width(bits));
    }
    return static_cast<std::size_t>(std::bit_width(kept(0) & ((1u << end) - 1)));
  }
#endif
  std::size_t end = size;
  for (; end >= sizeof(uint64_t); end -= sizeof(uint64_t)) {
    const uint64_t other = Load<uint64_t>(text + end - sizeof(uint64_t)) ^ kBlankWord;
    if (other == 0) continue;
    // The blanks ending the word are its high bytes on a little-endian machine.
    const int blanks = std::endian::native == std::endian::little ? std::countl_zero(other)
                                                                  : std::countr_zero(other);
    return end - static_cast<std::size_t>(blanks) / 8;
  }
  while (end > 0 && text[end - 1] == ' ')
    --end;
  return end;
}

// Copies fewer than kShortText bytes in overlapping moves of 16, 8, 4 or 1 byte: the first
// and last 16 cover up to 32 bytes without a loop.
[[gnu::always_inline]] inline void CopyShort(uint8_t* to, const void* source, std::size_t size) {
  const auto* from = static_cast<const uint8_t*>(source);
  if (size >= 16) {
    std::memcpy(to, from, 16);
    for (std::size_t at = 16; at + 16 < size; at += 16)
      std::memcpy(to + at, from + at, 16);
    std::memcpy(to + size - 16, from + size - 16, 16);
  } else if (size >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + size - 8, from + size - 8, 8);
  } else if (size >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + size - 4, from + size - 4, 4);
  } else if (size > 0) {
    to[0] = from[0];
    to[size / 2] = from[size / 2];
    to[size - 1] = from[size - 1];
  }
}

// Blanks over fewer than kShortText bytes, in the same kind of moves.
[[gnu::always_inline]] inline void BlankShort(uint8_t* to, std::size_t size) {
  const auto blanks = [to](std::size_t at) {
    std::memcpy(to + at, &kBlankWord, sizeof(kBlankWord));
    std::memcpy(to + at + sizeof(kBlankWord), &kBlankWord, sizeof(kBlankWord));
  };
  if (size >= 16) {
    blanks(0);
    for (std::size_t at = 16; at + 16 < size; at += 16)
      blanks(at);
    blanks(size - 16);
  } else if (size >= 8) {
    std::memcpy(to, &kBlankWord, 8);
    std::memcpy(to + size - 8, &kBlankWord, 8);
  } else if (size >= 4) {
    std::memcpy(to, &kBlankWord, 4);
    std::memcpy(to + size - 4, &kBlankWord, 4);
  } else if (size > 0) {
    to[0] = to[size / 2] = to[size - 1] = ' ';
  }
}

// A STRING field clipped, as PutText(Clip(...)) writes it.
[[gnu::always_inline]] inline uint8_t* PutPadded(uint8_t* out, const char* text, std::size_t size) {
  if (size >= kShortText) {
    PutText(out, Clip(std::string_view(text, size)));
    return out;
  }
  const std::size_t length = ClippedSize(text, size);
  *out++ = static_cast<uint8_t>(length);
  CopyShort(out, text, length);
  return out + length;
}

void PutReal(uint8_t*& out, double value) {
  if (value == 0 && !std::signbit(value)) {
    *out++ = RealZero;
    return;
  }
  *out++ = RealBits;
  PutRaw(out, value);
}

double GetReal(const uint8_t*& data) {
  return *data++ == RealZero ? 0.0 : GetRaw<double>(data);
}

// Takes and gives the write position by value: the callers' positions stay in registers.
uint8_t* PutAny(uint8_t* out, const AnySlot& slot) {
  if (slot.IsReference()) {
    const ValueRef target = slot.Target();
    *out++ = AnyReference;
    PutRaw(out, target.Type());
    PutRaw(out, target.Data());
    return out;
  }
  const Cell value = slot.Read();
  switch (value.form) {
    case Cell::Form::Empty:
      *out++ = AnyEmpty;
      break;
    case Cell::Form::Integer:
      *out++ = AnyInteger;
      PutSigned(out, value.integer);
      break;
    case Cell::Form::Real:
      *out++ = AnyReal;
      PutReal(out, value.real);
      break;
    case Cell::Form::Decimal:
      *out++ = AnyDecimal;
      *out++ = value.scale;
      PutSigned(out, value.integer);
      break;
    case Cell::Form::Text:
      *out++ = AnyText;
      PutText(out, value.text);
      break;
    case Cell::Form::Pointer:
      *out++ = AnyPointer;
      PutRaw(out, value.pointer);
      break;
  }
  return out;
}

// An encoded ANY: its value, or the variable it refers to.
struct AnyState {
  Cell value;
  ValueRef target;
};

// Takes and gives the read position by value, as PutAny.
const uint8_t* GetAny(const uint8_t* data, AnyState& state) {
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
  return data;
}

// An entry opens with the offsets of fields 1 + kStride, 1 + 2 kStride, ... from the
// start of its fields, so a field is reached by skipping fewer than kStride others
// (keys sit anywhere in a wide row and are read once per comparison). One byte gives
// the offsets' width, the narrowest that holds the last one. Layouts of up to kStride
// fields have no header.
constexpr std::size_t kStride = 8;

std::size_t OffsetWidth(uint64_t largest) {
  std::size_t width = 1;
  while (width < sizeof(uint64_t) && largest >> (8 * width) != 0)
    width *= 2;
  return width;
}

// Offset of checkpoint number (from 1) of an entry that has a header.
std::size_t CheckpointOffset(const uint8_t* entry, std::size_t number) {
  const std::size_t width = entry[0];
  const uint8_t* at = entry + 1 + (number - 1) * width;
  switch (width) {
    case 1:
      return *at;
    case 2:
      return Load<uint16_t>(at);
    case 4:
      return Load<uint32_t>(at);
    default:
      return Load<uint64_t>(at);
  }
}

void StoreOffset(uint8_t* at, uint64_t offset, std::size_t width) {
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

template <typename T>
void StoreNumber(void* data, int64_t value) {
  const T narrowed = static_cast<T>(value);
  std::memcpy(data, &narrowed, sizeof(T));
}

}  // namespace

EntryCodec::EntryCodec(const std::vector<ValueRef>& fields) {
  slots_.reserve(fields.size());
  for (const ValueRef& field : fields) {
    const FieldType& type = field.Type();
    Slot slot{Step::Signed32, type.scale, 0, 0, type.size, field.Data(), field};
    std::size_t bound = kMaxVarint;
    switch (type.kind) {
      case Kind::Byte:
        slot.step = Step::Unsigned8;
        break;
      case Kind::Short:
        slot.step = Step::Signed16;
        break;
      case Kind::UShort:
        slot.step = Step::Unsigned16;
        break;
      case Kind::ULong:
        slot.step = Step::Unsigned32;
        break;
      case Kind::Long:
      case Kind::Date:
      case Kind::Time:
        break;
      case Kind::Real:
        slot.step = Step::Double;
        bound = 1 + sizeof(double);
        break;
      case Kind::Decimal:
        slot.step = Step::Scaled;
        break;
      case Kind::String:
        slot.step = Step::Padded;
        bound += type.size;
        break;
      case Kind::CString:
        slot.step = Step::Terminated;
        bound += type.size;
        break;
      case Kind::Memo:
      case Kind::Blob:
        slot.step = Step::Bytes;
        variable_.push_back(slots_.size());
        break;
      case Kind::Any:
        slot.step = Step::AnyValue;
        bound = kMaxAny;
        variable_.push_back(slots_.size());
        break;
      case Kind::Reference:
        slot.step = Step::Pointer;
        bound = sizeof(void*);
        break;
    }
    fixedBound_ += bound;
    slots_.push_back(slot);
  }
  // Runs counted from the back, each ending at its stride's end.
  for (std::size_t n = slots_.size(); n-- > 0;) {
    Slot& slot = slots_[n];
    const Slot* next = (n + 1) % kStride != 0 && n + 1 < slots_.size() ? &slots_[n + 1] : nullptr;
    if (slot.step == Step::Signed32) slot.longs = 1 + (next ? next->longs : 0);
    if (IsNumber(slot.step)) slot.numbers = 1 + (next ? next->numbers : 0);
  }
  checkpoints_ = slots_.empty() ? 0 : (slots_.size() - 1) / kStride;
  offsets_.resize(checkpoints_);
  fixedBound_ += checkpoints_ == 0 ? 0 : 1 + checkpoints_ * sizeof(uint64_t);
}

std::size_t EntryCodec::Bound() const {
  std::size_t bound = fixedBound_;
  for (const std::size_t index : variable_)
    bound += slots_[index].field.Read().text.size();
  return bound;
}

uint8_t* EntryCodec::Space(std::size_t bytes) {
  if (bytes > spaceSize_) {
    const std::size_t size = std::max(bytes, 2 * spaceSize_);
    space_.reset(new uint8_t[size]);
    spaceSize_ = size;
  }
  return space_.get();
}

// Takes and gives the write position by value, as PutAny. Inlined in both of Encode's loops:
// a call per field would cost more than most fields' encoding.
[[gnu::always_inline]] inline uint8_t* EntryCodec::EncodeSlot(const Slot*& next, uint8_t* out) {
  const Slot& slot = *next;
  switch (slot.step) {
    case Step::Unsigned8:
      PutSigned(out, Load<uint8_t>(slot.data));
      break;
    case Step::Signed16:
      PutSigned(out, Load<int16_t>(slot.data));
      break;
    case Step::Unsigned16:
      PutSigned(out, Load<uint16_t>(slot.data));
      break;
    case Step::Signed32:
      // With the LONGs that follow in its stride (most of a display row), without a
      // dispatch each.
      for (std::size_t run = slot.longs; run != 0; --run, ++next)
        PutSigned(out, Load<int32_t>(next->data));
      --next;
      break;
    case Step::Unsigned32:
      PutSigned(out, Load<uint32_t>(slot.data));
      break;
    case Step::Double:
      PutReal(out, Load<double>(slot.data));
      break;
    case Step::Scaled:
      PutSigned(out, Load<int64_t>(slot.data));
      break;
    case Step::Padded:
      out = PutPadded(out, static_cast<const char*>(slot.data), slot.size);
      break;
    case Step::Terminated: {
      const char* text = static_cast<const char*>(slot.data);
      PutText(out, std::string_view(text, strnlen(text, slot.size)));
      break;
    }
    case Step::Bytes:
      PutText(out, *static_cast<const std::string*>(slot.data));
      break;
    case Step::AnyValue:
      out = PutAny(out, *static_cast<const AnySlot*>(slot.data));
      break;
    case Step::Pointer:
      PutRaw(out, Load<void*>(slot.data));
      break;
  }
  return out;
}

std::string_view EntryCodec::Encode() {
  // The fields go after room for the widest header; the header, once its width is
  // known, is written just in front of them.
  const std::size_t room = checkpoints_ == 0 ? 0 : 1 + checkpoints_ * sizeof(uint64_t);
  uint8_t* const space = Space(variable_.empty() ? fixedBound_ : Bound());
  uint8_t* const fields = space + room;
  uint8_t* out = fields;
  const Slot* const slots = slots_.data();
  const std::size_t count = slots_.size();
  // Most layouts fit one stride: no offsets to note, no header to write.
  if (checkpoints_ == 0) {
    for (const Slot* slot = slots; slot != slots + count; ++slot)
      out = EncodeSlot(slot, out);
    return {reinterpret_cast<const char*>(fields), std::size_t(out - fields)};
  }
  // Stride by stride: each after the first starts where its checkpoint's offset says.
  for (std::size_t start = 0; start < count; start += kStride) {
    if (start != 0) offsets_[start / kStride - 1] = static_cast<uint64_t>(out - fields);
    const Slot* const end = slots + std::min(start + kStride, count);
    for (const Slot* slot = slots + start; slot != end; ++slot)
      out = EncodeSlot(slot, out);
  }
  const std::size_t width = OffsetWidth(offsets_.back());
  uint8_t* const header = fields - (1 + checkpoints_ * width);
  header[0] = static_cast<uint8_t>(width);
  for (std::size_t j = 0; j < checkpoints_; ++j)
    StoreOffset(header + 1 + j * width, offsets_[j], width);
  return {reinterpret_cast<const char*>(header), std::size_t(out - header)};
}

// A slot's value from the read position, which moves past it; texts view into the entry.
// Written into the cell in place: a cell built aside and copied costs more than its reading.
inline void EntryCodec::ReadSlot(const Slot& slot, const uint8_t*& data, Cell& cell) {
  cell = Cell();
  switch (slot.step) {
    case Step::Double:
      cell.form = Cell::Form::Real;
      cell.real = GetReal(data);
      break;
    case Step::Padded:
    case Step::Terminated:
    case Step::Bytes:
      cell.form = Cell::Form::Text;
      cell.text = GetText(data);
      break;
    case Step::AnyValue: {
      AnyState state;
      data = GetAny(data, state);
      cell = state.value;
      break;
    }
    case Step::Pointer:
      cell.form = Cell::Form::Pointer;
      cell.pointer = GetRaw<const void*>(data);
      break;
    case Step::Scaled:
      cell = Cell::OfDecimal(GetSigned(data), slot.scale);
      break;
    default:
      cell.form = Cell::Form::Integer;
      cell.integer = GetSigned(data);
      break;
  }
}

inline void EntryCodec::SkipSlot(const Slot& slot, const uint8_t*& data) {
  switch (slot.step) {
    case Step::Double:
      GetReal(data);
      break;
    case Step::Padded:
    case Step::Terminated:
    case Step::Bytes:
      GetText(data);
      break;
    case Step::AnyValue: {
      AnyState state;
      data = GetAny(data, state);
      break;
    }
    case Step::Pointer:
      data += sizeof(void*);
      break;
    default:
      GetVarint(data);
      break;
  }
}

std::size_t EntryCodec::HeaderSize(const uint8_t* entry) const {
  return checkpoints_ == 0 ? 0 : 1 + checkpoints_ * entry[0];
}

void EntryCodec::Decode(const uint8_t* entry) const {
  entry += HeaderSize(entry);
  const Slot* const end = slots_.data() + slots_.size();
  for (const Slot* next = slots_.data(); next != end; ++next) {
    const Slot& slot = *next;
    switch (slot.step) {
      case Step::Unsigned8:
        StoreNumber<uint8_t>(slot.data, GetSigned(entry));
        break;
      case Step::Signed16:
        StoreNumber<int16_t>(slot.data, GetSigned(entry));
        break;
      case Step::Unsigned16:
        StoreNumber<uint16_t>(slot.data, GetSigned(entry));
        break;
      case Step::Signed32:
        // With the LONGs that follow in its stride, without a dispatch each.
        for (std::size_t run = slot.longs; run != 0; --run, ++next)
          StoreNumber<int32_t>(next->data, GetSigned(entry));
        --next;
        break;
      case Step::Unsigned32:
        StoreNumber<uint32_t>(slot.data, GetSigned(entry));
        break;
      case Step::Double:
        *static_cast<double*>(slot.data) = GetReal(entry);
        break;
      case Step::Scaled:
        *static_cast<int64_t*>(slot.data) = GetSigned(entry);
        break;
      case Step::Padded: {
        // Written from a field of this size, clipped: it fits, the rest is padding.
        const std::string_view text = GetText(entry);
        char* target = static_cast<char*>(slot.data);
        if (slot.size < kShortText) {
          BlankShort(reinterpret_cast<uint8_t*>(target), slot.size);
          CopyShort(reinterpret_cast<uint8_t*>(target), text.data(), text.size());
          break;
        }
        std::memcpy(target, text.data(), text.size());
        std::memset(target + text.size(), ' ', slot.size - text.size());
        break;
      }
      case Step::Terminated: {
        // Written from a field of this size, up to its NUL: it fits with the NUL.
        const std::string_view text = GetText(entry);
        if (text.size() < slot.size) {
          char* target = static_cast<char*>(slot.data);
          std::memcpy(target, text.data(), text.size());
          target[text.size()] = '\0';
        } else {
          slot.field.Assign(Cell::OfText(text));
        }
        break;
      }
      case Step::Bytes: {
        const std::string_view text = GetText(entry);
        if (slot.size == 0 || text.size() <= slot.size) {
          static_cast<std::string*>(slot.data)->assign(text);
        } else {
          slot.field.Assign(Cell::OfText(text));
        }
        break;
      }
      case Step::AnyValue: {
        AnyState state;
        entry = GetAny(entry, state);
        auto& any = *static_cast<AnySlot*>(slot.data);
        state.target.IsNull() ? any.Own(state.value) : any.Refer(state.target);
        break;
      }
      case Step::Pointer:
        *static_cast<void**>(slot.data) = GetRaw<void*>(entry);
        break;
    }
  }
}

// Each cell is written whole, so the vector is only sized, not cleared first.
void EntryCodec::ReadAll(const uint8_t* entry, std::vector<Cell>& cells) const {
  cells.resize(slots_.size());
  const uint8_t* data = entry + HeaderSize(entry);
  for (std::size_t n = 0; n < slots_.size(); ++n)
    ReadSlot(slots_[n], data, cells[n]);
}

Cell EntryCodec::Read(const uint8_t* entry, int number) const {
  if (number < 1 || static_cast<std::size_t>(number) > slots_.size()) return {};
  const std::size_t index = static_cast<std::size_t>(number - 1);
  const std::size_t checkpoint = index / kStride;
  const uint8_t* data = entry + HeaderSize(entry);
  if (checkpoint > 0) data += CheckpointOffset(entry, checkpoint);
  data = SkipTo(data, checkpoint * kStride, index);
  Cell cell;
  ReadSlot(slots_[index], data, cell);
  return cell;
}

// One walk through the entry while the numbers ascend: a field is reached from the field
// after the last one read, or from its checkpoint when that saves skipping. The field right
// after the last one read (most are: lists read runs of neighbours) needs neither.
void EntryCodec::ReadFields(const uint8_t* entry, std::span<const int> numbers, Cell* cells) const {
  const uint8_t* const fields = entry + HeaderSize(entry);
  const uint8_t* data = fields;
  const std::size_t count = slots_.size();
  const Slot* const slots = slots_.data();
  std::size_t at = 0;  // the slot `data` points at
  for (std::size_t k = 0; k < numbers.size(); ++k) {
    const auto index = static_cast<std::size_t>(numbers[k]) - 1;
    if (index != at || at == count) {
      if (index >= count) {  // numbers below 1 wrap past the count too
        cells[k] = Cell();
        continue;
      }
      if (index < at || index - at >= kStride) {
        const std::size_t checkpoint = index / kStride;
        data = fields + (checkpoint > 0 ? CheckpointOffset(entry, checkpoint) : 0);
        at = checkpoint * kStride;
      }
      data = SkipTo(data, at, index);
      at = index;
    }
    // A run of LONGs named one after another is read without a dispatch each.
    if (std::size_t run = slots[index].longs; run > 1) {
      for (;; ++k) {
        Cell& cell = cells[k];
        cell = Cell();
        cell.form = Cell::Form::Integer;
        cell.integer = GetSigned(data);
        ++at;
        if (--run == 0 || k + 1 == numbers.size() ||
            static_cast<std::size_t>(numbers[k + 1]) != at + 1)
          break;
      }
      continue;
    }
    ReadSlot(slots[index], data, cells[k]);
    ++at;
  }
}

// Out of line, so that reading a field first in its stride (keys mostly lead) sets up no
// frame for the skipping.
[[gnu::noinline]] const uint8_t* EntryCodec::SkipTo(const uint8_t* data, std::size_t from,
                                                    std::size_t to) const {
  while (from < to) {
    const Slot& slot = slots_[from];
    if (slot.numbers == 0) {
      SkipSlot(slot, data);
      ++from;
      continue;
    }
    // A run of numbers, each ending at its first byte below 0x80.
    std::size_t count = std::min<std::size_t>(slot.numbers, to - from);
    from += count;
    for (; count != 0; --count) {
      while (*data++ & 0x80) {
      }
    }
  }
  return data;
}

inline const uint8_t* EntryCodec::FieldAt(const uint8_t* entry, std::size_t index) const {
  const std::size_t checkpoint = index / kStride;
  const uint8_t* data = entry + HeaderSize(entry);
  if (checkpoint > 0) data += CheckpointOffset(entry, checkpoint);
  return index % kStride == 0 ? data : SkipTo(data, checkpoint * kStride, index);
}

bool EntryCodec::CompareInteger(const uint8_t* entry, int number, int& order) const {
  if (number < 1 || static_cast<std::size_t>(number) > slots_.size()) return false;
  const std::size_t index = static_cast<std::size_t>(number - 1);
  const Slot& slot = slots_[index];
  if (slot.data == nullptr) return false;
  int64_t own = 0;
  switch (slot.step) {
    case Step::Unsigned8:
      own = Load<uint8_t>(slot.data);
      break;
    case Step::Signed16:
      own = Load<int16_t>(slot.data);
      break;
    case Step::Unsigned16:
      own = Load<uint16_t>(slot.data);
      break;
    case Step::Signed32:
      own = Load<int32_t>(slot.data);
      break;
    case Step::Unsigned32:
      own = Load<uint32_t>(slot.data);
      break;
    default:
      return false;
  }
  const uint8_t* data = FieldAt(entry, index);
  const int64_t stored = GetSigned(data);
  order = stored < own ? -1 : (own < stored ? 1 : 0);
  return true;
}

bool EntryCodec::ReadInteger(const uint8_t* entry, int number, int64_t& value) const {
  if (number < 1 || static_cast<std::size_t>(number) > slots_.size()) return false;
  const std::size_t index = static_cast<std::size_t>(number - 1);
  switch (slots_[index].step) {
    case Step::Unsigned8:
    case Step::Signed16:
    case Step::Unsigned16:
    case Step::Signed32:
    case Step::Unsigned32:
      break;
    default:
      return false;
  }
  const uint8_t* data = FieldAt(entry, index);
  value = GetSigned(data);
  return true;
}

bool EntryCodec::ReadText(const uint8_t* entry, int number, std::string_view& text) const {
  if (number < 1 || static_cast<std::size_t>(number) > slots_.size()) return false;
  const std::size_t index = static_cast<std::size_t>(number - 1);
  switch (slots_[index].step) {
    case Step::Padded:
    case Step::Terminated:
    case Step::Bytes:
      break;
    default:
      return false;
  }
  const uint8_t* data = FieldAt(entry, index);
  text = GetText(data);
  return true;
}

std::size_t EntryCodec::HeapBytes() const {
  return spaceSize_;
}

void EntryCodec::Release() {
  space_.reset();
  spaceSize_ = 0;
}

}  // namespace rt
