#include "ui/quarnapp.h"

#include "ui/frame.h"

QuarnApp::QuarnApp(wxString startupText) : commandLine(std::move(startupText)) {}

QuarnApp::~QuarnApp() = default;

bool QuarnApp::OnInit() {
  Frame* frame = new Frame(commandLine);
  frame->Show();
  SetTopWindow(frame);
  return true;
}
