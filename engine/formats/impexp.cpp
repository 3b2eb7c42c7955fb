#include "engine/formats/impexp.h"

#include "engine/formats/magic.h"

namespace lumenkeep {

ImpExp::~ImpExp() = default;

std::unique_ptr<ImpExp> CreateEngine(const std::string& path, const std::string& password) {
  return std::make_unique<Magic>(path, password);
}

std::unique_ptr<ImpExp> CreateEngine(const std::string& path, const std::string& password, CarrierFormat format) {
  return std::make_unique<Magic>(path, password, format);
}

}  // namespace lumenkeep
