// The hiding engine's interface. An engine is made for one image path and one
// password, used for one command and then deleted. It may do its work on any
// thread, one thread at a time: engines share nothing but the image
// library's own locked settings, so a window can run a slow command (a
// sealed carrier's key derivation takes about a second) on a worker thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/formats/status.h"

namespace lumenkeep {

// How Embed writes and which capacity Capacity gives. Extract reads either:
// a carrier that starts with the default format's marker is read as that,
// any other is tried as sealed.
enum class CarrierFormat {
  Default,  // the original format, readable by every build
  Sealed,   // salted, slow-to-guess key; authenticated; spread out; readable
            // by this version and later only
};

class ImpExp {
 public:
  virtual ~ImpExp();

  // Reads, deciphers and checks the hidden message. On StatusOk the message is
  // available through Message(); otherwise -1 (not loadable), -2 (no marker,
  // and too small to be sealed), -3 or -4 (default format), -6 (no marker,
  // and did not open as sealed) or -7 (sealed: not enough memory).
  virtual StatusCode Extract() = 0;

  // Enciphers `message` (any bytes), hides it and replaces the image file.
  // StatusOk, or -1 (not loadable), -3 (does not fit), -5 (could not save),
  // -7 (sealed: not enough memory).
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
// The same, hiding and measuring capacity in `format`.
std::unique_ptr<ImpExp> CreateEngine(const std::string& path, const std::string& password, CarrierFormat format);

}  // namespace lumenkeep
