/*
 * Draws one window with cairo and Pango: shadow, body, title bar, a message box's text, then each
 * visible child, and the border. window() works out the part of each child that lies in the client
 * area, and child() clips to that part and picks the drawing method by the widget's class. Those
 * methods take all their measures from the clipped box, not from the widget's own size, and draw
 * text through the one helper text(). Only direct children are drawn; a child's own children are
 * not visited.
 */
#include "screen/painter.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <string>

#include "echeckbox.h"
#include "elistbox.h"
#include "emessagebox.h"
#include "estatusbar.h"
#include "etextinputfield.h"
#include "screen/cptr.h"
#include "screen/screenimage.h"
#include "screen/textlayout.h"
#include "toolkit/statustext.h"

namespace sim {
namespace {

struct Rgb {
    double r, g, b;
};
constexpr Rgb rgb(int r, int g, int b) {
    return {r / 255.0, g / 255.0, b / 255.0};
}

// The skin's colours.
constexpr Rgb kText = rgb(236, 240, 248);
constexpr Rgb kDimText = rgb(170, 182, 204);
constexpr Rgb kFocusText = rgb(20, 20, 28);
constexpr Rgb kHighlight = rgb(246, 166, 35);  // the focus colour
constexpr Rgb kBodyTop = rgb(30, 46, 88);
constexpr Rgb kBodyBottom = rgb(14, 22, 48);
constexpr Rgb kTitleTop = rgb(66, 110, 184);
constexpr Rgb kTitleBottom = rgb(32, 62, 128);
constexpr Rgb kButton = rgb(52, 74, 122);
constexpr Rgb kButtonEdge = rgb(92, 120, 178);
// The dark ground of text fields, check box squares and lists.
constexpr Rgb kWell = rgb(8, 14, 34);
// The list row at the cursor while the list lacks the focus; with the focus it is kHighlight.
constexpr Rgb kCursorIdle = rgb(72, 96, 150);

// A name other than red, green or yellow gets blue, so no shortcut is left without a colour.
Rgb keyColour(const std::string& key) {
    if (key == "red") return rgb(224, 40, 40);
    if (key == "green") return rgb(36, 180, 64);
    if (key == "yellow") return rgb(244, 212, 36);
    return rgb(48, 104, 236);  // blue
}

void setColour(cairo_t* cr, Rgb c, double alpha = 1.0) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // At most half the shorter side, or opposite corners would overlap: a box 100 by 6 asked for
    // radius 5 gets 3.
    r = std::min({r, w / 2, h / 2});
    // Without a new sub-path, cairo would join the current point to the first arc with a stray
    // line. The arcs then run clockwise from the top right corner, and cairo adds the straight
    // sides between them.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

// y0 and y1 are positions on the drawing, not heights within the shape; beyond them the end
// colours go on. The context holds its own reference to the pattern, so it may be released here on
// return.
void verticalGradient(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom, double alpha) {
    CPtr<cairo_pattern_t, cairo_pattern_destroy> p(cairo_pattern_create_linear(0, y0, 0, y1));
    cairo_pattern_add_color_stop_rgba(p.get(), 0, top.r, top.g, top.b, alpha);
    cairo_pattern_add_color_stop_rgba(p.get(), 1, bottom.r, bottom.g, bottom.b, alpha);
    cairo_set_source(cr, p.get());
}

enum class Align { Left, Centre };

// One line of text in the box (x, y, w, h), vertically centred, cut with an
// ellipsis when it does not fit. Returns the layout (for cursor positions).
Layout text(cairo_t* cr, const std::string& s, int fontSize, double x, double y, double w, double h,
            Rgb colour, Align align = Align::Left, bool bold = false,
            PangoEllipsizeMode cut = PANGO_ELLIPSIZE_END) {
    // The toolkit's font size is scaled down for the layout: 20 becomes 16.
    Layout layout = textLayout(cr, s, fontSize * 0.8, w, bold);
    pango_layout_set_ellipsize(layout.get(), cut);
    // Keeps a line break in the text from starting a second line, which would upset the vertical
    // centring.
    pango_layout_set_single_paragraph_mode(layout.get(), TRUE);
    pango_layout_set_alignment(layout.get(), align == Align::Centre ? PANGO_ALIGN_CENTER : PANGO_ALIGN_LEFT);
    int tw, th;
    pango_layout_get_pixel_size(layout.get(), &tw, &th);
    setColour(cr, colour);
    cairo_move_to(cr, x, y + (h - th) / 2);
    pango_cairo_show_layout(cr, layout.get());
    return layout;
}

// What a message box shows above its buttons: its lines of text.
void messageLines(cairo_t* cr, const eMessageBox& box, int fontSize, double x, double y, double w) {
    const int row = fontSize + 10;
    const std::string& message = box.getMessage();
    size_t start = 0;
    double lineY = y + 10;
    // Empty lines keep their row: "a\n\nb" at font size 20 puts its lines at y + 10, y + 40 and y
    // + 70, the middle one blank. The last piece is drawn before the loop ends, as no line break
    // follows it.
    for (;;) {
        const size_t nl = message.find('\n', start);
        text(cr, message.substr(start, nl == std::string::npos ? std::string::npos : nl - start), fontSize,
             x + 14, lineY, w - 28, row, kText);
        if (nl == std::string::npos) break;
        start = nl + 1;
        lineY += row;
    }
}

}  // namespace

// The bar lies above the window's own position, so whoever places a window needs this much room
// over it: 34 at font size 20.
int titleBarHeight(int fontSize) {
    return fontSize + 14;
}

Painter::Painter(cairo_t* cr, int fontSize) : cr_(cr), fontSize_(fontSize) {}

void Painter::window(const eWidget& win) {
    const double x = win.getPosition().x, y = win.getPosition().y;
    const double w = win.getSize().width, h = win.getSize().height;
    const double title = titleBarHeight(fontSize_);
    // The window's position is that of its client area: with y = 100 and font size 20, the frame
    // starts at 66 and is h + 34 high.
    const double top = y - title;

    cairo_save(cr_);
    roundedRect(cr_, x + 6, top + 8, w, h + title, 8);  // shadow
    cairo_set_source_rgba(cr_, 0, 0, 0, 0.45);
    cairo_fill(cr_);

    roundedRect(cr_, x, top, w, h + title, 8);
    verticalGradient(cr_, y, y + h, kBodyTop, kBodyBottom, 1.0);
    // The path is kept to become the clip below, which gives the square title bar the frame's
    // round upper corners. The inner save and restore drop that clip again before the text.
    cairo_fill_preserve(cr_);
    cairo_save(cr_);
    cairo_clip(cr_);
    cairo_rectangle(cr_, x, top, w, title);
    verticalGradient(cr_, top, y, kTitleTop, kTitleBottom, 1.0);
    cairo_fill(cr_);
    cairo_restore(cr_);
    text(cr_, win.getText(), fontSize_, x + 12, top, w - 24, title, kText, Align::Left, true);

    cairo_save(cr_);
    cairo_rectangle(cr_, x, y, w, h);
    cairo_clip(cr_);
    // Before the children, so that the box's buttons lie over its text and not under it.
    if (auto box = dynamic_cast<const eMessageBox*>(&win)) messageLines(cr_, *box, fontSize_, x, y, w);
    // As a toolkit clips a child to its window's client area, each is drawn in
    // the part of its place that lies there: its frame closes inside the window.
    for (const eWidget* c : win.getChildren()) {
        if (!c->isVisible()) continue;
        // A child's position counts from the client area's corner. In a window 400 wide, a child
        // at 380 that is 50 wide gets a box of 20; one wholly outside gets none, so the drawing
        // methods see only positive sizes.
        const double cx = x + c->getPosition().x, cy = y + c->getPosition().y;
        const double left = std::max(cx, x), upper = std::max(cy, y);
        const double right = std::min(cx + c->getSize().width, x + w);
        const double lower = std::min(cy + c->getSize().height, y + h);
        if (right > left && lower > upper) child(*c, Box{left, upper, right - left, lower - upper});
    }
    cairo_restore(cr_);
    // The border last, so that no child covers it.
    roundedRect(cr_, x + 0.5, top + 0.5, w - 1, h + title - 1, 8);
    setColour(cr_, kButtonEdge);
    // The path is inset by half a unit, so that a line one unit wide fills whole pixels instead of
    // straddling two.
    cairo_set_line_width(cr_, 1);
    cairo_stroke(cr_);
    cairo_restore(cr_);
}

void Painter::child(const eWidget& w, const Box& b) {
    cairo_save(cr_);
    cairo_rectangle(cr_, b.x, b.y, b.w, b.h);
    cairo_clip(cr_);
    // The first match wins, so a class derived from another must be tested before its base. The
    // static casts in checkbox(), textField() and listBox() rely on these tests; a widget of any
    // other class is drawn as a label.
    if (dynamic_cast<const eTextInputField*>(&w))
        textField(w, b);
    else if (dynamic_cast<const eCheckbox*>(&w))
        checkbox(w, b);
    else if (dynamic_cast<const eButton*>(&w))
        button(w, b);
    else if (dynamic_cast<const eListBoxBase*>(&w))
        listBox(w, b);
    else if (dynamic_cast<const eStatusBar*>(&w))
        statusBar(w, b);
    else
        label(w, b);
    cairo_restore(cr_);
}

void Painter::button(const eWidget& b, const Box& area) {
    const double x = area.x, y = area.y, w = area.w, h = area.h;
    const bool focus = b.hasFocus();
    roundedRect(cr_, x + 1, y + 1, w - 2, h - 2, 5);
    if (focus)
        setColour(cr_, kHighlight);
    else
        verticalGradient(cr_, y, y + h, kButton, kBodyBottom, 1.0);
    cairo_fill_preserve(cr_);
    setColour(cr_, focus ? kHighlight : kButtonEdge);
    cairo_set_line_width(cr_, 1);
    cairo_stroke(cr_);

    // Without a shortcut the text has 6 units free on both sides. With one, it starts after the
    // sign: a button 120 by 40 has a sign 16 wide, text from 28 and 86 units for it.
    double textX = x + 6, textW = w - 12;
    if (b.hasShortcut()) {
        // The colour key's sign: a round button of the remote's colour.
        const double d = std::min(h * 0.5, 16.0);
        const double cx = x + 8 + d / 2, cy = y + h / 2;
        cairo_arc(cr_, cx, cy, d / 2 + 1.5, 0, 2 * kPi);
        cairo_set_source_rgba(cr_, 0, 0, 0, 0.55);
        cairo_fill(cr_);
        cairo_arc(cr_, cx, cy, d / 2, 0, 2 * kPi);
        setColour(cr_, keyColour(b.getShortcut()));
        cairo_fill(cr_);
        textX = x + 12 + d;
        textW = w - (textX - x) - 6;
    }
    text(cr_, b.getText(), fontSize_, textX, y, textW, h, focus ? kFocusText : kText, Align::Centre, focus);
}

void Painter::checkbox(const eWidget& w, const Box& area) {
    const double x = area.x, y = area.y;
    const auto& box = static_cast<const eCheckbox&>(w);
    const double h = area.h, width = area.w;
    const bool focus = w.hasFocus();
    if (focus) {
        roundedRect(cr_, x + 1, y + 1, width - 2, h - 2, 5);
        setColour(cr_, kHighlight, 0.25);
        cairo_fill_preserve(cr_);
        setColour(cr_, kHighlight);
        cairo_set_line_width(cr_, 1.5);
        cairo_stroke(cr_);
    }
    // The square leaves 5 units above and below, up to a side of 18: a height of 24 gives 14, a
    // height of 40 gives 18. The tick's points are fractions of this side, so it scales along.
    const double s = std::min(h - 10, 18.0);
    const double bx = x + 8, by = y + (h - s) / 2;
    cairo_rectangle(cr_, bx, by, s, s);
    setColour(cr_, kWell);
    cairo_fill_preserve(cr_);
    setColour(cr_, focus ? kHighlight : kButtonEdge);
    cairo_set_line_width(cr_, 1.5);
    cairo_stroke(cr_);
    if (box.isChecked()) {
        cairo_rectangle(cr_, bx + 3, by + 3, s - 6, s - 6);
        setColour(cr_, kHighlight);
        cairo_fill(cr_);
        cairo_move_to(cr_, bx + s * 0.22, by + s * 0.52);
        cairo_line_to(cr_, bx + s * 0.42, by + s * 0.74);
        cairo_line_to(cr_, bx + s * 0.80, by + s * 0.26);
        setColour(cr_, kFocusText);
        cairo_set_line_width(cr_, 2.5);
        cairo_stroke(cr_);
    }
    // The width taken off leaves 8 units free at the right edge, whatever the square's size.
    text(cr_, w.getText(), fontSize_, bx + s + 10, y, width - s - 26, h, kText);
}

void Painter::textField(const eWidget& w, const Box& area) {
    const double x = area.x, y = area.y;
    const auto& field = static_cast<const eTextInputField&>(w);
    const double h = area.h, width = area.w;
    const bool focus = w.hasFocus(), editing = field.isEditing();
    cairo_rectangle(cr_, x + 1, y + 1, width - 2, h - 2);
    setColour(cr_, editing ? rgb(250, 250, 244) : kWell);
    cairo_fill_preserve(cr_);
    setColour(cr_, focus ? kHighlight : kButtonEdge);
    cairo_set_line_width(cr_, focus ? 2.5 : 1);
    cairo_stroke(cr_);

    const std::string& s = w.getText();
    const double pad = 8, innerW = width - 2 * pad;
    // A path too long for the field shows its end, which tells folders apart.
    // While editing, the line scrolls so that the cursor stays in the field.
    Layout layout = text(cr_, editing ? std::string() : s, fontSize_, x + pad, y, innerW, h, kText,
                         Align::Left, false, PANGO_ELLIPSIZE_START);
    // While editing, the call above drew an empty string, only to get a layout with the right
    // font. It is now filled with the real text.
    if (!editing) return;
    // Cutting and the width limit must both go before the cursor is looked up, since it needs its
    // place on the whole, unbroken line.
    pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_NONE);
    pango_layout_set_width(layout.get(), -1);
    pango_layout_set_text(layout.get(), s.c_str(), static_cast<int>(s.size()));
    // Pango counts this index in bytes of the UTF-8 text, not in characters. It is held to the
    // text's size, where the position is the end of the line.
    const int index = static_cast<int>(std::min<size_t>(field.cursorPosition(), s.size()));
    PangoRectangle pos;
    pango_layout_index_to_pos(layout.get(), index, &pos);
    const double cursorX = pos.x / static_cast<double>(PANGO_SCALE);
    // Scrolls just far enough to keep the cursor bar inside: with innerW 184 and the cursor at
    // 250, the shift is 66 + 4 = 70 and the bar stands at 180. A cursor that fits leaves the line
    // unscrolled.
    const double shift = cursorX > innerW - 4 ? cursorX - (innerW - 4) : 0;
    int tw, th;
    // Measured anew, as the height text() used was that of the empty string.
    pango_layout_get_pixel_size(layout.get(), &tw, &th);
    cairo_save(cr_);
    // A scrolled line starts left of the field's padding; the clip hides that part.
    cairo_rectangle(cr_, x + pad, y, innerW, h);
    cairo_clip(cr_);
    setColour(cr_, kFocusText);
    cairo_move_to(cr_, x + pad - shift, y + (h - th) / 2);
    pango_cairo_show_layout(cr_, layout.get());
    cairo_rectangle(cr_, x + pad - shift + cursorX, y + 4, 2, h - 8);
    setColour(cr_, rgb(220, 60, 20));
    cairo_fill(cr_);
    cairo_restore(cr_);
}

void Painter::listBox(const eWidget& w, const Box& area) {
    const double x = area.x, y = area.y;
    const auto& list = static_cast<const eListBoxBase&>(w);
    const double width = area.w, h = area.h;
    const bool focus = w.hasFocus();
    cairo_rectangle(cr_, x, y, width, h);
    setColour(cr_, kWell);
    cairo_fill_preserve(cr_);
    setColour(cr_, focus ? kHighlight : kButtonEdge);
    cairo_set_line_width(cr_, focus ? 2 : 1);
    cairo_stroke(cr_);

    const std::vector<eListBoxEntry*>& entries = list.getEntries();
    const int row = list.getItemHeight() > 0 ? list.getItemHeight() : fontSize_ + 10;
    // Only whole rows count: a height of 200 with rows of 30 shows 6. At least one, because the
    // page start below divides by it.
    const int rows = std::max(1, static_cast<int>(h) / row);
    const int count = static_cast<int>(entries.size());
    const int current = list.getCurrentIndex();
    // The list pages as the box's does: the page that holds the cursor.
    const int first = current >= 0 ? current / rows * rows : 0;
    const bool scrolls = count > rows;
    const double barW = scrolls ? 8 : 0;
    // With 6 rows and the cursor at 14, the page is entries 12 to 17. A negative index means no
    // cursor: the first page shows and no row is marked.
    for (int i = first; i < count && i < first + rows; ++i) {
        const double ry = y + (i - first) * row;
        const bool atCursor = i == current;
        if (atCursor) {
            roundedRect(cr_, x + 3, ry + 2, width - 6 - barW, row - 4, 4);
            setColour(cr_, focus ? kHighlight : kCursorIdle);
            cairo_fill(cr_);
        }
        // Text gives way to the scroll bar as the cursor's mark does, so neither runs under it.
        text(cr_, entries[i]->getText(), fontSize_, x + 10, ry, width - 20 - barW, row,
             atCursor && focus ? kFocusText : kText);
    }
    if (scrolls) {
        const double trackX = x + width - barW - 3, trackY = y + 4, trackH = h - 8;
        roundedRect(cr_, trackX, trackY, barW, trackH, 4);
        setColour(cr_, kButton);
        cairo_fill(cr_);
        // The thumb's share of the track is the page's share of the entries, but never below 12,
        // so that it stays visible in a long list: 6 of 20 rows on a track of 192 give 57.6.
        const double thumbH = std::max(12.0, trackH * rows / count);
        const double thumbY = trackY + (trackH - thumbH) * first / std::max(1, count - rows);
        // The last page may start past count - rows: with 20 entries and 6 rows it starts at 18,
        // beyond 14, which would push the thumb off the track. It is held at the track's end.
        roundedRect(cr_, trackX, std::min(thumbY, trackY + trackH - thumbH), barW, thumbH, 4);
        setColour(cr_, kDimText);
        cairo_fill(cr_);
    }
}

void Painter::statusBar(const eWidget& w, const Box& area) {
    const double x = area.x, y = area.y, width = area.w, h = area.h;
    cairo_rectangle(cr_, x, y, width, h);
    cairo_set_source_rgba(cr_, 0, 0, 0, 0.45);
    cairo_fill(cr_);
    cairo_rectangle(cr_, x, y, width, 1);
    setColour(cr_, kButtonEdge);
    cairo_fill(cr_);
    // The text comes from statusText(), not from the widget's getText() as in the other methods.
    text(cr_, statusText(&w), fontSize_, x + 8, y, width - 16, h, kDimText);
}

void Painter::label(const eWidget& w, const Box& area) {
    const double x = area.x, y = area.y;
    text(cr_, w.getText(), fontSize_, x + 4, y, area.w - 8, area.h, kText);
}

}  // namespace sim
