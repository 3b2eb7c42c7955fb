// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "crypto/sha256.h"

#include <cstring>

#include "base/byte_order.h"
#include "crypto/secure_wipe.h"

namespace lumenkeep {
namespace {

// Hashes a message of any split into a 32-byte digest, and derives a key by running a password
// through the same path. A context is initialised, fed by any number of updates and then
// finalised, in that order. Updates gather bytes in the context's buffer until 64 are there, while
// whole blocks are compressed straight from the caller's memory. Compression reuses that buffer as
// its message schedule, so once a block is done the buffer holds leftover words, not message
// bytes, and the bit count alone tells how much of it is pending.
constexpr uint32_t kInitialHash[8] = {
    0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
    0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19,
};

constexpr uint32_t kRoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// `n` must be 1 to 31, since a shift by 32 is undefined for a 32-bit word.
inline uint32_t Ror(uint32_t x, unsigned n) { return (x >> n) | (x << (32 - n)); }

// The rolling 16-word message schedule lives in the context's own buffer, so
// the message words end up nowhere but in the context, which Sha256Final wipes.
inline uint32_t ScheduleWord(const Sha256Context* c, unsigned i) {
  uint32_t w;
  // Words sit in the machine's own byte order, and memcpy avoids an aliased access. Index i and i
  // - 16 share a slot: 17 and 1 both use bytes 4 to 7.
  std::memcpy(&w, c->buffer + 4 * (i & 15), 4);
  return w;
}

inline void SetScheduleWord(Sha256Context* c, unsigned i, uint32_t w) {
  std::memcpy(c->buffer + 4 * (i & 15), &w, 4);
}

// Compresses one 64-byte block into the chaining value. `block` may be the
// context's own buffer.
void Compress(Sha256Context* c, const uint8_t* block) {
  for (unsigned i = 0; i < 16; ++i) {
    // Each word is read before its slot is overwritten, so `block` can be the buffer itself.
    uint32_t w = LoadBe32(block + 4 * i);
    SetScheduleWord(c, i, w);
  }

  uint32_t a = c->chaining[0], b = c->chaining[1], cc = c->chaining[2], d = c->chaining[3];
  uint32_t e = c->chaining[4], f = c->chaining[5], g = c->chaining[6], h = c->chaining[7];

  for (unsigned i = 0; i < 64; ++i) {
    uint32_t w;
    if (i < 16) {
      w = ScheduleWord(c, i);
    } else {
      uint32_t w15 = ScheduleWord(c, i - 15);
      uint32_t w2 = ScheduleWord(c, i - 2);
      uint32_t s0 = Ror(w15, 7) ^ Ror(w15, 18) ^ (w15 >> 3);
      uint32_t s1 = Ror(w2, 17) ^ Ror(w2, 19) ^ (w2 >> 10);
      // At i = 16 this adds word 0, s0 of word 1, word 9 and s1 of word 14. Word i - 16 must be
      // read before the store below replaces it.
      w = ScheduleWord(c, i - 16) + s0 + ScheduleWord(c, i - 7) + s1;
      SetScheduleWord(c, i, w);
    }
    uint32_t t1 = h + (Ror(e, 6) ^ Ror(e, 11) ^ Ror(e, 25)) + ((e & f) ^ (~e & g)) + kRoundConstants[i] + w;
    uint32_t t2 = (Ror(a, 2) ^ Ror(a, 13) ^ Ror(a, 22)) + ((a & b) ^ (a & cc) ^ (b & cc));
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = cc;
    cc = b;
    b = a;
    a = t1 + t2;
  }

  c->chaining[0] += a;
  c->chaining[1] += b;
  c->chaining[2] += cc;
  c->chaining[3] += d;
  c->chaining[4] += e;
  c->chaining[5] += f;
  c->chaining[6] += g;
  c->chaining[7] += h;
}

}  // namespace

void Sha256Init(Sha256Context* context) {
  if (context == nullptr) {
    return;
  }
  std::memcpy(context->chaining, kInitialHash, sizeof kInitialHash);
  context->bitCount = 0;
  std::memset(context->buffer, 0, sizeof context->buffer);
}

void Sha256Update(Sha256Context* context, const uint8_t* data, uint32_t length) {
  if (length == 0) {
    return;
  }
  uint32_t used = static_cast<uint32_t>((context->bitCount / 8) % 64);
  if (used > 0) {
    uint32_t room = 64 - used;
    // A length equal to `room` goes on to complete and compress the block, so a full buffer never
    // waits.
    if (length < room) {
      std::memcpy(context->buffer + used, data, length);
      // The 64-bit factor keeps lengths of 0x20000000 and above from overflowing.
      context->bitCount += 8ull * length;
      return;
    }
    std::memcpy(context->buffer + used, data, room);
    context->bitCount += 8ull * room;
    Compress(context, context->buffer);
    data += room;
    length -= room;
  }
  while (length >= 64) {
    Compress(context, data);
    context->bitCount += 512;
    data += 64;
    length -= 64;
  }
  if (length > 0) {
    std::memcpy(context->buffer, data, length);
    context->bitCount += 8ull * length;
  }
}

void Sha256Final(Sha256Context* context, uint8_t digest[kSha256DigestSize]) {
  uint32_t used = static_cast<uint32_t>((context->bitCount / 8) % 64);
  uint8_t* buf = context->buffer;
  if (used > 0) {
    buf[used] = 0x80;
    // The last 8 bytes are kept for the bit count. With 55 bytes pending the marker ends at byte
    // 56 and fits; with 56 an extra block is needed.
    if (used + 1 <= 56) {
      std::memset(buf + used + 1, 0, 56 - (used + 1));
    } else {
      std::memset(buf + used + 1, 0, 64 - (used + 1));
      Compress(context, buf);
      // Compress left schedule words here, which must not enter the final block.
      std::memset(buf, 0, 56);
    }
  } else {
    std::memset(buf, 0, 56);
    buf[0] = 0x80;
  }
  uint64_t bits = context->bitCount;
  for (int i = 0; i < 8; ++i) {
    buf[56 + i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
  }
  Compress(context, buf);
  for (int i = 0; i < 8; ++i) {
    StoreBe32(digest + 4 * i, context->chaining[i]);
  }
  // The context needs Sha256Init before it can hash again.
  SecureWipe(context, sizeof *context);
}

void DeriveKey(const uint8_t* password, std::size_t length, uint8_t key[kSha256DigestSize]) {
  Sha256Context context;
  Sha256Init(&context);
  // Sha256Update counts in 32 bits; a longer password is fed in pieces, which
  // hashes to the same digest as one call.
  while (length > 0) {
    // A length of 0x80000001 gives pieces of 0x80000000 and 1; the full piece is a multiple of 64,
    // so it leaves nothing pending.
    uint32_t piece = length > 0x80000000u ? 0x80000000u : static_cast<uint32_t>(length);
    Sha256Update(&context, password, piece);
    password += piece;
    length -= piece;
  }
  Sha256Final(&context, key);
}

}  // namespace lumenkeep
