// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Splits a long loop over the machine's processors. The work of each range
// must not depend on which thread runs it, so results are the same on every
// machine, with one processor or sixteen.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace lumenkeep {

// Calls work(begin, end) for consecutive ranges of `grain` indices (the last
// one shorter) covering 0..count-1, from up to eight threads, the caller's
// among them. The first exception thrown by any call is thrown here, once
// every thread has stopped.
template <typename Work>
void ForRangesInParallel(uint64_t count, uint64_t grain, Work work) {
  const uint64_t ranges = (count + grain - 1) / grain;
  const uint64_t threads = std::min<uint64_t>({ranges, std::max(1u, std::thread::hardware_concurrency()), 8});
  std::atomic<uint64_t> next{0};
  std::exception_ptr failure;
  std::mutex failureLock;
  const auto run = [&] {
    try {
      for (uint64_t begin = next.fetch_add(grain); begin < count; begin = next.fetch_add(grain)) {
        work(begin, std::min(begin + grain, count));
      }
    } catch (...) {
      const std::lock_guard<std::mutex> hold(failureLock);
      if (!failure) failure = std::current_exception();
      next = count;  // the others stop after their current range
    }
  };
  std::vector<std::thread> helpers;
  for (uint64_t t = 1; t < threads; ++t) {
    try {
      helpers.emplace_back(run);
    } catch (const std::system_error&) {
      break;  // fewer threads; the ranges still all get done
    }
  }
  run();
  for (std::thread& helper : helpers) helper.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace lumenkeep
