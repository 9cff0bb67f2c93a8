/*
 * Builds display requests of each kind and sends them through AskDisplay. AskDisplay stamps the
 * asking thread and running window, marks the thread as in a request and republishes its windows
 * around a blocking wait, then records the thread as handling an event again. The wrappers turn
 * the answer into the caller's value: a button, a normalized absolute file name, a font choice
 * written back, a printer choice kept in the process-wide slot, or a popup item numbered past
 * separators. Helpers match file-name patterns and place a popup over a list's selected row.
 */
#include "runtime/ui/events/request.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "runtime/threads/thread.h"
#include "runtime/ui/events/event_loop.h"
#include "runtime/ui/window/event_codes.h"
#include "runtime/ui/window/publisher.h"
#include "runtime/ui/window/window.h"
#include "runtime/ui/window/window_registry.h"

namespace rt {
namespace {

// The printer choice is shared by every thread; CurrentPrinter returns a copy taken under the
// lock.
struct Printer {
  std::mutex mutex;
  PrinterChoice choice;
};

Printer& ThePrinter() {
  static Printer printer;
  return printer;
}

std::shared_ptr<DisplayRequest> NewRequest(DisplayRequest::Kind kind, std::string_view caption) {
  auto request = std::make_shared<DisplayRequest>();
  request->kind = kind;
  request->caption = caption;
  return request;
}

// Recursive match: '*' tries every suffix of the name, including the empty one; '?' takes one
// character; other characters compare case-blind. "*.TXT" against "a.txt" fails with skip 0 and
// matches with skip 1. An empty pattern matches only an empty name.
bool GlobMatches(std::string_view pattern, std::string_view name) {
  if (pattern.empty()) return name.empty();
  if (pattern.front() == '*') {
    for (std::size_t skip = 0; skip <= name.size(); ++skip) {
      if (GlobMatches(pattern.substr(1), name.substr(skip))) return true;
    }
    return false;
  }
  if (name.empty()) return false;
  const bool same =
      pattern.front() == '?' || std::tolower(static_cast<unsigned char>(pattern.front())) ==
                                    std::tolower(static_cast<unsigned char>(name.front()));
  return same && GlobMatches(pattern.substr(1), name.substr(1));
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  return text;
}

// After the context-menu key on a list the menu opens over its selected row.
PopupPlace PlaceForCurrentEvent() {
  PopupPlace place;
  // Only a NewSelection raised by the Apps key, as NavigateList raises it, qualifies. Any other
  // event keeps the default place, at the mouse per request.h.
  if (CurrentEvent() != event::NewSelection || EventKeyCode() != key::Apps) return place;
  Window* w = CurrentThreadWindows().Running();
  Control* c = w ? w->Find(EventControl()) : nullptr;
  // Selected() of 0 means no row is selected. A zero-sized rectangle for column 1 also falls back
  // to the mouse.
  if (!c || !c->list || c->list->Selected() == 0) return place;
  const ListRect row = c->list->CellRect(c->list->Selected(), 1);
  if (row.width == 0 && row.height == 0) return place;
  place.atMouse = false;
  place.window = w->id;
  place.control = c->number;
  place.row = {row.x, row.y, row.width, row.height};
  return place;
}

// Items are numbered from 1, skipping separators. A disabled or out-of-range item answers 0, as a
// dismissal does. In "Open|-|Save", item 2 is Save.
int ChosenItem(const std::vector<PopupItem>& items, int item) {
  int number = 0;
  for (const PopupItem& candidate : items) {
    if (candidate.separator) continue;
    if (++number == item) return candidate.enabled ? item : 0;
  }
  return 0;
}

// CloseWindow to every open window, newest first on each thread, the frame's last.
void CloseEveryWindow() {
  WindowRegistry& registry = WindowRegistry::Instance();
  // The frame is skipped inside the loop and posted last; a frame id of 0 means there is none.
  const int64_t frame = registry.Frame();
  for (int thread : registry.ThreadsWithWindows()) {
    std::vector<int64_t> windows = registry.OpenWindowsOf(thread);
    // Walks each thread's list backwards, so the window listed last gets CloseWindow first.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
      if (*it != frame) registry.PostToWindow(*it, Event{event::CloseWindow, 0, 0, {}});
    }
  }
  if (frame != 0) registry.PostToWindow(frame, Event{event::CloseWindow, 0, 0, {}});
}

}  // namespace

RequestAnswer AskDisplay(const std::shared_ptr<DisplayRequest>& request) {
  request->thread = CurrentThread();
  ThreadWindows& t = CurrentThreadWindows();
  if (const Window* running = t.Running()) request->window = running->id;
  Display* display = CurrentDisplay();
  // Without a display, the default answer comes back before any registry state is changed.
  if (!display) return request->DefaultAnswer();
  WindowRegistry& registry = WindowRegistry::Instance();
  // The asking thread's windows show that they refuse input while it waits, and take it
  // again once answered.
  const bool preview = request->kind == DisplayRequest::Kind::Preview;
  // If EnterPreview refuses, the preview is answered by default and nothing else is set.
  if (preview && !registry.EnterPreview(request->thread, request)) return request->DefaultAnswer();
  // The in-request mark is set before republishing, and both happen before the display sees the
  // request. After the answer the same steps run again in reverse.
  registry.SetInRequest(request->thread, true);
  PublishWindows(t, true);
  registry.SetRequestActivity("\"" + request->caption + "\": " + request->text);
  display->Ask(request);
  RequestAnswer answer = request->Wait();
  if (preview) registry.LeavePreview(request->thread);
  registry.SetInRequest(request->thread, false);
  PublishWindows(t, true);
  registry.SetActivity(WindowRegistry::Activity::HandlingEvent, request->window);
  return answer;
}

int MessageBox(std::string_view text, std::string_view caption, std::string_view icon, int buttons,
               int defaultButton) {
  auto request = NewRequest(DisplayRequest::Kind::Message, caption);
  request->text = text;
  request->icon = icon;
  request->buttons = buttons;
  request->defaultButton = defaultButton;
  return AskDisplay(request).button;
}

void ShowMessage(std::string_view text) {
  MessageBox(text);
}

bool StopWithMessage(std::string_view text) {
  // Only Yes closes the windows; any other button answers false.
  const std::string question = std::string(text) + "\n\nEnd the program?";
  const int answer =
      MessageBox(question, "Stop", "Stop", DisplayRequest::YesNo, DisplayRequest::kNo);
  if (answer != DisplayRequest::kYes) return false;
  CloseEveryWindow();
  return true;
}

bool MatchesFileFilter(std::string_view fileName, std::string_view patterns) {
  // Only the base name is matched, so the directory is ignored. "*.txt; *.log" matches
  // "C:/x/a.LOG" through the trimmed second pattern; empty pieces are skipped.
  const std::string base = std::filesystem::path(fileName).filename().string();
  while (!patterns.empty()) {
    const std::size_t end = std::min(patterns.find(';'), patterns.size());
    const std::string_view pattern = Trimmed(patterns.substr(0, end));
    if (!pattern.empty() && GlobMatches(pattern, base)) return true;
    // The min keeps the last piece, where end equals the size, from stepping past the end.
    patterns.remove_prefix(std::min(end + 1, patterns.size()));
  }
  return false;
}

std::string ShowFileDialog(std::string_view title, const std::vector<FileFilter>& filters,
                           std::string_view fileName) {
  auto request = NewRequest(DisplayRequest::Kind::File, title);
  request->filters = filters;
  request->fileName = fileName;
  std::error_code error;
  // If the directory cannot be read, no restore is attempted afterwards.
  const std::filesystem::path before = std::filesystem::current_path(error);
  const std::string chosen = AskDisplay(request).fileName;
  // A dialog may browse by changing directory; the program's relative names must not move.
  if (!error && std::filesystem::current_path(error) != before) {
    std::filesystem::current_path(before, error);
  }
  if (chosen.empty()) return chosen;
  const std::filesystem::path path(chosen);
  // A relative answer resolves against the directory from before the dialog, then is normalized:
  // "sub/../a.txt" becomes before/a.txt.
  return (path.is_absolute() ? path : before / path).lexically_normal().string();
}

bool ShowFontDialog(std::string_view title, FontChoice& font) {
  auto request = NewRequest(DisplayRequest::Kind::Font, title);
  request->font = font;
  const std::optional<FontChoice> chosen = AskDisplay(request).font;
  if (!chosen) return false;
  font = *chosen;
  return true;
}

std::vector<PopupItem> ParsePopupMenu(std::string_view text) {
  std::vector<PopupItem> items;
  for (;;) {
    // There is always at least one item: empty text gives one empty item, and "a||b" has an empty
    // middle item. A piece is a separator only when, trimmed, it is exactly "-". Key text follows
    // the first tab.
    const std::size_t end = std::min(text.find('|'), text.size());
    const std::string_view piece = text.substr(0, end);
    PopupItem item;
    if (Trimmed(piece) == "-") {
      item.separator = true;
    } else {
      const std::size_t tab = std::min(piece.find('\t'), piece.size());
      item.text = piece.substr(0, tab);
      if (tab < piece.size()) item.keyText = piece.substr(tab + 1);
    }
    items.push_back(std::move(item));
    if (end == text.size()) return items;
    text.remove_prefix(end + 1);
  }
}

int ShowPopupMenu(std::string_view text) {
  auto request = NewRequest(DisplayRequest::Kind::Popup, "");
  request->text = text;
  request->items = ParsePopupMenu(text);
  request->place = PlaceForCurrentEvent();
  return ChosenItem(request->items, AskDisplay(request).item);
}

int ShowPopupMenu(const std::vector<PopupItem>& items) {
  auto request = NewRequest(DisplayRequest::Kind::Popup, "");
  for (const PopupItem& item : items) {
    // Rebuilds the text in the "|" form ParsePopupMenu reads, without key texts.
    if (!request->text.empty()) request->text += '|';
    request->text += item.separator ? std::string("-") : item.text;
  }
  request->items = items;
  request->place = PlaceForCurrentEvent();
  return ChosenItem(request->items, AskDisplay(request).item);
}

PrinterChoice CurrentPrinter() {
  Printer& printer = ThePrinter();
  std::lock_guard lock(printer.mutex);
  return printer.choice;
}

bool PrinterSetup() {
  auto request = NewRequest(DisplayRequest::Kind::PrinterSetup, "Print Setup");
  // The dialog starts from the current process-wide choice; a cancel leaves that choice as it was.
  request->printer = CurrentPrinter();
  const std::optional<PrinterChoice> chosen = AskDisplay(request).printer;
  if (!chosen) return false;
  Printer& printer = ThePrinter();
  std::lock_guard lock(printer.mutex);
  printer.choice = *chosen;
  return true;
}

PreviewOutcome ShowPrintPreview(std::shared_ptr<const PageList> pages, bool zoom,
                                const Rect& placement) {
  auto request = NewRequest(DisplayRequest::Kind::Preview, "Print Preview");
  request->pages = std::move(pages);
  request->zoom = zoom;
  request->placement = placement;
  const RequestAnswer answer = AskDisplay(request);
  return {answer.printed, answer.placement};
}

bool PrintPageList(std::shared_ptr<const PageList> pages) {
  auto request = NewRequest(DisplayRequest::Kind::Print, "Print");
  request->pages = std::move(pages);
  request->printer = CurrentPrinter();
  return AskDisplay(request).printed;
}

void ArrangeWindows(Arrangement arrangement) {
  static constexpr const char* kCaptions[] = {"Tile", "Cascade", "Arrange Icons"};
  // The caption is picked by the arrangement's numeric value. The answer is not used.
  auto request =
      NewRequest(DisplayRequest::Kind::Arrange, kCaptions[static_cast<int>(arrangement)]);
  request->arrangement = arrangement;
  AskDisplay(request);
}

}  // namespace rt
