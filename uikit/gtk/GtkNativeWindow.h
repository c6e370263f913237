// One kit window shown as a GTK window (internal to the GTK host).
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "uikit/Host.h"

namespace uikit {

class Window;

// Owns the GTK toplevel, its drawing area and its input-method context, all created in the
// constructor and released in the destructor. It holds the kit Window by reference without owning
// it, so it must be destroyed before that Window, since every signal handler calls into it.
class GtkNativeWindow : public NativeWindow {
  public:
    // `owner` (may be null) is the GTK window this one stays above.
    GtkNativeWindow(Window& window, const std::string& title, GtkWindow* owner);
    ~GtkNativeWindow() override;

    Rect bounds() const override;
    void setBounds(const Rect& bounds) override;
    void show(bool takeFocus) override;
    void hide() override;
    void minimize() override;
    void restore() override;
    void raise() override;
    bool isVisible() const override;
    void setEnabled(bool enabled) override;
    bool isEnabled() const override { return enabled_; }
    void invalidate(const Rect& area) override;
    void beginDrag(Point p) override;
    void setCursor(Cursor cursor) override;
    double scale() const override;
    void setIcon(cairo_surface_t* image) override;
    // True also while the window paints for its shape (see applyAlphaShape).
    bool hasAlpha() const override { return alpha_ || shapePass_; }

    // The host uses this to set the GTK owner of new windows and the parent of the dialogs it
    // opens.
    GtkWindow* gtkWindow() const { return GTK_WINDOW(window_); }

  private:
    static gboolean onDraw(GtkWidget*, cairo_t* cr, gpointer self);
    static gboolean onButtonPress(GtkWidget*, GdkEventButton* e, gpointer self);
    static gboolean onButtonRelease(GtkWidget*, GdkEventButton* e, gpointer self);
    static gboolean onMotion(GtkWidget*, GdkEventMotion* e, gpointer self);
    static gboolean onLeave(GtkWidget*, GdkEventCrossing*, gpointer self);
    static gboolean onScroll(GtkWidget*, GdkEventScroll* e, gpointer self);
    static gboolean onKeyPress(GtkWidget*, GdkEventKey* e, gpointer self);
    static gboolean onKeyRelease(GtkWidget*, GdkEventKey* e, gpointer self);
    static gboolean onFocus(GtkWidget*, GdkEventFocus* e, gpointer self);
    static gboolean onDelete(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean onConfigure(GtkWidget*, GdkEventConfigure* e, gpointer self);
    static gboolean onWindowState(GtkWidget*, GdkEventWindowState* e, gpointer self);
    static gboolean onQueryTooltip(GtkWidget*, gint x, gint y, gboolean, GtkTooltip* tip,
                                   gpointer self);
    static void onCommit(GtkIMContext*, const gchar* text, gpointer self);
    void applyShape();
    void applyAlphaShape();

    Window& kitWindow_;
    GtkWidget* window_ = nullptr;
    GtkWidget* area_ = nullptr;
    GtkIMContext* im_ = nullptr;
    // left and top come from setBounds; width and height also follow configure events.
    Rect bounds_;
    bool enabled_ = true;
    // Set by minimize, restore and raise, and by window-state events from the window manager.
    bool iconified_ = false;
    // True only when the constructor obtained an RGBA visual under a compositor; it does not
    // change afterwards.
    bool alpha_ = false;
    // True only while applyAlphaShape paints its offscreen copy.
    bool shapePass_ = false;
    cairo_region_t* alphaShape_ = nullptr;  // owned; the shape last given to X
    // The last cursor asked for, used to skip repeated requests for the same one.
    Cursor cursor_ = Cursor::Arrow;
};

}  // namespace uikit
