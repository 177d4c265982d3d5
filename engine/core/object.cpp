#include "engine/core/object.h"

namespace engine {
Object::Object() {
    auto& t = detail::handleTable();
    if (!t.freeSlots.empty()) {
        slot_ = t.freeSlots.back();
        t.freeSlots.pop_back();
    } else {
        slot_ = static_cast<uint32_t>(t.generations.size());
        t.generations.push_back(1);
    }
    generation_ = t.generations[slot_];
}

Object::~Object() {
    auto& t = detail::handleTable();
    // Generation 0 is never handed out, so a default Ref never matches a slot.
    uint32_t next = t.generations[slot_] + 1;
    t.generations[slot_] = next == 0 ? 1 : next;
    t.freeSlots.push_back(slot_);
}

}  // namespace engine
