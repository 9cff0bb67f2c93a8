#include "gui/display/run_program.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "gui/display/qt_display.h"

namespace gui {
namespace {

QtMessageHandler qtHandler = nullptr;

bool Named(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value;
}

// While the application object starts, a fatal message can only be the platform failing
// (a display that is named but cannot be reached): end as without a display, before Qt
// aborts and dumps core.
void StartupMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    std::fprintf(stderr, "%s\n", kNoDisplayMessage);
    std::_Exit(kNoDisplayStatus);
  }
  if (qtHandler) qtHandler(type, context, text);
}

}  // namespace

bool DisplayNamed() {
  return Named("QT_QPA_PLATFORM") || Named("DISPLAY") || Named("WAYLAND_DISPLAY");
}

int RunProgram(int argc, char** argv, rt::Procedure programMain) {
  if (!DisplayNamed()) {
    std::fprintf(stderr, "%s\n", kNoDisplayMessage);
    return kNoDisplayStatus;
  }
  qtHandler = qInstallMessageHandler(StartupMessage);
  QApplication app(argc, argv);
  qInstallMessageHandler(qtHandler);
  QApplication::setStyle("Fusion");
  QApplication::setApplicationName("RUDAZARO");
  // Windows go when the runtime withdraws them, not when the last one closes.
  QApplication::setQuitOnLastWindowClosed(false);

  QtDisplay display;
  rt::SetDisplay(&display);
  rt::OnProgramEnd([&display] { display.ProgramEnded(); });
  if (rt::StartProgram(std::move(programMain)) == 0) {
    rt::OnProgramEnd(nullptr);
    rt::SetDisplay(nullptr);
    std::fputs("rudazaro: the program could not be started\n", stderr);
    return 1;
  }
  QApplication::exec();
  rt::OnProgramEnd(nullptr);  // waits for the callback to be done with the display
  rt::SetDisplay(nullptr);
  return 0;
}

}  // namespace gui
