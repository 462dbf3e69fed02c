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
    // Where a child is drawn on the screen: the part of its place that lies in
    // its window's client area.
    struct Box {
        double x, y, w, h;
    };
    void child(const eWidget& w, const Box& area);
    void button(const eWidget& w, const Box& area);
    void checkbox(const eWidget& w, const Box& area);
    void textField(const eWidget& w, const Box& area);
    void listBox(const eWidget& w, const Box& area);
    void statusBar(const eWidget& w, const Box& area);
    void label(const eWidget& w, const Box& area);

    cairo_t* cr_;
    int fontSize_;
};

}  // namespace sim
