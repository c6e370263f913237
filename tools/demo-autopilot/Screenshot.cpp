// copperleaf-screenshot OUTPUT.png [X Y WIDTH HEIGHT]
// Saves the X display's root window (or the given part of it) as a PNG. The
// demo's autopilot uses it under Xvfb, where no screenshot program may exist.
#include <gdk/gdk.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 2 && argc != 6) {
        std::fprintf(stderr, "usage: %s OUTPUT.png [X Y WIDTH HEIGHT]\n", argv[0]);
        return 2;
    }
    if (!gdk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "%s: no X display\n", argv[0]);
        return 1;
    }
    GdkWindow* root = gdk_get_default_root_window();
    int x = 0;
    int y = 0;
    int width = gdk_window_get_width(root);
    int height = gdk_window_get_height(root);
    if (argc == 6) {
        x = std::atoi(argv[2]);
        y = std::atoi(argv[3]);
        width = std::atoi(argv[4]);
        height = std::atoi(argv[5]);
    }
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(root, x, y, width, height);
    if (!pixbuf) {
        std::fprintf(stderr, "%s: cannot read the screen\n", argv[0]);
        return 1;
    }
    GError* error = nullptr;
    const bool saved = gdk_pixbuf_save(pixbuf, argv[1], "png", &error, nullptr);
    g_object_unref(pixbuf);
    if (!saved) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error ? error->message : "cannot save");
        g_clear_error(&error);
        return 1;
    }
    return 0;
}
