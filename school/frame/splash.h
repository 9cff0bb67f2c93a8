// The splash window `SplashIt`: four lines over the frame as the program starts, closing by
// itself after ten seconds, on a click, when it loses the focus or when the frame asks.
#pragma once

#include "school/frame/window_procedure.h"

namespace school {

inline constexpr char kSplashModule[] = "RUDAZARO$RUDAZARO029";
inline constexpr char kSplashLabel[] = "P1$WINDOW";

// Registers the splash window's resource unless one is registered under its names already.
void RegisterSplashResource();

// The splash window's procedure, on a thread the frame starts for it.
void SplashIt();

class SplashItController : public ProcedureController {
 public:
  explicit SplashItController(rt::Window* window)
      : ProcedureController("SplashIt"), splash_(window) {}

  fw::Level SetUp() override;
  fw::Level OnWindowEvent() override;

 private:
  rt::Window* splash_;
};

}  // namespace school
