// The demo product: a small window that shows the product's name, version and
// folder. Without a display it writes its name and version to standard output
// instead. When COPPERLEAF_DEMO_PRODUCT_RECORD names a file, each start appends
// its process id, program path and working folder to it, so demos and tests can
// see that the installer started it (and end it afterwards).
#include <gtk/gtk.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#ifndef PRODUCT_NAME
#error "PRODUCT_NAME must be defined by the build"
#endif
#ifndef PRODUCT_VERSION
#error "PRODUCT_VERSION must be defined by the build"
#endif

namespace {

// readlink adds no terminating NUL, so the string is built from the returned length. One byte of
// the buffer is held back, and an error gives an empty path.
std::string ownProgramPath() {
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return length > 0 ? std::string(buffer, static_cast<size_t>(length)) : std::string();
}

std::string currentFolder() {
    char buffer[PATH_MAX];
    // Empty when the working folder cannot be read, e.g. when its path does not fit the buffer.
    return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

void recordStart(const std::string& program) {
    // An unset or empty variable turns recording off. The file is opened for appending, so several
    // starts leave several pid/program/cwd blocks.
    const char* record = std::getenv("COPPERLEAF_DEMO_PRODUCT_RECORD");
    if (!record || !*record)
        return;
    FILE* file = std::fopen(record, "a");
    if (!file)
        return;
    std::fprintf(file, "pid=%d\nprogram=%s\ncwd=%s\n", static_cast<int>(::getpid()),
                 program.c_str(), currentFolder().c_str());
    std::fclose(file);
}

// The text is parsed as Pango markup, so callers pass plain text through escaped first.
GtkWidget* label(const std::string& markup) {
    GtkWidget* widget = gtk_label_new(nullptr);
    gtk_label_set_markup(GTK_LABEL(widget), markup.c_str());
    gtk_label_set_line_wrap(GTK_LABEL(widget), TRUE);
    return widget;
}

std::string escaped(const std::string& text) {
    // g_markup_escape_text returns a newly allocated string, which is freed once it has been
    // copied.
    gchar* escapedText = g_markup_escape_text(text.c_str(), -1);
    std::string result(escapedText);
    g_free(escapedText);
    return result;
}

void showWindow(const std::string& program) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), PRODUCT_NAME);
    gtk_window_set_default_size(GTK_WINDOW(window), 460, 220);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    // Closing the window, from the window manager or the Close button, destroys it and so ends
    // gtk_main.
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
    gtk_container_set_border_width(GTK_CONTAINER(box), 28);
    gtk_box_pack_start(GTK_BOX(box),
                       label("<span size='x-large' weight='bold'>" + escaped(PRODUCT_NAME) +
                             "</span>"),
                       FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), label("Version " + escaped(PRODUCT_VERSION)), FALSE, FALSE,
                       0);
    gtk_box_pack_start(GTK_BOX(box),
                       label("<small>Installed at " + escaped(program) + "</small>"), FALSE,
                       FALSE, 0);
    GtkWidget* close = gtk_button_new_with_label("Close");
    // The swapped connection passes the window, not the button, to gtk_widget_destroy.
    g_signal_connect_swapped(close, "clicked", G_CALLBACK(gtk_widget_destroy), window);
    gtk_box_pack_end(GTK_BOX(box), close, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(window), box);
    gtk_widget_show_all(window);
    // Blocks until the window is destroyed.
    gtk_main();
}

}  // namespace

int main(int argc, char** argv) {
    const std::string program = ownProgramPath();
    // --version is answered before recordStart, so version queries are not recorded as starts.
    if (argc == 2 && std::string(argv[1]) == "--version") {
        std::printf("%s %s\n", PRODUCT_NAME, PRODUCT_VERSION);
        return 0;
    }
    recordStart(program);
    // The start is recorded before the display check, so a run without a display is recorded too;
    // it then falls back to printing the version line.
    if (!gtk_init_check(&argc, &argv)) {
        std::printf("%s %s\n", PRODUCT_NAME, PRODUCT_VERSION);
        return 0;
    }
    showWindow(program);
    return 0;
}
