// Fuzz target: a small image, a message and a password, all taken from the
// input. Embed followed by Extract must always give the message back; a
// message that does not fit must be refused and leave the file untouched.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/impexp.h"
#include "tests/support/image_fixtures.h"

namespace {

using lumenkeep::testing::PngKind;

// Reads the input front to back; past the end it gives zeros.
class InputReader {
 public:
  InputReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::string Bytes(size_t n) {
    std::string s;
    while (n-- > 0 && at_ < size_) s += static_cast<char>(data_[at_++]);
    return s;
  }
  std::string Rest() { return Bytes(size_ - at_); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

const std::string& Folder() {
  static const std::string folder = [] {
    char pattern[] = "/tmp/lumenkeep-fuzz-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    return std::string(pattern);
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InputReader in(data, size);
  const int kind = in.Byte() % 7;
  const int width = 1 + in.Byte() % 48;
  const int height = 1 + in.Byte() % 48;
  const uint8_t seed = in.Byte();
  const std::string password = in.Bytes(in.Byte() % 40);
  const std::string message = in.Rest();

  auto sample = [seed](int x, int y, int c) { return static_cast<uint16_t>((x * 31 + y * 17 + c * 7 + seed) * 2654435761u >> 7); };
  std::string path;
  switch (kind) {
    case 0: path = Folder() + "/c.png"; lumenkeep::testing::WritePng(path, width, height, PngKind::Grey, 8, sample); break;
    case 1: path = Folder() + "/c.png"; lumenkeep::testing::WritePng(path, width, height, PngKind::GreyAlpha, 8, sample); break;
    case 2: path = Folder() + "/c.png"; lumenkeep::testing::WritePng(path, width, height, PngKind::Rgb, 8, sample); break;
    case 3: path = Folder() + "/c.png"; lumenkeep::testing::WritePng(path, width, height, PngKind::Rgba, 16, sample); break;
    case 4: path = Folder() + "/c.bmp"; lumenkeep::testing::WriteBmp(path, width, height, 24, sample); break;
    case 5: path = Folder() + "/c.bmp"; lumenkeep::testing::WriteBmp(path, width, height, 32, sample); break;
    default: path = Folder() + "/c.bmp"; lumenkeep::testing::WritePaletteBmp(path, width, height, sample); break;
  }

  // One engine per input: building one runs the cipher's self-checks, which
  // dominate the cost of a run.
  auto engine = lumenkeep::CreateEngine(path, password);
  const int32_t capacity = engine->Capacity();
  const std::vector<uint8_t> before = lumenkeep::testing::ReadFileBytes(path);
  const lumenkeep::StatusCode embedded = engine->Embed(message);
  const bool fits = capacity >= 0 && message.size() <= static_cast<size_t>(capacity);
  if (!fits) {
    if (embedded != lumenkeep::StatusTooLong) std::abort();
    if (lumenkeep::testing::ReadFileBytes(path) != before) std::abort();
    return 0;
  }
  if (embedded != lumenkeep::StatusOk) std::abort();
  if (engine->Extract() != lumenkeep::StatusOk) std::abort();
  if (engine->Message() != message) std::abort();
  return 0;
}
