// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A feature-based detector of the carrier formats, as current steganalysis
// would build one, to judge how well an embedding hides:
//
// - features: second-order SPAM (Pevny, Bas and Fridrich, 2010). Differences
//   of neighbouring samples along the eight directions, clipped to [-3, 3],
//   modelled as a second-order Markov chain; the transition probabilities
//   averaged over the four straight and over the four diagonal directions:
//   2 x 7^3 = 686 features. On grey covers that is the picture itself; on
//   colour ones the features are averaged over the channels.
// - classifier: an ensemble of Fisher linear discriminants (Kodovsky,
//   Fridrich and Holub, 2012). Each base learner sees a random subset of the
//   features and a bootstrap sample of the training covers; the ensemble
//   votes. The subset size is picked from a few by the out-of-bag error.
//
// Covers are split in halves at random, by cover: a cover and its carriers
// are always on the same side. The score is the minimum average error on the
// test half, P_E = min over thresholds of (P_FA + P_MD) / 2, over the share
// of votes for "carrier", averaged over several random splits. 0.5 means the
// detector does no better than a coin; 0 means it never errs.
//
// Carriers are made through the real engine and files, the sealed format with
// a cheap key derivation (the cost decides nothing about where bits go), for
// payloads given as fractions of each cover's sealed capacity; the default
// format alongside for reference, at fractions of its own capacity. Two
// checks that the detector can fail and succeed come first: clean covers
// labelled at random (expect about 0.5), and the default format at 20%.
//
//   build/bench/spam_detector --covers DIR [--payloads 0.01,0.05,0.2]
//       [--default 0.05,0.2] [--splits 10] [--split cover|photo] [--limit N] [--seed S]
//
// --split photo keeps all the covers cut from one photo (file names alike up
// to the last '-') on one side, for fewer but stricter test halves.
//
// DIR holds PNG or BMP covers (bench/photo_covers.sh makes some from photos).

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "engine/formats/magic.h"
#include "engine/files/file_io.h"
#include "engine/image/carrier_image.h"
#include "engine/image/image_header.h"

namespace {

using namespace lumenkeep;

// ---------------------------------------------------------------------------
// SPAM features

constexpr int kT = 3;                          // differences clipped to [-T, T]
constexpr int kValues = 2 * kT + 1;            // 7
constexpr int kBlock = kValues * kValues * kValues;  // 343 per direction group
constexpr int kFeatures = 2 * kBlock;          // 686

using Features = std::vector<double>;

// Transition probabilities P(D[p+2d] = u | D[p+d] = v, D[p] = w) of the
// clipped differences D[p] = I[p] - I[p+d] along direction (dy, dx), added to
// `out` (343 values, index (w, v, u)).
void AddTransitions(const uint8_t* plane, int w, int h, int dy, int dx, double* out) {
  std::array<double, kBlock> joint{};
  std::array<double, kValues * kValues> pairs{};
  auto clipped = [&](int y, int x) {
    const int d = static_cast<int>(plane[y * w + x]) - plane[(y + dy) * w + x + dx];
    return std::min(kT, std::max(-kT, d)) + kT;
  };
  // Every p for which p, p+d, p+2d and p+3d lie inside the picture.
  const int y0 = std::max(0, -3 * dy), y1 = std::min(h, h - 3 * dy);
  const int x0 = std::max(0, -3 * dx), x1 = std::min(w, w - 3 * dx);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const int a = clipped(y, x), b = clipped(y + dy, x + dx), c = clipped(y + 2 * dy, x + 2 * dx);
      joint[(a * kValues + b) * kValues + c] += 1;
      pairs[a * kValues + b] += 1;
    }
  }
  for (int ab = 0; ab < kValues * kValues; ++ab) {
    if (pairs[ab] == 0) continue;
    for (int c = 0; c < kValues; ++c) out[ab * kValues + c] += joint[ab * kValues + c] / pairs[ab];
  }
}

Features Spam(const uint8_t* samples, int w, int h, int channels) {
  static const int straight[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
  static const int diagonal[4][2] = {{1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
  Features f(kFeatures, 0.0);
  for (int c = 0; c < channels; ++c) {
    const uint8_t* plane = samples + static_cast<std::size_t>(c) * w * h;
    for (const auto& d : straight) AddTransitions(plane, w, h, d[0], d[1], f.data());
    for (const auto& d : diagonal) AddTransitions(plane, w, h, d[0], d[1], f.data() + kBlock);
  }
  for (double& v : f) v /= 4.0 * channels;
  return f;
}

// ---------------------------------------------------------------------------
// Fisher linear discriminant ensemble

struct Sample {
  const Features* x;
  int label;  // 0 clean, 1 carrier
  int group;  // the cover it comes from
};

// Solves (A + ridge I) z = b for symmetric positive semi-definite A (n x n,
// row-major) by Cholesky; A is overwritten.
void SolveRidge(std::vector<double>& a, std::vector<double>& b, int n, double ridge) {
  for (int i = 0; i < n; ++i) a[i * n + i] += ridge;
  for (int j = 0; j < n; ++j) {
    double d = a[j * n + j];
    for (int k = 0; k < j; ++k) d -= a[j * n + k] * a[j * n + k];
    d = std::sqrt(std::max(d, 1e-300));
    a[j * n + j] = d;
    for (int i = j + 1; i < n; ++i) {
      double s = a[i * n + j];
      for (int k = 0; k < j; ++k) s -= a[i * n + k] * a[j * n + k];
      a[i * n + j] = s / d;
    }
  }
  for (int i = 0; i < n; ++i) {
    double s = b[i];
    for (int k = 0; k < i; ++k) s -= a[i * n + k] * b[k];
    b[i] = s / a[i * n + i];
  }
  for (int i = n - 1; i >= 0; --i) {
    double s = b[i];
    for (int k = i + 1; k < n; ++k) s -= a[k * n + i] * b[k];
    b[i] = s / a[i * n + i];
  }
}

struct Learner {
  std::vector<int> subspace;
  std::vector<double> weights;
  double threshold = 0;
  std::vector<char> inBag;  // per group

  int Vote(const Features& x) const {
    double s = 0;
    for (std::size_t k = 0; k < subspace.size(); ++k) s += weights[k] * x[subspace[k]];
    return s > threshold;
  }
};

// One base learner on a bootstrap of the training groups.
Learner TrainLearner(const std::vector<Sample>& train, int groups, int dims, std::mt19937& rng) {
  Learner l;
  std::vector<int> all(kFeatures);
  std::iota(all.begin(), all.end(), 0);
  std::shuffle(all.begin(), all.end(), rng);
  l.subspace.assign(all.begin(), all.begin() + dims);
  std::sort(l.subspace.begin(), l.subspace.end());

  // Bootstrap by cover, so a cover's carriers come with it.
  std::vector<int> draws(groups, 0);
  std::uniform_int_distribution<int> pick(0, groups - 1);
  for (int i = 0; i < groups; ++i) ++draws[pick(rng)];
  l.inBag.assign(groups, 0);
  for (int g = 0; g < groups; ++g) l.inBag[g] = draws[g] > 0;

  std::vector<double> mean[2] = {std::vector<double>(dims, 0.0), std::vector<double>(dims, 0.0)};
  double count[2] = {0, 0};
  for (const Sample& s : train) {
    const int times = draws[s.group];
    if (times == 0) continue;
    for (int k = 0; k < dims; ++k) mean[s.label][k] += times * (*s.x)[l.subspace[k]];
    count[s.label] += times;
  }
  for (int c = 0; c < 2; ++c) {
    for (double& m : mean[c]) m /= std::max(1.0, count[c]);
  }
  std::vector<double> scatter(static_cast<std::size_t>(dims) * dims, 0.0), centred(dims);
  for (const Sample& s : train) {
    const int times = draws[s.group];
    if (times == 0) continue;
    for (int k = 0; k < dims; ++k) centred[k] = (*s.x)[l.subspace[k]] - mean[s.label][k];
    for (int i = 0; i < dims; ++i) {
      const double ci = times * centred[i];
      for (int j = 0; j <= i; ++j) scatter[i * dims + j] += ci * centred[j];
    }
  }
  double trace = 0;
  for (int i = 0; i < dims; ++i) {
    trace += scatter[i * dims + i];
    for (int j = 0; j < i; ++j) scatter[j * dims + i] = scatter[i * dims + j];
  }
  l.weights.resize(dims);
  for (int k = 0; k < dims; ++k) l.weights[k] = mean[1][k] - mean[0][k];
  // A little ridge: fewer training covers than features make the scatter
  // singular for the larger subsets.
  SolveRidge(scatter, l.weights, dims, 1e-3 * trace / dims + 1e-12);

  // The threshold with the fewest errors on the learner's own bootstrap.
  std::vector<std::pair<double, int>> projected;
  for (const Sample& s : train) {
    for (int t = 0; t < draws[s.group]; ++t) {
      double p = 0;
      for (int k = 0; k < dims; ++k) p += l.weights[k] * (*s.x)[l.subspace[k]];
      projected.emplace_back(p, s.label);
    }
  }
  std::sort(projected.begin(), projected.end());
  // Threshold below everything: every sample called a carrier.
  double errors = 0.5;  // all clean ones wrong
  double best = errors;
  l.threshold = projected.empty() ? 0 : projected.front().first - 1;
  for (std::size_t i = 0; i < projected.size(); ++i) {
    errors += projected[i].second == 0 ? -0.5 / count[0] : 0.5 / count[1];
    const bool boundary = i + 1 == projected.size() || projected[i + 1].first > projected[i].first;
    if (boundary && errors < best) {
      best = errors;
      l.threshold = i + 1 == projected.size() ? projected[i].first + 1
                                               : (projected[i].first + projected[i + 1].first) / 2;
    }
  }
  return l;
}

struct Ensemble {
  std::vector<Learner> learners;

  double Score(const Features& x) const {
    int votes = 0;
    for (const Learner& l : learners) votes += l.Vote(x);
    return static_cast<double>(votes) / learners.size();
  }
};

// Minimum over thresholds of (P_FA + P_MD) / 2 for scores where higher means
// "carrier".
double MinimumAverageError(const std::vector<double>& scores, const std::vector<int>& labels) {
  std::vector<std::pair<double, int>> s;
  double n[2] = {0, 0};
  for (std::size_t i = 0; i < scores.size(); ++i) {
    s.emplace_back(scores[i], labels[i]);
    n[labels[i]] += 1;
  }
  std::sort(s.begin(), s.end());
  // Threshold below all: every clean one is a false alarm.
  double fa = 1, md = 0, best = 0.5;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i].second == 0) fa -= 1 / n[0]; else md += 1 / n[1];
    if (i + 1 == s.size() || s[i + 1].first > s[i].first) best = std::min(best, (fa + md) / 2);
  }
  return best;
}

// Out-of-bag error of the ensemble on its own training set: each sample
// judged only by the learners that did not see its cover.
double OutOfBagError(const Ensemble& e, const std::vector<Sample>& train) {
  double wrong[2] = {0, 0}, n[2] = {0, 0};
  for (const Sample& s : train) {
    int votes = 0, voters = 0;
    for (const Learner& l : e.learners) {
      if (l.inBag[s.group]) continue;
      votes += l.Vote(*s.x);
      ++voters;
    }
    if (voters == 0) continue;
    const int said = 2 * votes > voters ? 1 : (2 * votes == voters ? -1 : 0);
    n[s.label] += 1;
    wrong[s.label] += said == -1 ? 0.5 : said != s.label;
  }
  return (wrong[0] / std::max(1.0, n[0]) + wrong[1] / std::max(1.0, n[1])) / 2;
}

constexpr int kLearners = 51;
constexpr int kSubspaces[] = {25, 50, 100, 200};

struct SplitResult {
  double error;
  int dims;
};

// Trains on `train` (groups renumbered 0..groups-1) with the subset size of
// least out-of-bag error, and scores the test samples.
SplitResult TrainAndTest(const std::vector<Sample>& train, int groups, const std::vector<Sample>& test,
                         std::mt19937& rng) {
  Ensemble chosen;
  double chosenOob = 2;
  int chosenDims = 0;
  for (int dims : kSubspaces) {
    Ensemble e;
    for (int i = 0; i < kLearners; ++i) e.learners.push_back(TrainLearner(train, groups, dims, rng));
    const double oob = OutOfBagError(e, train);
    if (oob < chosenOob) {
      chosenOob = oob;
      chosen = std::move(e);
      chosenDims = dims;
    }
  }
  std::vector<double> scores;
  std::vector<int> labels;
  for (const Sample& s : test) {
    scores.push_back(chosen.Score(*s.x));
    labels.push_back(s.label);
  }
  return {MinimumAverageError(scores, labels), chosenDims};
}

// ---------------------------------------------------------------------------
// Covers and carriers

struct Cover {
  std::string path;
  std::vector<uint8_t> samples;
  int w = 0, h = 0, channels = 0;
  Features features;
};

struct Condition {
  std::string name;
  CarrierFormat format;
  double payload;  // fraction of the capacity of `capacityFormat`
  CarrierFormat capacityFormat;
  std::vector<Features> carriers;  // per cover
  double changesPerBit = 0, bitsPerSample = 0;
};

std::vector<double> ParseList(const char* text) {
  std::vector<double> out;
  std::string s(text);
  std::size_t start = 0;
  while (start <= s.size()) {
    const std::size_t comma = s.find(',', start);
    const std::string item = s.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (!item.empty()) out.push_back(std::atof(item.c_str()));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

bool EndsWith(const std::string& s, const char* tail) {
  const std::size_t n = std::string(tail).size();
  if (s.size() < n) return false;
  std::string end = s.substr(s.size() - n);
  for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return end == tail;
}

std::vector<std::string> ListCovers(const std::string& dir) {
  std::vector<std::string> out;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return out;
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (EndsWith(name, ".png") || EndsWith(name, ".bmp")) out.push_back(dir + "/" + name);
  }
  closedir(d);
  std::sort(out.begin(), out.end());
  return out;
}

std::string Percent(double fraction) {
  char text[32];
  std::snprintf(text, sizeof text, "%g%%", fraction * 100);
  return text;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir;
  std::vector<double> sealedPayloads = {0.01, 0.05, 0.2};
  std::vector<double> defaultPayloads = {0.05, 0.2};
  int splits = 10;
  std::size_t limit = 0;
  unsigned seed = 2026;
  bool byPhoto = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
    if (next == nullptr) {
      std::fprintf(stderr, "%s needs a value\n", a.c_str());
      return 2;
    }
    ++i;
    if (a == "--covers") dir = next;
    else if (a == "--payloads") sealedPayloads = ParseList(next);
    else if (a == "--default") defaultPayloads = ParseList(next);
    else if (a == "--splits") splits = std::max(1, std::atoi(next));
    else if (a == "--limit") limit = static_cast<std::size_t>(std::atol(next));
    else if (a == "--seed") seed = static_cast<unsigned>(std::atol(next));
    else if (a == "--split") byPhoto = std::string(next) == "photo";
    else {
      std::fprintf(stderr, "unknown option %s\n", a.c_str());
      return 2;
    }
  }
  std::vector<std::string> paths = ListCovers(dir);
  if (limit > 0 && paths.size() > limit) paths.resize(limit);
  if (paths.size() < 8) {
    std::fprintf(stderr, "usage: spam_detector --covers DIR [--payloads 0.01,0.05,0.2] [--default 0.05,0.2]\n"
                         "       [--splits 10] [--split cover|photo] [--limit N] [--seed S]; DIR needs at least 8 PNG or BMP covers\n");
    return 2;
  }

  char folder[] = "/tmp/lumenkeep-spam-XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  const SealedSettings cheap{SealedProfile{1, PasswordCost{1, 8192}}, RandomBytes};

  std::vector<Condition> conditions;
  // The sanity check that must succeed comes first, at 20% of the default
  // format's capacity.
  conditions.push_back({"default 20% (check)", CarrierFormat::Default, 0.2, CarrierFormat::Default, {}});
  for (double p : sealedPayloads) {
    conditions.push_back({"sealed " + Percent(p), CarrierFormat::Sealed, p, CarrierFormat::Sealed, {}});
  }
  for (double p : defaultPayloads) {
    if (p == 0.2) continue;
    conditions.push_back({"default " + Percent(p), CarrierFormat::Default, p, CarrierFormat::Default, {}});
  }

  const auto started = std::chrono::steady_clock::now();
  std::mt19937 rng(seed);  // the messages
  std::vector<Cover> covers;
  std::vector<double> changedSum(conditions.size(), 0), bitsSum(conditions.size(), 0), samplesSum(conditions.size(), 0);
  for (const std::string& path : paths) {
    Cover cover;
    cover.path = path;
    CarrierImage image;
    if (!image.Load(path)) {
      std::fprintf(stderr, "%s: %s\n", path.c_str(), image.LoadProblem().c_str());
      return 1;
    }
    // The picture's size, from the engine's own header reader.
    InputFile file;
    std::string problem;
    ImageHeader header;
    if (!file.Open(path, &problem) || ReadImageHeader(file, &header) != nullptr) return 1;
    cover.w = static_cast<int>(header.width);
    cover.h = static_cast<int>(header.height);
    cover.channels = image.Channels();
    cover.samples.assign(image.Samples(), image.Samples() + image.SampleCount());
    cover.features = Spam(cover.samples.data(), cover.w, cover.h, cover.channels);
    const std::string out = std::string(folder) + (EndsWith(path, ".bmp") ? "/carrier.bmp" : "/carrier.png");
    for (std::size_t c = 0; c < conditions.size(); ++c) {
      Condition& cond = conditions[c];
      const std::string password = "spam-" + std::to_string(covers.size());
      const int32_t capacity = Magic(path, password, cond.capacityFormat, cheap).Capacity();
      if (capacity <= 0) {
        std::fprintf(stderr, "%s: too small for %s\n", path.c_str(), cond.name.c_str());
        return 1;
      }
      std::string message(static_cast<std::size_t>(std::max(1.0, std::floor(capacity * cond.payload))), '\0');
      for (char& ch : message) ch = static_cast<char>(rng());
      Magic engine(path, password, cond.format, cheap);
      if (engine.EmbedInto(message, out) != StatusOk) {
        std::fprintf(stderr, "%s: embedding %s failed\n", path.c_str(), cond.name.c_str());
        return 1;
      }
      CarrierImage carrier;
      if (!carrier.Load(out) || carrier.SampleCount() != cover.samples.size()) return 1;
      std::size_t changed = 0;
      for (std::size_t i = 0; i < cover.samples.size(); ++i) changed += carrier.Samples()[i] != cover.samples[i];
      changedSum[c] += changed;
      bitsSum[c] += 8.0 * message.size();
      samplesSum[c] += static_cast<double>(cover.samples.size());
      cond.carriers.push_back(Spam(carrier.Samples(), cover.w, cover.h, cover.channels));
    }
    covers.push_back(std::move(cover));
  }
  unlink((std::string(folder) + "/carrier.png").c_str());
  unlink((std::string(folder) + "/carrier.bmp").c_str());
  rmdir(folder);
  for (std::size_t c = 0; c < conditions.size(); ++c) {
    conditions[c].changesPerBit = changedSum[c] / bitsSum[c];
    conditions[c].bitsPerSample = bitsSum[c] / samplesSum[c];
  }
  const double embedSeconds = Seconds(started);

  const Cover& first = covers.front();
  std::printf("%zu covers (%s, first %d x %d, %d channel%s); features and carriers in %.0f s\n", covers.size(),
              dir.c_str(), first.w, first.h, first.channels, first.channels == 1 ? "" : "s", embedSeconds);
  std::printf("SPAM T=%d, %d features; FLD ensemble of %d, subset size by out-of-bag error; %d random splits by %s\n\n",
              kT, kFeatures, kLearners, splits, byPhoto ? "photo" : "cover");
  std::printf("%-22s %11s %13s %16s %8s\n", "", "bits/sample", "changes/bit", "P_E mean ± sd", "subset");

  const int n = static_cast<int>(covers.size());
  // Covers cut from one photo share its name up to the last '-'.
  std::vector<int> photoOf(n);
  int photoCount = 0;
  {
    std::vector<std::string> photos;
    for (int i = 0; i < n; ++i) {
      const std::string& path = covers[i].path;
      const std::size_t slash = path.rfind('/'), dash = path.rfind('-');
      const std::string photo = dash != std::string::npos && (slash == std::string::npos || dash > slash)
                                    ? path.substr(0, dash) : path;
      const auto at = std::find(photos.begin(), photos.end(), photo);
      photoOf[i] = static_cast<int>(at - photos.begin());
      if (at == photos.end()) photos.push_back(photo);
    }
    photoCount = static_cast<int>(photos.size());
  }
  if (byPhoto && photoCount < 3) {
    std::fprintf(stderr, "--split photo needs covers from at least three photos\n");
    return 2;
  }
  auto evaluate = [&](const char* name, double bps, double cpb, auto makeSamples) {
    std::vector<double> errors;
    std::vector<int> dims;
    for (int s = 0; s < splits; ++s) {
      // The same splits and learners' draws for every condition and run, so
      // that two embeddings are compared on the same halves.
      std::mt19937 rng(seed * 1000003u + static_cast<unsigned>(s));
      std::vector<int> order(n);
      std::iota(order.begin(), order.end(), 0);
      std::shuffle(order.begin(), order.end(), rng);
      int half = n / 2;
      if (byPhoto) {
        // Whole photos to the training side, in random order, until it holds
        // half the covers; the rest to the test side.
        std::vector<int> photoOrder(photoCount);
        std::iota(photoOrder.begin(), photoOrder.end(), 0);
        std::shuffle(photoOrder.begin(), photoOrder.end(), rng);
        std::vector<char> training(photoCount, 0);
        int taken = 0;
        for (int p : photoOrder) {
          if (taken >= n / 2) break;
          training[p] = 1;
          taken += static_cast<int>(std::count(photoOf.begin(), photoOf.end(), p));
        }
        std::stable_partition(order.begin(), order.end(), [&](int c) { return training[photoOf[c]] != 0; });
        half = taken;
      }
      std::vector<Sample> train, test;
      for (int i = 0; i < n; ++i) makeSamples(order[i], i < half ? i : i - half, i < half ? train : test);
      const SplitResult r = TrainAndTest(train, half, test, rng);
      errors.push_back(r.error);
      dims.push_back(r.dims);
    }
    double mean = 0, sd = 0;
    for (double e : errors) mean += e / errors.size();
    for (double e : errors) sd += (e - mean) * (e - mean);
    sd = std::sqrt(sd / std::max<std::size_t>(1, errors.size() - 1));
    std::sort(dims.begin(), dims.end());
    const std::string bpsText = bps > 0 ? std::to_string(bps).substr(0, 6) : "-";
    const std::string cpbText = cpb > 0 ? std::to_string(cpb).substr(0, 5) : "-";
    std::printf("%-22s %11s %13s %9.3f ± %5.3f %8d\n", name, bpsText.c_str(), cpbText.c_str(), mean, sd,
                dims[dims.size() / 2]);
    std::fflush(stdout);
  };

  // Clean against clean: each cover labelled at random, nothing to find.
  std::mt19937 labelRng(seed);
  std::vector<int> randomLabel(n);
  for (int& l : randomLabel) l = static_cast<int>(labelRng() % 2);
  evaluate("clean vs clean (check)", 0, 0, [&](int cover, int group, std::vector<Sample>& into) {
    into.push_back({&covers[cover].features, randomLabel[cover], group});
  });
  for (const Condition& cond : conditions) {
    evaluate(cond.name.c_str(), cond.bitsPerSample, cond.changesPerBit,
             [&](int cover, int group, std::vector<Sample>& into) {
               into.push_back({&covers[cover].features, 0, group});
               into.push_back({&cond.carriers[cover], 1, group});
             });
  }
  std::printf("\nin %.0f s\n", Seconds(started));
  return 0;
}
