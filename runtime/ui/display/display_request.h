// A modal question a runtime thread puts to the display (message box, file and font
// dialogs, popup menu, printer set-up, print preview) or a window arrangement it asks
// for. Only the asking thread waits; the display answers from any thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/ui/display/snapshot.h"

namespace rt {

struct PageList;

// A file dialog's filter: patterns such as "*.GIF;*.BMP;*.JPG;*.PCX", matched without
// regard to case.
struct FileFilter {
  std::string patterns;
  std::string description;
  friend bool operator==(const FileFilter&, const FileFilter&) = default;
};

// A font as the font dialog shows and answers it; style is weight plus flags.
struct FontChoice {
  std::string face;
  int size = 0;
  int colour = 0;
  int style = 400;
  int charset = 0;
  friend bool operator==(const FontChoice&, const FontChoice&) = default;
};

// One line of a popup menu; separators take no number.
struct PopupItem {
  std::string text;     // with "&" before its mnemonic
  std::string keyText;  // shown right-aligned, e.g. "Ctrl+X"
  bool enabled = true;
  bool separator = false;
  friend bool operator==(const PopupItem&, const PopupItem&) = default;
};

// Where a popup opens: at the mouse, or over a list's row (in the list's own points).
struct PopupPlace {
  bool atMouse = true;
  int64_t window = 0;
  int control = 0;
  Rect row;
};

// The printer set-up's choice, kept for the whole process.
struct PrinterChoice {
  std::string printer = "Default printer";
  bool landscape = false;
  int copies = 1;
  friend bool operator==(const PrinterChoice&, const PrinterChoice&) = default;
};

enum class Arrangement { Tile, Cascade, ArrangeIcons };

struct RequestAnswer {
  int button = 0;                        // message box
  std::string fileName;                  // file dialog: empty when cancelled
  int item = 0;                          // popup: counting items only, 0 dismissed
  std::optional<FontChoice> font;        // empty when cancelled
  std::optional<PrinterChoice> printer;  // empty when cancelled
  bool printed = false;                  // preview and print
  Rect placement;                        // preview: where the user left it
};

class DisplayRequest {
 public:
  // Print: the pages go straight to the process's printer.
  enum class Kind { Message, File, Font, Popup, PrinterSetup, Preview, Arrange, Print };
  enum Buttons : int { Ok = 1, OkCancel, YesNo, YesNoCancel, RetryCancel };
  // Button answers.
  static constexpr int kOk = 1, kCancel = 2, kYes = 3, kNo = 4, kRetry = 5;

  DisplayRequest();

  Kind kind = Kind::Message;
  int thread = 0;
  int64_t window = 0;   // the asking thread's running window, 0 none
  std::string caption;  // the title of dialogs
  std::string text;     // popup: the menu as the program wrote it
  std::string icon;
  int buttons = Ok;
  int defaultButton = kOk;
  std::vector<FileFilter> filters;
  std::string fileName;  // file dialog: the name offered first
  FontChoice font;
  std::vector<PopupItem> items;
  PopupPlace place;
  PrinterChoice printer;
  std::shared_ptr<const PageList> pages;  // preview and print
  bool zoom = false;
  Rect placement;
  Arrangement arrangement = Arrangement::Tile;

  // The buttons a message box shows, in order.
  std::vector<int> ButtonAnswers() const;
  // What the request answers when nobody can: the default button, cancel, nothing chosen.
  RequestAnswer DefaultAnswer() const;

  // The first answer counts; later ones are ignored.
  void Answer(RequestAnswer answer);
  void Answer(int button);
  bool Answered() const;
  // Blocks the asking thread (idle meanwhile) until answered.
  RequestAnswer Wait();

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace rt
