#include "school/frame/program.h"

#include <optional>

#include "framework/base/error_manager.h"
#include "framework/data/query_word_matcher.h"
#include "framework/window/ini_manager.h"
#include "runtime/threads/thread.h"
#include "runtime/ui/desktop/desktop_settings.h"
#include "runtime/ui/events/help.h"
#include "school/dictionary/dictionary.h"
#include "school/frame/globals.h"
#include "school/frame/main_frame.h"
#include "school/frame/window_procedure.h"

namespace school {
namespace {

constexpr int kMainThread = 1;

// Reads the setting into SavedDragFullWindows and switches it off when it was on.
void SuspendFullWindowDragging() {
  const std::optional<bool> dragging = rt::CurrentDesktopSettings().FullWindowDragging();
  SavedDragFullWindows = dragging.value_or(false) ? 1 : 0;
  if (SavedDragFullWindows == 1) rt::CurrentDesktopSettings().SetFullWindowDragging(false);
}

void ResumeFullWindowDragging() {
  if (SavedDragFullWindows == 1) rt::CurrentDesktopSettings().SetFullWindowDragging(true);
}

}  // namespace

void ProgramMain() {
  rt::SetHelpFile("", kHelpFile);
  fw::AppErrorHandler.SetUp();
  fw::AppQueryWordMatcher.SetUp();
  fw::AppQueryWordMatcher.SetMatchOption(fw::QueryWordMatcher::IgnoreCase, 1);
  fw::AppQueryWordMatcher.SetMatchOption(fw::QueryWordMatcher::WholeWords, 0);
  fw::AppIniFile.SetUp(kIniFileName);
  SetUpDictionary();
  SuspendFullWindowDragging();
  Main();
  // The frame's close leaves no window open, but a thread may still be ending (saving its
  // window's place, answering a message): the services stay until every thread is gone.
  rt::WaitForProgramEnd();
  fw::AppIniFile.Flush();
  ResumeFullWindowDragging();
  fw::AppIniFile.TearDown();
  fw::AppQueryWordMatcher.TearDown();
}

void ThreadStartHook() {
  if (rt::CurrentThread() != kMainThread) SetUpDictionary();
}

void ThreadEndHook() {
  TearDownDictionary();
}

void InstallThreadHooks() {
  rt::SetThreadHooks(ThreadStartHook, ThreadEndHook);
}

}  // namespace school
