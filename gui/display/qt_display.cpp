/*
 * Implements the display by queuing work under one mutex and posting a single ApplyPending to the
 * main thread through context_. Snapshots keep only the newest version per window, withdrawals are
 * queued and remembered, and font metrics and glyph advances a runtime thread needs are queued and
 * waited for on measured_. ApplyPending clears the wake flag, measures the queued fonts and
 * batches, then withdraws windows and applies snapshots, frames first. Requests are posted one by
 * one to ShowRequest, and ProgramEnded sets quitting_, releases every waiter and queues closing
 * the windows and leaving Qt's loop.
 */
#include "gui/display/qt_display.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>

#include "gui/base/dialog_units.h"
#include "gui/fonts/font_mapping.h"
#include "gui/preview/page_renderer.h"

namespace gui {
namespace {

// What a runtime thread gets when the display can no longer measure (it is quitting).
constexpr rt::DisplayMetrics kFixedMetrics{96, 1.75, 1.625};

// False before the application object exists, so calls made then take the runtime-thread path.
bool OnMainThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

// Metrics are cached per face, size and style together.
std::tuple<std::string, int, int> KeyOf(const rt::FontResource& font) {
  return {font.face, font.size, font.style};
}

}  // namespace

QtDisplay::QtDisplay()
    : context_(std::make_unique<QObject>()),
      screen_(std::make_unique<Screen>()),
      requests_(std::make_unique<RequestViews>(*screen_)) {
  // Queued to context_, which lives on the main thread, so ApplyPending runs there whichever
  // thread wakes it.
  wake_ = [this] {
    QMetaObject::invokeMethod(
        context_.get(), [this] { ApplyPending(); }, Qt::QueuedConnection);
  };
}

QtDisplay::~QtDisplay() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock so waiters rechecking their predicate see it; the notify after the lock
    // is released wakes every thread waiting for metrics or advances.
    quitting_ = true;
  }
  measured_.notify_all();
  requests_.reset();
  screen_.reset();
}

void QtDisplay::WakeLocked() const {
  // Called with mutex_ held; only one wake is posted until ApplyPending clears the flag, however
  // many items are queued meanwhile.
  if (wakePending_) return;
  wakePending_ = true;
  wake_();
}

void QtDisplay::Publish(rt::WindowSnapshotPtr snapshot) {
  if (!snapshot) return;
  std::lock_guard lock(mutex_);
  // A snapshot of a withdrawn window is dropped, as is every snapshot once quitting has begun.
  if (quitting_ || gone_.count(snapshot->window)) return;
  rt::WindowSnapshotPtr& slot = latest_[snapshot->window];
  // Snapshots can arrive out of order from different threads; an older version never replaces a
  // newer one.
  if (!slot || slot->version < snapshot->version) slot = std::move(snapshot);
  WakeLocked();
}

void QtDisplay::Withdraw(int64_t window) {
  std::lock_guard lock(mutex_);
  if (quitting_) return;
  latest_.erase(window);
  // gone_ is never pruned, so a withdrawn id stays rejected for the display's lifetime.
  gone_.insert(window);
  withdrawn_.push_back(window);
  WakeLocked();
}

rt::DisplayMetrics QtDisplay::MeasureOnMainThread(const rt::FontResource& font) const {
  // Measured outside the lock; the result is stored under it, replacing any earlier result for the
  // same key.
  const rt::DisplayMetrics measured = MeasureFont(MappedFont(font));
  std::lock_guard lock(mutex_);
  metrics_[KeyOf(font)] = measured;
  return measured;
}

rt::DisplayMetrics QtDisplay::Metrics(const rt::FontResource& font) const {
  // The main thread measures directly instead of queueing, because waiting for itself would never
  // end.
  if (OnMainThread()) {
    {
      std::lock_guard lock(mutex_);
      if (auto found = metrics_.find(KeyOf(font)); found != metrics_.end()) return found->second;
    }
    return MeasureOnMainThread(font);
  }
  std::unique_lock lock(mutex_);
  auto found = metrics_.find(KeyOf(font));
  if (found != metrics_.end()) return found->second;
  if (quitting_) return kFixedMetrics;
  toMeasure_.push_back(font);
  WakeLocked();
  // The wait releases the mutex until a pass has measured this font or quitting begins; a font
  // still missing then gets the fixed metrics.
  measured_.wait(lock, [&] { return quitting_ || metrics_.count(KeyOf(font)) > 0; });
  found = metrics_.find(KeyOf(font));
  return found != metrics_.end() ? found->second : kFixedMetrics;
}

std::u32string QtDisplay::MissingLocked(const FaceKey& key, std::u32string_view characters) const {
  std::u32string missing;
  auto found = advances_.find(key);
  for (char32_t c : characters) {
    // A character repeated in characters is added to missing once per occurrence.
    if (found == advances_.end() || !found->second.count(c)) missing += c;
  }
  return missing;
}

std::vector<double> QtDisplay::KnownLocked(const FaceKey& key,
                                           std::u32string_view characters) const {
  std::vector<double> known;
  known.reserve(characters.size());
  const auto found = advances_.find(key);
  for (char32_t c : characters) {
    double advance = rt::kFixedAdvance;  // only when the display quit before measuring
    if (found != advances_.end()) {
      if (auto measured = found->second.find(c); measured != found->second.end()) {
        advance = measured->second;
      }
    }
    known.push_back(advance);
  }
  return known;
}

void QtDisplay::MeasureAdvancesOnMainThread(const AdvanceBatch& batch) const {
  // measured is indexed alongside batch.characters, so one advance per character is expected back.
  const std::vector<double> measured = DesignAdvances(PageTextFont(batch.font), batch.characters);
  std::lock_guard lock(mutex_);
  // Keyed by face and style only, so every size of a face shares one table.
  std::map<char32_t, double>& known = advances_[{batch.font.face, batch.font.style}];
  for (std::size_t i = 0; i < batch.characters.size(); ++i)
    known[batch.characters[i]] = measured[i];
}

std::vector<double> QtDisplay::Advances(const rt::FontResource& font,
                                        std::u32string_view characters) const {
  const FaceKey key{font.face, font.style};
  std::unique_lock lock(mutex_);
  std::u32string missing = MissingLocked(key, characters);
  if (!missing.empty()) {
    if (OnMainThread()) {
      // Unlocked while measuring, since MeasureAdvancesOnMainThread locks mutex_ itself to store
      // its results.
      lock.unlock();
      MeasureAdvancesOnMainThread({font, std::move(missing)});
      lock.lock();
    } else if (!quitting_) {
      toAdvance_.push_back({font, std::move(missing)});
      WakeLocked();
      // The predicate recomputes what is missing, so the thread wakes only once every character it
      // needs is measured, whichever pass measured them.
      measured_.wait(lock, [&] { return quitting_ || MissingLocked(key, characters).empty(); });
    }
  }
  // If quitting began before the characters were measured, they get kFixedAdvance.
  return KnownLocked(key, characters);
}

void QtDisplay::MeasurePending() {
  std::vector<rt::FontResource> fonts;
  std::vector<AdvanceBatch> batches;
  {
    std::lock_guard lock(mutex_);
    // Swapping empties the queues under the lock, so measuring runs unlocked and anything queued
    // meanwhile waits for the next pass.
    fonts.swap(toMeasure_);
    batches.swap(toAdvance_);
  }
  for (const rt::FontResource& font : fonts)
    MeasureOnMainThread(font);
  for (const AdvanceBatch& batch : batches)
    MeasureAdvancesOnMainThread(batch);
  // One notify_all wakes every waiter; each rechecks its own predicate.
  if (!fonts.empty() || !batches.empty()) measured_.notify_all();
}

void QtDisplay::ApplyPending() {
  {
    // Cleared before the queues are taken: whatever arrives from here on posts a wake of
    // its own, so a font queued while this pass measures is never left waiting.
    std::lock_guard lock(mutex_);
    wakePending_ = false;
  }
  MeasurePending();
  std::map<int64_t, rt::WindowSnapshotPtr> latest;
  std::vector<int64_t> withdrawn;
  {
    std::lock_guard lock(mutex_);
    // Taken after measuring, so snapshots published during measuring are applied in this pass.
    latest.swap(latest_);
    withdrawn.swap(withdrawn_);
  }
  const ApplyScope applying;
  for (int64_t window : withdrawn) {
    // Requests asked by a withdrawn window are cancelled before its view is removed.
    requests_->WindowGone(window);
    screen_->Withdraw(window);
  }
  // The frame first: MDI children go into its area.
  for (const auto& [id, snapshot] : latest) {
    if (snapshot->kind == rt::WindowKind::Frame) screen_->Apply(snapshot);
  }
  for (const auto& [id, snapshot] : latest) {
    if (snapshot->kind != rt::WindowKind::Frame) screen_->Apply(snapshot);
  }
}

void QtDisplay::Ask(std::shared_ptr<rt::DisplayRequest> request) {
  {
    std::lock_guard lock(mutex_);
    if (!quitting_) {
      // Counted so Settled reports false until the queued ShowRequest runs; capturing the
      // shared_ptr keeps the request alive until then.
      ++requestsPending_;
      QMetaObject::invokeMethod(
          context_.get(), [this, request] { ShowRequest(request); }, Qt::QueuedConnection);
      return;
    }
  }
  // Once quitting has begun the request is answered at once with its default.
  request->Answer(request->DefaultAnswer());
}

void QtDisplay::ShowRequest(const std::shared_ptr<rt::DisplayRequest>& request) {
  {
    std::lock_guard lock(mutex_);
    --requestsPending_;
    if (quitting_) {
      request->Answer(request->DefaultAnswer());
      return;
    }
  }
  // Answered by the program before it came to be shown: nothing to show.
  if (request->Answered()) return;
  requests_->Show(request);
}

void QtDisplay::Dismiss(const std::shared_ptr<rt::DisplayRequest>& request) {
  // Queued behind any ShowRequest already posted, so a dismissal reaches RequestViews after the
  // show it undoes.
  QMetaObject::invokeMethod(
      context_.get(), [this, request] { requests_->Dismiss(request); }, Qt::QueuedConnection);
}

void QtDisplay::ProgramEnded() {
  {
    std::lock_guard lock(mutex_);
    quitting_ = true;
  }
  measured_.notify_all();
  // The lambda runs later on the main thread, after everything already queued, and it captures
  // this, so the display has to outlive it.
  QMetaObject::invokeMethod(
      context_.get(),
      [this] {
        requests_->CancelAll();
        screen_->CloseAll();
        QCoreApplication::quit();
      },
      Qt::QueuedConnection);
}

bool QtDisplay::Settled() const {
  std::lock_guard lock(mutex_);
  // True only with every queue empty, no wake outstanding and every posted request shown; a
  // snapshot published after the check makes it false again.
  return latest_.empty() && withdrawn_.empty() && toMeasure_.empty() && toAdvance_.empty() &&
         !wakePending_ && requestsPending_ == 0;
}

}  // namespace gui
