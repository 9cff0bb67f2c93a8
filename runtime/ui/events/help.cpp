/*
 * Keeps the help file's name in one mutex-guarded, process-wide slot that SetHelpFile writes and
 * ShowHelp reads. ShowHelp copies the name out under the lock and then shows a message box naming
 * that file and the topic HelpTopic picks: the focused control, then the window, then "Contents".
 */
#include "runtime/ui/events/help.h"

#include <mutex>

#include "runtime/ui/events/request.h"
#include "runtime/ui/window/window.h"

namespace rt {
namespace {

struct HelpFile {
  std::mutex mutex;
  std::string file;
};

HelpFile& TheHelpFile() {
  static HelpFile help;
  return help;
}

}  // namespace

// The topic argument is not read; only the file name is stored.
void SetHelpFile(std::string_view, std::string_view file) {
  HelpFile& help = TheHelpFile();
  std::lock_guard lock(help.mutex);
  help.file = file;
}

std::string HelpTopic(const Window& window) {
  if (const Control* focused = window.FindConst(window.focus);
      focused && !focused->helpId.empty()) {
    return focused->helpId;
  }
  // An empty help id at either level falls through to the next choice.
  return window.helpId.empty() ? "Contents" : window.helpId;
}

void ShowHelp(const Window& window) {
  std::string file;
  {
    HelpFile& help = TheHelpFile();
    std::lock_guard lock(help.mutex);
    file = help.file;
  }
  MessageBox("Help file \"" + file + "\" is not available (topic \"" + HelpTopic(window) + "\").",
             "Help");
}

}  // namespace rt
