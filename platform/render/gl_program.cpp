/*
 * Builds a GL program from two shader sources, putting the header that suits the current context
 * before each. A failure at any stage frees the GL objects made so far and throws with the
 * driver's log, so a constructed program is a linked one.
 */
#include "platform/render/gl_program.h"

#include <string>

namespace engine {

namespace {

GLuint Compile(const char* name, GLenum stage, const char* source) {
  const GLuint shader = glCreateShader(stage);
  // The header goes first because GLSL wants #version ahead of all other code.
  const char* parts[] = {ShaderHeader(), source};
  glShaderSource(shader, 2, parts, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return shader;
  char log[2048] = {};
  glGetShaderInfoLog(shader, sizeof log, nullptr, log);
  glDeleteShader(shader);
  throw RenderError(std::string("the ") + name +
                    (stage == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                    " shader does not compile: " + log);
}

}  // namespace

const char* ShaderHeader() {
  // Phones and browsers speak GLES; its vertex stage needs highp or vertices wobble.
  return epoxy_is_desktop_gl() ? "#version 330 core\n"
                               : "#version 300 es\nprecision highp float;\nprecision highp int;\n";
}

GlProgram::GlProgram(const char* name, const char* vertexSource, const char* fragmentSource) {
  const GLuint vertex = Compile(name, GL_VERTEX_SHADER, vertexSource);
  GLuint fragment = 0;
  try {
    fragment = Compile(name, GL_FRAGMENT_SHADER, fragmentSource);
  } catch (...) {
    // A constructor that throws never reaches its destructor, so the vertex shader has to be freed
    // here.
    glDeleteShader(vertex);
    throw;
  }
  id_ = glCreateProgram();
  glAttachShader(id_, vertex);
  glAttachShader(id_, fragment);
  glLinkProgram(id_);
  // GL only marks attached shaders for deletion; they go when the program does.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = GL_FALSE;
  glGetProgramiv(id_, GL_LINK_STATUS, &ok);
  if (ok == GL_TRUE) return;
  char log[2048] = {};
  glGetProgramInfoLog(id_, sizeof log, nullptr, log);
  glDeleteProgram(id_);
  throw RenderError(std::string("the ") + name + " shaders do not link: " + log);
}

GlProgram::~GlProgram() {
  glDeleteProgram(id_);
}

}  // namespace engine
