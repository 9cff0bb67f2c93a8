// The program's messages: number, title, text with placeholders, icon, buttons and the
// level each button answers. Titles and texts users already know are kept word for word.
#include <algorithm>

#include "framework/base/error_manager.h"
#include "runtime/ui/display/display_request.h"

namespace fw {

namespace {

using R = rt::DisplayRequest;

// Only message 42, Lock Released, uses this; its OK answers LevelContinue, so the operation goes
// on after the note.
constexpr MessageButton kOkContinue[] = {{R::kOk, LevelContinue}};
// Used by messages such as 1, 14, 24, 28 and 36, whose problem the user can correct: OK answers
// LevelUser.
constexpr MessageButton kOkUser[] = {{R::kOk, LevelUser}};
// Used by misuse messages such as 22, 39 and 43 and by 51. When 51 stands in for an unknown id,
// Show answers LevelProgram without looking at the button.
constexpr MessageButton kOkProgram[] = {{R::kOk, LevelProgram}};
// Used by the environment failures such as 2, 5, 10, 29, 30 and 52: OK answers LevelFatal, so the
// caller abandons the operation.
constexpr MessageButton kOkFatal[] = {{R::kOk, LevelFatal}};
// Used by field checks 16 to 20 and 48 and by 25, No Records: OK answers LevelNotify, which the
// level table also gives as field invalid or end.
constexpr MessageButton kOkNotify[] = {{R::kOk, LevelNotify}};
// Used by messages 3 and 4: Yes answers LevelContinue, No answers LevelCancel. Message 3 defaults
// to kYes, so closing its box continues; message 4 defaults to kNo, so closing it cancels the
// delete.
constexpr MessageButton kYesNo[] = {{R::kYes, LevelContinue}, {R::kNo, LevelCancel}};
// Used by message 37: Retry answers LevelContinue and Cancel answers LevelCancel; the box's
// default is kRetry.
constexpr MessageButton kRetryCancel[] = {{R::kRetry, LevelContinue}, {R::kCancel, LevelCancel}};
// Used by message 38: Yes answers LevelContinue, No answers LevelCancel and Cancel answers
// LevelNotify. Its default is kCancel, so a box closed without a button answers LevelNotify.
constexpr MessageButton kYesNoCancel[] = {
    {R::kYes, LevelContinue}, {R::kNo, LevelCancel}, {R::kCancel, LevelNotify}};

// Ordered by number, without gaps: FindMessage indexes it.
const MessageEntry kMessages[] = {
    {1, "Record Not Found", "No record of the file %File has this value of the key %Key.",
     "Exclamation", R::Ok, R::kOk, kOkUser},
    {2, "File Read Error", "A record of the file %File could not be read. %ErrorText", "Stop",
     R::Ok, R::kOk, kOkFatal},
    {3, "Record Added",
     "This record has been added to the file. Do you want to add another record?", "Question",
     R::YesNo, R::kYes, kYesNo},
    {4, "Delete Record", "Do you want to delete this record from the file %File?", "Question",
     R::YesNo, R::kNo, kYesNo},
    {5, "File Open Error", "The file %File could not be opened. %ErrorText", "Stop", R::Ok, R::kOk,
     kOkFatal},
    {6, "File Create Error", "The file %File does not exist and could not be created. %ErrorText",
     "Stop", R::Ok, R::kOk, kOkFatal},
    {7, "Invalid Data File",
     "The file %File is not a data file of this program or holds another record layout. It was "
     "left unchanged.",
     "Stop", R::Ok, R::kOk, kOkFatal},
    {8, "Damaged Data File", "The file %File is damaged and cannot be used. %ErrorText", "Stop",
     R::Ok, R::kOk, kOkFatal},
    {9, "Access Denied", "The file %File could not be used: access was denied. %ErrorText", "Stop",
     R::Ok, R::kOk, kOkFatal},
    {10, "Disk Full",
     "There is not enough room on the disk for the changes to the file %File. Nothing was changed.",
     "Stop", R::Ok, R::kOk, kOkFatal},
    {11, "Record Add Error",
     "The record could not be added to the file %File. Nothing was written. %ErrorText", "Stop",
     R::Ok, R::kOk, kOkFatal},
    {12, "Record Change Error",
     "The record could not be changed in the file %File. Nothing was written. %ErrorText", "Stop",
     R::Ok, R::kOk, kOkFatal},
    {13, "Record Delete Error",
     "The record could not be deleted from the file %File. Nothing was deleted. %ErrorText", "Stop",
     R::Ok, R::kOk, kOkFatal},
    {14, "Duplicate Key Error",
     "Changing this record creates a duplicate entry for the key: %Message", "Exclamation", R::Ok,
     R::kOk, kOkUser},
    {15, "Duplicate Key Error",
     "Adding this record creates a duplicate entry for the key: %Message", "Exclamation", R::Ok,
     R::kOk, kOkUser},
    {16, "Field contents error", "The value of %Field must be found in the %Message file.",
     "Exclamation", R::Ok, R::kOk, kOkNotify},
    {17, "Field Required", "A value for %Field is required.", "Exclamation", R::Ok, R::kOk,
     kOkNotify},
    {18, "Range Error", "The value of %Field must be in range %Message.", "Exclamation", R::Ok,
     R::kOk, kOkNotify},
    {19, "Invalid Value", "The value of %Field must be one of %Message.", "Exclamation", R::Ok,
     R::kOk, kOkNotify},
    {20, "Field Format Error", "The value of %Field does not fit its picture %Message.",
     "Exclamation", R::Ok, R::kOk, kOkNotify},
    {21, "Automatic Numbering Error",
     "No new number could be given for the key %Key of the file %File. %ErrorText", "Stop", R::Ok,
     R::kOk, kOkFatal},
    {22, "Key Error", "The key %Key is not known for the file %File.", "Stop", R::Ok, R::kOk,
     kOkProgram},
    {23, "Field Number Error", "The file %File has no field number %Message.", "Stop", R::Ok,
     R::kOk, kOkProgram},
    {24, "Record In Use",
     "This record of the file %File is held by another station. Try again later.", "Exclamation",
     R::Ok, R::kOk, kOkUser},
    {25, "No Records", "There are no records available to process.", "Information", R::Ok, R::kOk,
     kOkNotify},
    {26, "View Error",
     "The records of the file %File could not be read in the requested order. %ErrorText", "Stop",
     R::Ok, R::kOk, kOkFatal},
    {27, "Filter Error",
     "A filter on the file %File could not be used: %ErrorText. Filter: %Message", "Stop", R::Ok,
     R::kOk, kOkProgram},
    {28, "Record Not Available",
     "The record is no longer in the file %File. It may have been deleted by another station.",
     "Exclamation", R::Ok, R::kOk, kOkUser},
    {29, "Transaction Error",
     "The changes to the file %File and its related files could not be completed and were undone. "
     "%ErrorText",
     "Stop", R::Ok, R::kOk, kOkFatal},
    {30, "Record Locked",
     "The file %File stayed locked by another station for more than %Message seconds. Nothing was "
     "changed.",
     "Exclamation", R::Ok, R::kOk, kOkFatal},
    {31, "Referential Integrity Update Error",
     "This record is referenced from the file %File. Its linking fields cannot be changed while "
     "these references exist.",
     "Exclamation", R::Ok, R::kOk, kOkUser},
    {32, "Referential Integrity Error",
     "The related records in the file %File could not be updated. Nothing was changed. %ErrorText",
     "Stop", R::Ok, R::kOk, kOkFatal},
    {33, "Referential Integrity Delete Error",
     "This record is referenced from the file %File. This record cannot be deleted while these "
     "references exist.",
     "Exclamation", R::Ok, R::kOk, kOkUser},
    {34, "Relation Error", "The file %File has no relation to the file %Message.", "Stop", R::Ok,
     R::kOk, kOkProgram},
    {35, "Relation Error",
     "The relation between the files %File and %Message is declared more than once.", "Stop", R::Ok,
     R::kOk, kOkProgram},
    {36, "Record Deleted",
     "This record was deleted from the file %File by another station after it was read. Your "
     "changes were not saved.",
     "Exclamation", R::Ok, R::kOk, kOkUser},
    {37, "Record Update Error",
     "This record could not be saved: %ErrorText. Do you want to try again?", "Exclamation",
     R::RetryCancel, R::kRetry, kRetryCancel},
    {38, "Save Record", "Do you want to save the changes to this record?", "Question",
     R::YesNoCancel, R::kCancel, kYesNoCancel},
    {39, "File Not Open", "%Procedure used the file %File before setting it up.", "Stop", R::Ok,
     R::kOk, kOkProgram},
    {40, "File Close Error", "The file %File could not be closed. %ErrorText", "Exclamation", R::Ok,
     R::kOk, kOkFatal},
    {41, "Read-Only File", "The file %File can only be read. The changes were not saved.",
     "Exclamation", R::Ok, R::kOk, kOkFatal},
    {42, "Lock Released", "A lock on the file %File that a stopped station had left was released.",
     "Information", R::Ok, R::kOk, kOkContinue},
    {43, "Sort Order Error", "The list of %Procedure has no sort order number %Message.", "Stop",
     R::Ok, R::kOk, kOkProgram},
    {44, "Key Fields Error",
     "The fields %Procedure gave for the key %Key are not its leading components.", "Stop", R::Ok,
     R::kOk, kOkProgram},
    {45, "Transaction Nesting Error",
     "%Procedure began a transaction on the file %File while another one was still open.", "Stop",
     R::Ok, R::kOk, kOkProgram},
    {46, "Record State Error",
     "%Procedure restored a saved state of the file %File that does not exist.", "Stop", R::Ok,
     R::kOk, kOkProgram},
    {47, "Action Not Allowed", "%Message is not allowed for the file %File here.", "Exclamation",
     R::Ok, R::kOk, kOkUser},
    {48, "Field Too Long",
     "The text for %Field is longer than %Message characters. The rest was not stored.",
     "Exclamation", R::Ok, R::kOk, kOkNotify},
    {49, "Position Error", "A record position given for the file %File is not valid: %Message",
     "Stop", R::Ok, R::kOk, kOkProgram},
    {50, "Procedure Error", "%Procedure could not go on. %ErrorText", "Stop", R::Ok, R::kOk,
     kOkFatal},
    {51, "Programming Error", "%Procedure: %Message", "Stop", R::Ok, R::kOk, kOkProgram},
    {52, "File In Use",
     "The file %File is in use by another station and could not be opened within %Message seconds.",
     "Exclamation", R::Ok, R::kOk, kOkFatal},
    {53, "File Error", "An error occurred in the file %File. %ErrorText", "Stop", R::Ok, R::kOk,
     kOkFatal},
};

}  // namespace

// The entry count must equal msg::FileError, 53, the highest number. With the table starting at 1
// and having no gaps, message n then sits at index n-1.
static_assert(std::size(kMessages) == msg::FileError);

// A view over the static array, valid for the program's whole run.
std::span<const MessageEntry> MessageTable() {
  return kMessages;
}

const MessageEntry* FindMessage(int id) {
  // Ids 0, negative ones and 54 or more give null; Show then falls back to message 51.
  if (id < 1 || id > static_cast<int>(std::size(kMessages))) return nullptr;
  // Relies on the table's order: id 51 reads kMessages[50].
  return &kMessages[id - 1];
}

}  // namespace fw
