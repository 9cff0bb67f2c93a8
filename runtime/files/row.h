// A record as stored: row id, version, field values, memo and blob. Reads fill one from
// a statement's result; writes and key seeks bind from one made from the buffer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/data/record.h"

struct sqlite3_stmt;

namespace rt {

class FileDeclaration;
class FileSchema;
class KeyDeclaration;

struct StoredRow {
  int64_t id = 0;
  int64_t version = 0;
  std::vector<int64_t> numbers;    // per field; 0 for texts
  std::vector<std::string> texts;  // per field, clipped; empty for numbers
  std::string memo;                // clipped
  std::string blob;

  std::size_t Bytes() const;  // roughly what the row holds, to bound read-ahead
  // Member by member: no row is built on the way.
  void Swap(StoredRow& other) noexcept;
};

// The row of a statement's result (columns as FileSchema reads them, from column first
// on, where a join's record follows another's); what row.Bytes() then answers.
std::size_t ReadRow(sqlite3_stmt* statement, const FileDeclaration& declaration, StoredRow& row,
                    int first = 0);
// Of a row read from a key's index alone: the row id (column 0), then the components of
// the key numbered key (none for 0) in order into their fields; the row's other fields keep
// what they held.
std::size_t ReadKeyRow(sqlite3_stmt* statement, const FileDeclaration& declaration, int key,
                       StoredRow& row);
// The columns ReadRow reads for one record.
int RowColumnCount(const FileDeclaration& declaration);
// The row the buffer, memo and blob hold.
void RowFromBuffer(const FileDeclaration& declaration, const Record& buffer,
                   const std::string& memo, const std::string& blob, StoredRow& row);
// Where each field's value goes in a record buffer of the file and how it is written, in
// field order; made once per buffer, so that each row read goes without a look-up per field.
struct RowSlot {
  char* data;
  std::size_t size;
  Kind kind;
};
std::vector<RowSlot> RowSlots(const FileDeclaration& declaration, Record& buffer);
// A stored row into the buffer (its slots), memo and blob: texts cut without splitting a
// UTF-8 sequence and padded, numbers keeping their low bits.
void RowToBuffer(const FileDeclaration& declaration, const std::vector<RowSlot>& slots,
                 const StoredRow& row, std::string& memo, std::string& blob);

// Binds every field, then memo and blob, from ?1 on (Insert, Update).
void BindRecord(sqlite3_stmt* statement, const FileDeclaration& declaration, const StoredRow& row);
// Binds a key's component values as ?1..?n.
void BindKey(sqlite3_stmt* statement, const KeyDeclaration& key, const StoredRow& row);

}  // namespace rt
