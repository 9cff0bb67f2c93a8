// The compact form of a queue entry: its fields one after the other, integers as
// variable-length numbers, texts clipped with their length, ANY slots as their state,
// behind a few field offsets. An entry costs about its content, whatever the declared
// sizes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/data/record.h"
#include "runtime/data/value.h"

namespace rt {

// The encoded fields of a record, appended to out.
void EncodeEntry(const std::vector<ValueRef>& fields, std::string& out);

// An entry's fields written back into a record's fields (ANY slots get the entry's
// state: an owned copy or the same reference).
void DecodeEntry(const uint8_t* entry, const std::vector<ValueRef>& fields);

// Field number (from 1) of an entry, read without decoding the others (at most a few
// are skipped, whatever the number); texts view into the entry (STRING clipped). The
// layout is the entry's.
Cell ReadEntryField(const uint8_t* entry, const Layout& layout, int number);

// Every field of an entry in one pass, as ReadEntryField reads each: cells[n - 1] is field
// n (the vector's earlier contents are dropped).
void ReadEntryFields(const uint8_t* entry, const Layout& layout, std::vector<Cell>& cells);

}  // namespace rt
