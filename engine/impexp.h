// The hiding engine's interface. An engine is made for one image path and one
// password, used for one command and then deleted.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/status.h"

namespace lumenkeep {

class ImpExp {
 public:
  virtual ~ImpExp();

  // Reads, deciphers and checks the hidden message. On StatusOk the message is
  // available through Message(); otherwise one of -1, -2, -3, -4.
  virtual StatusCode Extract() = 0;

  // Enciphers `message` (any bytes), hides it and replaces the image file.
  // StatusOk, or -1 (not loadable), -3 (does not fit), -5 (could not save).
  virtual StatusCode Embed(const std::string& message) = 0;

  virtual std::string StatusText(StatusCode code) const = 0;

  // The message read by the last successful Extract; empty before.
  virtual const std::string& Message() const = 0;

  // The longest message in bytes the image can take, -1 if it cannot be
  // loaded, -2 if it is too small for any message.
  virtual int32_t Capacity() = 0;

  // Why the last operation that returned -1 could not load the image, in
  // words the user can act on ("no such file", "not a BMP or PNG file");
  // empty when the last load succeeded.
  virtual std::string LoadProblem() const = 0;
};

// Builds an engine: runs the cipher's self-checks, derives the key from the
// password bytes and schedules it. Does not touch the file.
std::unique_ptr<ImpExp> CreateEngine(const std::string& path, const std::string& password);

}  // namespace lumenkeep
