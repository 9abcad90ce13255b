#pragma once
// The WebGL 2 functions the shared renderers use (app/window/Gl.h), found by name: the
// browser's OpenGL ES 3.0 is linked in, so nothing is looked up at run time.
namespace lp::web {

void* glProc(const char* name);

} // namespace lp::web
