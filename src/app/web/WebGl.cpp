/*
 * Finds a GL function by comparing the name with the entries of LP_GL_FUNCTIONS one by one; an
 * unknown name gives null.
 */
#include "app/web/WebGl.h"

#include <GLES3/gl3.h>

#include <cstring>

#include "app/window/Gl.h"

namespace lp::web {

void* glProc(const char* name) {
#define LP_WEB_GL_PROC(ret, fn, params)                                                                      \
    if (std::strcmp(name, "gl" #fn) == 0) return reinterpret_cast<void*>(&gl##fn);
    LP_GL_FUNCTIONS(LP_WEB_GL_PROC)
#undef LP_WEB_GL_PROC
    return nullptr;
}

} // namespace lp::web
