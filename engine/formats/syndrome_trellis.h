// Syndrome-trellis codes (Filler, Judas and Fridrich, 2011): embedding that
// changes as few low bits, weighted by what each change costs, as a message
// of a given length allows. The reader needs no costs: the message is the
// syndrome H x of the low bits x it reads.
//
// H is built from an h x w submatrix (h from 2 to 16, its w columns
// h-bit numbers, bit r for row r) placed along the diagonal, one row down
// for every w samples: block i (samples i w .. i w + w - 1) reaches rows i to
// i + h - 1. The rows are cut into chunks of kTrellisChunkBits message bits,
// each its own code (rows past a chunk's end are dropped), so that memory
// stays bounded whatever the picture's size.
//
// Also HILL, the additive cost of changing a sample of a picture plane
// (Li, Wang, Huang and Li, 2014): a high-pass residual, averaged over 3 x 3,
// inverted, then averaged over 15 x 15. Changes in smooth areas cost much,
// in textured ones little.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumenkeep {

constexpr uint64_t kTrellisChunkBits = 4096;

struct TrellisCode {
  int height;                     // h
  std::vector<uint32_t> columns;  // w columns of h bits, top and bottom bit set
};

// A submatrix of `width` columns and `height` rows drawn from `stream` (4
// bytes a column, little-endian, taken modulo 2^height; top and bottom bit
// then set, as the code's authors advise).
TrellisCode MakeTrellisCode(const uint8_t* stream, int height, int width);

// The syndrome of `bits` (one low bit a byte, messageBits x width of them):
// messageBits bits, one a byte.
void TrellisSyndrome(const TrellisCode& code, const uint8_t* bits, uint64_t messageBits, uint8_t* syndrome);

// The stego bits y closest to `cover` in summed cost whose syndrome is
// `message` (messageBits bits, one a byte; cover, costs and stego hold
// messageBits x width entries). Returns the summed cost of the changes.
double TrellisEmbed(const TrellisCode& code, const uint8_t* cover, const float* costs, const uint8_t* message,
                    uint64_t messageBits, uint8_t* stego);

// HILL costs of changing each sample of a width x height plane by one.
void HillCosts(const uint8_t* plane, int width, int height, float* costs);

}  // namespace lumenkeep
