#pragma once
// The plug-ins connect member functions to toolkit signals with SigC::slot.
#include <sigc++/sigc++.h>

namespace SigC {
template <class Obj, class Cls, class R, class... Args>
auto slot(Obj& obj, R (Cls::*method)(Args...)) {
    return sigc::mem_fun(static_cast<Cls&>(obj), method);
}
}  // namespace SigC
