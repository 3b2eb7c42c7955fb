// What --help prints.
#pragma once

namespace lumenkeep::cli {

extern const char kUsage[];

}  // namespace lumenkeep::cli
