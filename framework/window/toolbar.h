// The window side of the frame's shared toolbar: each window procedure keeps one Toolbar
// whose clients (a list's, a form's, a relation tree's) set the states and tips of the
// frame's buttons 3001-3013 while they are current and act on the presses.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "framework/base/levels.h"

namespace fw {

// The frame's toolbar buttons; every thread reaches them by these numbers.
inline constexpr int kToolbarInsert = 3001;
inline constexpr int kToolbarChange = 3002;
inline constexpr int kToolbarDelete = 3003;
inline constexpr int kToolbarSelect = 3004;
inline constexpr int kToolbarBottom = 3005;  // last page
inline constexpr int kToolbarTop = 3006;     // first page
inline constexpr int kToolbarPageDown = 3007;
inline constexpr int kToolbarPageUp = 3008;
inline constexpr int kToolbarDown = 3009;  // next record
inline constexpr int kToolbarUp = 3010;    // prior record
inline constexpr int kToolbarLocate = 3011;
inline constexpr int kToolbarHistory = 3012;
inline constexpr int kToolbarHelp = 3013;

// True for 3001-3013.
bool IsFrameToolbarButton(int control);

class Toolbar;

// One window part's view of the frame's buttons. The members name this part's own
// controls (0: none); the operations keep their slot order.
class ToolbarClient {
 public:
  ToolbarClient() = default;
  virtual ~ToolbarClient();
  ToolbarClient(const ToolbarClient&) = delete;
  ToolbarClient& operator=(const ToolbarClient&) = delete;

  int CONTROL = 0;
  int HELPBUTTON = 0;
  int INSERTBUTTON = 0;
  int CHANGEBUTTON = 0;
  int DELETEBUTTON = 0;
  int SELECTBUTTON = 0;
  int LOCATEBUTTON = 0;

  // 3001-3004, 3011 and 3013 enabled exactly when their member names an enabled control.
  virtual void ShowButtons();
  // ShowButtons, the navigation buttons and 3012 disabled, every tip the frame's own.
  virtual void Activate();
  // Activates and answers 1 when CONTROL is shown; else 0.
  virtual int ActivateIfVisible();
  // 3013 presses F1 in this thread's window; 3001-3003 accept this part's own button
  // when there is one and it is enabled; the rest nothing.
  virtual void OnToolbarButton(int button);
  virtual void EnableRecordButtons(bool insert, bool change, bool remove, bool select);

 protected:
  // The frame's buttons and this thread's window's controls, as the clients set them.
  static bool ControlEnabled(int control);
  static void EnableButton(int button, bool enabled);
  static void EnableButtons(int first, int last, bool enabled);
  static void SetButtonTip(int button, std::string_view tip);
  // Every button's tip the frame's own.
  static void SetFrameTips();
  // The tips of 3005-3010 in their order.
  static void SetNavigationTips(const std::array<std::string_view, 6>& tips);

 private:
  friend class Toolbar;
  Toolbar* toolbar_ = nullptr;
};

// One per window procedure, on the window's thread. A client leaves it when it is
// destroyed, and the toolbar lets its clients go when it is destroyed first.
class Toolbar {
 public:
  Toolbar() = default;
  ~Toolbar();
  Toolbar(const Toolbar&) = delete;
  Toolbar& operator=(const Toolbar&) = delete;

  // One client per control (the last wins); control 0 is the window's own client.
  void AddClient(ToolbarClient& client, int control);
  void RemoveClient(ToolbarClient& client);
  // The control's client (else the window's) becomes current and is activated; 0 lets
  // every client try ActivateIfVisible in registration order and keeps the last willing.
  void SelectClient(int control);
  // Hands a press to the current client: 5 when there is one, else 0.
  Level OnAccepted(int control);
  void ShowButtons();
  ToolbarClient* CurrentClient() const { return current_; }

 private:
  struct Registration {
    int control = 0;
    ToolbarClient* client = nullptr;
  };
  ToolbarClient* ClientOf(int control) const;
  bool Holds(const ToolbarClient& client) const;

  std::vector<Registration> clients_;  // registration order
  ToolbarClient* current_ = nullptr;
};

// The list moves BrowseToolbarClient asks for; BrowseManager does them.
enum class ListMove { LastPage, FirstPage, NextPage, PriorPage, NextRecord, PriorRecord };

class ListNavigation {
 public:
  virtual ~ListNavigation() = default;
  virtual void MoveList(ListMove move) = 0;
};

// A list's client: the list's own record buttons, and the navigation buttons moving it.
class BrowseToolbarClient : public ToolbarClient {
 public:
  explicit BrowseToolbarClient(ListNavigation& list) : list_(list) {}
  void Activate() override;
  void OnToolbarButton(int button) override;

 private:
  ListNavigation& list_;
};

// A relation tree's client: the navigation buttons move through the tree (the
// application gives them their meaning by overriding OnToolbarButton).
class RelationTreeToolbarClient : public ToolbarClient {
 public:
  void Activate() override;
  int ActivateIfVisible() override;
};

}  // namespace fw
