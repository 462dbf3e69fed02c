#include "screen/keylistpanel.h"

#include <algorithm>

#include "screen/cptr.h"
#include "screen/keytable.h"
#include "screen/screenimage.h"
#include "screen/textlayout.h"

namespace sim {

namespace {

// The key list as a table: each cell wrapped in its column, each row as high
// as its highest cell (keytable.h); under it the last host message whole,
// which the status line may show only in brief. Returns where it ends.
double drawKeyList(cairo_t* cr, double x, double y, double width, const std::string& wholeMessage) {
    constexpr int kPx = 13;
    const double columns[] = {0, 90, 170, 170 + (width - 170) / 2, width};
    const auto row = [&](const char* const(&cells)[4], bool bold) {
        int height = 0;
        for (int i = 0; i < 4; ++i)
            height = std::max(height, showText(cr, cells[i], x + columns[i], y,
                                               columns[i + 1] - columns[i] - 8, kPx, bold, true));
        y += height + 5;
    };
    y += showText(cr, "Keys (the box's remote)", x, y, width, kPx + 2, true) + 10;
    row({"Key", "Remote", "In the player", "In the setup dialog"}, true);
    for (const KeyRow& r : keyTable()) row({r.keyboard, r.remote, r.player, r.setup}, false);
    y += 6;
    for (const std::string& note : keyTableNotes())
        y += showText(cr, note, x, y, width, kPx, false, true) + 2;
    if (!wholeMessage.empty())
        y += 8 + showText(cr, "Last message: " + wholeMessage, x, y + 8, width, kPx, false, true);
    return y;
}

// A message longer than the panel can hold (some 2500 characters) is laid out
// no further: a child's line without end would cost the GUI thread seconds
// at each draw.
std::string shownPart(const std::string& message) {
    constexpr size_t kMost = 3000;
    if (message.size() <= kMost) return message;
    size_t cut = kMost;
    while (cut > 0 && (static_cast<unsigned char>(message[cut]) & 0xC0) == 0x80)
        --cut;  // not inside a character
    return message.substr(0, cut) + "…";
}

}  // namespace

// The key list on a panel of its height, opaque so that no widget under it
// shows through its text.
PanelRect drawKeyListPanel(cairo_t* cr, const std::string& message) {
    const std::string wholeMessage = shownPart(message);
    constexpr double kLeft = 60, kWidth = 600, kPad = 16, kMargin = 10;
    double height = 0;
    {
        // Measured first: the message's length decides the panel's height.
        CPtr<cairo_surface_t, cairo_surface_destroy> scratch(
            cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr));
        CPtr<cairo_t, cairo_destroy> measure(cairo_create(scratch.get()));
        height = drawKeyList(measure.get(), 0, 0, kWidth - 2 * kPad, wholeMessage) + 2 * kPad;
    }
    height = std::min(height, kScreenHeight - 2 * kMargin);
    const double top = std::max(kMargin, (kScreenHeight - height) / 2);
    cairo_save(cr);
    cairo_rectangle(cr, kLeft, top, kWidth, height);
    cairo_set_source_rgb(cr, 0.95, 0.95, 0.92);
    cairo_fill_preserve(cr);
    cairo_clip(cr);  // a message too long for the screen ends at the panel's edge
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.12);
    drawKeyList(cr, kLeft + kPad, top + kPad, kWidth - 2 * kPad, wholeMessage);
    cairo_restore(cr);
    return PanelRect{kLeft, top, kWidth, height};
}

}  // namespace sim
