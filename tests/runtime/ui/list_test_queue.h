// A queue laid out for a list format (texts for the columns' text and tip fields, LONG
// for colours, icons, levels and styles) with one-line statements for list tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/data/queue.h"
#include "runtime/ui/list/list_format.h"

namespace rt::test {

inline ListFormat ParsedFormat(std::string_view text) {
  return *ListFormat::Parse(text).format;
}

inline LayoutPtr LayoutFor(const ListFormat& format) {
  std::vector<bool> isText(static_cast<std::size_t>(format.FieldCount()) + 1, false);
  for (const ListColumn& column : format.Columns()) {
    isText[column.fields.text] = true;
    if (column.fields.tip != 0) isText[column.fields.tip] = true;
  }
  std::vector<FieldDesc> fields;
  for (int f = 1; f <= format.FieldCount(); ++f) {
    const std::string label = "LQ:F" + std::to_string(f);
    fields.push_back({label, isText[f] ? TextType(Kind::String, 40) : SimpleType(Kind::Long)});
  }
  return std::make_shared<const Layout>(std::move(fields));
}

class ListQueue {
 public:
  explicit ListQueue(const ListFormat& format) : queue_(LayoutFor(format)) {}

  Queue& Get() { return queue_; }

  // Fields of the buffer, then the statements.
  ListQueue& Set(int field, int64_t value) {
    queue_.Field(field).Assign(Cell::OfInteger(value));
    return *this;
  }
  ListQueue& Set(int field, std::string_view text) {
    queue_.Field(field).Assign(Cell::OfText(text));
    return *this;
  }
  void Add() { queue_.Add(); }
  void AddAt(int64_t position) { queue_.AddAt(position); }
  void Delete(int64_t position) {
    queue_.GetAt(position);
    queue_.Delete();
  }
  // Reads the entry, sets one field, puts it back.
  void Put(int64_t position, int field, int64_t value) {
    queue_.GetAt(position);
    Set(field, value);
    queue_.Put();
  }
  void Put(int64_t position, int field, std::string_view text) {
    queue_.GetAt(position);
    Set(field, text);
    queue_.Put();
  }

 private:
  Queue queue_;
};

}  // namespace rt::test
