/*
 * Takes at most the first 26 bytes of a regular file, recognises a PNG or BMP header in them, and
 * turns width, height and a channel count fixed per format into a sample count for
 * CapacityForSamples. The rest of the file is not looked at. An unreadable file, an unknown header
 * and an implausible size all give an empty result.
 */
#include "engine/capacity_bound.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "engine/carrier_layout.h"
#include "engine/image_format.h"

namespace lumenkeep {
namespace {

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

uint32_t Le32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

struct Size {
  uint64_t width = 0;
  uint64_t height = 0;
  uint64_t channels = 0;
};

std::optional<Size> SizeFromHeader(const uint8_t* h, std::size_t n) {
  Size size;
  // The signature takes 8 bytes and the chunk length 4, so the IHDR type sits at 12 and the
  // big-endian sizes end at 24.
  if (n >= 24 && std::memcmp(h, kPngSignature, sizeof kPngSignature) == 0 && std::memcmp(h + 12, "IHDR", 4) == 0) {
    size.width = Be32(h + 16);
    size.height = Be32(h + 20);
    size.channels = 4;
  } else if (n >= 26 && h[0] == 'B' && h[1] == 'M') {
    if (Le32(h + 0x0E) == 12) {  // the old OS/2 header: 16-bit sizes
      size.width = Le16(h + 0x12);
      size.height = Le16(h + 0x14);
    } else {
      const int64_t width = static_cast<int32_t>(Le32(h + 0x12));
      // Widened to 64 bits before the sign is dropped, because -2147483648 has no positive
      // counterpart in 32 bits.
      const int64_t height = static_cast<int32_t>(Le32(h + 0x16));
      size.width = width > 0 ? static_cast<uint64_t>(width) : 0;
      size.height = static_cast<uint64_t>(height < 0 ? -height : height);  // negative: rows top-down
    }
    size.channels = 3;
  } else {
    return std::nullopt;
  }
  // Both factors are below 2^32, so the product cannot wrap in 64 bits before it is compared.
  if (size.width == 0 || size.height == 0 || size.width * size.height > kMaxPixels) return std::nullopt;
  return size;
}

}  // namespace

std::optional<int32_t> CapacityBoundFromHeader(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  uint8_t header[26];
  struct stat st;
  ssize_t got = -1;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) got = ::pread(fd, header, sizeof header, 0);
  ::close(fd);
  if (got <= 0) return std::nullopt;
  const std::optional<Size> size = SizeFromHeader(header, static_cast<std::size_t>(got));
  if (!size) return std::nullopt;
  return CapacityForSamples(size->width * size->height * size->channels);
}

}  // namespace lumenkeep
