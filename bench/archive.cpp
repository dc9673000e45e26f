// Archive benchmark: LZ decoding speed, and reading every file of an asset
// tree through the file routing from archives against from the plain tree.
//
//   build/bench_archive [tree] [--no-lz]
//
// tree: the asset tree read (one that is missing, not a directory or lacks
// a start-up table, such as a tree's img/ directory, stops the benchmark
// with status 2 before any work); without it build/demo (the demo asset
// tree), and when that is missing too a synthetic tree is made, and a line
// says so. --no-lz leaves out the LZ coding. Every line on standard error
// starts with the benchmark's name.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <zlib.h>
#if KORR_BENCH_LZ4
#include <lz4.h>
#endif

#include "bench_common.h"
#include "archive/format.h"
#include "archive/lz_decode.h"
#include "archive/packer.h"
#include "archive/routing.h"
#include "platform/files.h"

namespace fs = std::filesystem;

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Data that compresses like the game's assets: CSV-like text and image rows
// with runs and noise.
std::vector<uint8_t> sample_data(size_t size) {
  std::mt19937 rng(1);
  std::vector<uint8_t> v;
  v.reserve(size);
  while (v.size() < size) {
    if (rng() % 2) {
      std::string row = std::to_string(rng() % 1000) + "," + std::to_string(rng() % 64) + ",0,0,1,\n";
      v.insert(v.end(), row.begin(), row.end());
    } else {
      uint8_t colour = static_cast<uint8_t>(rng());
      size_t run = 8 + rng() % 120;
      for (size_t i = 0; i < run; i++) v.push_back(rng() % 8 == 0 ? static_cast<uint8_t>(rng()) : colour);
    }
  }
  v.resize(size);
  return v;
}

// Our LZ coding against zlib and lz4 on the same data, decoders taking
// turns round by round so that a drifting machine slows all of them alike.
void bench_lz() {
  const size_t size = 32u << 20;
  std::vector<uint8_t> data = sample_data(size);
  // Each encoder three times; the median counts.
  const int encodes = 3;
  std::vector<double> encode_times, zencode_times, l4encode_times;
  std::vector<uint8_t> stream;
  std::vector<uint8_t> zbytes(compressBound(size));
  uLongf zsize = 0;
#if KORR_BENCH_LZ4
  std::vector<char> l4bytes(LZ4_compressBound(static_cast<int>(size)));
  int l4size = 0;
#endif
  for (int round = 0; round < encodes; round++) {
    auto start = std::chrono::steady_clock::now();
    stream = lz_encode(data.data(), data.size());
    encode_times.push_back(seconds_since(start));
    zsize = zbytes.size();
    start = std::chrono::steady_clock::now();
    compress2(zbytes.data(), &zsize, data.data(), size, Z_DEFAULT_COMPRESSION);
    zencode_times.push_back(seconds_since(start));
#if KORR_BENCH_LZ4
    start = std::chrono::steady_clock::now();
    l4size = LZ4_compress_default(reinterpret_cast<const char*>(data.data()), l4bytes.data(),
                                  static_cast<int>(size), static_cast<int>(l4bytes.size()));
    l4encode_times.push_back(seconds_since(start));
#endif
  }
  double encode = median(encode_times), zencode = median(zencode_times);
#if KORR_BENCH_LZ4
  double l4encode = median(l4encode_times);
#endif

  std::vector<uint8_t> out(size);
  std::vector<double> ours, portable, zlib, lz4;
  // One timed decode into a cleared buffer, checked afterwards.
  auto timed_decode = [&](int64_t (*decode)(const uint8_t*, size_t, uint8_t*, size_t), const char* name,
                          std::vector<double>& times) {
    std::fill(out.begin(), out.end(), 0);
    auto start = std::chrono::steady_clock::now();
    int64_t n = decode(stream.data(), stream.size(), out.data(), out.size());
    times.push_back(seconds_since(start));
    if (n == static_cast<int64_t>(size) && out == data) return true;
    fprintf(stderr, "%s: lz round trip failed (%s)\n", bench_name, name);
    return false;
  };
  for (int round = 0; round < 7; round++) {
    if (!timed_decode(lz_decode_portable, "portable build", portable) || !timed_decode(lz_decode, "lz_decode", ours))
      return;
    auto start = std::chrono::steady_clock::now();
    uLongf zout = size;
    uncompress(out.data(), &zout, zbytes.data(), zsize);
    zlib.push_back(seconds_since(start));
#if KORR_BENCH_LZ4
    start = std::chrono::steady_clock::now();
    LZ4_decompress_safe(l4bytes.data(), reinterpret_cast<char*>(out.data()), l4size,
                        static_cast<int>(size));
    lz4.push_back(seconds_since(start));
#endif
  }
  auto rate = [&](double t) { return static_cast<double>(size) / 1e6 / t; };
  auto ratio = [&](size_t packed) { return 100.0 * static_cast<double>(packed) / static_cast<double>(size); };
  printf("lz data: %zu bytes, median of %d encodes and %zu decodes each\n", size, encodes, ours.size());
  printf("  ours: %5.1f%%  encode %7.1f MB/s  decode %7.1f MB/s (range %.0f-%.0f)\n", ratio(stream.size()),
         rate(encode), rate(median(ours)), rate(*std::max_element(ours.begin(), ours.end())),
         rate(*std::min_element(ours.begin(), ours.end())));
  printf("        the build lz_decode runs here: %s; the portable build decodes %.1f MB/s\n",
         lz_ssse3_available() ? "SSSE3" : "portable", rate(median(portable)));
  printf("  zlib: %5.1f%%  encode %7.1f MB/s  decode %7.1f MB/s\n", ratio(zsize), rate(zencode),
         rate(median(zlib)));
#if KORR_BENCH_LZ4
  printf("  lz4:  %5.1f%%  encode %7.1f MB/s  decode %7.1f MB/s\n", ratio(static_cast<size_t>(l4size)),
         rate(l4encode), rate(median(lz4)));
#else
  printf("  lz4:  not built (liblz4-dev missing)\n");
#endif
}

void make_synthetic_tree(const fs::path& root) {
  std::mt19937 rng(2);
  const char* dirs[] = {"img/title", "img/chara/player", "img/chara/enemy", "img/block", "script",
                        "sound", "voice"};
  int k = 0;
  for (const char* d : dirs) {
    fs::create_directories(root / d);
    for (int i = 0; i < 60; i++) {
      std::vector<uint8_t> bytes = sample_data(2000 + rng() % 60000);
      std::ofstream(root / d / ("file" + std::to_string(k++) + ".dat"), std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
  }
}

// Reads every file once through the installed streams; returns the bytes.
size_t read_tree(const std::vector<std::string>& files) {
  size_t total = 0;
  std::vector<uint8_t> bytes;
  for (const std::string& f : files) {
    if (!file_read_all(f.c_str(), bytes)) fprintf(stderr, "%s: cannot read %s\n", bench_name, f.c_str());
    total += bytes.size();
  }
  return total;
}

// One timed read of every file through the installed streams, from `dir`,
// with the routing's caches empty as at start-up.
double timed_read(const fs::path& dir, const std::vector<std::string>& files, size_t& bytes) {
  fs::current_path(dir);
  archive_routing_reset();
  auto start = std::chrono::steady_clock::now();
  bytes = read_tree(files);
  return seconds_since(start);
}

}  // namespace

int main(int argc, char** argv) {
  bench_start("bench_archive", "bench_archive [tree] [--no-lz]",
              "Times our LZ coding beside zlib and lz4, and every file of a tree read from\n"
              "the plain tree and from archives.\n"
              "  tree     the asset tree (default build/demo, else one it makes)\n"
              "  --no-lz  leave out the LZ coding\n");
  bool no_lz = false;
  const std::vector<const char*> args = bench_arguments(argc, argv, 1, {{"--no-lz", &no_lz}});
  // The plain tree's files are read, and packed one archive per directory.
  if (!args.empty()) bench_tree_argument(args[0], false);
  if (!no_lz) bench_lz();

  fs::path saved = fs::current_path();
  ScratchDir scratch_dir("korr_bench_archive");
  fs::path scratch = scratch_dir.path();
  fs::path tree = !args.empty() ? fs::path(args[0]) : fs::path("build/demo");
  if (args.empty() && !fs::is_directory(tree)) {
    tree = scratch / "tree";
    make_synthetic_tree(tree);
    printf("tree: synthetic (%s)\n", tree.c_str());
    bench_say_made_up("asset tree");
  } else {
    tree = fs::absolute(tree);
    printf("tree: %s\n", tree.c_str());
  }
  // One archive per top-level directory, as the game's asset tree is shipped.
  fs::path packed = scratch / "packed";
  fs::create_directories(packed);
  std::vector<std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(tree))
    if (e.is_regular_file()) files.push_back(fs::relative(e.path(), tree).generic_string());
  std::sort(files.begin(), files.end());
  for (const auto& e : fs::directory_iterator(tree)) {
    if (!e.is_directory()) continue;
    std::string name = e.path().filename().string();
    std::string error;
    PackOptions o;
    o.key = archive_key_setting();
    if (!pack_directory(e.path().string(), (packed / (name + ".vrk")).string(), o, error)) {
      fprintf(stderr, "%s: pack: %s\n", bench_name, error.c_str());
      return 1;
    }
  }
  std::vector<std::string> covered;
  for (const std::string& f : files)
    if (f.find('/') != std::string::npos) covered.push_back(f);

  set_archive_extension("vrk");
  set_archive_key(archive_key_setting());
  size_t bytes_disk = 0, bytes_plain = 0, bytes_archive = 0;
  // The three ways take turns, round by round; each ratio is taken within
  // its round, so a drifting machine weighs on both sides alike.
  const int rounds = 9;
  std::vector<double> disk, plain, archive, plain_ratio, archive_ratio;
  for (int round = 0; round < rounds + 1; round++) {
    set_stream_functions(disk_stream_functions());
    double d = timed_read(tree, covered, bytes_disk);
    install_stream_functions(nullptr);
    double p = timed_read(tree, covered, bytes_plain);
    double a = timed_read(packed, covered, bytes_archive);
    if (round == 0) continue;  // warm-up: the disk cache and the listings
    disk.push_back(d), plain.push_back(p), archive.push_back(a);
    plain_ratio.push_back(p / d), archive_ratio.push_back(a / d);
  }
  auto range = [](const std::vector<double>& v, double scale) {
    char text[64];
    snprintf(text, sizeof text, "%.2f (%.2f-%.2f)", median(v) * scale,
             *std::min_element(v.begin(), v.end()) * scale,
             *std::max_element(v.begin(), v.end()) * scale);
    return std::string(text);
  };
  printf("files: %zu, %.1f MB; median (range) of %d rounds\n", covered.size(),
         static_cast<double>(bytes_plain) / 1e6, rounds);
  printf("plain tree, plain disk reads:  %s ms\n", range(disk, 1e3).c_str());
  printf("plain tree, through routing:   %s ms\n", range(plain, 1e3).c_str());
  printf("archives,   through routing:   %s ms\n", range(archive, 1e3).c_str());
  printf("ratio routing / plain disk reads, plain tree: %s\n", range(plain_ratio, 1).c_str());
  printf("ratio routing / plain disk reads, archives:   %s\n", range(archive_ratio, 1).c_str());
  if (bytes_archive != bytes_plain) fprintf(stderr, "%s: archives gave %zu bytes, the plain tree %zu\n", bench_name, bytes_archive, bytes_plain);
  archive_routing_reset();
  fs::current_path(saved);
  return standard_output_status(bytes_archive == bytes_plain ? 0 : 1);
}
