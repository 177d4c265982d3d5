#pragma once
// Raises a kit event; does nothing when nobody subscribed.

#include "engine/core/event.h"

namespace Torvek {

struct ActionExtentions {
    template <class... P, class... A>
    static void SafeInvoke(engine::Event<P...>& action, A&&... args) {
        if (!action.empty()) action.invoke(std::forward<A>(args)...);
    }
};

}  // namespace Torvek
