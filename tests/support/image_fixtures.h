// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Test images written byte by byte (BMP) or through libpng (PNG), without the
// engine's code, so that the engine is checked against files it did not make
// itself.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace lumenkeep::test {

// Sample value for column x, row y, channel c (channels in loading order:
// grey; grey, alpha; red, green, blue; red, green, blue, alpha).
using SampleFunction = std::function<uint16_t(int x, int y, int c)>;

// Pseudo-random, photo-like content: smooth gradients with noise.
SampleFunction PhotoLike(uint32_t seed = 1);

// 24- or 32-bit uncompressed BMP, stored bottom-up as usual.
void WriteBmp(const std::string& path, int width, int height, int bitsPerPixel, const SampleFunction& sample);
// 8-bit palette BMP whose palette is a grey ramp; index = channel 0's value.
void WritePaletteBmp(const std::string& path, int width, int height, const SampleFunction& sample);

enum class PngKind { Grey, GreyAlpha, Rgb, Rgba, Palette };
void WritePng(const std::string& path, int width, int height, PngKind kind, int bitDepth,
              const SampleFunction& sample);

// Appends `x` as 2 or 4 bytes, least significant first, as BMP stores it.
void PutLe16(std::vector<uint8_t>& v, uint32_t x);
void PutLe32(std::vector<uint8_t>& v, uint32_t x);
void PutBe32(std::vector<uint8_t>& v, uint32_t x);

// std::fopen for a UTF-8 path, on every system (Windows' own fopen takes the
// path in the local code page, where most of Unicode has no place).
std::FILE* OpenFile(const std::string& path, const char* mode);

std::vector<uint8_t> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// A fresh folder under /tmp (%TEMP% on Windows), removed with its contents when the object dies.
#ifdef _WIN32
// The UTF-16 form of a UTF-8 path, for the Windows API; throws on text that
// is not UTF-8.
std::wstring WidePath(const std::string& path);
// The UTF-8 form of a UTF-16 name the Windows API gave.
std::string Utf8Name(const std::wstring& name);
#endif

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  // Names of the entries in the folder, sorted.
  std::vector<std::string> Entries() const;

 private:
  std::string path_;
};

}  // namespace lumenkeep::test
