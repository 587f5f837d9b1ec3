// The browser build's <epoxy/gl.h>. A page has no GL library whose entry points need loading:
// emscripten links the GL calls straight to WebGL 2, which is always GLES 3.0. So this header
// gives the GLES 3.0 declarations and answers libepoxy's two questions for that context.
#pragma once

#include <GLES3/gl3.h>

#include <cstdio>

// WebGL is never desktop GL.
inline bool epoxy_is_desktop_gl() {
  return false;
}

// The context's version as libepoxy reports it (major * 10 + minor), read from GL_VERSION
// ("OpenGL ES 3.0 (WebGL 2.0 ...)"); 0 without a current context.
inline int epoxy_gl_version() {
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  int major = 0, minor = 0;
  if (!version || std::sscanf(version, "OpenGL ES %d.%d", &major, &minor) != 2) return 0;
  return major * 10 + minor;
}
