// For builds without a window system (the tests): there is none to open.
#include "ui/forms.h"
#include "ui/sysutils.h"

std::unique_ptr<TWindowSystem> OpenWindowSystem() {
  throw Exception("this build has no window system");
}
