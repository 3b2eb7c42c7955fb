#include "cli/commands.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>

#include "cli/options.h"
#include "cli/password_source.h"
#include "crypto/secure_wipe.h"
#include "engine/file_replace.h"
#include "engine/image_format.h"
#include "engine/magic.h"

namespace lumenkeep::cli {
namespace {

int Fail(const std::string& message) {
  std::cerr << "lumenkeep-cli: " << message << "\n";
  return kExitUsage;
}

// The engine's own text first, then, for an image it could not load, which
// file and why.
int EngineFailure(const Magic& engine, StatusCode status, const std::string& image) {
  std::cerr << engine.StatusText(status) << "\n";
  if (status == StatusLoadFailed && !engine.LoadProblem().empty()) {
    std::cerr << image << ": " << engine.LoadProblem() << "\n";
  }
  return ExitCodeForStatus(status);
}

// Wipes a secret string when it goes out of scope.
struct WipeOnExit {
  std::string& secret;
  ~WipeOnExit() { SecureWipe(&secret[0], secret.size()); }
};

bool ReadAll(std::istream& in, std::string* out) {
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) return false;
  *out = buffer.str();
  return true;
}

bool ReadMessage(const std::optional<std::string>& file, std::string* message) {
  if (!file || *file == "-") {
    return ReadAll(std::cin, message);
  }
  std::ifstream in(*file, std::ios::binary);
  return in && ReadAll(in, message);
}

CarrierFormat FormatOf(const Options& options) {
  return options.sealed ? CarrierFormat::Sealed : CarrierFormat::Default;
}

int Capacity(const Options& options) {
  Magic engine(options.image, "", FormatOf(options));
  const int32_t capacity = engine.Capacity();
  if (capacity == StatusLoadFailed) return EngineFailure(engine, capacity, options.image);
  std::cout << capacity << "\n";
  if (capacity < 0) std::cerr << "Image is too small to hold a message\n";
  return kExitOk;
}

int Hide(const Options& options) {
  std::optional<ImageFormat> outputFormat;
  if (options.output) {
    outputFormat = FormatFromExtension(*options.output);
    if (!outputFormat) return Fail("--output must end in .png or .bmp: '" + *options.output + "'");
  }
  std::string message;
  WipeOnExit wipeMessage{message};
  if (!ReadMessage(options.messageFile, &message)) {
    return Fail("cannot read message file '" + options.messageFile.value_or("-") + "'");
  }
  std::string error;
  std::optional<std::string> password = ObtainPassword(options.passwordFile, /*confirm=*/true, &error);
  if (!password) return Fail(error);
  WipeOnExit wipePassword{*password};

  Magic engine(options.image, *password, FormatOf(options));
  const StatusCode status = options.output ? engine.EmbedInto(message, *options.output, outputFormat)
                                           : engine.Embed(message);
  if (status != StatusOk) return EngineFailure(engine, status, options.image);
  return kExitOk;
}

int Reveal(const Options& options) {
  std::string error;
  std::optional<std::string> password = ObtainPassword(options.passwordFile, /*confirm=*/false, &error);
  if (!password) return Fail(error);
  WipeOnExit wipePassword{*password};

  Magic engine(options.image, *password);
  const StatusCode status = engine.Extract();
  if (status != StatusOk) return EngineFailure(engine, status, options.image);
  const std::string& message = engine.Message();
  if (options.output) {
    const bool written = ReplaceFile(*options.output, [&](std::FILE* f) {
      return std::fwrite(message.data(), 1, message.size(), f) == message.size();
    });
    if (!written) return Fail("cannot write '" + *options.output + "'");
    return kExitOk;
  }
  std::cout.write(message.data(), static_cast<std::streamsize>(message.size()));
  std::cout.flush();
  if (!std::cout) return Fail("cannot write to standard output");
  return kExitOk;
}

}  // namespace

int RunCli(const std::vector<std::string>& args) {
  const ParseResult parsed = ParseArguments(args);
  if (!parsed.options) {
    std::cerr << "lumenkeep-cli: " << parsed.error << "\nTry 'lumenkeep-cli --help'.\n";
    return kExitUsage;
  }
  const Options& options = *parsed.options;
  switch (options.command) {
    case Command::Help: std::cout << kUsage; return kExitOk;
    case Command::Capacity: return Capacity(options);
    case Command::Hide: return Hide(options);
    case Command::Reveal: return Reveal(options);
  }
  return kExitUsage;
}

}  // namespace lumenkeep::cli
