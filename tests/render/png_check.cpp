// Checks a screenshot: `png_check FILE WIDTH HEIGHT` exits 0 when the PNG has that size and shows a picture
// (many colours, light and dark), 1 with the reason otherwise.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

#include <stb_image.h>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: png_check FILE WIDTH HEIGHT\n");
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
