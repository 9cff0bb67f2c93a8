// The per-thread name-binding table: the names filter texts can use, each bound to a
// variable of the calling thread (a record field, a local, an ANY slot).
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "runtime/data/record.h"
#include "runtime/data/value.h"
#include "runtime/filter/operand.h"

namespace rt {

struct Binding;

// Removes its bindings when destroyed, so that no binding outlives its variable: a
// filter compiled over them then fails instead of reading. Destroy it on the thread
// that bound.
class [[nodiscard]] BindingGuard {
 public:
  BindingGuard() = default;
  explicit BindingGuard(std::vector<std::shared_ptr<Binding>> bindings);
  BindingGuard(BindingGuard&&) noexcept = default;
  BindingGuard& operator=(BindingGuard&& other) noexcept;
  ~BindingGuard();

 private:
  void Unbind();

  std::vector<std::shared_ptr<Binding>> bindings_;
};

// Binding names: letters, digits, '_' and ':', ASCII case ignored; anything else is a
// programming error (std::invalid_argument). Binding a name again in the same level
// hides the earlier binding until the later one is removed.
BindingGuard Bind(std::string_view name, const ValueRef& variable);
// Every labelled field of the record, by its label; a memo reads as its text.
BindingGuard BindFields(const Record& record);

// Binding levels: PushBind hides every name bound before it until the matching PopBind,
// which removes what was bound since. PopBind without a level is a programming error
// (std::logic_error).
void PushBind();
void PopBind();

// For Filter::Compile: resolves through the binding table of the thread that calls it.
// Numeric kinds read as numbers (DECIMAL exactly), texts keep their trailing blanks, an
// ANY slot reads as what it holds when the name is resolved; resolvedAny, when given, is
// set once a name resolves to an ANY slot.
FilterResolver BindingResolver(bool* resolvedAny = nullptr);

// Whether name resolves, through the calling thread's table, to the very binding operand
// was resolved to (not an ANY slot, whose kind is read when resolved): a filter compiled
// now would read the same variable through it.
bool ResolvesTo(std::string_view name, const FilterOperand& operand);

// Changes whenever the calling thread's binding table does (a name bound or unbound, a
// level pushed or popped): while it stays, every name resolves as it did, so a filter
// compiled over no ANY slot may serve again.
uint64_t BindingGeneration();

}  // namespace rt
