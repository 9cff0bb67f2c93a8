// Help: the help file cannot be opened on this platform, so asking for help (F1, a help
// button, a help menu item, the F1 a toolbar client presses for button 3013) shows a
// message naming the file and the topic.
#pragma once

#include <string>
#include <string_view>

namespace rt {

class Window;

// Names the help file without opening it; the program passes an empty topic.
void SetHelpFile(std::string_view topic, std::string_view file);

// The topic help shows for a window: its focused control's help id, else its own, else
// "Contents".
std::string HelpTopic(const Window& window);
// Shows the help message for the window on the calling (owning) thread.
void ShowHelp(const Window& window);

}  // namespace rt
