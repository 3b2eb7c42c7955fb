// The one translation unit that includes the image library: it is very large,
// and keeping it here keeps the rest of the engine quick to build.
#define cimg_display 0
#define cimg_use_png 1
#define cimg_verbosity 0
#include <CImg.h>

#include "engine/carrier_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace lumenkeep {

struct CarrierImage::Pixels {
  cimg_library::CImg<unsigned char> image;
};

namespace {

// Quiet mode: the library reports failures only as exceptions, never on the
// terminal or in a window. The library guards this setting with its own lock.
void QuietImageLibrary() { cimg_library::cimg::exception_mode(0U); }

constexpr std::size_t kStreamBufferSize = std::size_t{1} << 20;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Why a file could not be opened, in the user's words.
std::string OpenProblem(int error) {
  switch (error) {
    case ENOENT: return "no such file";
    case ENOTDIR: return "no such file";
    case EACCES: case EPERM: return "permission denied";
    case ENAMETOOLONG: return "file name is too long";
    case ELOOP: return "too many symbolic links";
    default: return "cannot open file";
  }
}

// Opens a regular file for reading; FIFOs, devices and folders are refused so
// that loading can neither block nor read without end.
FileHandle OpenRegularFile(const std::string& path, uint64_t* size, std::string* problem) {
  if (path.empty()) {
    *problem = "no file name given";
    return nullptr;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    *problem = OpenProblem(errno);
    return nullptr;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    *problem = S_ISDIR(st.st_mode) ? "is a folder" : "not a regular file";
    ::close(fd);
    return nullptr;
  }
  std::FILE* file = ::fdopen(fd, "rb");
  if (file == nullptr) {
    *problem = "cannot open file";
    ::close(fd);
    return nullptr;
  }
  // Row-by-row decoding makes many small reads; a large buffer turns them
  // into a few.
  std::setvbuf(file, nullptr, _IOFBF, kStreamBufferSize);
  *size = static_cast<uint64_t>(st.st_size);
  return FileHandle(file);
}

}  // namespace

CarrierImage::CarrierImage() : pixels_(new Pixels) {}
CarrierImage::~CarrierImage() = default;

bool CarrierImage::Load(const std::string& path) {
  QuietImageLibrary();
  pixels_->image.assign();
  loadProblem_.clear();
  uint64_t size = 0;
  FileHandle file = OpenRegularFile(path, &size, &loadProblem_);
  if (!file) return false;
  // The content decides; an extension that disagrees with it changes nothing.
  const std::optional<ImageFormat> format = ProbeImageFile(file.get(), size, &loadProblem_);
  if (!format) return false;
  std::rewind(file.get());
  try {
    // The FILE* readers never hand a file to an outside converter.
    if (*format == ImageFormat::Bmp) {
      pixels_->image.load_bmp(file.get());
    } else {
      pixels_->image.load_png(file.get());
    }
  } catch (const cimg_library::CImgException&) {
    pixels_->image.assign();
    loadProblem_ = "image data is damaged";
    return false;
  } catch (const std::bad_alloc&) {
    pixels_->image.assign();
    loadProblem_ = "not enough memory";
    return false;
  }
  format_ = *format;
  return true;
}

uint8_t* CarrierImage::Samples() { return pixels_->image.data(); }

uint64_t CarrierImage::SampleCount() const {
  return static_cast<uint64_t>(pixels_->image.size());
}

uint64_t CarrierImage::PlaneSize() const {
  const auto& im = pixels_->image;
  return uint64_t(im.width()) * uint64_t(im.height()) * uint64_t(im.depth());
}

int CarrierImage::Channels() const { return pixels_->image.spectrum(); }

ImageFormat CarrierImage::Format() const { return format_; }

uint64_t CarrierImage::SamplesKeptAs(ImageFormat format) const {
  if (format == ImageFormat::Png || Channels() <= 3) return SampleCount();
  return 3 * PlaneSize();
}

bool CarrierImage::WriteTo(std::FILE* file, ImageFormat format) const {
  QuietImageLibrary();
  std::setvbuf(file, nullptr, _IOFBF, kStreamBufferSize);
  try {
    if (format == ImageFormat::Bmp) {
      pixels_->image.save_bmp(file);
    } else {
      pixels_->image.save_png(file, 1);
    }
  } catch (const cimg_library::CImgException&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
  return std::fflush(file) == 0 && !std::ferror(file);
}

}  // namespace lumenkeep
