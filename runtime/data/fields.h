// Typed members of record structs: each registers with its record, in declaration
// order, under an optional label:
//   struct StudentRecord : rt::Record {
//     rt::Long Number{this, "STU:NUMBER"};
//     rt::String<20> FirstName{this, "STU:FIRSTNAME"};
//   };
// A member made without a record is a plain variable. Labels must outlive the record
// type (string literals).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "runtime/data/record.h"
#include "runtime/data/value.h"

namespace rt {

// Holds the field's type and a pointer to the derived class's storage, and forwards reads,
// assignments and text through a ValueRef made from the two on each call.
class FieldBase {
 public:
  ValueRef Ref() const { return ValueRef(type_, data_); }
  Cell Read() const { return Ref().Read(); }
  void Assign(const Cell& value) { Ref().Assign(value); }
  std::string Text() const { return Ref().Text(); }

 protected:
  FieldBase(Record* owner, std::string_view label, const FieldType& type, void* data);
  // Each derived copy constructor passes its own member's address, so a copy's ValueRef points at
  // the copy's storage and never at the source's.
  FieldBase(const FieldBase& other, void* data);
  // Deleted so that data_ is never copied across; derived classes assign only their values and
  // keep their own type and storage pointer.
  FieldBase& operator=(const FieldBase&) = delete;
  // Protected and non-virtual, so a field cannot be destroyed through a FieldBase pointer.
  ~FieldBase() = default;

 private:
  FieldType type_;
  void* data_;
};

template <typename T, Kind K>
class NumberField : public FieldBase {
 public:
  // With a null owner and no label this makes the plain variable the header describes; the value
  // starts at zero.
  NumberField() : FieldBase(nullptr, {}, SimpleType(K), &value_) {}
  explicit NumberField(Record* owner, std::string_view label = {})
      : FieldBase(owner, label, SimpleType(K), &value_) {}
  NumberField(const NumberField& other) : FieldBase(other, &value_), value_(other.value_) {}
  // Copies only the number, so the assigned field keeps its own type and storage pointer.
  NumberField& operator=(const NumberField& other) {
    value_ = other.value_;
    return *this;
  }
  NumberField& operator=(T value) {
    value_ = value;
    return *this;
  }
  operator T() const { return value_; }

 private:
  T value_{};
};

using Byte = NumberField<uint8_t, Kind::Byte>;
using Short = NumberField<int16_t, Kind::Short>;
using UShort = NumberField<uint16_t, Kind::UShort>;
using Long = NumberField<int32_t, Kind::Long>;
using ULong = NumberField<uint32_t, Kind::ULong>;
using Real = NumberField<double, Kind::Real>;
using Date = NumberField<int32_t, Kind::Date>;
using Time = NumberField<int32_t, Kind::Time>;

// DECIMAL(P,S), held as value x 10^-S.
template <int P, int S>
class DecimalField : public FieldBase {
 public:
  DecimalField() : FieldBase(nullptr, {}, DecimalType(P, S), &value_) {}
  explicit DecimalField(Record* owner, std::string_view label = {})
      : FieldBase(owner, label, DecimalType(P, S), &value_) {}
  DecimalField(const DecimalField& other) : FieldBase(other, &value_), value_(other.value_) {}
  DecimalField& operator=(const DecimalField& other) {
    value_ = other.value_;
    return *this;
  }
  // For DECIMAL(7,2) holding 12.34, value_ is 1234, and that is what this returns, unscaled.
  int64_t Scaled() const { return value_; }

 private:
  int64_t value_ = 0;
};

// STRING(N) and CSTRING(N).
template <Kind K, uint32_t N>
class TextField : public FieldBase {
 public:
  // value_ is an uninitialized char array, so Reset through the ValueRef sets it before anything
  // reads it.
  TextField() : FieldBase(nullptr, {}, TextType(K, N), value_) { Ref().Reset(); }
  explicit TextField(Record* owner, std::string_view label = {})
      : FieldBase(owner, label, TextType(K, N), value_) {
    Ref().Reset();
  }
  // Both sides have the same N, so the raw N bytes are copied without going through the ValueRef.
  TextField(const TextField& other) : FieldBase(other, value_) {
    std::memcpy(value_, other.value_, N);
  }
  TextField& operator=(const TextField& other) {
    std::memcpy(value_, other.value_, N);
    return *this;
  }
  // Goes through a text Cell and Assign, so the text is stored by the same rules as any other
  // assignment to this type.
  TextField& operator=(std::string_view text) {
    Assign(Cell::OfText(text));
    return *this;
  }
  // The text as held: STRING padded, CSTRING up to its NUL.
  std::string_view View() const { return Read().text; }

 private:
  char value_[N];
};

template <uint32_t N>
using String = TextField<Kind::String, N>;
template <uint32_t N>
using CString = TextField<Kind::CString, N>;

// MEMO(N) (N = 0: unlimited) and BLOB.
template <Kind K, uint32_t N>
class BytesField : public FieldBase {
 public:
  // The ValueRef points at the std::string itself; N goes only into the type, with 0 meaning
  // unlimited, as for Blob.
  BytesField() : FieldBase(nullptr, {}, TextType(K, N), &value_) {}
  explicit BytesField(Record* owner, std::string_view label = {})
      : FieldBase(owner, label, TextType(K, N), &value_) {}
  BytesField(const BytesField& other) : FieldBase(other, &value_), value_(other.value_) {}
  BytesField& operator=(const BytesField& other) {
    value_ = other.value_;
    return *this;
  }
  BytesField& operator=(std::string_view bytes) {
    Assign(Cell::OfText(bytes));
    return *this;
  }
  // Returns the string directly rather than through Read; the view lasts only until the next
  // assignment to this field.
  std::string_view View() const { return value_; }

 private:
  std::string value_;
};

template <uint32_t N>
using Memo = BytesField<Kind::Memo, N>;
using Blob = BytesField<Kind::Blob, 0>;

class Any : public FieldBase {
 public:
  Any() : FieldBase(nullptr, {}, SimpleType(Kind::Any), &slot_) {}
  explicit Any(Record* owner, std::string_view label = {})
      : FieldBase(owner, label, SimpleType(Kind::Any), &slot_) {}
  // Copies the slot with AnySlot's own copy constructor; the new field's ValueRef still points at
  // its own slot_.
  Any(const Any& other) : FieldBase(other, &slot_), slot_(other.slot_) {}
  Any& operator=(const Any& other) {
    slot_ = other.slot_;
    return *this;
  }
  AnySlot& Slot() { return slot_; }
  const AnySlot& Slot() const { return slot_; }

 private:
  AnySlot slot_;
};

// A typed, non-owning reference to an object or queue: cleared to null, copied as a
// pointer.
template <typename T>
class Reference : public FieldBase {
 public:
  // Stores only a pointer: nothing here owns or checks the target, so Get and operator-> return
  // whatever was last assigned, null at first.
  Reference() : FieldBase(nullptr, {}, SimpleType(Kind::Reference), &pointer_) {}
  explicit Reference(Record* owner, std::string_view label = {})
      : FieldBase(owner, label, SimpleType(Kind::Reference), &pointer_) {}
  Reference(const Reference& other) : FieldBase(other, &pointer_), pointer_(other.pointer_) {}
  Reference& operator=(const Reference& other) {
    pointer_ = other.pointer_;
    return *this;
  }
  Reference& operator=(T* pointer) {
    pointer_ = pointer;
    return *this;
  }
  T* Get() const { return pointer_; }
  T* operator->() const { return pointer_; }

 private:
  T* pointer_ = nullptr;
};

}  // namespace rt
