// The runtime's one table of error codes and the calling thread's error state.
// Every file, queue, INI and image statement sets the state (0 on success);
// text and number functions never touch it.
#pragma once

#include <string>
#include <string_view>

namespace rt {

// Error codes, one range per component. The numbers below 100 that carry a
// comment are tested by the program's procedures and must never change.
enum ErrorCodes : int {
  NoError = 0,

  // Queues, records and values (below 100).
  EntryNotFound = 30,         // a queue or key read found nothing; tested by number
  RecordNotAvailable = 33,    // no current record (deleted or never read); tested by number
  RecordHeld = 43,            // held by another station; tested by number
  FunctionNotSupported = 80,  // tested by number
  UnknownField = 90,          // no field with that number, member or label
  DifferentLayouts = 91,      // a whole-record copy between records of two layouts
  BadOrderText = 92,          // a sort or key text that does not parse

  // Data files: 100-199.
  FileNotFound = 101,      // a missing file without CREATE
  TooManyOpenFiles = 102,  // beyond the thread connection's attach limit
  AccessDenied = 103,      // creating or writing without permission
  RecordNotFound = 104,    // a key read or a read by position found nothing
  InvalidDataFile = 105,   // not a database, damaged, another program's
  FileNotOpen = 106,       // an operation on a closed file or view
  DuplicateKey = 107,      // an add or change against a unique key; detail: its label
  LayoutMismatch = 108,    // the stored layout differs from the declaration
  TransactionError = 109,  // begin inside one, commit or rollback without one
  RecordChanged = 110,     // the stored record changed since it was read
  FileSystemError = 111,   // I/O error, full disk, blob too big, other failures
  InvalidFilter = 112,     // a filter that does not parse or names an unbound name

  // INI files: 200-299.
  IniUnreadable = 200,   // the file exists but could not be read
  IniWriteFailed = 201,  // the new file could not be written; the old one is kept

  // Images: 300-399.
  ImageUnknownFormat = 300,  // not a GIF, JPEG, BMP, PCX or ICO image
  ImageTruncated = 301,      // the data ends before the image does
  ImageTooLarge = 302,       // over 16384 pixels a side or 64 M pixels
  ImageCorrupt = 303,        // inconsistent headers or compressed data
  ImageUnreadable = 304,     // the image file could not be opened or read

  // Windows: 400-499.
  FirstWindowError = 400,
  ResourceRefused = 401,  // a window resource failed validation; the text names the fault
  UnknownResource = 402,  // no resource under that module and label
  SecondFrame = 403,      // an application frame already exists
  MissingBinding = 404,   // a use name the caller gave no variable or queue for
  NoOpenWindow = 405,     // the thread has no running window
  InvalidControl = 406,   // no such control in the running window
  InvalidProperty = 407,  // a property not applicable to the target, or a bad index
  ValueClamped = 408,     // an absurd size, position or count was pulled into range
  ControlNumberInUse = 409,
  NotOwnWindow = 410,     // a window of another thread
  ProgramIsEnding = 411,  // the frame is closing: only its thread opens windows

  // Reports: 500-599.
  FirstReportError = 500,
  ReportRefused = 501,          // a report resource failed validation; the text names the fault
  UnknownReport = 502,          // no report resource under that module and label
  ReportNotOpen = 503,          // printing before the report is opened or after it is closed
  UnknownBand = 504,            // no detail band with that number
  UnknownReportControl = 505,   // no such control in the report
  ReportPropertyInvalid = 506,  // a property the control's kind does not have
  ReportMissingBinding = 507,   // a use name the caller gave no variable for
  NotOwnReport = 508,           // a report of another thread, or one already disposed
};

// The standard text of a code ("" for 0, a generic text for a code not in the table).
std::string_view ErrorMessage(int code);

// The calling thread's error state.
int ErrorCode();
const std::string& ErrorText();
void SetError(int code);                         // text from the table
void SetError(int code, std::string_view text);  // a text naming the case at hand
void ClearError();

}  // namespace rt
