#pragma once
// The screen as one line of JSON: every existing top-level window in creation
// order, each with its direct children in creation order.
//
//   {"windows":[{"class":..,"title":..,["text":.. for a message box,]
//                "x":..,"y":..,"w":..,"h":..,"visible":..,"children":[
//     {"class":..,"text":..,"x":..,"y":..,"w":..,"h":..,"visible":..,"focus":..,
//      "shortcut":"red"|null,"help":..
//      [,"entries":[..],"cursor":N|null][,"checked":bool][,"editing":bool]}]}]}
//
// A window's rectangle is its client area on the screen, a child's its place in
// the window's client area; "visible" is the widget's own shown state; a status
// bar's text is what it shows (see statustext.h).
#include <string>

namespace sim {

std::string dumpJson();

}  // namespace sim
