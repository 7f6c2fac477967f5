// window_geometry.cpp - prints where an X window is on the screen, its
// inside and its window manager's frame, for the shell to eval:
//   X=.. Y=.. WIDTH=.. HEIGHT=.. FRAME_X=.. FRAME_Y=.. FRAME_WIDTH=.. FRAME_HEIGHT=..
// xdotool's getwindowgeometry counts a reparented window's place in its
// frame twice, so its X and Y are off under a window manager.
//
//   window_geometry WINDOW_ID

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace {

struct Rectangle {
    int x, y;
    unsigned width, height;
};

// The window's rectangle in root coordinates, with or without its X border.
bool on_root(Display* display, Window window, bool with_border, Rectangle& rectangle) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return false;
    int border = with_border ? attributes.border_width : 0;
    Window child;
    XTranslateCoordinates(display, window, attributes.root, -border, -border, &rectangle.x, &rectangle.y,
                          &child);
    rectangle.width = unsigned(attributes.width + 2 * border);
    rectangle.height = unsigned(attributes.height + 2 * border);
    return true;
}

// The window's ancestor that is a child of the root: the frame, or the
// window itself where no window manager put it in one.
Window top_level(Display* display, Window window) {
    for (;;) {
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, window, &root, &parent, &children, &count)) return window;
        if (children) XFree(children);
        if (parent == root || parent == 0) return window;
        window = parent;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: window_geometry WINDOW_ID\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "window_geometry: no display\n");
        return 1;
    }
    Window window = std::strtoul(argv[1], nullptr, 0);
    Rectangle inside{}, frame{};
    bool found = on_root(display, window, false, inside) &&
                 on_root(display, top_level(display, window), true, frame);
    XCloseDisplay(display);
    if (!found) {
        std::fprintf(stderr, "window_geometry: no window %s\n", argv[1]);
        return 1;
    }
    std::printf("X=%d Y=%d WIDTH=%u HEIGHT=%u FRAME_X=%d FRAME_Y=%d FRAME_WIDTH=%u FRAME_HEIGHT=%u\n", inside.x,
                inside.y, inside.width, inside.height, frame.x, frame.y, frame.width, frame.height);
    return 0;
}
