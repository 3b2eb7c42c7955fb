// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What the sealed format costs an attacker and what it costs the user.
//
// Password guessing: one guess against a default-format carrier (SHA-256, a
// Twofish key schedule, one block deciphered to look for the terminator)
// beside one guess against a sealed carrier (Argon2id at the real profile,
// the position table, 48 payload bytes read, the length box opened).
//
// Trellis coding: HILL costs of the three planes and a syndrome-trellis
// embed (h = 7) of 1%, 5% and 20% of the sealed capacity over the whole
// photo, with the changes each message bit costs (LSB matching: 0.5).
//
// Spreading: everything a sealed embed or extract does besides the key
// derivation -- the keyed permutation, LSB matching, both boxes -- on the
// samples of a 4000 x 3000 RGB photo (36 million), beside the default
// format's sequential stream of the same message.
//
//   build/bench/sealed_bench --benchmark_repetitions=3 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "crypto/sha256.h"
#include "crypto/twofish.h"
#include "engine/formats/carrier_layout.h"
#include "crypto/keyed_permutation.h"
#include "engine/formats/sealed_layout.h"

namespace {

using namespace lumenkeep;

constexpr uint64_t kPhotoSamples = 4000ull * 3000 * 3;
constexpr SampleGeometry kPhotoShape{4000, 4000ull * 3000};
// The real algorithm at its smallest cost: the derivation drops out of the
// spreading figures.
constexpr SealedProfile kCheap{1, {1, 8192}};

const TwofishTables& Tables() {
  static const TwofishTables tables = [] {
    TwofishTables t;
    TwofishSetup(&t);
    return t;
  }();
  return tables;
}

std::vector<uint8_t>& Photo() {
  static std::vector<uint8_t> samples = [] {
    std::vector<uint8_t> s(kPhotoSamples);
    uint32_t x = 1;
    for (uint64_t i = 0; i < s.size(); ++i) {
      x = x * 1664525u + 1013904223u;
      s[i] = static_cast<uint8_t>(40 + (i / 4000) % 160 + (x >> 29));
    }
    return s;
  }();
  return samples;
}

void BM_GuessDefaultFormat(benchmark::State& state) {
  const uint8_t block[16] = {0x3A, 0x11, 0x9C, 0x47, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  std::string guess = "guess-000000";
  uint64_t n = 0;
  for (auto _ : state) {
    guess[6] = static_cast<char>('0' + n % 10);
    guess[7] = static_cast<char>('0' + n / 10 % 10);
    ++n;
    uint8_t key[kSha256DigestSize];
    DeriveKey(reinterpret_cast<const uint8_t*>(guess.data()), guess.size(), key);
    TwofishSchedule schedule;
    TwofishScheduleKey(&Tables(), key, 32, &schedule);
    uint8_t plain[16];
    TwofishDecryptBlock(&schedule, block, plain);
    benchmark::DoNotOptimize(plain[14] == 0xDE && plain[15] == 0xAD);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GuessDefaultFormat);

void BM_GuessSealed(benchmark::State& state) {
  // A carrier the guesses are tried against, on a 1000 x 1000 RGB image.
  std::vector<uint8_t> carrier(Photo().begin(), Photo().begin() + 3000000);
  const SealedSettings real;
  if (WriteSealed(carrier.data(), carrier.size(), kPhotoShape, "the secret", "the right password", real) != StatusOk) {
    state.SkipWithError("not written");
    return;
  }
  std::string guess = "guess-0";
  uint64_t n = 0;
  for (auto _ : state) {
    guess[6] = static_cast<char>('0' + n++ % 10);
    std::string message;
    benchmark::DoNotOptimize(ReadSealed(carrier.data(), carrier.size(), guess, kSealedProfile, &message));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GuessSealed)->Unit(benchmark::kMillisecond)->Iterations(5);

// The default format's work for one message: encipher, then write marker,
// length and ciphertext into the first samples.
void BM_DefaultStream(benchmark::State& state) {
  const std::size_t length = static_cast<std::size_t>(state.range(0));
  TwofishSchedule schedule;
  TwofishScheduleKey(&Tables(), reinterpret_cast<const uint8_t*>("0123456789abcdef0123456789abcdef"), 32, &schedule);
  std::vector<uint8_t>& samples = Photo();
  std::vector<uint8_t> plain(PaddedPlaintextSize(length), 'm'), cipher(plain.size());
  for (auto _ : state) {
    for (std::size_t b = 0; b < plain.size(); b += 16) TwofishEncryptBlock(&schedule, &plain[b], &cipher[b]);
    SampleView view(samples.data(), samples.size());
    for (std::size_t k = 0; k < cipher.size(); ++k) view.WriteHiddenByte(kHeaderBytes + k, cipher[k]);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * length));
}
BENCHMARK(BM_DefaultStream)->Arg(1024)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void BM_SealedSpreadEmbed(benchmark::State& state) {
  const std::string message(static_cast<std::size_t>(state.range(0)), 'm');
  const SealedSettings cheap{kCheap, RandomBytes};
  std::vector<uint8_t>& samples = Photo();
  for (auto _ : state) {
    if (WriteSealed(samples.data(), samples.size(), kPhotoShape, message, "pw", cheap) != StatusOk) {
      state.SkipWithError("not written");
      break;
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * message.size()));
}
BENCHMARK(BM_SealedSpreadEmbed)->Arg(1024)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void BM_SealedSpreadExtract(benchmark::State& state) {
  const std::string message(static_cast<std::size_t>(state.range(0)), 'm');
  std::vector<uint8_t> samples = Photo();
  if (WriteSealed(samples.data(), samples.size(), kPhotoShape, message, "pw", SealedSettings{kCheap, RandomBytes}) != StatusOk) {
    state.SkipWithError("not written");
    return;
  }
  for (auto _ : state) {
    std::string read;
    if (ReadSealed(samples.data(), samples.size(), "pw", kCheap, &read) != StatusOk) state.SkipWithError("not read");
    benchmark::DoNotOptimize(read.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * message.size()));
}
BENCHMARK(BM_SealedSpreadExtract)->Arg(1024)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// The key derivation alone, at the real profile: what the spreading is
// compared with.
void BM_SealedKeyDerivation(benchmark::State& state) {
  const uint8_t salt[kSealedSaltSize] = {1, 2, 3};
  uint8_t keys[96];
  for (auto _ : state) {
    if (!DerivePasswordKey(reinterpret_cast<const uint8_t*>("pw"), 2, salt, kSealedProfile.cost, keys, sizeof keys)) {
      state.SkipWithError("out of memory");
    }
    benchmark::DoNotOptimize(keys[0]);
  }
}
BENCHMARK(BM_SealedKeyDerivation)->Unit(benchmark::kMillisecond)->Iterations(5);

// A whole sealed embed but for the key derivation (the cheap profile), at
// 1%, 5% and 20% of the capacity: costs, positions, trellis and changes.
// Beside BM_SealedKeyDerivation it shows what the embedding adds to a hide.
void BM_SealedTrellisEmbed(benchmark::State& state) {
  const int32_t capacity = SealedCapacityForSamples(kPhotoSamples);
  const std::string message(static_cast<std::size_t>(capacity) * static_cast<std::size_t>(state.range(0)) / 100, 'm');
  const SealedSettings cheap{kCheap, RandomBytes};
  uint64_t changes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<uint8_t> samples = Photo();
    state.ResumeTiming();
    if (WriteSealed(samples.data(), samples.size(), kPhotoShape, message, "pw", cheap) != StatusOk) {
      state.SkipWithError("not written");
      break;
    }
    state.PauseTiming();
    changes = 0;
    for (uint64_t i = 0; i < kPhotoSamples; ++i) changes += samples[i] != Photo()[i];
    state.ResumeTiming();
  }
  const uint64_t payloadBits = 8 * (kSealedOverhead + SealedStoredLength(message.size(), capacity));
  state.counters["changes_per_bit"] = static_cast<double>(changes) / static_cast<double>(payloadBits);
}
BENCHMARK(BM_SealedTrellisEmbed)->Arg(1)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
