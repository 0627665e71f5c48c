/*
 * Builds an image by calling one shading function, chosen by name, at each pixel centre with u and
 * v between 0 and 1 and the integer pixel position. The shaders take broad variation from fractal,
 * which layers noise on a lattice that wraps at the image edge, and fine grain straight from hash.
 * Nothing is kept between calls.
 */
#include "engine/render/textures.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

namespace lp::render {

namespace {

// Relies on unsigned overflow wrapping; with signed types these products would be undefined.
std::uint32_t hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
  std::uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

float lattice(int x, int y, int period, std::uint32_t seed) {
  // The second modulo makes negatives wrap too: with period 8, -1 gives 7 and 8 gives 0, so the
  // right edge blends into the left one's values.
  const auto wrap = [period](int v) { return static_cast<std::uint32_t>(((v % period) + period) % period); };
  return static_cast<float>(hash(wrap(x), wrap(y), seed) & 0xffff) / 65535.0f;
}

// Value noise on a lattice of `period` cells across the image, so it tiles.
float value_noise(float u, float v, int period, std::uint32_t seed) {
  const float x = u * static_cast<float>(period), y = v * static_cast<float>(period);
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
  // These smoothstep weights have zero slope at 0 and 1, so neighbouring cells join without a
  // crease.
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const float a = lattice(x0, y0, period, seed), b = lattice(x0 + 1, y0, period, seed);
  const float c = lattice(x0, y0 + 1, period, seed), d = lattice(x0 + 1, y0 + 1, period, seed);
  return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// From period 8 the octaves use 8, 16, 32 and 64 cells, whole numbers that keep the sum tiling.
// The amplitudes add up to 0.9375, and dividing by that brings the result back to 0..1. A call
// uses four seeds, `seed` to `seed` + 3.
float fractal(float u, float v, int period, std::uint32_t seed) {
  float sum = 0, amplitude = 0.5f, total = 0;
  for (int octave = 0; octave < 4; ++octave) {
    sum += amplitude * value_noise(u, v, period << octave, seed + static_cast<std::uint32_t>(octave));
    total += amplitude;
    amplitude *= 0.5f;
  }
  return sum / total;
}

struct Rgb {
  float r, g, b;
};

Rgb mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

Rgb asphalt(float u, float v, int x, int y) {
  const float n = fractal(u, v, 8, 11);
  const float grain = static_cast<float>(hash(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), 5) & 255) / 255.0f;
  const float k = 0.20f + 0.10f * n + 0.06f * grain;
  return {k, k, k * 1.04f};
}

Rgb grass(float u, float v, int x, int y) {
  const float n = fractal(u, v, 4, 21);
  const float blade = static_cast<float>(hash(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), 7) & 255) / 255.0f;
  return mix(Rgb{0.18f, 0.36f, 0.10f}, Rgb{0.34f, 0.55f, 0.18f}, 0.6f * n + 0.4f * blade);
}

// Lane lines along v: solid edge lines and a dashed centre line, on asphalt.
Rgb markings(float u, float v, int x, int y) {
  const Rgb base = asphalt(u, v, x, y);
  const bool edge = (u > 0.04f && u < 0.07f) || (u > 0.93f && u < 0.96f);
  // Paints the first 0.3 of each 0.5 along v, so a tile holds two dashes and ends on a gap.
  const bool centre = u > 0.485f && u < 0.515f && std::fmod(v, 0.5f) < 0.3f;
  if (!edge && !centre) return base;
  const float wear = 0.8f + 0.2f * fractal(u, v, 16, 31);
  return mix(base, Rgb{0.95f, 0.95f, 0.92f}, wear);
}

Rgb stripes(float u, float v, int, int) {
  // Crossing a tile edge adds 1 to u + v, four whole periods of 0.25, so the diagonals meet up.
  const bool yellow = std::fmod(u + v, 0.25f) < 0.125f;
  const float n = 0.9f + 0.1f * fractal(u, v, 8, 41);
  const Rgb c = yellow ? Rgb{0.95f, 0.75f, 0.08f} : Rgb{0.08f, 0.08f, 0.08f};
  return {c.r * n, c.g * n, c.b * n};
}

Rgb concrete(float u, float v, int x, int y) {
  const float n = fractal(u, v, 4, 51);
  const float grain = static_cast<float>(hash(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), 9) & 255) / 255.0f;
  // At size 256 the pixel centres 0.5/256 and 1.5/256 fall below 0.006, which makes a joint two
  // pixels wide.
  const bool joint = std::fmod(u, 0.5f) < 0.006f || std::fmod(v, 0.5f) < 0.006f;
  const float k = (0.55f + 0.12f * n + 0.05f * grain) * (joint ? 0.7f : 1.0f);
  return {k, k * 0.98f, k * 0.95f};
}

Rgb checker(float u, float v, int, int) {
  const bool dark = (static_cast<int>(u * 8) + static_cast<int>(v * 8)) % 2 != 0;
  return dark ? Rgb{0.15f, 0.15f, 0.15f} : Rgb{0.9f, 0.9f, 0.9f};
}

}  // namespace

TextureImage make_procedural_texture(std::string_view name, int size) {
  std::function<Rgb(float, float, int, int)> shade;
  if (name == "asphalt") shade = asphalt;
  else if (name == "grass") shade = grass;
  else if (name == "markings") shade = markings;
  else if (name == "stripes") shade = stripes;
  else if (name == "concrete") shade = concrete;
  else if (name == "checker") shade = checker;
  if (!shade || size <= 0) return {};

  TextureImage image{size, std::vector<std::uint8_t>(static_cast<std::size_t>(size) * size * 4)};
  // Clamps first because casting an out-of-range float to a byte is undefined; adding 0.5 rounds,
  // so 0.5 becomes 128 and 1.0 stays 255.
  const auto to_byte = [](float c) { return static_cast<std::uint8_t>(std::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f); };
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
      const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
      const Rgb c = shade(u, v, x, y);
      std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(y) * size + x) * 4];
      p[0] = to_byte(c.r);
      p[1] = to_byte(c.g);
      p[2] = to_byte(c.b);
      p[3] = 255;
    }
  }
  return image;
}

}  // namespace lp::render
