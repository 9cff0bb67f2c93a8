// The progress bar a tree shows over its list while a load lasts longer than a delay.
// Opens and closes nest: the control is made on the first open, kept while any load is
// active, hidden at the last close and reused by later loads until Destruct.
#pragma once

#include <cstdint>

namespace treelib {

// The control number and type of the tree's progress bar.
inline constexpr int TreeProgressControl = 4050;
inline constexpr int TreeProgressType = 35;

class TreeProgress {
 public:
  TreeProgress() = default;
  virtual ~TreeProgress() = default;
  TreeProgress(const TreeProgress&) = delete;
  TreeProgress& operator=(const TreeProgress&) = delete;

  int32_t CLOCKSTARTTIME = 0;  // CLOCK when the current load started
  int32_t DELAY = 0;           // hundredths a load lasts before the bar shows
  int32_t PROGRESSCONTROL = 0;
  int32_t ACTIVECONTROL = 0;  // 0 until a control is made
  int32_t ACTIVECOUNT = 0;    // opens not yet closed

  // Counts an open; the first makes the control (when control is not 0 and none exists)
  // and puts a bar back to 0. Answers ACTIVECONTROL.
  virtual int32_t Open(int32_t type, int32_t control);
  virtual void SetPosition(int32_t x, int32_t y, int32_t width, int32_t height);
  virtual void SetDelay(int32_t delay);
  virtual void StartClock();
  // Shows range x fraction once the delay has passed; the bar never moves back.
  virtual void Update(int32_t range, double fraction);
  // Hides and disables the control at the last close; extra closes do nothing.
  virtual void Close();

  // Update as this class makes it, the fraction worked out only when it can move the bar:
  // a control, the delay passed and the bar not already full as last seen. For a load whose
  // size costs a count to learn.
  template <typename Fraction>
  void UpdateWhenShown(int32_t range, Fraction fraction) {
    if (ACTIVECONTROL == 0 || Waiting() || Full(range)) return;
    Show(range, fraction());
  }

  // Removes the control from the window.
  void Destruct();

 private:
  // What the bar's properties read at the last update that changed nothing, and the
  // control's change mark then: while the mark stays, they read the same.
  struct Seen {
    uint64_t mark = 0;
    int32_t control = 0;
    int64_t type = 0;
    int64_t rangeLow = 0;
    int64_t rangeHigh = 0;
    int64_t progress = 0;
    int64_t hide = 0;
  };

  int32_t Elapsed() const;
  bool Waiting();
  bool Unchanged(uint64_t mark, int32_t range, int64_t value) const;
  bool Full(int32_t range) const;
  // Update once the delay has passed.
  void Show(int32_t range, double fraction);

  // While the delay runs: the monotonic tick before which it cannot be over, worked out
  // for that start and delay; once it is over, it stays over for them.
  bool waiting_ = false;
  bool over_ = false;
  int32_t waitStart_ = 0;
  int32_t waitDelay_ = 0;
  long waitUntil_ = 0;
  Seen seen_;
};

}  // namespace treelib
