#include "ui/engine_command.h"

namespace lumenkeep::ui {

EngineMaker ProgramEngines() {
  return [](const std::string& path, const std::string& password, CarrierFormat format) {
    return CreateEngine(path, password, format);
  };
}

void EngineCommand::Run() {
  engine = makeEngine(path.str(), password.str(), format);
  if (kind == Kind::Hide) {
    code = engine->Embed(message.str());
    return;
  }
  code = engine->Extract();
  // The capacity reads the image again: here too, not on the GUI thread.
  if (code > 0) capacity = engine->Capacity();
}

}  // namespace lumenkeep::ui
