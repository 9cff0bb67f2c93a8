// Auto-numbering: the next number of a key whose only component is numeric is 1 + the
// largest stored or reserved one; reservations are process-wide per physical file and
// key, so two threads never get the same number. Another process can still take it:
// the Add then fails with 107 and the caller reserves again.
#pragma once

#include <cstdint>

namespace rt {

class FileInstance;
class KeyInstance;
struct StoredRow;

// 0 with the error set on failure: 106 closed, 80 not a one-number key, 107 when the
// LONG range is used up.
int32_t ReserveNumber(FileInstance& file, const KeyInstance& key);
// A cancelled insert gives its number back.
void ReleaseNumber(FileInstance& file, const KeyInstance& key, int32_t number);

// For the driver: an Add stored the row, so its reserved numbers are taken.
void DropStoredReservations(const FileInstance& file, const StoredRow& row);
// For the driver: the calling thread ends.
void ReleaseThreadReservations();

}  // namespace rt
