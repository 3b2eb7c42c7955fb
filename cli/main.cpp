#include <csignal>
#include <string>
#include <vector>

#include "cli/commands.h"

int main(int argc, char** argv) {
  // A file size limit must show up as a failed save, not kill the tool mid-write.
  std::signal(SIGXFSZ, SIG_IGN);
  return lumenkeep::cli::RunCli(std::vector<std::string>(argv + 1, argv + argc));
}
