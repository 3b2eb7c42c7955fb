#include <clocale>
#include <csignal>
#include <cstdio>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include "ui/quarnapp.h"
#include "ui/startup_text.h"

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  // A file size limit must show up as a failed save, not kill the program.
  std::signal(SIGXFSZ, SIG_IGN);

  // Toolkit messages go to standard error: when there is no display, a
  // message box about it could not be shown anyway.
  delete wxLog::SetActiveTarget(new wxLogStderr);

  wxApp::SetInstance(new lumenkeep::ui::QuarnApp(lumenkeep::ui::StartupText(argc, argv)));
  // Only the program name goes to the toolkit, so that nothing on the command
  // line is taken as a toolkit option.
  int toolkitArgc = 1;
  char* toolkitArgv[] = {argv[0], nullptr};
  const int result = wxEntry(toolkitArgc, toolkitArgv);
  if (result != 0) {
    std::fprintf(stderr, "lumenkeep: the desktop could not be started (is a display available?)\n");
    return 1;
  }
  return 0;
}
