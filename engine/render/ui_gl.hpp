#pragma once
// Sends the UI's draw lists to OpenGL with two small programs: one for text, which reads the font atlas,
// and one for plain shapes (panels, buttons, fills), which reads nothing. On a software rasteriser a
// texture read on every UI pixel costs more than the rest of the pixel, and most UI pixels are shapes.

#include <epoxy/gl.h>
#include <imgui.h>

#include <cstdint>

namespace lp::render {

/** The texture id the UI gives its plain shapes: they are drawn in their vertex colours alone. */
inline const ImTextureID k_plain_shapes = reinterpret_cast<ImTextureID>(~std::uintptr_t{0});

class UiGl {
 public:
  UiGl();
  ~UiGl();
  UiGl(const UiGl&) = delete;
  UiGl& operator=(const UiGl&) = delete;

  /** Draws `data` over the bound framebuffer of `width` x `height` pixels, blended, clipped to each
   *  command's rectangle. Leaves blending, the scissor test and the programs switched off. */
  void draw(const ImDrawData& data, int width, int height);

 private:
  GLuint m_textured = 0, m_plain = 0;
  GLuint m_vao = 0, m_vbo = 0, m_ebo = 0;
};

}  // namespace lp::render
