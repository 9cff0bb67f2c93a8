// The compact form of a queue entry: its fields one after the other, integers as
// variable-length numbers, texts clipped with their length, ANY slots as their state,
// behind a few field offsets. An entry costs about its content, whatever the declared
// sizes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "runtime/data/value.h"

namespace rt {

// Writes a record's fields into entries and back, each field by a step worked out once
// from its type, so that no write or read goes through the field descriptions again.
class EntryCodec {
 public:
  // The record's fields, which must outlive the codec.
  explicit EntryCodec(const std::vector<ValueRef>& fields);

  // The fields' values encoded; the bytes stay valid until the next Encode or Release.
  std::string_view Encode();
  // An entry's fields written back into the fields (ANY slots get the entry's state: an
  // owned copy or the same reference).
  void Decode(const uint8_t* entry) const;
  // Field number (from 1) of an entry, read without decoding the others (at most a few
  // are skipped, whatever the number); texts view into the entry (STRING clipped); out
  // of range reads as empty.
  Cell Read(const uint8_t* entry, int number) const;
  // Every field of an entry in one pass, as Read reads each: cells[n - 1] is field n (the
  // vector's earlier contents are dropped).
  void ReadAll(const uint8_t* entry, std::vector<Cell>& cells) const;
  // The numbered fields of an entry, as Read reads each: cells[k] is field numbers[k]. One
  // pass when the numbers ascend; any order reads right.
  void ReadFields(const uint8_t* entry, std::span<const int> numbers, Cell* cells) const;
  // For an integer field (BYTE, SHORT, USHORT, LONG, ULONG, DATE, TIME): order of the
  // entry's value against the record's own, as Read and comparing the two integers would
  // give, without making cells. False, order untouched, for any other field.
  bool CompareInteger(const uint8_t* entry, int number, int& order) const;
  // For an integer field (as above): the entry's value, as Read gives it, without making
  // a cell. False, value untouched, for any other field.
  bool ReadInteger(const uint8_t* entry, int number, int64_t& value) const;
  // For a text field (STRING, CSTRING, MEMO, BLOB): the entry's text, as Read gives it
  // (viewing into the entry), without making a cell. False, text untouched, for any other
  // field.
  bool ReadText(const uint8_t* entry, int number, std::string_view& text) const;

  // Heap bytes of the encoding space; Release gives them back.
  std::size_t HeapBytes() const;
  void Release();

 private:
  // The integer steps first: IsNumber tells them by their place.
  enum class Step : uint8_t {
    Unsigned8,
    Signed16,
    Unsigned16,
    Signed32,
    Unsigned32,
    Double,
    Scaled,
    Padded,
    Terminated,
    Bytes,
    AnyValue,
    Pointer
  };
  struct Slot {
    Step step;
    uint8_t scale;
    // Slots from this one on, within its stride, that are LONGs (Signed32) and that are
    // each one variable-length number (every integer step): walked without a dispatch each.
    uint8_t longs;
    uint8_t numbers;
    uint32_t size;
    void* data;
    ValueRef field;
  };

  // Steps whose encoding is one variable-length number.
  static bool IsNumber(Step step) { return step <= Step::Unsigned32 || step == Step::Scaled; }
  // Bytes Encode may write for the fields' present values.
  std::size_t Bound() const;
  // Encoding space for at least that many bytes.
  uint8_t* Space(std::size_t bytes);
  std::size_t HeaderSize(const uint8_t* entry) const;
  // Encodes the slot, and with a run the slots after it, leaving `slot` at the last done.
  static uint8_t* EncodeSlot(const Slot*& slot, uint8_t* out);
  // Where slot `to` starts, `data` pointing at slot `from` (not after it) of an entry.
  const uint8_t* SkipTo(const uint8_t* data, std::size_t from, std::size_t to) const;
  // Where field index (from 0) of an entry starts.
  const uint8_t* FieldAt(const uint8_t* entry, std::size_t index) const;
  static void ReadSlot(const Slot& slot, const uint8_t*& data, Cell& cell);
  static void SkipSlot(const Slot& slot, const uint8_t*& data);

  std::vector<Slot> slots_;
  std::vector<std::size_t> variable_;  // slots whose encoded size follows their value
  std::size_t fixedBound_ = 0;
  std::size_t checkpoints_ = 0;
  std::vector<uint64_t> offsets_;
  std::unique_ptr<uint8_t[]> space_;
  std::size_t spaceSize_ = 0;
};

}  // namespace rt
