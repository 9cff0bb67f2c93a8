// Reading a view in the orders a window or process chooses: each order is a key of the
// primary file with its range, named filters and free component, and the manager turns
// them into the view's order and filter and reads record by record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The picture header must come before the record fields (their type names).
#include "runtime/text/picture.h"

#include "framework/base/levels.h"
#include "framework/data/field_pair_list.h"
#include "runtime/data/fields.h"
#include "runtime/data/queue.h"

namespace rt {
class KeyInstance;
class ViewInstance;
}  // namespace rt

namespace fw {

class RelationManager;

// LIMITTYPE values. The page loader's paging order (250) and any other value add no
// condition.
inline constexpr int LimitNone = 0;
inline constexpr int LimitValue = 2;
inline constexpr int LimitRange = 3;
inline constexpr int LimitRelation = 4;
inline constexpr int LimitPaging = 250;

// One named filter of an order.
struct NamedFilter {
  std::string name;
  std::string text;
  bool operator==(const NamedFilter&) const = default;
};
using NamedFilterList = std::vector<NamedFilter>;

// An order's range: the pairs of its limit type, and for each pair the key component it
// limits. The right of a value or range pair is the last copy of its limit (held here).
class RangeList : public BufferedFieldPairList {
 public:
  void TearDown() override;
  // A pair whose right is a copy this list keeps.
  void AddCopiedPair(const rt::ValueRef& limit, int component);
  // A pair of live fields (a relation's link).
  void AddLinkPair(const rt::ValueRef& left, const rt::ValueRef& right, int component);
  // The key component limited by pair n (1-based).
  int Component(std::size_t n) const { return components_[n - 1]; }

 private:
  std::vector<int> components_;
  std::vector<std::unique_ptr<rt::Any>> copies_;
};

// The framework's part of an order entry. A caller's order list may derive from it and add
// fields after these six; the manager reads and writes whole entries and touches only
// these.
struct ViewOrderRecord : rt::Record {
  rt::Reference<NamedFilterList> FILTER{this};
  rt::Any FREEELEMENT{this};  // refers to the first key component the range leaves free
  rt::Byte LIMITTYPE{this};
  rt::Reference<rt::KeyInstance> MAINKEY{this};
  rt::CString<512> ORDER{this};  // "+CLA:CourseNumber,+CLA:ClassNumber"
  rt::Reference<RangeList> RANGELIST{this};
};

class ViewManager {
 public:
  ViewManager() = default;
  virtual ~ViewManager();
  ViewManager(const ViewManager&) = delete;
  ViewManager& operator=(const ViewManager&) = delete;

  int DISPOSEORDER = 0;  // 1 when the manager made its order list
  int OPENED = 0;
  rt::Queue* ORDER = nullptr;
  int PAGESAHEAD = 0;
  int PAGESBEHIND = 0;
  int PAGESIZE = 0;
  RelationManager* PRIMARY = nullptr;
  int TIMEOUT = 0;
  rt::ViewInstance* VIEW = nullptr;
  int SAVEDBUFFERS = 0;
  int INITED = 0;
  int KILLED = 0;
  int USED = 0;

  // Life cycle. A given order list (its buffer a ViewOrderRecord) stays the caller's.
  virtual void SetUp(rt::ViewInstance& view, RelationManager& relations,
                     rt::Queue* orders = nullptr);
  virtual void TearDown();
  // After TearDown nothing; before it, TearDown.
  virtual void Destruct();

  // Orders and their ranges; the ranges act on the current order.
  virtual int AddOrder(rt::KeyInstance& key);
  virtual Level AddValueRange(const rt::ValueRef& field, const rt::ValueRef& limit);
  virtual Level AddRange(const rt::ValueRef& field, const rt::ValueRef& low,
                         const rt::ValueRef& high);
  virtual Level AddRelationRange(const rt::ValueRef& field, RelationManager& child,
                                 RelationManager& parent);
  // 1 when the current order changed.
  virtual int SelectOrder(int order);
  // The current order's number, 0 before the first.
  int CurrentOrder() const { return current_; }
  // The current order's entry (its buffer).
  ViewOrderRecord& CurrentEntry() const;

  // Installing the current order on the view.
  virtual Level InstallOrder();
  // 1 when a limit changed since the last install.
  virtual int InstallRange();
  virtual void InstallFilter();
  virtual void DefineFilter(std::string_view text);
  virtual void SetNamedFilter(std::string_view name, std::string_view text);

  // Reading. A read after an order or a filter was installed sets the view again first,
  // so it starts at the order's start under them.
  virtual Level Open();
  virtual Level Restart();
  virtual Level ReadNext();
  virtual Level ReadPrevious();
  // 0 takes the record; 4 skips it.
  virtual Level CheckRecord();
  virtual Level PositionView(std::string_view position);
  virtual Level PrepareNewRecord(bool keep);
  // The current order's records within its range; -1 with a filter.
  virtual int64_t Records();

 protected:
  // The view filter defined for every order.
  const std::string& ViewFilter() const { return viewFilter_; }
  bool Alive() const { return INITED == 1 && KILLED == 0; }
  // The current order's key component the range leaves free; 0 when none.
  int FreeComponent() const;
  // A condition on a component of the current order's key, written as ranges are;
  // foldCase compares a text ignoring case even where the key keeps it.
  std::string ComponentCondition(int component, std::string_view op, const rt::ValueRef& value,
                                 bool foldCase = false) const;
  // Sets the view with its current order and filter unless it already is.
  Level EnsureSet();
  // The view's filter was replaced: the next read set-up sets the view again.
  void FilterReplaced() { viewSet_ = false; }

 private:
  // The last filter InstallFilter built and what it was built from: the order, its key and
  // range pairs, the view filter and the order's named filters. A filter built again from
  // the same differs only in the range values, at the places noted.
  struct BuiltFilter {
    struct Place {
      std::size_t pair = 0;
      std::size_t offset = 0;
      std::size_t size = 0;
      bool text = false;
    };
    bool valid = false;
    int order = 0;
    const rt::KeyInstance* key = nullptr;
    const RangeList* ranges = nullptr;
    int limitType = LimitNone;
    std::vector<FieldPair> pairs;
    std::vector<int> components;
    std::string viewFilter;
    NamedFilterList named;
    std::string text;
    std::vector<Place> values;
  };

  ViewOrderRecord& Entry() const;
  // The current order's range condition appended to out, each value's place noted.
  void AppendRangeCondition(std::string& out, std::vector<BuiltFilter::Place>& values) const;
  void BuildFilter();
  bool RewriteBuiltFilter();
  Level CheckRangeField(const rt::ValueRef& field, int& component) const;
  Level ReportNotLeading() const;
  RangeList& StartRange(int limitType, int component);
  Level Read(bool backward);
  Level ReportViewError();
  void ReleaseOrders();

  std::unique_ptr<rt::Queue> ownOrders_;
  std::unique_ptr<ViewOrderRecord> ownBuffer_;
  int current_ = 0;
  std::string viewFilter_;
  bool viewOpened_ = false;
  bool viewSet_ = false;  // the view was set since its order or filter last changed
  BuiltFilter built_;
  std::string literal_;  // a range value's literal, rewritten into built_
};

}  // namespace fw
