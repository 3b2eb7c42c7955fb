// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Detectability of the two carrier formats, measured with two standard
// attacks of the bench's own making:
//
// - the chi-square attack (Westfeld and Pfitzmann, 1999): replacing low bits
//   evens out the counts of each pair of values 2k, 2k+1; the attack gives
//   the probability that the first samples of the image carry such a
//   message (near 1: detected; near 0: clean);
// - RS analysis (Fridrich, Goljan and Du, 2001): estimates which fraction of
//   the samples carry a low-bit message from how flipping low bits changes
//   the smoothness of small pixel groups.
//
// It synthesises photo-like covers (smooth gradients, soft shading, hard-edged
// shapes and sensor noise), hides random messages of 5, 20 and 50% of each
// format's capacity through the real engine and files, and reports the mean
// and spread of both statistics over the covers, the carriers of each
// format, and how often each is flagged.
//
//   build/bench/steganalysis [COVERS] [WIDTH] [HEIGHT]     (20 512 384)

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "engine/image/carrier_image.h"
#include "engine/formats/magic.h"
#include "tests/support/image_fixtures.h"

namespace {

using namespace lumenkeep;

// ---------------------------------------------------------------------------
// Covers

// One RGB cover, planar like the engine's samples.
std::vector<uint8_t> PhotoLikeCover(uint32_t seed, int w, int h) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::normal_distribution<double> gauss(0.0, 1.0);
  const double noise = 0.8 + 2.2 * unit(rng);  // sensor noise, in sample steps
  // A tone curve, as cameras and editors apply one: contrast and gamma on
  // rounded values, which leaves the histogram with the uneven teeth of real
  // photos.
  const double contrast = 1.0 + 0.4 * unit(rng), gamma = 0.75 + 0.5 * unit(rng);
  struct Shape {
    bool disc;
    double x0, y0, x1, y1, lift[3];
  };
  std::vector<Shape> shapes(4 + rng() % 6);
  for (Shape& s : shapes) {
    s.disc = rng() % 2;
    s.x0 = unit(rng) * w, s.y0 = unit(rng) * h;
    s.x1 = s.x0 + (0.1 + 0.4 * unit(rng)) * w, s.y1 = s.y0 + (0.1 + 0.4 * unit(rng)) * h;
    for (double& l : s.lift) l = (unit(rng) - 0.5) * 120;
  }
  double base[3], gx[3], gy[3], wave[3], fx = 1 + 5 * unit(rng), fy = 1 + 5 * unit(rng), phase = 6.3 * unit(rng);
  for (int c = 0; c < 3; ++c) {
    base[c] = 40 + 120 * unit(rng);
    gx[c] = (unit(rng) - 0.5) * 120;
    gy[c] = (unit(rng) - 0.5) * 120;
    wave[c] = 5 + 25 * unit(rng);
  }
  std::vector<uint8_t> samples(static_cast<std::size_t>(3) * w * h);
  for (int c = 0; c < 3; ++c) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const double u = static_cast<double>(x) / w, v = static_cast<double>(y) / h;
        double value = base[c] + gx[c] * u + gy[c] * v + wave[c] * std::sin(fx * u * 6.283 + phase) * std::cos(fy * v * 6.283);
        for (const Shape& s : shapes) {
          bool inside;
          if (s.disc) {
            const double rx = (s.x1 - s.x0) / 2, ry = (s.y1 - s.y0) / 2;
            const double dx = (x - s.x0 - rx) / rx, dy = (y - s.y0 - ry) / ry;
            inside = dx * dx + dy * dy <= 1;
          } else {
            inside = x >= s.x0 && x < s.x1 && y >= s.y0 && y < s.y1;
          }
          if (inside) value += s.lift[c];
        }
        value = std::round(std::fmin(255, std::fmax(0, value + noise * gauss(rng))));
        value = 255 * std::pow(value / 255, gamma);
        value = (value - 128) * contrast + 128;
        samples[(static_cast<std::size_t>(c) * h + y) * w + x] = static_cast<uint8_t>(std::lround(std::fmin(255, std::fmax(0, value))));
      }
    }
  }
  return samples;
}

// ---------------------------------------------------------------------------
// The chi-square attack

// Upper regularised incomplete gamma function Q(a, x) (Numerical Recipes'
// series and continued fraction).
double GammaQ(double a, double x) {
  if (x <= 0) return 1;
  const double lnFront = -x + a * std::log(x) - std::lgamma(a);
  if (x < a + 1) {
    double sum = 1 / a, term = sum;
    for (int n = 1; n < 1000; ++n) {
      term *= x / (a + n);
      sum += term;
      if (std::fabs(term) < std::fabs(sum) * 1e-15) break;
    }
    return 1 - sum * std::exp(lnFront);
  }
  double b = x + 1 - a, c = 1e300, d = 1 / b, f = d;
  for (int i = 1; i < 1000; ++i) {
    const double an = -i * (i - a);
    b += 2;
    d = an * d + b;
    if (std::fabs(d) < 1e-300) d = 1e-300;
    c = b + an / c;
    if (std::fabs(c) < 1e-300) c = 1e-300;
    d = 1 / d;
    const double delta = d * c;
    f *= delta;
    if (std::fabs(delta - 1) < 1e-15) break;
  }
  return std::exp(lnFront) * f;
}

// Probability that samples [0, count) carry a message written by replacing
// their low bits.
double ChiSquareEmbeddingProbability(const uint8_t* samples, std::size_t count) {
  double histogram[256] = {};
  for (std::size_t i = 0; i < count; ++i) histogram[samples[i]] += 1;
  double chi = 0;
  int categories = 0;
  for (int k = 0; k < 128; ++k) {
    const double expected = (histogram[2 * k] + histogram[2 * k + 1]) / 2;
    if (expected < 5) continue;  // too few to say anything
    const double d = histogram[2 * k] - expected;
    chi += d * d / expected;
    ++categories;
  }
  if (categories < 2) return 0;
  return GammaQ((categories - 1) / 2.0, chi / 2);
}

// ---------------------------------------------------------------------------
// RS analysis

struct RsCounts {
  double regular = 0, singular = 0;
};

int FlipPositive(int v) { return v ^ 1; }                     // 2k <-> 2k+1
int FlipNegative(int v) { return ((v + 1) ^ 1) - 1; }         // 2k-1 <-> 2k

// Groups of four neighbours along rows, mask 0 1 1 0.
void CountGroups(const uint8_t* plane, int w, int h, bool flipAll, RsCounts* positive, RsCounts* negative) {
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x + 4 <= w; x += 4) {
      int g[4];
      for (int i = 0; i < 4; ++i) g[i] = flipAll ? FlipPositive(plane[y * w + x + i]) : plane[y * w + x + i];
      auto smoothness = [](const int* p) {
        return std::abs(p[1] - p[0]) + std::abs(p[2] - p[1]) + std::abs(p[3] - p[2]);
      };
      const int f = smoothness(g);
      const int mp[4] = {g[0], FlipPositive(g[1]), FlipPositive(g[2]), g[3]};
      const int mn[4] = {g[0], FlipNegative(g[1]), FlipNegative(g[2]), g[3]};
      const int fp = smoothness(mp), fn = smoothness(mn);
      positive->regular += fp > f;
      positive->singular += fp < f;
      negative->regular += fn > f;
      negative->singular += fn < f;
    }
  }
}

// Estimated fraction of samples carrying message bits, averaged over the
// three colour planes.
double RsEstimate(const uint8_t* samples, int w, int h) {
  double sum = 0;
  for (int c = 0; c < 3; ++c) {
    const uint8_t* plane = samples + static_cast<std::size_t>(c) * w * h;
    RsCounts p0, n0, p1, n1;
    CountGroups(plane, w, h, false, &p0, &n0);
    CountGroups(plane, w, h, true, &p1, &n1);
    const double groups = static_cast<double>(h) * (w / 4);
    const double d0 = (p0.regular - p0.singular) / groups, dm0 = (n0.regular - n0.singular) / groups;
    const double d1 = (p1.regular - p1.singular) / groups, dm1 = (n1.regular - n1.singular) / groups;
    const double a = 2 * (d1 + d0), b = dm0 - dm1 - d1 - 3 * d0, cc = d0 - dm0;
    double z;
    if (std::fabs(a) < 1e-12) {
      z = -cc / b;
    } else {
      const double disc = std::sqrt(std::fmax(0, b * b - 4 * a * cc));
      const double z1 = (-b + disc) / (2 * a), z2 = (-b - disc) / (2 * a);
      z = std::fabs(z1) < std::fabs(z2) ? z1 : z2;
    }
    sum += z / (z - 0.5);
  }
  return sum / 3;
}

// ---------------------------------------------------------------------------

struct Series {
  std::vector<double> chi, rs, rsOverCover;
  void Add(double c, double r, double cover = 0) {
    chi.push_back(c);
    rs.push_back(r);
    rsOverCover.push_back(r - cover);
  }
};

void MeanAndSpread(const std::vector<double>& v, double* mean, double* sd) {
  double s = 0, q = 0;
  for (double x : v) s += x;
  *mean = s / v.size();
  for (double x : v) q += (x - *mean) * (x - *mean);
  *sd = std::sqrt(q / (v.size() > 1 ? v.size() - 1 : 1));
}

}  // namespace

int main(int argc, char** argv) {
  const int covers = argc > 1 ? std::atoi(argv[1]) : 20;
  const int w = argc > 2 ? std::atoi(argv[2]) : 512;
  const int h = argc > 3 ? std::atoi(argv[3]) : 384;
  char folder[] = "/tmp/lumenkeep-steganalysis-XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  const std::string path = std::string(folder) + "/carrier.png";
  // The real format with a cheap key derivation: the cost decides nothing
  // about where bits go or how samples change.
  const SealedSettings cheap{{1, {1, 8192}}, RandomBytes};
  const double rates[] = {0.05, 0.20, 0.50};
  // The chi-square attack looks at the first 1% of the samples, where any
  // message written from the start must lie.
  const std::size_t probe = static_cast<std::size_t>(3) * w * h / 100;

  Series cover;
  Series carriers[2][3];
  std::mt19937 rng(2024);
  for (int i = 0; i < covers; ++i) {
    const std::vector<uint8_t> samples = PhotoLikeCover(static_cast<uint32_t>(1000 + i), w, h);
    auto sample = [&](int x, int y, int c) { return samples[(static_cast<std::size_t>(c) * h + y) * w + x]; };
    cover.Add(ChiSquareEmbeddingProbability(samples.data(), probe), RsEstimate(samples.data(), w, h));
    for (int format = 0; format < 2; ++format) {
      for (int r = 0; r < 3; ++r) {
        test::WritePng(path, w, h, test::PngKind::Rgb, 8, sample);
        const CarrierFormat carrierFormat = format == 0 ? CarrierFormat::Default : CarrierFormat::Sealed;
        Magic engine(path, "steganalysis", carrierFormat, cheap);
        const int32_t capacity = engine.Capacity();
        std::string message(static_cast<std::size_t>(capacity * rates[r]), '\0');
        for (char& ch : message) ch = static_cast<char>(rng());
        if (engine.Embed(message) != StatusOk) {
          std::fprintf(stderr, "embedding failed\n");
          return 1;
        }
        CarrierImage image;
        if (!image.Load(path)) return 1;
        carriers[format][r].Add(ChiSquareEmbeddingProbability(image.Samples(), probe),
                                RsEstimate(image.Samples(), w, h), cover.rs.back());
      }
    }
  }
  unlink(path.c_str());
  rmdir(folder);

  double coverRsMean, coverRsSd, coverChiMean, coverChiSd;
  MeanAndSpread(cover.rs, &coverRsMean, &coverRsSd);
  MeanAndSpread(cover.chi, &coverChiMean, &coverChiSd);
  // Flagged: chi-square probability above 0.5; RS estimate more than three
  // of the covers' standard deviations above their mean.
  const double rsThreshold = coverRsMean + 3 * coverRsSd;
  auto report = [&](const char* name, const Series& s) {
    double chiMean, chiSd, rsMean, rsSd, overMean, overSd;
    MeanAndSpread(s.chi, &chiMean, &chiSd);
    MeanAndSpread(s.rs, &rsMean, &rsSd);
    MeanAndSpread(s.rsOverCover, &overMean, &overSd);
    int chiFlagged = 0, rsFlagged = 0;
    for (double c : s.chi) chiFlagged += c > 0.5;
    for (double r : s.rs) rsFlagged += r > rsThreshold;
    std::printf("%-12s  %5.3f ± %5.3f  %5d/%-3zu  %7.4f ± %6.4f  %5d/%-3zu  %8.4f ± %6.4f\n", name, chiMean, chiSd,
                chiFlagged, s.chi.size(), rsMean, rsSd, rsFlagged, s.rs.size(), overMean, overSd);
  };
  std::printf("%d covers of %d x %d RGB; chi-square on the first 1%% of samples; RS flags above %.4f\n\n", covers, w,
              h, rsThreshold);
  std::printf("%-12s  %-13s  %-7s  %-16s  %-7s  %s\n", "", "chi-square p", "flagged", "RS estimate", "flagged",
              "RS minus its cover's");
  report("covers", cover);
  const char* formatNames[2] = {"default", "sealed"};
  for (int format = 0; format < 2; ++format) {
    for (int r = 0; r < 3; ++r) {
      const std::string name = std::string(formatNames[format]) + " " + std::to_string(static_cast<int>(rates[r] * 100)) + "%";
      report(name.c_str(), carriers[format][r]);
    }
  }
  return 0;
}
