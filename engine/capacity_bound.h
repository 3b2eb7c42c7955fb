// The most a picture could hold, known from its header alone: enough to stop
// reading a message that cannot fit before the picture is decoded.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace lumenkeep {

// An upper bound on the capacity of the BMP or PNG file at `path`, from its
// width and height and the most channels its format loads with (3 for BMP, 4
// for PNG). Empty when the header is not one of these or not plausible; the
// engine's Capacity() then says why.
std::optional<int32_t> CapacityBoundFromHeader(const std::string& path);

}  // namespace lumenkeep
