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
void ReadColumnText(sqlite3_stmt* statement, int column, std::string& text) {
  const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  const int size = sqlite3_column_bytes(statement, column);
  if (data == nullptr) return text.clear();
  text.assign(Clip(std::string_view(data, static_cast<std::size_t>(size))));
}

void BindText(sqlite3_stmt* statement, int parameter, const std::string& text) {
  sqlite3_bind_text(statement, parameter, text.data(), static_cast<int>(text.size()),
                    SQLITE_STATIC);
}

void PutFixed(void* data, std::size_t size, std::string_view text) {
  const std::size_t fit = FitBytes(text, size);
  std::memcpy(data, text.data(), fit);
  std::memset(static_cast<char*>(data) + fit, ' ', size - fit);
}

}  // namespace

std::size_t StoredRow::Bytes() const {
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
  memo.swap(other.memo);
  blob.swap(other.blob);
}

void ReadRow(sqlite3_stmt* statement, const FileDeclaration& declaration, StoredRow& row,
             int first) {
  const Layout& layout = declaration.RecordLayout();
  row.id = sqlite3_column_int64(statement, first);
  row.version = sqlite3_column_int64(statement, first + 1);
  row.numbers.resize(layout.Count());
  row.texts.resize(layout.Count());
  for (int n = 1; n <= layout.Count(); ++n) {
    const int column = first + FileSchema::kFirstFieldColumn + n - 1;
    if (layout.Field(n).type.kind == Kind::String) {
      ReadColumnText(statement, column, row.texts[n - 1]);
    } else {
      row.numbers[n - 1] = sqlite3_column_int64(statement, column);
    }
  }
  const FileSchema& schema = declaration.Schema();
  if (declaration.HasMemo()) ReadColumnText(statement, first + schema.MemoColumn(), row.memo);
  if (declaration.HasBlob()) {
    const int column = first + schema.BlobColumn();
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
    const int size = sqlite3_column_bytes(statement, column);
    row.blob.assign(bytes == nullptr ? "" : bytes, bytes == nullptr ? 0 : size);
  }
}

int RowColumnCount(const FileDeclaration& declaration) {
  return FileSchema::kFirstFieldColumn + declaration.RecordLayout().Count() +
         (declaration.HasMemo() ? 1 : 0) + (declaration.HasBlob() ? 1 : 0);
}

void RowFromBuffer(const FileDeclaration& declaration, const Record& buffer,
                   const std::string& memo, const std::string& blob, StoredRow& row) {
  const Layout& layout = declaration.RecordLayout();
  row.numbers.assign(layout.Count(), 0);
  row.texts.resize(layout.Count());
  for (int n = 1; n <= layout.Count(); ++n) {
    const ValueRef field = buffer.Field(n);
    switch (layout.Field(n).type.kind) {
      case Kind::String:
        row.texts[n - 1] = Clip(
            std::string_view(static_cast<const char*>(field.Data()), layout.Field(n).type.size));
        break;
      case Kind::Short:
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
    slots.push_back({static_cast<char*>(buffer.Field(n).Data()), type.size, type.kind});
  }
  return slots;
}

void RowToBuffer(const FileDeclaration& declaration, const std::vector<RowSlot>& slots,
                 const StoredRow& row, std::string& memo, std::string& blob) {
  const int64_t* number = row.numbers.data();
  const std::string* text = row.texts.data();
  for (const RowSlot& slot : slots) {
    switch (slot.kind) {
      case Kind::String:
        PutFixed(slot.data, slot.size, *text);
        break;
      case Kind::Short: {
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
  if (declaration.HasMemo()) PutFixed(memo.data(), memo.size(), row.memo);
  if (declaration.HasBlob()) blob = row.blob;
}

void BindRecord(sqlite3_stmt* statement, const FileDeclaration& declaration, const StoredRow& row) {
  const Layout& layout = declaration.RecordLayout();
  int parameter = 1;
  for (int n = 1; n <= layout.Count(); ++n, ++parameter) {
    if (layout.Field(n).type.kind == Kind::String) {
      BindText(statement, parameter, row.texts[n - 1]);
    } else {
      sqlite3_bind_int64(statement, parameter, row.numbers[n - 1]);
    }
  }
  if (declaration.HasMemo()) BindText(statement, parameter++, row.memo);
  if (declaration.HasBlob()) {
    sqlite3_bind_blob64(statement, parameter, row.blob.data(), row.blob.size(), SQLITE_STATIC);
  }
}

void BindKey(sqlite3_stmt* statement, const KeyDeclaration& key, const StoredRow& row) {
  int parameter = 1;
  for (const KeyComponent& component : key.Components()) {
    if (component.text) {
      BindText(statement, parameter++, row.texts[component.field - 1]);
    } else {
      sqlite3_bind_int64(statement, parameter++, row.numbers[component.field - 1]);
    }
  }
}

}  // namespace rt
