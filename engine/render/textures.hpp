#pragma once
// The game's procedural textures, made on the CPU once per run: tiling RGBA images the renderer uploads.

#include <cstdint>
#include <string_view>
#include <vector>

namespace lp::render {

/** A square RGBA8 image, rows from the top. */
struct TextureImage {
  int size = 0;
  std::vector<std::uint8_t> rgba;
};

/** The texture `name` (see procedural_texture_names) at `size` x `size`, seamless when tiled; empty for an
 *  unknown name. The same name always gives the same pixels. */
TextureImage make_procedural_texture(std::string_view name, int size = 256);

}  // namespace lp::render
