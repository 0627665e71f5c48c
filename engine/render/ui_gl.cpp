/*
 * Draws ImGui's lists with one vertex layout and two programs built in the constructor. draw sets
 * the blend, scissor and projection state once, then streams each list's vertices and indices into
 * the same two buffers and issues one indexed draw per visible command, clipped to its rectangle.
 * Construction, drawing and destruction all need the OpenGL context current.
 */
#include "engine/render/ui_gl.hpp"

#include <cstddef>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/gl.hpp"

namespace lp::render {

namespace {

const char* k_ui_vs = R"(#version 330 core
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 u_projection;
out vec2 v_uv;
out vec4 v_color;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = u_projection * vec4(a_position, 0.0, 1.0);
}
)";

const char* k_ui_textured_fs = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
out vec4 out_color;
void main() { out_color = v_color * texture(u_texture, v_uv); }
)";

// Declares v_uv though it reads only the colour, as both programs share the vertex shader.
const char* k_ui_plain_fs = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
out vec4 out_color;
void main() { out_color = v_color; }
)";

}  // namespace

UiGl::UiGl() {
  m_textured = make_program("ui text", k_ui_vs, k_ui_textured_fs);
  // A constructor that throws never gets its destructor run, so the first program has to be
  // deleted here before the error goes on.
  try {
    m_plain = make_program("ui shapes", k_ui_vs, k_ui_plain_fs);
  } catch (...) {
    glDeleteProgram(m_textured);
    throw;
  }
  glGenVertexArrays(1, &m_vao);
  glGenBuffers(1, &m_vbo);
  glGenBuffers(1, &m_ebo);
  glBindVertexArray(m_vao);
  glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
  // This binding is recorded in the vertex array, so it must come after glBindVertexArray and stay
  // in place until the array is unbound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ebo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                        reinterpret_cast<void*>(offsetof(ImDrawVert, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                        reinterpret_cast<void*>(offsetof(ImDrawVert, uv)));
  glEnableVertexAttribArray(2);
  // GL_TRUE scales the four colour bytes from 0..255 to 0..1, so the shader gets 255 as 1.0.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert),
                        reinterpret_cast<void*>(offsetof(ImDrawVert, col)));
  glBindVertexArray(0);
}

UiGl::~UiGl() {
  glDeleteBuffers(1, &m_vbo);
  glDeleteBuffers(1, &m_ebo);
  glDeleteVertexArrays(1, &m_vao);
  glDeleteProgram(m_textured);
  glDeleteProgram(m_plain);
}

void UiGl::draw(const ImDrawData& data, int width, int height) {
  // A zero display size would also make the projection divide by zero.
  if (width <= 0 || height <= 0 || data.DisplaySize.x <= 0 || data.DisplaySize.y <= 0) return;
  glViewport(0, 0, width, height);
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  // Alpha has its own factors so that coverage accumulates: 0.5 over 0.5 leaves 0.5 + 0.5 * 0.5 =
  // 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_SCISSOR_TEST);

  const ImVec2 origin = data.DisplayPos;
  // Bottom and top are passed swapped because UI coordinates grow downwards while clip space grows
  // upwards.
  const glm::mat4 projection =
      glm::ortho(origin.x, origin.x + data.DisplaySize.x, origin.y + data.DisplaySize.y, origin.y);
  // Uniform values belong to a program, so each one needs its own copy of the projection.
  for (const GLuint program : {m_textured, m_plain}) {
    glUseProgram(program);
    glUniformMatrix4fv(uniform(program, "u_projection"), 1, GL_FALSE, glm::value_ptr(projection));
  }
  glUseProgram(m_textured);
  glUniform1i(uniform(m_textured, "u_texture"), 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(m_vao);
  glBindBuffer(GL_ARRAY_BUFFER, m_vbo);  // the element buffer goes with the vertex array, this one does not
  const ImVec2 scale = data.FramebufferScale;
  constexpr GLenum index_type = sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;

  for (int n = 0; n < data.CmdListsCount; ++n) {
    const ImDrawList& list = *data.CmdLists[n];
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.VtxBuffer.Size) * sizeof(ImDrawVert),
                 list.VtxBuffer.Data, GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.IdxBuffer.Size) * sizeof(ImDrawIdx),
                 list.IdxBuffer.Data, GL_STREAM_DRAW);
    GLuint current = m_textured;
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
      if (cmd.UserCallback) {
        // ImDrawCallback_ResetRenderState is a marker value, not a function, and must not be
        // called. Real callbacks have to leave the vertex array, array buffer and blending as they
        // found them, since the loop doesn't set these again.
        if (cmd.UserCallback != ImDrawCallback_ResetRenderState) cmd.UserCallback(&list, &cmd);
        continue;
      }
      // Clip rectangles are in display coordinates; this moves them to the origin and scales them
      // to framebuffer pixels. Empty ones are dropped below, which also keeps negative sizes from
      // glScissor.
      const float x0 = (cmd.ClipRect.x - origin.x) * scale.x, y0 = (cmd.ClipRect.y - origin.y) * scale.y;
      const float x1 = (cmd.ClipRect.z - origin.x) * scale.x, y1 = (cmd.ClipRect.w - origin.y) * scale.y;
      if (x1 <= x0 || y1 <= y0 || cmd.ElemCount == 0) continue;
      // glScissor counts from the bottom edge: with a height of 600, a clip from y 100 to 150
      // starts at 450 and is 50 high.
      glScissor(static_cast<GLint>(x0), static_cast<GLint>(static_cast<float>(height) - y1),
                static_cast<GLsizei>(x1 - x0), static_cast<GLsizei>(y1 - y0));
      const bool plain = cmd.GetTexID() == k_plain_shapes;
      const GLuint program = plain ? m_plain : m_textured;
      if (program != current) {
        glUseProgram(program);
        current = program;
      }
      // The plain-shapes id has all bits set and names no texture, so it is never bound.
      if (!plain) glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(cmd.GetTexID())));
      // Indices count from the command's VtxOffset, which lets 16-bit indices reach past vertex
      // 65535 in a long list.
      glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount), index_type,
                               reinterpret_cast<void*>(cmd.IdxOffset * sizeof(ImDrawIdx)),
                               static_cast<GLint>(cmd.VtxOffset));
    }
  }
  // Depth testing and face culling stay off, and the viewport and blend function stay changed, so
  // later drawing must set what it needs.
  glBindVertexArray(0);
  glUseProgram(0);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
}

}  // namespace lp::render
