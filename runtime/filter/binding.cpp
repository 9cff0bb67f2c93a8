#include "runtime/filter/binding.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

namespace rt {

// Shared by the table, the guard and every operand resolved to it: once unbound, the
// operands see live == false and never touch the variable again.
struct Binding {
  std::string name;  // upper case
  ValueRef variable;
  bool live = true;
};

namespace {

struct BoundName {
  std::shared_ptr<Binding> binding;
  std::size_t level;
};

// Guards only mark their bindings dead and never reach the table, so a guard destroyed
// after the thread's table (at thread end) is harmless; dead entries are dropped here.
struct BindingTable {
  std::vector<BoundName> names;  // in binding order
  std::size_t level = 0;

  void DropDead() {
    std::erase_if(names, [](const BoundName& entry) { return !entry.binding->live; });
  }
};

BindingTable& Table() {
  thread_local BindingTable table;
  return table;
}

// Apart from the table: a guard destroyed after the table (at thread end) still counts.
thread_local uint64_t generation = 0;

bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == ':';
}

std::string NameKey(std::string_view name) {
  if (name.empty() || !std::all_of(name.begin(), name.end(), IsNameChar)) {
    throw std::invalid_argument("not a binding name: '" + std::string(name) + "'");
  }
  std::string key(name);
  for (char& c : key) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return key;
}

std::shared_ptr<Binding> AddBinding(std::string key, const ValueRef& variable) {
  auto binding = std::make_shared<Binding>(Binding{std::move(key), variable});
  ++generation;
  BindingTable& table = Table();
  table.names.push_back({binding, table.level});
  return binding;
}

bool IsNumericKind(Kind kind) {
  switch (kind) {
    case Kind::Byte:
    case Kind::Short:
    case Kind::UShort:
    case Kind::Long:
    case Kind::ULong:
    case Kind::Real:
    case Kind::Decimal:
    case Kind::Date:
    case Kind::Time:
      return true;
    default:
      return false;
  }
}

bool IsNumericCell(const Cell& cell) {
  return cell.form == Cell::Form::Integer || cell.form == Cell::Form::Real ||
         cell.form == Cell::Form::Decimal;
}

FilterNumber NumberOf(const Cell& cell) {
  switch (cell.form) {
    case Cell::Form::Integer:
      return FilterNumber::Integer(cell.integer);
    case Cell::Form::Decimal:
      return FilterNumber::Scaled(cell.integer, cell.scale);
    case Cell::Form::Real:
      return FilterNumber::Real(cell.real);
    case Cell::Form::Text:
      return FilterNumber::FromText(cell.text);
    default:
      return {};
  }
}

// One per name in a compiled filter. Its kind is fixed when resolved: an ANY slot that
// later holds another kind is converted to the kind it had.
class BoundOperand : public FilterOperand {
 public:
  BoundOperand(std::shared_ptr<const Binding> binding, bool numeric)
      : binding_(std::move(binding)), numeric_(numeric) {}

  bool IsNumeric() const override { return numeric_; }
  FilterNumber Number() const override { return IsLive() ? NumberOf(Read()) : FilterNumber{}; }
  std::string_view Text() const override {
    if (!IsLive()) return {};
    const Cell cell = Read();
    if (cell.form == Cell::Form::Text) return cell.text;
    converted_ = AsText(cell);
    return converted_;
  }
  bool IsLive() const override { return binding_->live; }
  const Binding* Bound() const { return binding_.get(); }

 private:
  Cell Read() const { return binding_->variable.Read(); }

  std::shared_ptr<const Binding> binding_;
  bool numeric_;
  mutable std::string converted_;  // an ANY slot's number read as text
};

// The entry a name resolves to: only the innermost level is visible, and its names are the
// list's tail (PopBind drops a level's names); within it the latest binding wins.
const BoundName* Find(std::string_view name) {
  const BindingTable& table = Table();
  for (auto entry = table.names.rbegin(); entry != table.names.rend(); ++entry) {
    if (entry->level != table.level) break;
    if (entry->binding->live && entry->binding->name == name) return &*entry;
  }
  return nullptr;
}

std::shared_ptr<const FilterOperand> Resolve(std::string_view name, bool* resolvedAny) {
  if (const BoundName* entry = Find(name)) {
    const Binding& binding = *entry->binding;
    const bool any = binding.variable.Type().kind == Kind::Any;
    if (any && resolvedAny != nullptr) *resolvedAny = true;
    const bool numeric =
        any ? IsNumericCell(binding.variable.Read()) : IsNumericKind(binding.variable.Type().kind);
    return std::make_shared<BoundOperand>(entry->binding, numeric);
  }
  return nullptr;
}

}  // namespace

BindingGuard::BindingGuard(std::vector<std::shared_ptr<Binding>> bindings)
    : bindings_(std::move(bindings)) {}

BindingGuard& BindingGuard::operator=(BindingGuard&& other) noexcept {
  if (this != &other) {
    Unbind();
    bindings_ = std::move(other.bindings_);
  }
  return *this;
}

BindingGuard::~BindingGuard() {
  Unbind();
}

void BindingGuard::Unbind() {
  if (bindings_.empty()) return;
  for (const auto& binding : bindings_)
    binding->live = false;
  bindings_.clear();
  ++generation;
}

BindingGuard Bind(std::string_view name, const ValueRef& variable) {
  Table().DropDead();
  return BindingGuard({AddBinding(NameKey(name), variable)});
}

BindingGuard BindFields(const Record& record) {
  Table().DropDead();
  const Layout& layout = *record.GetLayout();
  // Every label checked before anything is bound: a bad one binds nothing.
  std::vector<std::pair<std::string, int>> labelled;
  for (int number = 1; number <= layout.Count(); ++number) {
    const std::string& label = layout.Field(number).label;
    if (!label.empty()) labelled.emplace_back(NameKey(label), number);
  }
  std::vector<std::shared_ptr<Binding>> bindings;
  // Last field first, so that of two fields with one label the first answers, as it
  // does to Layout::Find.
  for (auto field = labelled.rbegin(); field != labelled.rend(); ++field)
    bindings.push_back(AddBinding(std::move(field->first), record.Field(field->second)));
  return BindingGuard(std::move(bindings));
}

void PushBind() {
  ++Table().level;
  ++generation;
}

void PopBind() {
  BindingTable& table = Table();
  if (table.level == 0) throw std::logic_error("PopBind without a matching PushBind");
  for (const BoundName& entry : table.names) {
    if (entry.level == table.level) entry.binding->live = false;
  }
  --table.level;
  ++generation;
  table.DropDead();
}

bool ResolvesTo(std::string_view name, const FilterOperand& operand) {
  const auto* bound = dynamic_cast<const BoundOperand*>(&operand);
  const BoundName* entry = Find(name);
  return bound != nullptr && entry != nullptr && entry->binding.get() == bound->Bound() &&
         entry->binding->variable.Type().kind != Kind::Any;
}

FilterResolver BindingResolver(bool* resolvedAny) {
  return [resolvedAny](std::string_view name) { return Resolve(name, resolvedAny); };
}

uint64_t BindingGeneration() {
  return generation;
}

}  // namespace rt
