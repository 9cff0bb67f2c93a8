/*
 * Carries the frame's toolbar buttons 3001-3013 between window parts. A Toolbar keeps (control,
 * client) registrations and one current client, and each ToolbarClient points back to the Toolbar
 * holding it; AddClient, RemoveClient and both destructors keep that pointer in step. SelectClient
 * picks the current client and calls its Activate, which sets the buttons' enabled states and tips
 * through runtime control properties. OnAccepted then hands each press to that client's
 * OnToolbarButton.
 */
#include "framework/window/toolbar.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "runtime/ui/events/event_loop.h"
#include "runtime/ui/window/operations.h"
#include "runtime/ui/window/properties.h"
#include "runtime/ui/window/window.h"

namespace fw {
namespace {

// The frame's own tips, by button number from 3001.
constexpr std::array<std::string_view, 13> kFrameTips = {"Insert a New Record",
                                                         "Edit This Record",
                                                         "Delete This Record",
                                                         "Select This Record",
                                                         "Go to the Last Page",
                                                         "Go to the First Page",
                                                         "Go to the Next Page",
                                                         "Go to the Prior Page",
                                                         "Go to the Next Record",
                                                         "Go to the Prior Record",
                                                         "Locate record",
                                                         "Previous value",
                                                         "Get Help"};

// Control 0 gives null without consulting the running window; any other control is looked up in
// this thread's running window, and the result is null when there is no window or no such control.
const rt::Control* FindOwnControl(int control) {
  const rt::Window* window = control != 0 ? rt::RunningWindow() : nullptr;
  return window ? window->Find(control) : nullptr;
}

bool ControlVisible(int control) {
  const rt::Control* found = FindOwnControl(control);
  return found && rt::RunningWindow()->Visible(*found);
}

}  // namespace

bool IsFrameToolbarButton(int control) {
  return control >= kToolbarInsert && control <= kToolbarHelp;
}

// ToolbarClient

bool ToolbarClient::ControlEnabled(int control) {
  const rt::Control* found = FindOwnControl(control);
  return found && rt::RunningWindow()->Enabled(*found);
}

void ToolbarClient::EnableButton(int button, bool enabled) {
  // The runtime property is Disable, so the flag is inverted: enabled writes 0 and disabled writes
  // 1.
  rt::SetControlProperty(button, rt::Prop::Disable, enabled ? 0 : 1);
}

void ToolbarClient::EnableButtons(int first, int last, bool enabled) {
  for (int button = first; button <= last; ++button)
    EnableButton(button, enabled);
}

void ToolbarClient::SetButtonTip(int button, std::string_view tip) {
  rt::SetControlProperty(button, rt::Prop::Tip, tip);
}

void ToolbarClient::SetFrameTips() {
  for (int button = kToolbarInsert; button <= kToolbarHelp; ++button) {
    // kFrameTips counts from 0, so 3001 takes the first tip and 3013 the thirteenth.
    SetButtonTip(button, kFrameTips[button - kToolbarInsert]);
  }
}

void ToolbarClient::SetNavigationTips(const std::array<std::string_view, 6>& tips) {
  for (std::size_t i = 0; i < tips.size(); ++i)
    SetButtonTip(kToolbarBottom + static_cast<int>(i), tips[i]);
}

ToolbarClient::~ToolbarClient() {
  // toolbar_ is non-null only while a Toolbar holds this client, so leaving here keeps that
  // Toolbar from reaching a destroyed client.
  if (toolbar_) toolbar_->RemoveClient(*this);
}

void ToolbarClient::ShowButtons() {
  const auto show = [](int button, int member) {
    // A button is enabled only when this part names its own control (non-zero) and that control is
    // enabled in the running window.
    EnableButton(button, member != 0 && ControlEnabled(member));
  };
  show(kToolbarInsert, INSERTBUTTON);
  show(kToolbarChange, CHANGEBUTTON);
  show(kToolbarDelete, DELETEBUTTON);
  show(kToolbarSelect, SELECTBUTTON);
  show(kToolbarLocate, LOCATEBUTTON);
  show(kToolbarHelp, HELPBUTTON);
}

void ToolbarClient::Activate() {
  ShowButtons();
  EnableButtons(kToolbarBottom, kToolbarUp, false);
  EnableButton(kToolbarHistory, false);
  SetFrameTips();
}

int ToolbarClient::ActivateIfVisible() {
  if (!ControlVisible(CONTROL)) return 0;
  Activate();
  return 1;
}

void ToolbarClient::OnToolbarButton(int button) {
  if (button == kToolbarHelp) {
    rt::QueueKeystroke(rt::key::F1);
    return;
  }
  int target = 0;
  if (button == kToolbarInsert) target = INSERTBUTTON;
  if (button == kToolbarChange) target = CHANGEBUTTON;
  if (button == kToolbarDelete) target = DELETEBUTTON;
  // Only 3001-3003 have a target. Any other button posts nothing, and so does a part without that
  // control or with it disabled.
  if (target != 0 && ControlEnabled(target)) rt::PostEvent(rt::event::Accepted, target);
}

void ToolbarClient::EnableRecordButtons(bool insert, bool change, bool remove, bool select) {
  EnableButton(kToolbarInsert, insert);
  EnableButton(kToolbarChange, change);
  EnableButton(kToolbarDelete, remove);
  EnableButton(kToolbarSelect, select);
}

// Toolbar

Toolbar::~Toolbar() {
  // Clears each client's back pointer, so a client that outlives the toolbar does not call
  // RemoveClient on it.
  for (const Registration& r : clients_)
    r.client->toolbar_ = nullptr;
}

void Toolbar::AddClient(ToolbarClient& client, int control) {
  // A client belongs to one toolbar at a time, so joining this one first takes it out of any
  // other.
  if (client.toolbar_ && client.toolbar_ != this) client.toolbar_->RemoveClient(client);
  client.toolbar_ = this;
  auto same = std::find_if(clients_.begin(), clients_.end(),
                           [control](const Registration& r) { return r.control == control; });
  if (same == clients_.end()) {
    clients_.push_back({control, &client});
    return;
  }
  // A control holds one client, and the new one takes over the registration's place in order.
  // Example: A at control 5, then AddClient(B, 5): control 5 maps to B, current_ is cleared if it
  // was A, and A's back pointer is cleared unless A is still registered under another control.
  ToolbarClient* replaced = std::exchange(same->client, &client);
  if (current_ == replaced) current_ = nullptr;
  if (replaced != &client && !Holds(*replaced)) replaced->toolbar_ = nullptr;
}

void Toolbar::RemoveClient(ToolbarClient& client) {
  std::erase_if(clients_, [&client](const Registration& r) { return r.client == &client; });
  if (current_ == &client) current_ = nullptr;
  if (client.toolbar_ == this) client.toolbar_ = nullptr;
}

bool Toolbar::Holds(const ToolbarClient& client) const {
  return std::any_of(clients_.begin(), clients_.end(),
                     [&client](const Registration& r) { return r.client == &client; });
}

ToolbarClient* Toolbar::ClientOf(int control) const {
  for (const Registration& r : clients_) {
    if (r.control == control) return r.client;
  }
  return nullptr;
}

void Toolbar::SelectClient(int control) {
  if (control == 0) {
    // A client may leave the toolbar while activating: walk a copy, skip the departed.
    const std::vector<Registration> clients = clients_;
    for (const Registration& r : clients) {
      // ClientOf finds the registration for the control, so this check skips a client that left or
      // was replaced during an earlier activation. Each client answering 1 becomes current in
      // turn, so the last willing one stays current; when none answers 1, current_ is left as it
      // was.
      if (ClientOf(r.control) == r.client && r.client->ActivateIfVisible() == 1) {
        current_ = r.client;
      }
    }
    return;
  }
  ToolbarClient* client = ClientOf(control);
  // A control without a client falls back to the window's own client at control 0. With neither,
  // current_ and the buttons stay as they were.
  if (!client) client = ClientOf(0);
  if (!client) return;
  current_ = client;
  client->Activate();
}

Level Toolbar::OnAccepted(int control) {
  if (!current_) return LevelContinue;
  current_->OnToolbarButton(control);
  return LevelNotify;
}

void Toolbar::ShowButtons() {
  if (current_) current_->ShowButtons();
}

// BrowseToolbarClient

void BrowseToolbarClient::Activate() {
  ToolbarClient::Activate();
  EnableButtons(kToolbarBottom, kToolbarUp, true);
}

void BrowseToolbarClient::OnToolbarButton(int button) {
  static constexpr std::array<ListMove, 6> kMoves = {ListMove::LastPage,   ListMove::FirstPage,
                                                     ListMove::NextPage,   ListMove::PriorPage,
                                                     ListMove::NextRecord, ListMove::PriorRecord};
  if (button >= kToolbarBottom && button <= kToolbarUp) {
    // Buttons 3005-3010 index kMoves in order: 3005 gives LastPage, 3007 gives NextPage and 3010
    // gives PriorRecord.
    list_.MoveList(kMoves[button - kToolbarBottom]);
    return;
  }
  ToolbarClient::OnToolbarButton(button);
}

// RelationTreeToolbarClient

void RelationTreeToolbarClient::Activate() {
  // Frame tips go first, so the navigation tips set below are not overwritten.
  SetFrameTips();
  ShowButtons();
  EnableButton(kToolbarSelect, false);
  EnableButton(kToolbarLocate, false);
  EnableButtons(kToolbarBottom, kToolbarUp, true);
  SetNavigationTips({"Go to next parent record", "Go to parent record", "Go to next similar record",
                     "Go to previous similar record", "Go to next record",
                     "Go to previous record"});
  EnableButton(kToolbarHistory, false);
}

int RelationTreeToolbarClient::ActivateIfVisible() {
  // This always declines, so SelectClient(0) never makes this client current; only selecting its
  // own control does.
  return 0;
}

}  // namespace fw
