// Test variables a filter can name: numbers or texts in a map, resolved by name.
#pragma once

#include <cctype>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>

#include "runtime/filter/filter.h"
#include "runtime/filter/number.h"
#include "runtime/filter/operand.h"

namespace rt {

// gtest finds PrintTo by argument-dependent lookup, so it lives in rt. The names are indexed by
// the enumerator's integer value, so their order has to follow FilterResult's values.
inline void PrintTo(FilterResult result, std::ostream* out) {
  constexpr const char* kNames[] = {"Rejected", "Accepted", "Failed"};
  *out << kNames[static_cast<int>(result)];
}

}  // namespace rt

namespace rt::test {

using TestValue = std::variant<FilterNumber, std::string>;

// Each helper builds a TestValue: N, D and R hold a FilterNumber from the matching factory, and T
// holds the text.
inline TestValue N(int64_t value) {
  return FilterNumber::Integer(value);
}
inline TestValue D(int64_t units, int scale) {
  return FilterNumber::Scaled(units, scale);
}
inline TestValue R(double value) {
  return FilterNumber::Real(value);
}
inline TestValue T(std::string text) {
  return text;
}

// std::get throws when the filter reads a value the wrong way.
class TestVariable : public FilterOperand {
 public:
  explicit TestVariable(TestValue value) : value_(std::move(value)) {}

  bool IsNumeric() const override { return std::holds_alternative<FilterNumber>(value_); }
  FilterNumber Number() const override {
    // Counts every Number or Text call, so tests can see how often the filter read this variable.
    // It is mutable because the readers are const.
    ++reads;
    return std::get<FilterNumber>(value_);
  }
  std::string_view Text() const override {
    ++reads;
    return std::get<std::string>(value_);
  }
  bool IsLive() const override { return live; }

  // Replaces the value in place, so shared pointers already handed out see the new value.
  void Assign(TestValue value) { value_ = std::move(value); }

  mutable int reads = 0;
  bool live = true;

 private:
  TestValue value_;
};

class TestVariables {
 public:
  // Names are stored in upper case, as the filter asks for them.
  std::shared_ptr<TestVariable> Set(std::string name, TestValue value) {
    for (char& c : name)
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // operator[] inserts an empty pointer for a new name. Setting the same name again reuses the
    // existing object rather than replacing it.
    auto& slot = variables_[name];
    if (slot) {
      slot->Assign(std::move(value));
    } else {
      slot = std::make_shared<TestVariable>(std::move(value));
    }
    return slot;
  }

  FilterResolver Resolver() const {
    // The lambda captures `this`, so the resolver must not outlive these variables. The lookup is
    // exact and not upper-cased, so callers must ask in upper case. An unknown name gives nullptr.
    return [this](std::string_view name) -> std::shared_ptr<const FilterOperand> {
      const auto found = variables_.find(std::string(name));
      if (found == variables_.end()) return nullptr;
      return found->second;
    };
  }

 private:
  std::map<std::string, std::shared_ptr<TestVariable>> variables_;
};

}  // namespace rt::test
