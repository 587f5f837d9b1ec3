// Small pieces of GL shared by the passes: the error type, and shader programs compiled for the
// context at hand (GLSL 3.30 core on desktop GL, GLSL ES 3.00 with highp on GLES and WebGL 2).
#pragma once

#include <epoxy/gl.h>

#include <stdexcept>
#include <string>

namespace engine {

// A renderer that cannot start: no usable GL context, a shader that does not build, no font.
class RenderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class GlProgram {
 public:
  // Compiles and links the two stages, each given without its #version line; throws RenderError
  // with the compiler's log.
  GlProgram(const char* name, const char* vertexSource, const char* fragmentSource);
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  GLuint Id() const { return id_; }
  GLint Uniform(const char* name) const { return glGetUniformLocation(id_, name); }

 private:
  GLuint id_ = 0;
};

// "#version 330 core" or "#version 300 es" with highp defaults, for the current context.
const char* ShaderHeader();

}  // namespace engine
