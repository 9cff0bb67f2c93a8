// The process manager: a view read once from the start of its order, within its range and
// filter, record by record, measuring how far it has come as a percentage. Reports walk
// their data through it; each record taken runs OnRecord.
#pragma once

#include <cstdint>
#include <string>

#include "framework/base/levels.h"
#include "framework/data/step_manager.h"
#include "framework/data/view_manager.h"
#include "runtime/data/value.h"

namespace fw {

class ProcessManager : public ViewManager {
 public:
  // Handed to a text step manager before the first read: 0 folds case.
  int CASESENSITIVEVALUE = 0;

  // The percentage is the step manager's position for the progress field's value (an ANY
  // referring to the field). A step manager whose positions depend on the order's first
  // and last value (a number's, or a text's in lookup mode 3) reads them once, at the start.
  void SetUp(rt::ViewInstance& view, RelationManager& relations, int progressControl,
             const rt::ValueRef& percent, StepManager& steps, const rt::AnySlot& progressField);
  // The percentage is the records read so far x 100 / `count`, truncated.
  void SetUpWithCount(rt::ViewInstance& view, RelationManager& relations, int progressControl,
                      const rt::ValueRef& percent, int64_t count);
  void TearDown() override;

  // The next record of the current order: 0 with a record taken, its percentage set (always
  // 0-100, into the percent variable); 5 at the end; 3 after an error the file manager
  // reported. Records CheckRecord skips (4) are passed over.
  Level Next();
  // Runs for every record taken, after its percentage: 0 goes on; any other level stops the
  // process as Cancel does.
  virtual Level OnRecord();

  int64_t RecordsRead() const { return read_; }
  int Percent() const { return percent_; }
  // The text control the percentage shows in, and what it shows: "n% Complete".
  int ProgressControl() const { return progressControl_; }
  std::string ProgressText() const;

 private:
  Level Start();
  Level ReadOne(bool backward);
  void Measure();

  int progressControl_ = 0;
  rt::ValueRef percentVariable_;
  StepManager* steps_ = nullptr;
  rt::AnySlot progressField_;
  int64_t count_ = 0;
  bool started_ = false;
  int64_t read_ = 0;
  int percent_ = 0;
};

}  // namespace fw
