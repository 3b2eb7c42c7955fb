// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "crypto/twofish.h"

#include <cstdlib>
#include <cstring>

#include "base/byte_order.h"
#include "crypto/secure_wipe.h"
#include "crypto/twofish_internal.h"

namespace lumenkeep {
namespace {

using twofish_internal::Rol;
using twofish_internal::Ror;
using twofish_internal::Stop;

// ---------------------------------------------------------------------------
// Word helpers. Words are read and written least significant byte first.

inline uint8_t Byte(uint32_t x, unsigned i) { return static_cast<uint8_t>(x >> (8 * i)); }

// ---------------------------------------------------------------------------
// Fixed tables: q0 and q1 from their 4-bit t-tables, and the MDS tables.

constexpr uint8_t kQ0T[4][16] = {
    {0x8, 0x1, 0x7, 0xD, 0x6, 0xF, 0x3, 0x2, 0x0, 0xB, 0x5, 0x9, 0xE, 0xC, 0xA, 0x4},
    {0xE, 0xC, 0xB, 0x8, 0x1, 0x2, 0x3, 0x5, 0xF, 0x4, 0xA, 0x6, 0x7, 0x0, 0x9, 0xD},
    {0xB, 0xA, 0x5, 0xE, 0x6, 0xD, 0x9, 0x0, 0xC, 0x8, 0xF, 0x3, 0x2, 0x4, 0x7, 0x1},
    {0xD, 0x7, 0xF, 0x4, 0x1, 0x2, 0x6, 0xE, 0x9, 0xB, 0x3, 0x0, 0x8, 0x5, 0xC, 0xA},
};

constexpr uint8_t kQ1T[4][16] = {
    {0x2, 0x8, 0xB, 0xD, 0xF, 0x7, 0x6, 0xE, 0x3, 0x1, 0x9, 0x4, 0x0, 0xA, 0xC, 0x5},
    {0x1, 0xE, 0x2, 0xB, 0x4, 0xC, 0x3, 0x7, 0x6, 0xD, 0xA, 0x5, 0xF, 0x9, 0x0, 0x8},
    {0x4, 0xC, 0x7, 0x5, 0x1, 0x6, 0x9, 0xA, 0x0, 0xE, 0xD, 0x8, 0x2, 0xB, 0x3, 0xF},
    {0xB, 0x9, 0x5, 0x1, 0xC, 0x3, 0xD, 0xE, 0x6, 0x4, 0x7, 0xF, 0x2, 0x0, 0x8, 0xA},
};

inline uint8_t Ror4(uint8_t x) { return static_cast<uint8_t>(((x >> 1) | (x << 3)) & 0xF); }

uint8_t PermuteWithTTables(const uint8_t t[4][16], uint8_t x) {
  uint8_t a = x >> 4, b = x & 0xF;
  uint8_t a1 = a ^ b;
  uint8_t b1 = static_cast<uint8_t>(a ^ Ror4(b) ^ ((8 * a) & 0xF));
  uint8_t a2 = t[0][a1], b2 = t[1][b1];
  uint8_t a3 = a2 ^ b2;
  uint8_t b3 = static_cast<uint8_t>(a2 ^ Ror4(b2) ^ ((8 * a2) & 0xF));
  uint8_t a4 = t[2][a3], b4 = t[3][b3];
  return static_cast<uint8_t>((b4 << 4) | a4);
}

// Division by x in GF(2^8) modulo x^8 + x^6 + x^5 + x^3 + 1 (0x169).
constexpr uint8_t kMdsFeedback = 0xB4;
inline uint8_t DivX(uint8_t y) { return static_cast<uint8_t>((y >> 1) ^ ((y & 1) ? kMdsFeedback : 0)); }
inline uint8_t Mul5B(uint8_t y) { return static_cast<uint8_t>(y ^ DivX(DivX(y))); }
inline uint8_t MulEF(uint8_t y) { return static_cast<uint8_t>(y ^ DivX(y) ^ DivX(DivX(y))); }

inline uint32_t Word(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
  const uint8_t bytes[4] = {b0, b1, b2, b3};
  return LoadLe32(bytes);
}

// ---------------------------------------------------------------------------
// The function h. Input byte c passes through one q permutation per key word
// (from the last key word to the first), each followed by an XOR with that
// word's byte c, and then through a final q that the MDS tables hold.
// kQOrder[j][c] is 0 for q0 and 1 for q1 in the layer that precedes the XOR
// with key word j.

constexpr uint8_t kQOrder[4][4] = {
    {0, 0, 1, 1},
    {0, 1, 0, 1},
    {1, 1, 0, 0},
    {1, 0, 0, 1},
};

inline const uint8_t* Q(const TwofishTables* t, int which) { return which ? t->q1 : t->q0; }

// Byte c of h's input after the K key-dependent layers; words[0..K-1] is
// h's list. Specialised on K so that the layers unroll.
template <int K>
inline uint8_t HPath(const TwofishTables* t, int c, uint8_t x, const uint32_t* words) {
  const unsigned column = static_cast<unsigned>(c);
  if (K > 3) x = Q(t, kQOrder[3][c])[x] ^ Byte(words[3], column);
  if (K > 2) x = Q(t, kQOrder[2][c])[x] ^ Byte(words[2], column);
  x = Q(t, kQOrder[1][c])[x] ^ Byte(words[1], column);
  return Q(t, kQOrder[0][c])[x] ^ Byte(words[0], column);
}

template <int K>
inline uint32_t H(const TwofishTables* t, uint8_t x, const uint32_t* words) {
  return t->mds[0][HPath<K>(t, 0, x, words)] ^ t->mds[1][HPath<K>(t, 1, x, words)] ^
         t->mds[2][HPath<K>(t, 2, x, words)] ^ t->mds[3][HPath<K>(t, 3, x, words)];
}

// Fills one keyed table: s[x] = mds[path(x)]. This is the bulk of key
// scheduling.
template <int K>
void FillKeyedColumn(const TwofishTables* t, int c, const uint32_t* words, uint32_t* s) {
  const uint32_t* m = t->mds[c];
  for (int x = 0; x < 256; ++x) {
    s[x] = m[HPath<K>(t, c, static_cast<uint8_t>(x), words)];
  }
}

// Subkeys and keyed tables for a key of K 64-bit cycles.
template <int K>
void ExpandKey(const TwofishTables* t, const uint32_t* even, const uint32_t* odd, const uint32_t* sVector,
               TwofishSchedule* schedule) {
  for (int i = 0; i < 20; ++i) {
    // h takes i * rho, that is four equal bytes.
    const uint32_t a = H<K>(t, static_cast<uint8_t>(2 * i), even);
    const uint32_t b = Rol(H<K>(t, static_cast<uint8_t>(2 * i + 1), odd), 8);
    schedule->k[2 * i] = a + b;
    schedule->k[2 * i + 1] = Rol(a + 2 * b, 9);
  }
  for (int c = 0; c < 4; ++c) FillKeyedColumn<K>(t, c, sVector, schedule->s[c]);
}

// ---------------------------------------------------------------------------
// The Reed-Solomon code that turns each 8-byte key group into an S-vector word.

constexpr uint32_t kRsFeedback = 0x14D;       // x^8 + x^6 + x^3 + x^2 + 1
constexpr uint32_t kRsHalfFeedback = 0xA6;    // multiplication by 1/alpha

// One step of the polynomial remainder: drops the top coefficient b of `r` and
// folds it into the next four lower powers with the generator's coefficients.
inline uint32_t RsRemainderStep(uint32_t r) {
  uint32_t b = r >> 24;
  uint32_t bAlpha = ((b << 1) ^ ((b & 0x80) ? kRsFeedback : 0)) & 0xFF;
  uint32_t bAlphaPlusInverse = ((b >> 1) ^ ((b & 1) ? kRsHalfFeedback : 0)) ^ bAlpha;
  return (r << 8) ^ (bAlphaPlusInverse << 24) ^ (bAlpha << 16) ^ (bAlphaPlusInverse << 8) ^ b;
}

// S-vector word of one key group: `even` holds group bytes 0..3, `odd` 4..7.
uint32_t RsEncode(uint32_t even, uint32_t odd) {
  uint32_t r = odd;
  for (int i = 0; i < 4; ++i) r = RsRemainderStep(r);
  r ^= even;
  for (int i = 0; i < 4; ++i) r = RsRemainderStep(r);
  return r;
}

// ---------------------------------------------------------------------------
// Rounds. Eight double rounds in which the word pairs change roles instead of
// being exchanged.

inline uint32_t G0(const TwofishSchedule* s, uint32_t x) {
  return s->s[0][Byte(x, 0)] ^ s->s[1][Byte(x, 1)] ^ s->s[2][Byte(x, 2)] ^ s->s[3][Byte(x, 3)];
}

// g(ROL(x, 8)) without the rotation.
inline uint32_t G1(const TwofishSchedule* s, uint32_t x) {
  return s->s[0][Byte(x, 3)] ^ s->s[1][Byte(x, 0)] ^ s->s[2][Byte(x, 1)] ^ s->s[3][Byte(x, 2)];
}

inline void EncryptRound(const TwofishSchedule* s, uint32_t a, uint32_t b, uint32_t& c, uint32_t& d,
                         int round) {
  uint32_t t0 = G0(s, a);
  uint32_t t1 = G1(s, b);
  c = Ror(c ^ (t0 + t1 + s->k[2 * round + 8]), 1);
  d = Rol(d, 1) ^ (t0 + 2 * t1 + s->k[2 * round + 9]);
}

inline void DecryptRound(const TwofishSchedule* s, uint32_t a, uint32_t b, uint32_t& c, uint32_t& d,
                         int round) {
  uint32_t t0 = G0(s, a);
  uint32_t t1 = G1(s, b);
  c = Rol(c, 1) ^ (t0 + t1 + s->k[2 * round + 8]);
  d = Ror(d ^ (t0 + 2 * t1 + s->k[2 * round + 9]), 1);
}

}  // namespace

[[noreturn]] void twofish_internal::Stop() { std::abort(); }

void twofish_internal::BuildTables(TwofishTables* tables) {
  for (int x = 0; x < 256; ++x) {
    tables->q0[x] = PermuteWithTTables(kQ0T, static_cast<uint8_t>(x));
    tables->q1[x] = PermuteWithTTables(kQ1T, static_cast<uint8_t>(x));
  }
  for (int x = 0; x < 256; ++x) {
    uint8_t y1 = tables->q1[x];
    uint8_t y0 = tables->q0[x];
    tables->mds[0][x] = Word(y1, Mul5B(y1), MulEF(y1), MulEF(y1));
    tables->mds[1][x] = Word(MulEF(y0), MulEF(y0), Mul5B(y0), y0);
    tables->mds[2][x] = Word(Mul5B(y1), MulEF(y1), y1, MulEF(y1));
    tables->mds[3][x] = Word(Mul5B(y0), y0, MulEF(y0), Mul5B(y0));
  }
}

void TwofishScheduleKey(const TwofishTables* tables, const uint8_t* key, int length,
                        TwofishSchedule* schedule) {
  if (length < 0 || length > kTwofishMaxKeySize) {
    Stop();
  }
  uint8_t padded[kTwofishMaxKeySize] = {};
  if (length > 0) {
    std::memcpy(padded, key, static_cast<std::size_t>(length));
  }
  int cycles = (length + 7) / 8;
  if (cycles < 2) cycles = 2;

  uint32_t even[4] = {}, odd[4] = {}, sVector[4] = {};
  for (int i = 0; i < cycles; ++i) {
    even[i] = LoadLe32(padded + 8 * i);
    odd[i] = LoadLe32(padded + 8 * i + 4);
    // The word of the last group comes first in h's list.
    sVector[cycles - 1 - i] = RsEncode(even[i], odd[i]);
  }

  switch (cycles) {
    case 2: ExpandKey<2>(tables, even, odd, sVector, schedule); break;
    case 3: ExpandKey<3>(tables, even, odd, sVector, schedule); break;
    case 4: ExpandKey<4>(tables, even, odd, sVector, schedule); break;
    default: Stop();
  }

  SecureWipe(padded, sizeof padded);
  SecureWipe(even, sizeof even);
  SecureWipe(odd, sizeof odd);
  SecureWipe(sVector, sizeof sVector);
}

void TwofishEncryptBlock(const TwofishSchedule* s, const uint8_t in[kTwofishBlockSize],
                         uint8_t out[kTwofishBlockSize]) {
  uint32_t r0 = LoadLe32(in) ^ s->k[0];
  uint32_t r1 = LoadLe32(in + 4) ^ s->k[1];
  uint32_t r2 = LoadLe32(in + 8) ^ s->k[2];
  uint32_t r3 = LoadLe32(in + 12) ^ s->k[3];

  EncryptRound(s, r0, r1, r2, r3, 0);
  EncryptRound(s, r2, r3, r0, r1, 1);
  EncryptRound(s, r0, r1, r2, r3, 2);
  EncryptRound(s, r2, r3, r0, r1, 3);
  EncryptRound(s, r0, r1, r2, r3, 4);
  EncryptRound(s, r2, r3, r0, r1, 5);
  EncryptRound(s, r0, r1, r2, r3, 6);
  EncryptRound(s, r2, r3, r0, r1, 7);
  EncryptRound(s, r0, r1, r2, r3, 8);
  EncryptRound(s, r2, r3, r0, r1, 9);
  EncryptRound(s, r0, r1, r2, r3, 10);
  EncryptRound(s, r2, r3, r0, r1, 11);
  EncryptRound(s, r0, r1, r2, r3, 12);
  EncryptRound(s, r2, r3, r0, r1, 13);
  EncryptRound(s, r0, r1, r2, r3, 14);
  EncryptRound(s, r2, r3, r0, r1, 15);

  StoreLe32(out, r2 ^ s->k[4]);
  StoreLe32(out + 4, r3 ^ s->k[5]);
  StoreLe32(out + 8, r0 ^ s->k[6]);
  StoreLe32(out + 12, r1 ^ s->k[7]);
}

void TwofishDecryptBlock(const TwofishSchedule* s, const uint8_t in[kTwofishBlockSize],
                         uint8_t out[kTwofishBlockSize]) {
  uint32_t r2 = LoadLe32(in) ^ s->k[4];
  uint32_t r3 = LoadLe32(in + 4) ^ s->k[5];
  uint32_t r0 = LoadLe32(in + 8) ^ s->k[6];
  uint32_t r1 = LoadLe32(in + 12) ^ s->k[7];

  DecryptRound(s, r2, r3, r0, r1, 15);
  DecryptRound(s, r0, r1, r2, r3, 14);
  DecryptRound(s, r2, r3, r0, r1, 13);
  DecryptRound(s, r0, r1, r2, r3, 12);
  DecryptRound(s, r2, r3, r0, r1, 11);
  DecryptRound(s, r0, r1, r2, r3, 10);
  DecryptRound(s, r2, r3, r0, r1, 9);
  DecryptRound(s, r0, r1, r2, r3, 8);
  DecryptRound(s, r2, r3, r0, r1, 7);
  DecryptRound(s, r0, r1, r2, r3, 6);
  DecryptRound(s, r2, r3, r0, r1, 5);
  DecryptRound(s, r0, r1, r2, r3, 4);
  DecryptRound(s, r2, r3, r0, r1, 3);
  DecryptRound(s, r0, r1, r2, r3, 2);
  DecryptRound(s, r2, r3, r0, r1, 1);
  DecryptRound(s, r0, r1, r2, r3, 0);

  StoreLe32(out, r0 ^ s->k[0]);
  StoreLe32(out + 4, r1 ^ s->k[1]);
  StoreLe32(out + 8, r2 ^ s->k[2]);
  StoreLe32(out + 12, r3 ^ s->k[3]);
}

}  // namespace lumenkeep
