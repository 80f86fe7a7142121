// Spots: starts the application with its main form and runs it until the window closes.
#include <exception>

#include "app/Unit1.h"
#include "ui/forms.h"
#include "ui/sysutils.h"

int main() {
  try {
    Application->Initialize();
    Application->CreateForm(Form1);
    Application->Run();
  } catch (const std::exception& error) {
    // Shown, and reported as the failure it is.
    Application->ShowException(&error);
    return 1;
  } catch (...) {
    const Exception unknown("");
    Application->ShowException(&unknown);
    return 1;
  }
  return 0;
}
