/* Forced into every source file of raylib's web build (install-deps.sh).
 * raylib's web platform calls two functions of GLFW 3.3 that emscripten's
 * GLFW, 3.2.1, lacks. Both only serve window states the game never asks for
 * (a resizable canvas, high-DPI scaling), so here they do nothing. */
#ifndef GRIDCASTER_RAYLIB_WEB_GLFW_H
#define GRIDCASTER_RAYLIB_WEB_GLFW_H

typedef struct GLFWwindow GLFWwindow;
typedef void (*GLFWwindowcontentscalefun)(GLFWwindow *window, float xscale, float yscale);

static inline void glfwSetWindowAttrib(GLFWwindow *window, int attrib, int value) {
    (void)window;
    (void)attrib;
    (void)value;
}

static inline GLFWwindowcontentscalefun glfwSetWindowContentScaleCallback(GLFWwindow *window,
                                                                          GLFWwindowcontentscalefun callback) {
    (void)window;
    (void)callback;
    return 0;
}

#endif
