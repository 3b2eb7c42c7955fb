// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/commands.h"

#include <unistd.h>

#include <iostream>
#include <memory>

#include "cli/bounded_input.h"
#include "cli/options.h"
#include "cli/password_source.h"
#include "crypto/secret_buffer.h"
#include "engine/formats/impexp.h"
#include "lumenkeep/version.h"

namespace lumenkeep::cli {
namespace {

int Fail(const std::string& message) {
  std::cerr << "lumenkeep-cli: " << message << "\n";
  return kExitUsage;
}

// The engine's own text first, then, for an image it could not load or save,
// which file and why: `image` was read, `saved` (the same unless hide had an
// --output) written.
int EngineFailure(const ImpExp& engine, StatusCode status, const std::string& image,
                  const std::string& saved) {
  std::cerr << engine.StatusText(status) << "\n";
  if (status == StatusLoadFailed && !engine.LoadProblem().empty()) {
    std::cerr << image << ": " << engine.LoadProblem() << "\n";
  }
  if (status == StatusSaveFailed && !engine.SaveProblem().empty()) {
    std::cerr << saved << ": " << engine.SaveProblem() << "\n";
  }
  return ExitCodeForStatus(status);
}

int EngineFailure(const ImpExp& engine, StatusCode status, const std::string& image) {
  return EngineFailure(engine, status, image, image);
}

// Wipes a secret string when it goes out of scope.
struct WipeOnExit {
  std::string& secret;
  ~WipeOnExit() { WipeString(&secret); }
};

ReadOutcome ReadMessage(const std::optional<std::string>& file, std::size_t limit, std::string* message,
                        std::string* problem) {
  if (!file || *file == "-") return ReadAtMost(STDIN_FILENO, limit, message, problem);
  const int fd = OpenInputFile(*file, problem);
  if (fd < 0) return ReadOutcome::Failed;
  const ReadOutcome outcome = ReadAtMost(fd, limit, message, problem);
  ::close(fd);
  return outcome;
}

// The most message bytes worth reading for `image`, known before the message
// is read from `probe`, an engine without password; empty, after saying why,
// when the image cannot be loaded.
std::optional<int32_t> MessageLimit(ImpExp& probe, const std::string& image, int* exitCode) {
  const int32_t capacity = probe.Capacity();
  if (capacity == StatusLoadFailed) {
    *exitCode = EngineFailure(probe, capacity, image);
    return std::nullopt;
  }
  return capacity;
}

CarrierFormat FormatOf(const Options& options) {
  return options.sealed ? CarrierFormat::Sealed : CarrierFormat::Default;
}

int Capacity(const Options& options) {
  const std::unique_ptr<ImpExp> engine = CreateEngine(options.image, "", FormatOf(options));
  const int32_t capacity = engine->Capacity();
  if (capacity == StatusLoadFailed) return EngineFailure(*engine, capacity, options.image);
  std::cout << capacity << "\n";
  if (capacity < 0) std::cerr << "Image is too small to hold a message\n";
  return kExitOk;
}

int Hide(const Options& options) {
  if (options.output && !IsImageFileName(*options.output)) {
    return Fail("--output must end in .png or .bmp: '" + *options.output + "'");
  }
  int exitCode = kExitUsage;
  // Asked about the image before the message and the password are read.
  const std::unique_ptr<ImpExp> probe = CreateEngine(options.image, "", FormatOf(options));
  const std::optional<int32_t> limit = MessageLimit(*probe, options.image, &exitCode);
  if (!limit) return exitCode;
  if (*limit < 0) {
    std::cerr << StatusTextOf(StatusTooLong) << "\n" << options.image << ": the image is too small to hold a message\n";
    return ExitCodeForStatus(StatusTooLong);
  }

  std::string message;
  WipeOnExit wipeMessage{message};
  std::string problem;
  const std::string source = options.messageFile.value_or("-") == "-" ? "standard input"
                                                                      : "message file '" + *options.messageFile + "'";
  switch (ReadMessage(options.messageFile, static_cast<std::size_t>(*limit), &message, &problem)) {
    case ReadOutcome::Ok: break;
    case ReadOutcome::TooLong:
      std::cerr << StatusTextOf(StatusTooLong) << "\n"
                << options.image << ": the message is longer than this image can hold\n";
      return ExitCodeForStatus(StatusTooLong);
    case ReadOutcome::Failed: return Fail("cannot read " + source + ": " + problem);
  }

  // Said before the password is asked, while the user can still stop.
  if (probe->EightBitPictureInSixteenBits()) {
    std::cerr << options.image << ": this 16-bit picture was made from an 8-bit one; hiding shows in it where anyone can see "
                 "it, so an 8-bit copy of the picture is better\n";
  }

  std::string error;
  std::optional<std::string> password = ObtainPassword(options.passwordFile, PasswordUse::Hide, &error);
  if (!password) return Fail(error);
  WipeOnExit wipePassword{*password};

  const std::unique_ptr<ImpExp> engine = CreateEngine(options.image, *password, FormatOf(options));
  const StatusCode status = options.output ? engine->EmbedInto(message, *options.output) : engine->Embed(message);
  if (status != StatusOk) return EngineFailure(*engine, status, options.image, options.output.value_or(options.image));
  if (engine->HeldEarlierMessage()) {
    std::cerr << options.image << ": the picture held an earlier message; it keeps statistical traces of it, so hiding in a "
                 "fresh copy of the original picture is better\n";
  }
  return kExitOk;
}

int Reveal(const Options& options) {
  std::string error;
  std::optional<std::string> password = ObtainPassword(options.passwordFile, PasswordUse::Reveal, &error);
  if (!password) return Fail(error);
  WipeOnExit wipePassword{*password};

  const std::unique_ptr<ImpExp> engine = CreateEngine(options.image, *password);
  const StatusCode status = engine->Extract();
  if (status != StatusOk) return EngineFailure(*engine, status, options.image);
  const std::string& message = engine->Message();
  if (options.output) {
    // A plaintext file must not be readable by others while or after it is
    // written; an existing file keeps the mode its owner chose.
    std::string problem;
    if (!SavePrivateFile(*options.output, message, &problem)) {
      return Fail("cannot write '" + *options.output + "'" + (problem.empty() ? "" : ": " + problem));
    }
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
    case Command::Version: std::cout << "lumenkeep-cli " << kVersion << "\n"; return kExitOk;
    case Command::Capacity: return Capacity(options);
    case Command::Hide: return Hide(options);
    case Command::Reveal: return Reveal(options);
  }
  return kExitUsage;
}

}  // namespace lumenkeep::cli
