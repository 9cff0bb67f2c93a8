/*
 * Moves record values between SQLite statements, the stored row and a record's fixed-size buffer.
 * ReadRow and ReadKeyRow fill a StoredRow from a result row, and RowToBuffer copies it into the
 * buffer through slots that RowSlots made once. Writes go the other way: RowFromBuffer builds a
 * row, and BindRecord or BindKey binds it. Field n of the layout is entry n - 1 of both numbers
 * and texts. Texts are clipped in the row but padded to the field's size in the buffer.
 */
#include "runtime/files/row.h"

#include <sqlite3.h>

#include <cstring>
#include <utility>

#include "runtime/files/declaration.h"
#include "runtime/files/schema.h"
#include "runtime/text/text.h"

namespace rt {
namespace {

// Into text's own storage: rows read ahead are reused, so most reads allocate nothing.
// The column's value is read through its own object: its connection serves one thread
// only (opened without a mutex), so that is as safe as asking the statement twice.
void ReadColumnText(sqlite3_stmt* statement, int column, std::string& text) {
  sqlite3_value* value = sqlite3_column_value(statement, column);
  const auto* data = reinterpret_cast<const char*>(sqlite3_value_text(value));
  const auto size = static_cast<std::size_t>(sqlite3_value_bytes(value));
  // A NULL value gives no text pointer and reads as an empty text, so the reused string does not
  // keep its old contents.
  if (data == nullptr) return text.clear();
  // Texts are stored clipped: only one ending in a blank needs its end searched.
  const std::string_view stored(data, size);
  text.assign(size != 0 && data[size - 1] == ' ' ? Clip(stored) : stored);
}

void BindText(sqlite3_stmt* statement, int parameter, const std::string& text) {
  // SQLITE_STATIC makes SQLite keep the pointer instead of copying, so the string must stay alive
  // and unchanged until the statement is reset or rebound.
  sqlite3_bind_text(statement, parameter, text.data(), static_cast<int>(text.size()),
                    SQLITE_STATIC);
}

void PutFixed(void* data, std::size_t size, std::string_view text) {
  // A text that fits is copied whole, and a longer one is cut by FitBytes. The rest of the field
  // is then filled with blanks, so "ab" in a 5-byte field becomes "ab   ".
  const std::size_t fit = text.size() <= size ? text.size() : FitBytes(text, size);
  std::memcpy(data, text.data(), fit);
  std::memset(static_cast<char*>(data) + fit, ' ', size - fit);
}

}  // namespace

std::size_t StoredRow::Bytes() const {
  // An estimate: eight bytes per number slot, each text's characters plus its string object, and
  // the memo and blob sizes. Spare capacity is not counted.
  std::size_t bytes = sizeof(StoredRow) + memo.size() + blob.size() + numbers.size() * 8;
  for (const std::string& text : texts)
    bytes += text.size() + sizeof(std::string);
  return bytes;
}

void StoredRow::Swap(StoredRow& other) noexcept {
  std::swap(id, other.id);
  std::swap(version, other.version);
  numbers.swap(other.numbers);
  texts.swap(other.texts);
  // Most files have no memo or blob: two empty strings need no swap.
  if (!memo.empty() || !other.memo.empty()) memo.swap(other.memo);
  if (!blob.empty() || !other.blob.empty()) blob.swap(other.blob);
}

std::size_t ReadRow(sqlite3_stmt* statement, const FileDeclaration& declaration, StoredRow& row,
                    int first) {
  const Layout& layout = declaration.RecordLayout();
  const int count = layout.Count();
  row.id = sqlite3_column_int64(statement, first);
  row.version = sqlite3_column_int64(statement, first + 1);
  // resize keeps the strings a reused row already holds, so ReadColumnText can fill them in place.
  row.numbers.resize(static_cast<std::size_t>(count));
  row.texts.resize(static_cast<std::size_t>(count));
  int64_t* number = row.numbers.data();
  std::string* text = row.texts.data();
  std::size_t bytes = sizeof(StoredRow) + static_cast<std::size_t>(count) * 8;
  // With first 0 and three fields, the fields come from columns 2, 3 and 4, and a memo from column
  // 5.
  int column = first + FileSchema::kFirstFieldColumn;
  for (int n = 1; n <= count; ++n, ++column, ++number, ++text) {
    // Each field fills only its text slot or only its number slot; the other slot keeps what it
    // held.
    if (layout.Field(n).type.kind == Kind::String) {
      ReadColumnText(statement, column, *text);
    } else {
      *number = sqlite3_column_int64(statement, column);
    }
    // Every field adds its text slot's size and string object, the same way Bytes counts texts.
    bytes += text->size() + sizeof(std::string);
  }
  if (declaration.HasMemo()) {
    ReadColumnText(statement, first + declaration.Schema().MemoColumn(), row.memo);
    bytes += row.memo.size();
  }
  if (declaration.HasBlob()) {
    const int blobColumn = first + declaration.Schema().BlobColumn();
    const auto* data = static_cast<const char*>(sqlite3_column_blob(statement, blobColumn));
    const int size = sqlite3_column_bytes(statement, blobColumn);
    // SQLite may return a null pointer for a zero-length blob; that case is read as empty.
    row.blob.assign(data == nullptr ? "" : data, data == nullptr ? 0 : size);
    bytes += row.blob.size();
  }
  return bytes;
}

std::size_t ReadKeyRow(sqlite3_stmt* statement, const FileDeclaration& declaration, int key,
                       StoredRow& row) {
  const std::size_t count = static_cast<std::size_t>(declaration.RecordLayout().Count());
  // Column 0 is the row id. The version is not read and keeps its value.
  row.id = sqlite3_column_int64(statement, 0);
  row.numbers.resize(count);
  row.texts.resize(count);
  std::size_t bytes = sizeof(StoredRow);
  // Key 0 is row id order, so the id is all there is to read.
  if (key == 0) return bytes;
  int column = 1;
  for (const KeyComponent& component : declaration.Key(key).Components()) {
    // Components number fields from 1 and the vectors count from 0, so component field 3 goes to
    // entry 2.
    const std::size_t field = static_cast<std::size_t>(component.field) - 1;
    if (component.text) {
      ReadColumnText(statement, column, row.texts[field]);
      bytes += row.texts[field].size() + sizeof(std::string);
    } else {
      row.numbers[field] = sqlite3_column_int64(statement, column);
      bytes += 8;
    }
    ++column;
  }
  return bytes;
}

// Three fields with a memo and no blob give 2 + 3 + 1 + 0 = 6 columns.
int RowColumnCount(const FileDeclaration& declaration) {
  return FileSchema::kFirstFieldColumn + declaration.RecordLayout().Count() +
         (declaration.HasMemo() ? 1 : 0) + (declaration.HasBlob() ? 1 : 0);
}

void RowFromBuffer(const FileDeclaration& declaration, const Record& buffer,
                   const std::string& memo, const std::string& blob, StoredRow& row) {
  const Layout& layout = declaration.RecordLayout();
  // assign zeroes every number, so text fields carry 0; the texts of number fields are cleared
  // below.
  row.numbers.assign(layout.Count(), 0);
  row.texts.resize(layout.Count());
  for (int n = 1; n <= layout.Count(); ++n) {
    const ValueRef field = buffer.Field(n);
    switch (layout.Field(n).type.kind) {
      case Kind::String:
        // The buffer holds the text padded to the declared size, and only the clipped copy goes
        // into the row.
        row.texts[n - 1] = Clip(
            std::string_view(static_cast<const char*>(field.Data()), layout.Field(n).type.size));
        break;
      case Kind::Short:
        // Short fields are two bytes in the buffer, and every other non-text kind is read as four
        // bytes.
        row.numbers[n - 1] = *static_cast<const int16_t*>(field.Data());
        row.texts[n - 1].clear();
        break;
      default:
        row.numbers[n - 1] = *static_cast<const int32_t*>(field.Data());
        row.texts[n - 1].clear();
        break;
    }
  }
  row.memo = Clip(memo);
  row.blob = blob;
}

std::vector<RowSlot> RowSlots(const FileDeclaration& declaration, Record& buffer) {
  const Layout& layout = declaration.RecordLayout();
  std::vector<RowSlot> slots;
  for (int n = 1; n <= layout.Count(); ++n) {
    const FieldType& type = layout.Field(n).type;
    // These are pointers into the buffer's storage, so the slots are valid only while that buffer
    // keeps its fields in place.
    slots.push_back({static_cast<char*>(buffer.Field(n).Data()), type.size, type.kind});
  }
  return slots;
}

void RowToBuffer(const FileDeclaration& declaration, const std::vector<RowSlot>& slots,
                 const StoredRow& row, std::string& memo, std::string& blob) {
  const int64_t* number = row.numbers.data();
  const std::string* text = row.texts.data();
  // Slots and the row's vectors are walked together, so the slots must be those RowSlots made for
  // this file's layout.
  for (const RowSlot& slot : slots) {
    switch (slot.kind) {
      case Kind::String:
        PutFixed(slot.data, slot.size, *text);
        break;
      case Kind::Short: {
        // Going through the unsigned type keeps only the low bits, so 70000 becomes 4464 (70000 -
        // 65536). memcpy stores the value without assuming the slot is aligned.
        const auto value = static_cast<int16_t>(static_cast<uint16_t>(*number));
        std::memcpy(slot.data, &value, sizeof value);
        break;
      }
      default: {
        const auto value = static_cast<int32_t>(static_cast<uint32_t>(*number));
        std::memcpy(slot.data, &value, sizeof value);
        break;
      }
    }
    ++number;
    ++text;
  }
  // The memo keeps its current length, and the row's memo is cut or blank-padded to fit it.
  if (declaration.HasMemo()) PutFixed(memo.data(), memo.size(), row.memo);
  if (declaration.HasBlob()) blob = row.blob;
}

void BindRecord(sqlite3_stmt* statement, const FileDeclaration& declaration, const StoredRow& row) {
  const Layout& layout = declaration.RecordLayout();
  int parameter = 1;
  // With three fields, a memo and a blob, the memo is parameter 4 and the blob parameter 5. Update
  // then takes id and version as parameters 6 and 7.
  for (int n = 1; n <= layout.Count(); ++n, ++parameter) {
    if (layout.Field(n).type.kind == Kind::String) {
      BindText(statement, parameter, row.texts[n - 1]);
    } else {
      sqlite3_bind_int64(statement, parameter, row.numbers[n - 1]);
    }
  }
  if (declaration.HasMemo()) BindText(statement, parameter++, row.memo);
  if (declaration.HasBlob()) {
    // The blob is also bound without a copy, so it must not change before the statement has run.
    sqlite3_bind_blob64(statement, parameter, row.blob.data(), row.blob.size(), SQLITE_STATIC);
  }
}

void BindKey(sqlite3_stmt* statement, const KeyDeclaration& key, const StoredRow& row) {
  int parameter = 1;
  // Component c takes parameter c + 1, the number that Equalities and SegmentCondition give it.
  // The row id and limit that follow are not bound here.
  for (const KeyComponent& component : key.Components()) {
    if (component.text) {
      BindText(statement, parameter++, row.texts[component.field - 1]);
    } else {
      sqlite3_bind_int64(statement, parameter++, row.numbers[component.field - 1]);
    }
  }
}

}  // namespace rt
