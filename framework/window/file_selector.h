// The file selector: asks the user for a file through the display's file dialog, without
// moving the working directory every thread resolves its data files against.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/ui/display/display_request.h"

namespace fw {

class FileSelector {
 public:
  // 1: a cancelled dialog answers "" instead of the previous choice.
  int CLEARONCANCEL = 0;
  std::string WINDOWTITLE;

  // No filters, no previous choice, both members cleared.
  void SetUp();
  // Replaces the filters with one; ";" separates patterns, matched ignoring case.
  void SetFileFilter(std::string_view patterns, std::string_view description);
  void AddFileFilter(std::string_view patterns, std::string_view description);

  // The chosen file: relative to the working directory when it lies below it, else
  // absolute. A cancel answers "" with CLEARONCANCEL, else the previous answer. The working
  // directory never changes, whatever `restoreDirectory` says.
  std::string ShowDialog(int restoreDirectory = 0);

  const std::vector<rt::FileFilter>& Filters() const { return filters_; }

 private:
  std::vector<rt::FileFilter> filters_;
  std::string previous_;
};

}  // namespace fw
