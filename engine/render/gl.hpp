#pragma once
// Small helpers over OpenGL 3.3 core through epoxy: shader programs that name what failed to compile.

#include <epoxy/gl.h>

#include <string>

namespace lp::render {

/** Compiles and links a program; throws std::runtime_error with `name` and the driver's log on failure. */
GLuint make_program(const char* name, const char* vertex_source, const char* fragment_source);

/** The location of a uniform (-1 when the driver dropped it, which glUniform ignores). */
inline GLint uniform(GLuint program, const char* name) { return glGetUniformLocation(program, name); }

}  // namespace lp::render
