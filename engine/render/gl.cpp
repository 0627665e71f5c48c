/*
 * Builds a program in checked steps: each stage is compiled, then both are linked. A failure at
 * any step deletes the GL objects made so far and throws with the driver's log, so the caller owns
 * only a returned program.
 */
#include "engine/render/gl.hpp"

#include <stdexcept>
#include <vector>

namespace lp::render {

namespace {

std::string info_log(GLuint object, bool program) {
  GLint length = 0;
  if (program) glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  else glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  // The reported length includes the terminating null and is 0 without a log; the single zeroed
  // char then reads as an empty string.
  std::vector<char> text(static_cast<std::size_t>(length > 0 ? length : 1));
  if (program) glGetProgramInfoLog(object, static_cast<GLsizei>(text.size()), nullptr, text.data());
  else glGetShaderInfoLog(object, static_cast<GLsizei>(text.size()), nullptr, text.data());
  return text.data();
}

GLuint compile(const char* name, GLenum type, const char* source) {
  const GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    // The log goes with the shader, so it is copied out before the delete.
    const std::string log = info_log(shader, false);
    glDeleteShader(shader);
    throw std::runtime_error(std::string("shader '") + name + "' (" +
                             (type == GL_VERTEX_SHADER ? "vertex" : "fragment") + ") does not compile: " + log);
  }
  return shader;
}

}  // namespace

GLuint make_program(const char* name, const char* vertex_source, const char* fragment_source) {
  const GLuint vs = compile(name, GL_VERTEX_SHADER, vertex_source);
  GLuint fs = 0;
  try {
    fs = compile(name, GL_FRAGMENT_SHADER, fragment_source);
  } catch (...) {
    glDeleteShader(vs);
    throw;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // Attached shaders are only marked here and freed with the program, which covers both outcomes
  // of the link.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    const std::string log = info_log(program, true);
    glDeleteProgram(program);
    throw std::runtime_error(std::string("shader '") + name + "' does not link: " + log);
  }
  return program;
}

}  // namespace lp::render
