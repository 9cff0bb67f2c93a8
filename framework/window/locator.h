// The locator of a list's sort order: characters typed on the list build a search text,
// and the list fills at the first record of the order at or after it. A pause, an order
// change or a selection moved by other means starts the text afresh.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/data/value.h"

namespace fw {

// What a locator needs of its list: the row selected and a fill at a value of the
// order's free component (noCase: a text compared ignoring case).
class LocatedList {
 public:
  virtual ~LocatedList() = default;
  virtual int64_t SelectedRow() const = 0;
  virtual void LocateAt(const rt::Cell& value, bool noCase) = 0;
};

class Locator {
 public:
  Locator() = default;
  virtual ~Locator() = default;
  Locator(const Locator&) = delete;
  Locator& operator=(const Locator&) = delete;

  // entryControl 0: typing on the list locates. field: the order's free component the
  // text is matched against; a number field takes digits, a text field characters.
  void SetUp(int entryControl, const rt::ValueRef& field, bool noCase, LocatedList& list);
  void Destruct();

  // The keys this locator takes become alert keys of the list control.
  void RegisterKeys(int list);
  // 1 when the key was taken (the list located, or Backspace on an empty text).
  virtual int TakeKey(int keyCode, int character);
  const std::string& GetText() const { return text_; }
  // The text shows nowhere for a locator without an entry control.
  virtual void Redisplay() {}
  // Starts the text afresh (the order changed).
  void Reset();

 private:
  bool IsNumber() const;
  bool Accepts(int keyCode, int character) const;
  bool FitsField(const std::string& text) const;
  void StartAfreshWhenStale();
  void Locate();

  LocatedList* list_ = nullptr;
  rt::ValueRef field_;
  int entryControl_ = 0;
  bool noCase_ = true;
  std::string text_;
  long lastKey_ = 0;       // the tick of the last key taken
  int64_t lastRow_ = 0;    // the row the last locate selected
  std::string lastValue_;  // the located field's value it selected
};

}  // namespace fw
