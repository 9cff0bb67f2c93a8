/*
 * Keeps one error state per thread, a code plus a text, and maps codes to their standard texts
 * through a fixed table. The one-argument SetError and ClearError only record a code and mark the
 * text as still to be built; ErrorText copies the table text into the state the first time it is
 * asked for and then hands out the stored string. ErrorCode and ErrorText read the same
 * thread-local state, so one thread's errors never show through another thread's calls.
 */
#include "runtime/data/error.h"

#include <array>
#include <utility>

namespace rt {
namespace {

// Every statement sets the state, most to no error or to a code with its standard text:
// that text is made only when asked for.
struct ErrorState {
  int code = NoError;
  bool standardText = true;  // the code's standard text, not yet in `text`
  std::string text;
};

// Thread-local, so each thread starts at NoError with a standard text and sees only the errors its
// own calls set.
thread_local ErrorState threadError;

// The declared size must equal the number of entries listed; if a code were listed twice, only its
// first text would be found, since the lookup stops at the first match.
constexpr std::array<std::pair<int, std::string_view>, 47> kMessages{{
    {EntryNotFound, "Entry not found"},
    {RecordNotAvailable, "Record not available"},
    {RecordHeld, "Record held by another station"},
    {FunctionNotSupported, "Function not supported"},
    {UnknownField, "Unknown field"},
    {DifferentLayouts, "Records of different layouts"},
    {BadOrderText, "Bad order text"},
    {IniUnreadable, "The INI file could not be read"},
    {IniWriteFailed, "The INI file could not be written"},
    {ImageUnknownFormat, "not a GIF, JPEG, BMP, PCX or ICO image"},
    {ImageTruncated, "truncated image"},
    {ImageTooLarge, "image too large"},
    {ImageCorrupt, "damaged image"},
    {ImageUnreadable, "The image file could not be read"},
    {FileNotFound, "File not found"},
    {TooManyOpenFiles, "Too many open files"},
    {AccessDenied, "Access denied"},
    {RecordNotFound, "Record not found"},
    {InvalidDataFile, "Invalid data file"},
    {FileNotOpen, "File not open"},
    {DuplicateKey, "Creates duplicate key"},
    {LayoutMismatch, "Record layout does not match the file"},
    {TransactionError, "Transaction error"},
    {RecordChanged, "Record changed by another station"},
    {FileSystemError, "File system error"},
    {InvalidFilter, "Invalid filter expression"},
    {FirstWindowError, "Window error"},
    {ResourceRefused, "Window resource refused"},
    {UnknownResource, "Unknown window resource"},
    {SecondFrame, "An application frame is already open"},
    {MissingBinding, "No variable bound to a use name"},
    {NoOpenWindow, "No open window"},
    {InvalidControl, "Invalid control"},
    {InvalidProperty, "Property not applicable"},
    {ValueClamped, "Value out of range"},
    {ControlNumberInUse, "Control number in use"},
    {NotOwnWindow, "Window of another thread"},
    {ProgramIsEnding, "The program is ending"},
    {FirstReportError, "Report error"},
    {ReportRefused, "Report resource refused"},
    {UnknownReport, "Unknown report resource"},
    {ReportNotOpen, "Report not open"},
    {UnknownBand, "Unknown report band"},
    {UnknownReportControl, "Unknown report control"},
    {ReportPropertyInvalid, "Property not applicable to the report control"},
    {ReportMissingBinding, "No variable bound to a report's use name"},
    {NotOwnReport, "Report of another thread"},
}};

}  // namespace

// A linear scan of the table: for example, code 107 gives "Creates duplicate key", while a code
// absent from the table, such as 999, gives the generic text.
std::string_view ErrorMessage(int code) {
  if (code == NoError) return "";
  for (const auto& [number, text] : kMessages) {
    if (number == code) return text;
  }
  return "Runtime error";
}

int ErrorCode() {
  return threadError.code;
}

// The reference is always to the same thread-local string, so a later SetError with a text on this
// thread changes what a kept reference shows.
const std::string& ErrorText() {
  ErrorState& state = threadError;
  if (state.standardText) {
    state.text.assign(ErrorMessage(state.code));
    state.standardText = false;
  }
  return state.text;
}

// Only marks the text as stale; the old text stays in place until ErrorText rebuilds it, so a
// statement that just succeeds builds no string.
void SetError(int code) {
  ErrorState& state = threadError;
  state.code = code;
  state.standardText = true;
}

void SetError(int code, std::string_view text) {
  ErrorState& state = threadError;
  state.text.assign(text);
  state.code = code;
  state.standardText = false;
}

void ClearError() {
  SetError(NoError);
}

}  // namespace rt
