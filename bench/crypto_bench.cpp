// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Twofish speed: one block per call, key scheduling and one whole
// TwofishSetup, ours beside three independent libraries in the same run.
//
//   build/bench/crypto_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>
#include <crypto++/twofish.h>
#include <gcrypt.h>
#include <nettle/twofish.h>

#include <cstring>

#include "crypto/twofish.h"

namespace {

using namespace lumenkeep;

// Every library gets these same 32 bytes, so all the schedules and block calls compared here work
// from one 256-bit key.
const uint8_t kKey[32] = {0xD4, 0x3B, 0xB7, 0x55, 0x6E, 0xA3, 0x2E, 0x46, 0xF2, 0xA2, 0x82,
                          0xB7, 0xD4, 0x5B, 0x4E, 0x0D, 0x57, 0xFF, 0x73, 0x9D, 0x4D, 0xC9,
                          0x2C, 0x1B, 0xD7, 0xFC, 0x01, 0x70, 0x0C, 0xC8, 0x21, 0x6F};

// Each iteration feeds its output back in, so blocks cannot be computed in parallel
// and the figure is the latency of one call.

const TwofishTables& OurTables() {
  // A function-local static is built on the first call and shared afterwards, so the cost of
  // TwofishSetup does not recur in the benchmarks that only need finished tables.
  static const TwofishTables tables = [] {
    TwofishTables t;
    TwofishSetup(&t);
    return t;
  }();
  return tables;
}

TwofishSchedule OurSchedule() {
  TwofishSchedule s;
  TwofishScheduleKey(&OurTables(), kKey, 32, &s);
  return s;
}

void Ours_Encrypt(benchmark::State& state) {
  const TwofishSchedule s = OurSchedule();
  // The starting bytes do not matter to the timing: a block cipher accepts any 16 bytes, and from
  // the second iteration on the input is the previous output.
  uint8_t block[16] = {};
  for (auto _ : state) {
    TwofishEncryptBlock(&s, block, block);
    // Marks the block as used; without it the compiler could drop calls whose result nobody reads.
    benchmark::DoNotOptimize(block);
  }
}

void Ours_Decrypt(benchmark::State& state) {
  const TwofishSchedule s = OurSchedule();
  uint8_t block[16] = {};
  for (auto _ : state) {
    TwofishDecryptBlock(&s, block, block);
    benchmark::DoNotOptimize(block);
  }
}

void Ours_ScheduleKey(benchmark::State& state) {
  TwofishSchedule s;
  for (auto _ : state) {
    TwofishScheduleKey(&OurTables(), kKey, 32, &s);
    benchmark::DoNotOptimize(s);
  }
}

void Ours_Setup(benchmark::State& state) {
  // Separate from the tables OurTables hands out, so rebuilding them here leaves the shared ones
  // alone.
  static TwofishTables tables;
  for (auto _ : state) {
    TwofishSetup(&tables);
    benchmark::DoNotOptimize(tables);
  }
}

void Nettle_Encrypt(benchmark::State& state) {
  twofish_ctx ctx;
  twofish_set_key(&ctx, 32, kKey);
  uint8_t block[16] = {};
  for (auto _ : state) {
    // Nettle takes a length in bytes, which must be a multiple of the block size; 16 makes it
    // exactly one block per call.
    twofish_encrypt(&ctx, 16, block, block);
    benchmark::DoNotOptimize(block);
  }
}

void Nettle_Decrypt(benchmark::State& state) {
  twofish_ctx ctx;
  // Nettle has one key setup for both directions, so decryption starts from the same context as
  // encryption.
  twofish_set_key(&ctx, 32, kKey);
  uint8_t block[16] = {};
  for (auto _ : state) {
    twofish_decrypt(&ctx, 16, block, block);
    benchmark::DoNotOptimize(block);
  }
}

void Nettle_ScheduleKey(benchmark::State& state) {
  twofish_ctx ctx;
  for (auto _ : state) {
    twofish_set_key(&ctx, 32, kKey);
    benchmark::DoNotOptimize(ctx);
  }
}

gcry_cipher_hd_t GcryptHandle() {
  // Libgcrypt expects this call before its other functions, because it also initialises the
  // library. The handle returned below belongs to the caller, who must close it.
  gcry_check_version(nullptr);
  gcry_cipher_hd_t h;
  // ECB keeps no chaining value between calls and needs no IV, so a 16-byte call comes closest to
  // the bare block function the others are timed on.
  gcry_cipher_open(&h, GCRY_CIPHER_TWOFISH, GCRY_CIPHER_MODE_ECB, 0);
  gcry_cipher_setkey(h, kKey, 32);
  return h;
}

void Gcrypt_Encrypt(benchmark::State& state) {
  gcry_cipher_hd_t h = GcryptHandle();
  uint8_t block[16] = {};
  for (auto _ : state) {
    // A null input of length 0 tells libgcrypt to work in place on the output buffer, which gives
    // the same feedback as the other loops.
    gcry_cipher_encrypt(h, block, 16, nullptr, 0);
    benchmark::DoNotOptimize(block);
  }
  gcry_cipher_close(h);
}

void Gcrypt_Decrypt(benchmark::State& state) {
  gcry_cipher_hd_t h = GcryptHandle();
  uint8_t block[16] = {};
  for (auto _ : state) {
    gcry_cipher_decrypt(h, block, 16, nullptr, 0);
    benchmark::DoNotOptimize(block);
  }
  gcry_cipher_close(h);
}

void Gcrypt_ScheduleKey(benchmark::State& state) {
  gcry_cipher_hd_t h = GcryptHandle();
  for (auto _ : state) {
    gcry_cipher_setkey(h, kKey, 32);
    // The key schedule lives behind an opaque handle, so the compiler is told that all memory may
    // be read, rather than one named variable.
    benchmark::ClobberMemory();
  }
  gcry_cipher_close(h);
}

void CryptoPP_Encrypt(benchmark::State& state) {
  CryptoPP::Twofish::Encryption e(kKey, 32);
  uint8_t block[16] = {};
  for (auto _ : state) {
    e.ProcessBlock(block);
    benchmark::DoNotOptimize(block);
  }
}

void CryptoPP_Decrypt(benchmark::State& state) {
  // Crypto++ fixes the direction in the type, so decryption needs its own object, keyed in the
  // constructor.
  CryptoPP::Twofish::Decryption d(kKey, 32);
  uint8_t block[16] = {};
  for (auto _ : state) {
    d.ProcessBlock(block);
    benchmark::DoNotOptimize(block);
  }
}

void CryptoPP_ScheduleKey(benchmark::State& state) {
  CryptoPP::Twofish::Encryption e;
  for (auto _ : state) {
    e.SetKey(kKey, 32);
    benchmark::ClobberMemory();
  }
}

}  // namespace

// Registered by operation rather than by library, so the four results to compare stand next to
// each other in the report.
BENCHMARK(Ours_Encrypt);
BENCHMARK(Gcrypt_Encrypt);
BENCHMARK(Nettle_Encrypt);
BENCHMARK(CryptoPP_Encrypt);
BENCHMARK(Ours_Decrypt);
BENCHMARK(Gcrypt_Decrypt);
BENCHMARK(Nettle_Decrypt);
BENCHMARK(CryptoPP_Decrypt);
BENCHMARK(Ours_ScheduleKey);
BENCHMARK(Gcrypt_ScheduleKey);
BENCHMARK(Nettle_ScheduleKey);
BENCHMARK(CryptoPP_ScheduleKey);
BENCHMARK(Ours_Setup)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
