// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/standard_output.h"

#include <unistd.h>

#include <cerrno>

#include "cli/bounded_input.h"

namespace lumenkeep::cli {

bool WriteStandardOutput(const std::string& bytes, std::string* problem) {
  // Straight to the descriptor: a stream's buffer would keep the error's
  // reason (errno) from the one who has to say it.
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      *problem = InputProblem(wrote < 0 ? errno : EIO);
      return false;
    }
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

}  // namespace lumenkeep::cli
