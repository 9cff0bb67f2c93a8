// The filter expressions of data-file views: compiled once when a read is set up,
// with names bound through a resolver, then evaluated on every row.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/filter/expression.h"
#include "runtime/filter/lexer.h"
#include "runtime/filter/operand.h"

namespace rt {

// Fixed limits, so that no text can exhaust memory or the stack.
constexpr std::size_t kMaxFilterBytes = 65536;  // the page loader's filters stay under 5000
constexpr int kMaxFilterNesting = 256;          // parentheses, NOT and UPPER, one level each

struct FilterError {
  std::size_t position = 0;  // 1-based character, 0 when there is no error
  std::string reason;
};

enum class FilterResult {
  Rejected,  // the row does not pass
  Accepted,  // the row passes
  Failed,    // no valid filter, or a name's binding has gone: see Error()
};

class Filter {
 public:
  // Parses text and binds its names; the result holds either the compiled filter or
  // the error. Blank text is an error: a caller without a filter compiles none.
  static Filter Compile(std::string_view text, const FilterResolver& resolve);

  Filter(Filter&&) noexcept;
  Filter& operator=(Filter&&) noexcept;
  ~Filter();

  bool IsValid() const { return root_ != nullptr; }
  // The compile error, or else the first name whose binding has gone; none otherwise.
  FilterError Error() const;

  // When text differs from the compiled text only in its literals (the same names,
  // keywords, operators and parentheses in the same order, a literal of the same kind in
  // each place), takes text's literals: the filter is then the one Compile(text) gives.
  // Otherwise, or when a name's binding has gone, answers false and changes nothing.
  bool TakeLiterals(std::string_view text);

  // The text compiled, or the last whose literals it took; valid filters only.
  const std::string& Text() const { return text_; }

  // Reads the current values of the bound operands.
  FilterResult Evaluate() const;

  // The compiled tree; valid filters only.
  const ConditionNode& Root() const { return *root_; }
  // Every name bound, in the order written, with the operand it was bound to.
  const std::vector<const OperandNode*>& Names() const { return names_; }

 private:
  Filter() = default;

  std::unique_ptr<ConditionNode> root_;
  FilterError error_;
  std::vector<const OperandNode*> names_;  // every bound name, in the order written
  std::string text_;                       // the compiled text
  std::vector<Token> tokens_;              // of the compiled text
  std::vector<Token> spare_;               // storage for the next text's tokens
  std::vector<OperandNode*> leaves_;       // names and literals, in the order written
};

}  // namespace rt
