// Controls as widgets: one widget per control of a published window, made by its kind and
// brought up to date from each new control snapshot. Widgets decide nothing: what they
// show comes from snapshots, what the user does goes back as raw input (WindowView).
#pragma once

#include <QFont>
#include <QWidget>
#include <deque>
#include <string>
#include <vector>

#include "gui/base/dialog_units.h"
#include "runtime/ui/display/snapshot.h"

class QLineEdit;
class QTabBar;

namespace gui {

// True while a snapshot is applied: signals raised then are the display's own doing and
// never go back to the runtime as input.
bool ApplyingSnapshot();
class ApplyScope {
 public:
  ApplyScope();
  ~ApplyScope();
  ApplyScope(const ApplyScope&) = delete;
  ApplyScope& operator=(const ApplyScope&) = delete;
};

// "&x" as rich text with x underlined; "&&" is a literal "&".
QString MnemonicHtml(const std::string& text);
// The text without its mnemonic marks.
QString WithoutMnemonic(const std::string& text);
// The letter a text marks with "&", upper case; 0 for none.
char MnemonicLetter(const std::string& text);

// The name of the dynamic property holding a widget's control number.
inline constexpr char kControlProperty[] = "rudazaroControl";

class PictureValidator;

class ControlView {
 public:
  // Makes the control's widget on `client`; tabs have none (their sheet draws them).
  ControlView(const rt::ControlSnapshot& control, QWidget* client);
  ~ControlView();
  ControlView(const ControlView&) = delete;
  ControlView& operator=(const ControlView&) = delete;

  void Apply(const rt::ControlSnapshotPtr& control, const DialogUnits& units, const QFont& font);
  // A sheet's tabs, in order, and which is chosen (from 1).
  void SetTabs(const std::vector<std::string>& texts, int choice);
  // An entry's or text's whole text went to the runtime; its snapshots lag behind typing.
  void NoteTyped(const std::string& text);

  QWidget* Widget() const { return widget_; }
  // A sheet's tab bar; null for other kinds.
  QTabBar* SheetBar() const;
  bool Shows(const rt::ControlSnapshotPtr& control) const { return shown_ == control; }
  rt::ControlKind Kind() const { return kind_; }

 private:
  void ApplyText(const rt::ControlSnapshot& control);
  void ApplyEntry(QLineEdit& edit, const rt::ControlSnapshot& control);
  void ApplyEditText(const std::string& text);

  rt::ControlKind kind_;
  QWidget* widget_ = nullptr;  // owned by the client widget
  rt::ControlSnapshotPtr shown_;
  PictureValidator* validator_ = nullptr;  // an entry's, owned by its widget
  std::deque<std::string> typed_;          // texts sent and not yet seen in a snapshot
};

}  // namespace gui
