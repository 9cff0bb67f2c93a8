// The Qt display: the runtime's display interface over Qt widgets. Runtime threads hand
// snapshots, withdrawals and requests over without touching Qt (a locked slot per window
// and one wake of the main thread); the main thread applies the newest snapshot of each
// window. Font metrics are cached; a runtime thread asking for an unmeasured font waits
// for the main thread to measure it, never the other way round.
#pragma once

#include <QObject>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "gui/display/request_views.h"
#include "gui/widgets/screen.h"
#include "runtime/ui/display/display.h"

namespace gui {

class QtDisplay final : public rt::Display {
 public:
  // On the main thread, once the application object exists.
  QtDisplay();
  ~QtDisplay() override;
  QtDisplay(const QtDisplay&) = delete;
  QtDisplay& operator=(const QtDisplay&) = delete;

  // Any thread.
  void Publish(rt::WindowSnapshotPtr snapshot) override;
  void Withdraw(int64_t window) override;
  rt::DisplayMetrics Metrics(const rt::FontResource& font) const override;
  void Ask(std::shared_ptr<rt::DisplayRequest> request) override;
  void Dismiss(const std::shared_ptr<rt::DisplayRequest>& request) override;
  // Measured once per font and character on the main thread; a runtime thread hands the
  // characters not measured yet over in one batch and waits.
  std::vector<double> Advances(const rt::FontResource& font,
                               std::u32string_view characters) const override;
  // The program and all its threads have ended: close every window and leave Qt's loop.
  // Waiting metrics get fixed ones and later requests are answered cancelled at once.
  void ProgramEnded();

  // Main thread.
  // Whether everything handed over has been applied: snapshots drawn, requests shown, no
  // font waiting to be measured.
  bool Settled() const;
  Screen& Shown() { return *screen_; }
  RequestViews& Requests() { return *requests_; }

 private:
  using FontKey = std::tuple<std::string, int, int>;
  using FaceKey = std::pair<std::string, int>;  // face and style: advances are in ems
  struct AdvanceBatch {
    rt::FontResource font;
    std::u32string characters;
  };

  void WakeLocked() const;
  void ApplyPending();
  void MeasurePending();
  void ShowRequest(const std::shared_ptr<rt::DisplayRequest>& request);
  rt::DisplayMetrics MeasureOnMainThread(const rt::FontResource& font) const;
  void MeasureAdvancesOnMainThread(const AdvanceBatch& batch) const;
  // The characters of `characters` the font has no advance for yet.
  std::u32string MissingLocked(const FaceKey& key, std::u32string_view characters) const;
  std::vector<double> KnownLocked(const FaceKey& key, std::u32string_view characters) const;

  mutable std::mutex mutex_;
  mutable std::condition_variable measured_;
  std::map<int64_t, rt::WindowSnapshotPtr> latest_;
  std::vector<int64_t> withdrawn_;
  std::set<int64_t> gone_;  // withdrawn windows: later snapshots of them are stale
  mutable std::map<FontKey, rt::DisplayMetrics> metrics_;
  mutable std::vector<rt::FontResource> toMeasure_;
  mutable std::map<FaceKey, std::map<char32_t, double>> advances_;
  mutable std::vector<AdvanceBatch> toAdvance_;
  mutable bool wakePending_ = false;
  int requestsPending_ = 0;  // handed over, not shown yet
  bool quitting_ = false;
  std::function<void()> wake_;        // posts ApplyPending to the main thread
  std::unique_ptr<QObject> context_;  // lives on the main thread: the target of wakes
  std::unique_ptr<Screen> screen_;
  std::unique_ptr<RequestViews> requests_;
};

}  // namespace gui
