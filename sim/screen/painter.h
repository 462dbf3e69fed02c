#pragma once
// Draws the toolkit's widgets with cairo and pango the way the box's skin
// shows them: titled windows, buttons with their colour-key sign, the list
// with its cursor bar and scroll position, labels, check boxes, the text field
// with its edit cursor, the status bar and message boxes; the focused widget
// in the highlight colour. Reads the widget tree only.
#include <cairo.h>

class eWidget;

namespace sim {

// Height of a window's title bar above its client area, for `fontSize`.
int titleBarHeight(int fontSize);

class Painter {
public:
    Painter(cairo_t* cr, int fontSize);

    // A top-level window and its visible children.
    void window(const eWidget& window);

private:
    void child(const eWidget& w, double x, double y);
    void button(const eWidget& w, double x, double y);
    void checkbox(const eWidget& w, double x, double y);
    void textField(const eWidget& w, double x, double y);
    void listBox(const eWidget& w, double x, double y);
    void statusBar(const eWidget& w, double x, double y);
    void label(const eWidget& w, double x, double y);

    cairo_t* cr_;
    int fontSize_;
};

}  // namespace sim
