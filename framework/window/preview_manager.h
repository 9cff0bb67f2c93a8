// The preview manager: shows a report's pages in the display's print preview, where the
// user reads, zooms and prints them, and keeps the preview's placement in the settings
// file. It holds no state of the process: several previews may be open at once, one per
// report thread.
#pragma once

#include <memory>
#include <string_view>

#include "runtime/report/page_list.h"

namespace fw {

class IniManager;

// The section every report's preview keeps its placement in; no procedure is named so.
inline constexpr char kPreviewSection[] = "Print Preview";

class PreviewManager {
 public:
  int ALLOWUSERZOOM = 0;

  // The settings file the placement is read from before the preview and written to after
  // it (X, Y, W and H in the display's pixels, GOT 1). Without one the preview takes its
  // own default place and nothing is kept.
  void AttachIniManager(IniManager& ini) { ini_ = &ini; }

  // Shows the pages (titled `title` unless that is empty) until the user closes the
  // preview; answers whether anything was printed. A stored place without GOT 1, or with a
  // width or height of 0 or less, leaves the preview its own default.
  bool Display(std::shared_ptr<rt::PageList> pages, std::string_view title = "");

 private:
  IniManager* ini_ = nullptr;
};

}  // namespace fw
