// Checks a screenshot: `png_check FILE WIDTH HEIGHT` exits 0 when the PNG has that size and shows a picture
// (many colours, light and dark), 1 with the reason otherwise. `png_check --same A B` compares two.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string_view>

#include <stb_image.h>

// `png_check --same A B`: exits 0 when the two PNGs are the same picture (no channel of any pixel more
// than a few levels apart), 1 with where they differ otherwise.
int same(const char* a_file, const char* b_file) {
  int aw = 0, ah = 0, bw = 0, bh = 0, channels = 0;
  unsigned char* a = stbi_load(a_file, &aw, &ah, &channels, 3);
  unsigned char* b = stbi_load(b_file, &bw, &bh, &channels, 3);
  int code = 0;
  if (!a || !b) {
    std::fprintf(stderr, "png_check: cannot read '%s': %s\n", a ? b_file : a_file, stbi_failure_reason());
    code = 1;
  } else if (aw != bw || ah != bh) {
    std::fprintf(stderr, "png_check: '%s' is %dx%d and '%s' %dx%d\n", a_file, aw, ah, b_file, bw, bh);
    code = 1;
  } else {
    long differing = 0, first = -1;
    const long n = static_cast<long>(aw) * ah;
    for (long i = 0; i < n; ++i) {
      for (int c = 0; c < 3; ++c) {
        if (std::abs(a[i * 3 + c] - b[i * 3 + c]) > 3) {
          if (first < 0) first = i;
          ++differing;
          break;
        }
      }
    }
    if (differing > 0) {
      std::fprintf(stderr, "png_check: '%s' and '%s' differ in %ld pixels, the first at (%ld, %ld)\n", a_file,
                   b_file, differing, first % aw, first / aw);
      code = 1;
    } else {
      std::printf("png_check: '%s' and '%s' are the same %dx%d picture\n", a_file, b_file, aw, ah);
    }
  }
  stbi_image_free(a);
  stbi_image_free(b);
  return code;
}

int main(int argc, char** argv) {
  if (argc == 4 && std::string_view(argv[1]) == "--same") return same(argv[2], argv[3]);
  if (argc != 4) {
    std::fprintf(stderr, "usage: png_check FILE WIDTH HEIGHT | png_check --same A B\n");
    return 2;
  }
  int w = 0, h = 0, channels = 0;
  unsigned char* pixels = stbi_load(argv[1], &w, &h, &channels, 3);
  if (!pixels) {
    std::fprintf(stderr, "png_check: cannot read '%s': %s\n", argv[1], stbi_failure_reason());
    return 1;
  }
  const int want_w = std::atoi(argv[2]), want_h = std::atoi(argv[3]);
  int code = 0;
  if (w != want_w || h != want_h) {
    std::fprintf(stderr, "png_check: '%s' is %dx%d, not %dx%d\n", argv[1], w, h, want_w, want_h);
    code = 1;
  }
  std::set<unsigned> colours;
  double sum = 0, sum2 = 0;
  const long n = static_cast<long>(w) * h;
  for (long i = 0; i < n; ++i) {
    const unsigned char* p = pixels + i * 3;
    colours.insert((p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3));
    const double y = 0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2];
    sum += y;
    sum2 += y * y;
  }
  stbi_image_free(pixels);
  const double mean = sum / static_cast<double>(n);
  const double deviation = std::sqrt(std::max(0.0, sum2 / static_cast<double>(n) - mean * mean));
  // A blank or cleared frame has a handful of colours and no contrast.
  if (colours.size() < 200 || deviation < 12) {
    std::fprintf(stderr, "png_check: '%s' looks blank: %zu colours, brightness deviation %.1f\n", argv[1],
                 colours.size(), deviation);
    code = 1;
  }
  if (code == 0) std::printf("png_check: %s %dx%d, %zu colours, deviation %.1f\n", argv[1], w, h, colours.size(), deviation);
  return code;
}
