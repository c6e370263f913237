/*
 * Bridges one kit Window to a GTK toplevel. The constructor builds an undecorated window holding
 * one focusable drawing area and connects GTK signals to static handlers that turn GDK events into
 * calls on the kit window. Painting starts from the area's "draw" signal, goes into Window::paint,
 * and may then recompute the window shape from the painted pixels. bounds_, iconified_, enabled_
 * and alpha_ are state that the handlers and the public methods share. Key presses pass through a
 * GTK input-method context only while the focused control takes text, and the text it commits
 * arrives through onCommit.
 */
#include "uikit/gtk/GtkNativeWindow.h"

#include <cmath>

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include "uikit/Control.h"
#include "uikit/Window.h"

namespace uikit {
namespace {

GtkNativeWindow* self(gpointer p) {
    return static_cast<GtkNativeWindow*>(p);
}

// Uses floor rather than a plain cast so fractional negative coordinates round down: -0.5 becomes
// -1, where a cast would give 0.
Point pointOf(double x, double y) {
    return Point{static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y))};
}

// GDK numbers buttons 1 left, 2 middle and 3 right; any other number, such as a side button 8, is
// reported as Left.
MouseButton buttonOf(guint button) {
    return button == 3 ? MouseButton::Right : button == 2 ? MouseButton::Middle : MouseButton::Left;
}

// Only Shift, Control and Mod1 (Alt) are carried over; any other modifier bit in the state is
// dropped.
uint32_t modifiersOf(guint state) {
    uint32_t m = 0;
    if (state & GDK_SHIFT_MASK)
        m |= kShift;
    if (state & GDK_CONTROL_MASK)
        m |= kControl;
    if (state & GDK_MOD1_MASK)
        m |= kAlt;
    return m;
}

// Navigation and editing keys map to kit keys. Any other key gets a key only when Control is held
// with a letter; otherwise key stays at its default value, and plain typing reaches the kit as
// committed text from the input method instead.
KeyEvent keyOf(const GdkEventKey* e) {
    KeyEvent k;
    k.modifiers = modifiersOf(e->state);
    switch (e->keyval) {
        case GDK_KEY_Tab:
            k.key = Key::Tab;
            break;
        // With Shift held, GDK sends ISO_Left_Tab rather than Tab, so Shift is forced into the
        // modifiers to keep it a back-tab.
        case GDK_KEY_ISO_Left_Tab:
            k.key = Key::Tab;
            k.modifiers |= kShift;
            break;
        case GDK_KEY_Return:
        case GDK_KEY_KP_Enter:
            k.key = Key::Enter;
            break;
        case GDK_KEY_space:
            k.key = Key::Space;
            break;
        case GDK_KEY_Escape:
            k.key = Key::Escape;
            break;
        case GDK_KEY_Left:
            k.key = Key::Left;
            break;
        case GDK_KEY_Right:
            k.key = Key::Right;
            break;
        case GDK_KEY_Up:
            k.key = Key::Up;
            break;
        case GDK_KEY_Down:
            k.key = Key::Down;
            break;
        case GDK_KEY_Home:
            k.key = Key::Home;
            break;
        case GDK_KEY_End:
            k.key = Key::End;
            break;
        case GDK_KEY_Page_Up:
            k.key = Key::PageUp;
            break;
        case GDK_KEY_Page_Down:
            k.key = Key::PageDown;
            break;
        case GDK_KEY_BackSpace:
            k.key = Key::Backspace;
            break;
        case GDK_KEY_Delete:
            k.key = Key::Delete;
            break;
        default: {
            // Lowering first lets Ctrl+Shift+A pass the range test as well: the keyval for 'A'
            // becomes 'a', which is stored as the character.
            const guint32 c = gdk_keyval_to_unicode(gdk_keyval_to_lower(e->keyval));
            if ((k.modifiers & kControl) != 0 && c >= 'a' && c <= 'z') {
                k.key = Key::Character;
                k.character = c;
            }
        }
    }
    return k;
}

// These are names from the CSS cursor set that gdk_cursor_new_from_name takes; any other Cursor
// value falls back to "default".
const char* cursorName(Cursor c) {
    switch (c) {
        case Cursor::Hand:
            return "pointer";
        case Cursor::Text:
            return "text";
        default:
            return "default";
    }
}

}  // namespace

GtkNativeWindow::GtkNativeWindow(Window& window, const std::string& title, GtkWindow* owner)
    : kitWindow_(window) {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window_), title.c_str());
    gtk_window_set_decorated(GTK_WINDOW(window_), FALSE);
    if (owner != nullptr)
        gtk_window_set_transient_for(GTK_WINDOW(window_), owner);
    // bounds_ starts at the origin with the client size; a real position arrives only through
    // setBounds.
    const Size size = window.clientSize();
    bounds_ = Rect::fromSize(0, 0, size.width, size.height);
    gtk_window_set_default_size(GTK_WINDOW(window_), size.width, size.height);

    // Per-pixel alpha when the skin is transparent or has rounded corners and
    // a compositor can show it; otherwise the corners are cut with a shape.
    GdkScreen* screen = gtk_widget_get_screen(window_);
    GdkVisual* rgba = gdk_screen_get_rgba_visual(screen);
    const bool wantsAlpha = window.transparent() || window.roundCorner().width > 0;
    // Per-pixel alpha needs both an RGBA visual and a running compositor; without either, alpha_
    // stays false and applyShape or applyAlphaShape shapes the window instead.
    if (wantsAlpha && rgba != nullptr && gdk_screen_is_composited(screen)) {
        gtk_widget_set_visual(window_, rgba);
        alpha_ = true;
    }
    // App-paintable keeps GTK from drawing the theme background under what the kit paints.
    gtk_widget_set_app_paintable(window_, TRUE);

    area_ = gtk_drawing_area_new();
    // The area takes the keyboard focus, so key and focus events go to it rather than to the
    // toplevel.
    gtk_widget_set_can_focus(area_, TRUE);
    gtk_widget_add_events(area_, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK |
                                     GDK_BUTTON_RELEASE_MASK | GDK_LEAVE_NOTIFY_MASK |
                                     GDK_SCROLL_MASK | GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK |
                                     GDK_FOCUS_CHANGE_MASK);
    // Without has_tooltip, GTK never emits query-tooltip and onQueryTooltip would not run.
    gtk_widget_set_has_tooltip(area_, TRUE);
    gtk_container_add(GTK_CONTAINER(window_), area_);

    // The multicontext follows the user's chosen input method; this object holds its only
    // reference and drops it in the destructor.
    im_ = gtk_im_multicontext_new();
    g_signal_connect(im_, "commit", G_CALLBACK(onCommit), this);

    g_signal_connect(area_, "draw", G_CALLBACK(onDraw), this);
    g_signal_connect(area_, "button-press-event", G_CALLBACK(onButtonPress), this);
    g_signal_connect(area_, "button-release-event", G_CALLBACK(onButtonRelease), this);
    g_signal_connect(area_, "motion-notify-event", G_CALLBACK(onMotion), this);
    g_signal_connect(area_, "leave-notify-event", G_CALLBACK(onLeave), this);
    g_signal_connect(area_, "scroll-event", G_CALLBACK(onScroll), this);
    g_signal_connect(area_, "key-press-event", G_CALLBACK(onKeyPress), this);
    g_signal_connect(area_, "key-release-event", G_CALLBACK(onKeyRelease), this);
    g_signal_connect(area_, "focus-in-event", G_CALLBACK(onFocus), this);
    g_signal_connect(area_, "focus-out-event", G_CALLBACK(onFocus), this);
    g_signal_connect(area_, "query-tooltip", G_CALLBACK(onQueryTooltip), this);
    g_signal_connect(window_, "delete-event", G_CALLBACK(onDelete), this);
    g_signal_connect(window_, "configure-event", G_CALLBACK(onConfigure), this);
    g_signal_connect(window_, "window-state-event", G_CALLBACK(onWindowState), this);
    // Realizing creates the GDK windows, so area_ already has one to hand to the input method as
    // its client window on the next line.
    gtk_widget_realize(window_);
    gtk_im_context_set_client_window(im_, gtk_widget_get_window(area_));
    applyShape();
}

GtkNativeWindow::~GtkNativeWindow() {
    // Handlers are disconnected first so that no signal emitted while the widgets are torn down
    // can call back into this object.
    g_signal_handlers_disconnect_by_data(im_, this);
    g_signal_handlers_disconnect_by_data(area_, this);
    g_signal_handlers_disconnect_by_data(window_, this);
    gtk_im_context_set_client_window(im_, nullptr);
    g_object_unref(im_);
    gtk_widget_destroy(window_);
    if (alphaShape_ != nullptr)
        cairo_region_destroy(alphaShape_);
}

// While hidden, the cached rectangle is returned as is; once visible, the position comes from GTK,
// and the size from the cache, which configure events keep current.
Rect GtkNativeWindow::bounds() const {
    if (!gtk_widget_get_visible(window_))
        return bounds_;
    gint x = 0;
    gint y = 0;
    gtk_window_get_position(GTK_WINDOW(window_), &x, &y);
    return Rect::fromSize(x, y, bounds_.width(), bounds_.height());
}

// The window is always moved, but it is resized and its corner shape rebuilt only when the size
// changed.
void GtkNativeWindow::setBounds(const Rect& b) {
    const bool resized = b.width() != bounds_.width() || b.height() != bounds_.height();
    bounds_ = b;
    gtk_window_move(GTK_WINDOW(window_), b.left, b.top);
    if (resized) {
        gtk_window_resize(GTK_WINDOW(window_), b.width(), b.height());
        applyShape();
    }
}

// Builds the shape one pixel row at a time. For a 4x4 corner on a window 20 high, row 0 gets dy
// 3.5, and inset = ceil(4 - 4*sqrt(1 - 0.875^2)) = ceil(2.06) = 3; row 3 gets dy 0.5 and inset 1;
// rows 4 to 15 get no inset. Bottom rows mirror the top ones, so row 19 also gets dy 3.5.
void GtkNativeWindow::applyShape() {
    const Size corner = kitWindow_.roundCorner();
    if (alpha_ || kitWindow_.transparent() || corner.width <= 0 || corner.height <= 0)
        return;  // a transparent skin is shaped from its pixels instead
    // Without a compositor: cut the rounded corners out of the window shape.
    const int w = bounds_.width();
    const int h = bounds_.height();
    const double rx = corner.width;
    const double ry = corner.height;
    cairo_region_t* region = cairo_region_create();
    for (int y = 0; y < h; ++y) {
        int inset = 0;
        // dy is the distance from the row's centre to the ellipse centre of its corner; -1 marks
        // middle rows, which get no inset.
        const double dy = y < ry ? ry - y - 0.5 : y >= h - ry ? y - (h - ry) + 0.5 : -1;
        if (dy >= 0)
            inset = static_cast<int>(
                std::ceil(rx - rx * std::sqrt(std::max(0.0, 1 - (dy / ry) * (dy / ry)))));
        // The max keeps the width at zero or above when the corners together are wider than the
        // window.
        cairo_rectangle_int_t row{inset, y, std::max(0, w - 2 * inset), 1};
        cairo_region_union_rectangle(region, &row);
    }
    gtk_widget_shape_combine_region(window_, region);
    cairo_region_destroy(region);
}

// Without a compositor a transparent skin would show as an opaque square:
// the window is cut to the pixels the skin paints more than half opaque. The
// shape follows the picture (an animation may reach beyond its first frame),
// so it is worked out again after every paint and sent when it changed.
void GtkNativeWindow::applyAlphaShape() {
    if (alpha_ || !kitWindow_.transparent())
        return;
    const Size size = kitWindow_.clientSize();
    // Paints the whole client area into an offscreen ARGB surface, separate from the on-screen
    // paint, to read its coverage.
    cairo_surface_t* pixels =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height);
    cairo_t* cr = cairo_create(pixels);
    shapePass_ = true;  // the kit then leaves what the skin does not paint clear
    kitWindow_.paint(cr, Rect::fromSize(0, 0, size.width, size.height));
    shapePass_ = false;
    cairo_destroy(cr);
    cairo_region_t* region = gdk_cairo_region_create_from_surface(pixels);
    cairo_surface_destroy(pixels);
    // An unchanged shape is not sent again. When it has changed, alphaShape_ takes ownership of
    // the new region and frees the old one.
    if (alphaShape_ != nullptr && cairo_region_equal(alphaShape_, region)) {
        cairo_region_destroy(region);
        return;
    }
    gtk_widget_shape_combine_region(window_, region);
    if (alphaShape_ != nullptr)
        cairo_region_destroy(alphaShape_);
    alphaShape_ = region;
}

void GtkNativeWindow::show(bool takeFocus) {
    // The shape is set before the window is mapped, so even its first frame appears already cut.
    applyAlphaShape();
    gtk_window_set_focus_on_map(GTK_WINDOW(window_), takeFocus);
    gtk_widget_show_all(window_);
    // The move is repeated after mapping so the window ends up at bounds_, not wherever it was
    // placed when it was mapped.
    gtk_window_move(GTK_WINDOW(window_), bounds_.left, bounds_.top);
    if (takeFocus) {
        gtk_window_present(GTK_WINDOW(window_));
        gtk_widget_grab_focus(area_);
    }
}

void GtkNativeWindow::hide() {
    gtk_widget_hide(window_);
}

void GtkNativeWindow::minimize() {
    gtk_window_iconify(GTK_WINDOW(window_));
    // iconified_ is set at once, without waiting for the window-state event, so isVisible turns
    // false straight away.
    iconified_ = true;
}

void GtkNativeWindow::restore() {
    gtk_window_deiconify(GTK_WINDOW(window_));
    iconified_ = false;
    gtk_widget_show_all(window_);
    gtk_window_present(GTK_WINDOW(window_));
}

// Window managers refuse to move the focus without a user-time stamp newer
// than the user's last input; the X server's current time is such a stamp.
void GtkNativeWindow::raise() {
    gtk_window_deiconify(GTK_WINDOW(window_));
    iconified_ = false;
    gtk_widget_show_all(window_);
    // GDK_CURRENT_TIME stays as the stamp on backends other than X11.
    guint32 time = GDK_CURRENT_TIME;
#ifdef GDK_WINDOWING_X11
    GdkWindow* gdkWindow = gtk_widget_get_window(window_);
    if (gdkWindow != nullptr && GDK_IS_X11_WINDOW(gdkWindow))
        time = gdk_x11_get_server_time(gdkWindow);
#endif
    gtk_window_present_with_time(GTK_WINDOW(window_), time);
    gtk_widget_grab_focus(area_);
}

bool GtkNativeWindow::isVisible() const {
    // A minimized window counts as not visible, although GTK still reports the widget as visible.
    return gtk_widget_get_visible(window_) && !iconified_;
}

void GtkNativeWindow::setEnabled(bool enabled) {
    // enabled_ also gates close requests in onDelete and in onKeyPress for Alt+F4; an insensitive
    // area receives no input events.
    enabled_ = enabled;
    gtk_widget_set_sensitive(area_, enabled);
}

// This only queues a redraw; the kit paints later, in onDraw.
void GtkNativeWindow::invalidate(const Rect& area) {
    gtk_widget_queue_draw_area(area_, area.left, area.top, area.width(), area.height());
}

void GtkNativeWindow::beginDrag(Point) {}

void GtkNativeWindow::setCursor(Cursor cursor) {
    // Asking for the current cursor again returns early, so no new GdkCursor is made on each mouse
    // move.
    if (cursor == cursor_)
        return;
    cursor_ = cursor;
    GdkWindow* w = gtk_widget_get_window(area_);
    if (w == nullptr)
        return;
    GdkCursor* c = gdk_cursor_new_from_name(gdk_window_get_display(w), cursorName(cursor));
    gdk_window_set_cursor(w, c);
    if (c != nullptr)
        g_object_unref(c);
}

double GtkNativeWindow::scale() const {
    // GTK's scale factor is an integer, so this returns whole numbers such as 1 or 2.
    return gtk_widget_get_scale_factor(window_);
}

void GtkNativeWindow::setIcon(cairo_surface_t* image) {
    // Copies the whole image into a pixbuf. The window keeps its own reference, so this one is
    // dropped after setting it.
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_surface(
        image, 0, 0, cairo_image_surface_get_width(image), cairo_image_surface_get_height(image));
    if (pixbuf == nullptr)
        return;
    gtk_window_set_icon(GTK_WINDOW(window_), pixbuf);
    g_object_unref(pixbuf);
}

gboolean GtkNativeWindow::onDraw(GtkWidget*, cairo_t* cr, gpointer p) {
    GdkRectangle clip;
    // An empty clip means nothing needs painting; returning TRUE still stops further draw
    // handlers.
    if (!gdk_cairo_get_clip_rectangle(cr, &clip))
        return TRUE;
    self(p)->kitWindow_.paint(cr, Rect::fromSize(clip.x, clip.y, clip.width, clip.height));
    // The shape is recomputed after each paint because the picture, and so the painted area, can
    // change between frames.
    self(p)->applyAlphaShape();
    return TRUE;
}

gboolean GtkNativeWindow::onButtonPress(GtkWidget*, GdkEventButton* e, gpointer p) {
    if (e->type != GDK_BUTTON_PRESS)
        return TRUE;  // double and triple clicks arrive as extra presses too
    GtkNativeWindow* s = self(p);
    gtk_widget_grab_focus(s->area_);
    const PressResult r = s->kitWindow_.handleMouseDown(pointOf(e->x, e->y), buttonOf(e->button));
    // A press on a drag area hands the move to the window manager, using the root coordinates and
    // the event time of the press.
    if (r == PressResult::StartDrag) {
        gtk_window_begin_move_drag(GTK_WINDOW(s->window_), static_cast<gint>(e->button),
                                   static_cast<gint>(e->x_root), static_cast<gint>(e->y_root),
                                   e->time);
    }
    return TRUE;
}

gboolean GtkNativeWindow::onButtonRelease(GtkWidget*, GdkEventButton* e, gpointer p) {
    self(p)->kitWindow_.handleMouseUp(pointOf(e->x, e->y), buttonOf(e->button));
    return TRUE;
}

gboolean GtkNativeWindow::onMotion(GtkWidget*, GdkEventMotion* e, gpointer p) {
    self(p)->kitWindow_.handleMouseMove(pointOf(e->x, e->y));
    return TRUE;
}

gboolean GtkNativeWindow::onLeave(GtkWidget*, GdkEventCrossing*, gpointer p) {
    self(p)->kitWindow_.handleMouseLeave();
    return TRUE;
}

gboolean GtkNativeWindow::onScroll(GtkWidget*, GdkEventScroll* e, gpointer p) {
    // Only the discrete up and down directions count, as one notch each; smooth and horizontal
    // scrolling are ignored.
    int notches = 0;
    if (e->direction == GDK_SCROLL_UP)
        notches = -1;
    else if (e->direction == GDK_SCROLL_DOWN)
        notches = 1;
    if (notches != 0)
        self(p)->kitWindow_.handleWheel(pointOf(e->x, e->y), notches);
    return TRUE;
}

gboolean GtkNativeWindow::onKeyPress(GtkWidget*, GdkEventKey* e, gpointer p) {
    GtkNativeWindow* s = self(p);
    // Alt+F4 reaches the window only when no window manager takes it (a bare
    // X server): it is still the user's close request.
    if (e->keyval == GDK_KEY_F4 && (e->state & GDK_MOD1_MASK) != 0) {
        if (s->enabled_)
            s->kitWindow_.handleCloseRequest();
        return TRUE;
    }
    const KeyEvent key = keyOf(e);
    // Text goes through the input method only when the focus takes text, so
    // Space still clicks a focused button.
    const bool editing = s->kitWindow_.wantsTextInput();
    // The candidate location is given in area coordinates, taken from the focused control's pos.
    if (editing) {
        // Candidate windows of the input method open under the field.
        const Rect& r = s->kitWindow_.focusedControl()->pos();
        GdkRectangle where{r.left, r.top, r.width(), r.height()};
        gtk_im_context_set_cursor_location(s->im_, &where);
    }
    // Tab, Enter and Escape skip the input method so they keep their navigation and confirm
    // meaning; a key the input method consumes is not passed on as a key event.
    if (editing && key.key != Key::Tab && key.key != Key::Enter && key.key != Key::Escape &&
        gtk_im_context_filter_keypress(s->im_, e))
        return TRUE;
    s->kitWindow_.handleKey(key);
    return TRUE;
}

gboolean GtkNativeWindow::onKeyRelease(GtkWidget*, GdkEventKey* e, gpointer p) {
    GtkNativeWindow* s = self(p);
    // Releases go to the input method only while editing, to match the presses it was given; at
    // other times they are dropped.
    if (s->kitWindow_.wantsTextInput())
        gtk_im_context_filter_keypress(s->im_, e);
    return TRUE;
}

gboolean GtkNativeWindow::onFocus(GtkWidget*, GdkEventFocus* e, gpointer p) {
    GtkNativeWindow* s = self(p);
    if (e->in)
        gtk_im_context_focus_in(s->im_);
    else
        gtk_im_context_focus_out(s->im_);
    // Returning FALSE lets GTK carry on with its own focus handling after the input method has
    // been told.
    return FALSE;
}

gboolean GtkNativeWindow::onDelete(GtkWidget*, GdkEvent*, gpointer p) {
    if (self(p)->enabled_)  // a window under a modal dialog ignores the request
        self(p)->kitWindow_.handleCloseRequest();
    return TRUE;  // the window's code decides; the kit destroys the GTK window
}

gboolean GtkNativeWindow::onConfigure(GtkWidget*, GdkEventConfigure* e, gpointer p) {
    GtkNativeWindow* s = self(p);
    // Keeps left and top and takes only the new size; bounds() reads the position from GTK itself.
    s->bounds_.right = s->bounds_.left + e->width;
    s->bounds_.bottom = s->bounds_.top + e->height;
    s->kitWindow_.handleResized(Size{e->width, e->height});
    return FALSE;
}

gboolean GtkNativeWindow::onWindowState(GtkWidget*, GdkEventWindowState* e, gpointer p) {
    // Tracks minimizing and restoring done by the window manager as well as by minimize() and
    // restore().
    self(p)->iconified_ = (e->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
    return FALSE;
}

gboolean GtkNativeWindow::onQueryTooltip(GtkWidget*, gint x, gint y, gboolean, GtkTooltip* tip,
                                         gpointer p) {
    const std::string text = self(p)->kitWindow_.tooltipAt(Point{x, y});
    // An empty string means the point has no tooltip, and returning FALSE shows none.
    if (text.empty())
        return FALSE;
    gtk_tooltip_set_text(tip, text.c_str());
    return TRUE;
}

void GtkNativeWindow::onCommit(GtkIMContext*, const gchar* text, gpointer p) {
    // The input method commits text in UTF-8, either one character or a whole composed string.
    self(p)->kitWindow_.handleTextInput(text);
}

}  // namespace uikit
