#include "tests/ui/test_engines.h"

#include <chrono>
#include <utility>

#include "engine/formats/magic.h"

namespace lumenkeep::test {
namespace {

class HeldEngine : public ImpExp {
 public:
  HeldEngine(std::unique_ptr<ImpExp> engine, std::shared_ptr<CommandGate> gate)
      : engine_(std::move(engine)), gate_(std::move(gate)) {}

  StatusCode Extract() override {
    gate_->Pass();
    return engine_->Extract();
  }
  StatusCode Embed(const std::string& message) override {
    gate_->Pass();
    return engine_->Embed(message);
  }
  std::string StatusText(StatusCode code) const override { return engine_->StatusText(code); }
  const std::string& Message() const override { return engine_->Message(); }
  int32_t Capacity() override { return engine_->Capacity(); }
  std::string LoadProblem() const override { return engine_->LoadProblem(); }

 private:
  std::unique_ptr<ImpExp> engine_;
  std::shared_ptr<CommandGate> gate_;
};

}  // namespace

ui::EngineMaker CheapEngines() {
  return [](const std::string& path, const std::string& password, CarrierFormat format) -> std::unique_ptr<ImpExp> {
    const SealedSettings cheap{SealedProfile{1, PasswordCost{1, 8192}}, RandomBytes};
    return std::make_unique<Magic>(path, password, format, cheap);
  };
}

void CommandGate::Open() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
  }
  opened_.notify_all();
}

bool CommandGate::Reached() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return reached_;
}

bool CommandGate::GaveUp() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return gaveUp_;
}

void CommandGate::Pass() {
  std::unique_lock<std::mutex> lock(mutex_);
  reached_ = true;
  if (!opened_.wait_for(lock, std::chrono::seconds(10), [this] { return open_; })) gaveUp_ = true;
}

ui::EngineMaker HeldEngines(std::shared_ptr<CommandGate> gate, ui::EngineMaker engines) {
  return [gate = std::move(gate), engines = std::move(engines)](const std::string& path, const std::string& password,
                                                                  CarrierFormat format) -> std::unique_ptr<ImpExp> {
    return std::make_unique<HeldEngine>(engines(path, password, format), gate);
  };
}

}  // namespace lumenkeep::test
