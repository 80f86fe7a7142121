// Spots: starts the application with its main form and runs it until the window closes.
#include <memory>

#include "app/Unit1.h"
#include "ui/end_signals.h"
#include "ui/forms.h"
#include "ui/sdl_backend.h"

int main() {
  EndOnSignals(0);
  // Outlives the errors shown below, so that they are shown in a box while it is open.
  std::unique_ptr<TWindowSystem> windows;
  try {
    windows = OpenSdlWindowSystem();
    Application->SetWindowSystem(windows.get());
    Application->Initialize();
    Application->CreateForm(Form1);
    Application->Run();
  } catch (...) {
    // Shown, and reported as the failure it is, also when a signal ends the box.
    EndOnSignals(1);
    Application->ShowCurrentException();
    Application->SetWindowSystem(nullptr);
    return 1;
  }
  Application->SetWindowSystem(nullptr);
  return 0;
}
