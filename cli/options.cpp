// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/options.h"

namespace lumenkeep::cli {

const char kUsage[] =
    "Usage:\n"
    "  lumenkeep-cli capacity IMAGE [--sealed]\n"
    "  lumenkeep-cli hide IMAGE [--sealed] [--message-file FILE]\n"
    "                           [--password-file FILE] [--output OUT]\n"
    "  lumenkeep-cli reveal IMAGE [--password-file FILE] [--output FILE]\n"
    "  lumenkeep-cli --help\n"
    "  lumenkeep-cli --version\n"
    "\n"
    "Hides a password-protected message in a BMP or PNG image and reads it back.\n"
    "\n"
    "  capacity  Prints how many bytes of message IMAGE can hold (-2: too small for\n"
    "            any); with --sealed, as a sealed carrier: (samples - 128) / 8 - 64,\n"
    "            rounded down.\n"
    "  hide      Hides the exact bytes of FILE (standard input when absent or '-') in\n"
    "            IMAGE and saves IMAGE in place, in the format it already has. With\n"
    "            --output, IMAGE is left alone and the carrier is written to OUT,\n"
    "            whose extension (.png or .bmp) picks the format.\n"
    "            With --sealed, IMAGE becomes a sealed carrier, readable only by this\n"
    "            version and later: its key takes about a second and 256 MiB to\n"
    "            derive, so passwords are slow to guess; a changed carrier is\n"
    "            refused; the message is spread over the whole image and leaves no\n"
    "            marker.\n"
    "  reveal    Writes the hidden message's exact bytes to standard output, or to\n"
    "            FILE with --output (a new FILE is readable by you only). Sealed\n"
    "            carriers are recognised by themselves.\n"
    "\n"
"Password: the first line of --password-file (without its line ending), else the\n"
    "environment variable LUMENKEEP_PASSWORD, else asked on the terminal without echo\n"
    "(twice for hide). It is never taken from the command line and never printed.\n"
    "hide refuses an empty password; longer than 64 KiB is refused too.\n"
    "\n"
    "Exit status:\n"
    "  0  success\n"
    "  1  wrong usage, no usable password, or the tool could not read or write one\n"
    "     of its own files\n"
    "  3  the image could not be loaded\n"
    "  4  no hidden message found (no marker, and too small to be sealed)\n"
    "  5  the message is too long for the image (or the stored length is damaged)\n"
    "  6  wrong password (default format)\n"
    "  7  the image could not be saved (the original is left unchanged, or a\n"
    "     complete copy of the new image is kept: see the manual)\n"
    "  8  no hidden message, or wrong password: the image has no marker and did not\n"
    "     open as a sealed carrier (by design the two cannot be told apart)\n"
    "  9  not enough memory (sealed carriers need 256 MiB)\n"
    "\n"
    "Without --sealed the key is a single SHA-256 of the password, with no salt or\n"
    "stretching: use a long passphrase. Any lossy re-encoding of the image (JPEG,\n"
    "chat apps) destroys the message.\n";

namespace {

bool TakeValue(const std::vector<std::string>& args, std::size_t* i, std::optional<std::string>* slot,
               std::string* error) {
  const std::string& name = args[*i];
  if (slot->has_value()) {
    *error = name + " given twice";
    return false;
  }
  if (*i + 1 >= args.size()) {
    *error = name + " needs a value";
    return false;
  }
  *slot = args[++*i];
  return true;
}

}  // namespace

ParseResult ParseArguments(const std::vector<std::string>& args) {
  ParseResult result;
  if (args.empty()) {
    result.error = "no command given";
    return result;
  }
  if (args.size() == 1 && args[0] == "--version") {
    Options version;
    version.command = Command::Version;
    result.options = version;
    return result;
  }
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") {
      result.options = Options{};
      return result;
    }
  }

  Options options;
  const std::string& command = args[0];
  if (command == "capacity") {
    options.command = Command::Capacity;
  } else if (command == "hide") {
    options.command = Command::Hide;
  } else if (command == "reveal") {
    options.command = Command::Reveal;
  } else {
    result.error = "unknown command '" + command + "'";
    return result;
  }

  bool haveImage = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    bool ok = true;
    if (a == "--message-file" && options.command == Command::Hide) {
      ok = TakeValue(args, &i, &options.messageFile, &result.error);
    } else if (a == "--password-file" && options.command != Command::Capacity) {
      ok = TakeValue(args, &i, &options.passwordFile, &result.error);
    } else if (a == "--output" && options.command != Command::Capacity) {
      ok = TakeValue(args, &i, &options.output, &result.error);
    } else if (a == "--sealed" && options.command != Command::Reveal) {
      if (options.sealed) {
        result.error = "--sealed given twice";
        return result;
      }
      options.sealed = true;
    } else if (a == "--") {
      // Everything after "--" is the image, so that names starting with '-' work.
      if (haveImage || i + 2 != args.size()) {
        result.error = "expected exactly one IMAGE after --";
        return result;
      }
      options.image = args[++i];
      haveImage = true;
    } else if (a.size() > 1 && a[0] == '-') {
      result.error = "unknown option '" + a + "' for " + command;
      return result;
    } else if (haveImage) {
      result.error = "more than one IMAGE given";
      return result;
    } else {
      options.image = a;
      haveImage = true;
    }
    if (!ok) return result;
  }
  if (!haveImage) {
    result.error = "no IMAGE given";
    return result;
  }
  result.options = options;
  return result;
}

}  // namespace lumenkeep::cli
