// The capacity of a picture known from its headers alone, without decoding
// its pixels: enough to stop reading a message that cannot fit before the
// picture is decoded.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/formats/impexp.h"

namespace lumenkeep {

// The capacity in `format` of the BMP or PNG file at `path` as its headers
// give it: the engine's Capacity(), which reads the same headers and no
// more, and the capacity of the decoded picture for any file that decodes.
// Empty when the headers are not readable or not plausible; the engine's
// Capacity() then says why.
std::optional<int32_t> CapacityFromHeaders(const std::string& path, CarrierFormat format);

}  // namespace lumenkeep
