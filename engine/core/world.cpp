/*
 * Runs a game world: it registers objects, sorts their components into hook lists by mask, steps
 * those lists through each frame and frees what was destroyed. owned_ holds the objects; order_
 * and the hook lists hold raw pointers into them, so a flush cleans those lists before it frees
 * anything. Destruction has two steps: marking sets destroyPending_, which stops further frame
 * hooks, and flushDestroyed later calls onRemoved and frees the memory. The counters
 * livenessChanges_ and hookListChanges_ tell dispatch when its cached run list is out of date, so
 * a change that affects who may run has to bump one of them.
 */
#include "engine/core/world.h"

#include "engine/core/component_registry.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/random.h"

#include <algorithm>
#include <atomic>

namespace engine {
namespace {

// Worlds made on this thread, oldest first, and the one whose frame or load
// is running. Per thread, so races on several threads never meet.
thread_local std::vector<World*> t_liveWorlds;
thread_local World* t_scoped = nullptr;

}  // namespace

namespace detail {
// The counter is shared by all threads, so no two calls get the same number. Relaxed order is
// enough because no other data is published through it.
std::size_t nextServiceId() {
    static std::atomic<std::size_t> next{0};
    return next.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace detail

World* World::current() {
    if (t_scoped) return t_scoped;
    return t_liveWorlds.empty() ? nullptr : t_liveWorlds.back();
}

const std::vector<World*>& World::liveOnThisThread() {
    return t_liveWorlds;
}

// Keeping the previous world lets scopes nest: if a hook of world A creates a component in world
// B, current() gives B during that onCreated and A again afterwards.
World::Scope::Scope(World& world) : previous_(t_scoped) {
    t_scoped = &world;
}

World::Scope::~Scope() {
    t_scoped = previous_;
}

// scenes_ gets this reference before the members declared after it, such as owned_ and order_, are
// constructed.
World::World() : scenes_(*this) {
    // The player's prefs file and the seed set on this thread before the
    // world existed carry over to it.
    Prefs::worldCreated(*this);
    Random::worldCreated(*this);
    // Until this push current() cannot fall back to the new world, so the two calls above are
    // handed it as an argument.
    t_liveWorlds.push_back(this);
    frameList_.reserve(256);
    physicsList_.reserve(256);
    frameEndList_.reserve(256);
    startList_.reserve(256);
    // startPending swaps this buffer with startList_, so both need the room.
    startScratch_.reserve(256);
    for (RunList* run : {&frameRun_, &physicsRun_, &frameEndRun_}) run->entries.reserve(256);
}

World::~World() {
    {
        // The removal hooks run inside this block while systems and services still exist, and
        // current() gives this world to them.
        Scope scope(*this);
        scheduler_.stopAll();
        for (GameObject* o : order_) markDestroyed(*o);
        flushDestroyed();
        systemOrder_.clear();
        // Systems go before services, so a system's destructor can still reach a service.
        systems_.clear();
        services_.clear();
    }
    // An outer scope may still name this world; current() must not hand out a freed one.
    if (t_scoped == this) t_scoped = nullptr;
    t_liveWorlds.erase(std::remove(t_liveWorlds.begin(), t_liveWorlds.end(), this),
                       t_liveWorlds.end());
}

GameObject* World::createObject(std::string name, Transform* parent) {
    auto o = std::make_unique<GameObject>(std::move(name));
    GameObject* raw = o.get();
    owned_.push_back(std::move(o));
    // Registering first means world_ is already set when setParent runs.
    registerObject(*raw);
    if (parent) raw->transform().setParent(parent, false);
    return raw;
}

// Gives the object and its parts their world and order numbers. The transform is components_[0]:
// it is numbered here and skips componentAttached, so it joins no hook list. In a new world the
// first object gets 1, its transform 2 and its next component 3. world_ is set on every component
// first, because componentAttached may already call onCreated.
void World::registerObject(GameObject& o) {
    o.world_ = this;
    for (auto& c : o.components_) c->world_ = this;
    o.order_ = nextOrder_++;
    order_.push_back(&o);
    o.transform_->order_ = nextOrder_++;
    for (size_t i = 1; i < o.components_.size(); ++i) componentAttached(*o.components_[i]);
}

void World::componentAttached(Component& c) {
    c.order_ = nextOrder_++;
    if (c.gameObject().destroyPending_) {
        // Added to an object on its way out (from a removal hook): it goes
        // with the object and never runs.
        c.destroyPending_ = true;
        // If a flush is running, this makes it take another pass and pick the component up.
        // created_ is still false, so onRemoved is not called for it.
        anyDestroyed_ = true;
        ++livenessChanges_;
        return;
    }
    // Makes cached run lists rebuild, and a dispatch under way switch to checking components one
    // by one.
    ++hookListChanges_;
    if (c.hookMask_ & kHookFrame) frameList_.push_back(&c);
    if (c.hookMask_ & kHookPhysicsStep) physicsList_.push_back(&c);
    if (c.hookMask_ & kHookFrameEnd) frameEndList_.push_back(&c);
    if (c.hookMask_ & kHookFirstFrame) startList_.push_back(&c);
    // On an inactive object onCreated waits until objectActivated.
    if (c.gameObject().activeInHierarchy()) {
        if (batchDepth_ > 0)
            createdQueue_.push_back(&c);
        else
            callCreated(c);
    }
}

// Calls onCreated at most once per component, whichever of attaching, activation or a closing
// batch gets here first.
void World::callCreated(Component& c) {
    if (c.created_ || c.destroyPending_) return;
    Scope scope(*this);
    // Set before the hook, so activating the object again from inside onCreated does not call it
    // twice.
    c.created_ = true;
    c.onCreated();
}

void World::endBatch() {
    // Batches nest, and just the outermost one runs the queue. The depth is then 0, so a component
    // added by onCreated is created at once unless the hook opens a batch of its own.
    if (--batchDepth_ > 0) return;
    // onCreated may add components or destroy others; walk by index.
    for (size_t i = 0; i < createdQueue_.size(); ++i) {
        Component* c = createdQueue_[i];
        // Objects that are inactive now are passed over; objectActivated creates their components
        // later.
        if (c->gameObject().activeInHierarchy()) callCreated(*c);
    }
    createdQueue_.clear();
}

void World::objectActivated(GameObject& o) {
    ++livenessChanges_;
    for (auto& c : o.components_) {
        if (c->created_) {
            // The component may already be waiting in startList_. A second entry does no harm,
            // since startPending drops entries whose started_ is set.
            if (!c->started_) startList_.push_back(c.get());
            continue;
        }
        if (batchDepth_ > 0)
            createdQueue_.push_back(c.get());
        else
            callCreated(*c);
    }
}

void World::objectDeactivated(GameObject& o) {
    ++livenessChanges_;
    // Routines stop with their object's activity, as in the usual engines.
    for (auto& c : o.components_) scheduler_.stopOwnedBy(c.get());
}

// Swaps the pointer in place, so the new component keeps the old one's turn in each list. The run
// lists still hold the old pointer; the bump forces them to be rebuilt before their next use.
void World::componentReplaced(const Component& old, Component& now) {
    ++hookListChanges_;
    for (auto* list : {&frameList_, &physicsList_, &frameEndList_, &startList_, &createdQueue_})
        std::replace(list->begin(), list->end(), const_cast<Component*>(&old), &now);
}

void World::componentEnabled(Component& c) {
    if (!c.started_) startList_.push_back(&c);
}

// The size is read again each round, so a system added during the walk is called in that same
// walk.
template <class F>
void World::forEachSystem(F&& f) {
    // By index: a hook may add a system (the first sound played from a contact).
    for (size_t i = 0; i < systemOrder_.size(); ++i) f(*systemOrder_[i]);
}

void World::setTimeScale(float scale) {
    // At 0 game time stands still, because dt in frame() becomes 0, while realtimeSinceStartup
    // goes on.
    time_.timeScale = std::max(0.0f, scale);
}

void World::startPending() {
    if (startList_.empty()) return;
    // Hooks below may add to startList_ while the walk goes over the scratch copy. What they add
    // is started by the next call.
    startScratch_.swap(startList_);
    startList_.clear();
    for (Component* c : startScratch_) {
        if (c->started_ || c->destroyPending_) continue;
        if (!c->created_ || !c->isActiveAndEnabled()) {
            startList_.push_back(c);  // waits until it is active and enabled
            continue;
        }
        c->started_ = true;
        // Run lists leave out components that have not started, so a start makes them stale.
        ++hookListChanges_;
        c->onFirstFrame();
    }
    startScratch_.clear();
}

void World::buildRunList(const std::vector<Component*>& list, RunList& run) const {
    run.entries.clear();
    for (size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i];
        // The same test as in dispatchFrom; the two must stay alike, or a component's calls would
        // depend on which path the walk took.
        if (c->started_ && c->enabled_ && !c->destroyPending_ && c->gameObject_->activeInHierarchy_)
            run.entries.push_back({c, i});
    }
    run.liveness = livenessChanges_;
    run.lists = hookListChanges_;
}

void World::dispatch(std::vector<Component*>& list, RunList& run, void (Component::*hook)()) {
    // Components added during the walk start next time round.
    const size_t n = list.size();
    if (run.liveness != livenessChanges_ || run.lists != hookListChanges_) buildRunList(list, run);
    // While no hook switches anything on or off, the run list is exactly
    // the components the full check would pass; after a change the rest of
    // the walk checks each one as it comes.
    const uint64_t liveness = livenessChanges_, lists = hookListChanges_;
    for (size_t k = 0; k < run.entries.size(); ++k) {
        const RunList::Entry e = run.entries[k];
        (e.component->*hook)();
        if (livenessChanges_ != liveness || hookListChanges_ != lists) [[unlikely]] {
            // e.index is a place in the full list, not in the run list. With entries at 0, 2 and
            // 4, a change made by the hook at 2 resumes the walk at 3, so a component just enabled
            // there still gets its turn and one just disabled at 4 does not.
            dispatchFrom(list, e.index + 1, n, hook);
            return;
        }
    }
}

void World::dispatchFrom(std::vector<Component*>& list, size_t from, size_t end,
                         void (Component::*hook)()) {
    // The size is checked as well as the end, because a hook may have shortened the list.
    for (size_t i = from; i < end && i < list.size(); ++i) {
        Component* c = list[i];
        if (!c->started_ || !c->enabled_ || c->destroyPending_ ||
            !c->gameObject_->activeInHierarchy_)
            continue;
        (c->*hook)();
    }
}

void World::frame(float realDeltaTime) {
    Scope scope(*this);
    realDeltaTime = std::max(0.0f, realDeltaTime);
    time_.unscaledDeltaTime = realDeltaTime;
    time_.realtimeSinceStartup += realDeltaTime;
    // The cap comes before the scaling and applies to game time alone; the real-time clock above
    // takes the full delta.
    float dt = std::min(realDeltaTime, Time::kMaxDeltaTime) * time_.timeScale;

    forEachSystem([&](WorldSystem& s) { s.beginFrame(*this); });

    // Physics steps catch up with game time, at most eight per frame.
    accumulator_ += dt;
    int steps = 0;
    const float fixed = time_.fixedDeltaTime;
    // The small slack absorbs rounding in the sum. At time scale 1, with frames of 1/60 s and
    // steps of 0.02 s, the first frame runs no step and the next five run one each; the sixth has
    // almost exactly 0.02 s left, where a rounding error could otherwise cost the step.
    while (accumulator_ + 1e-9 >= fixed && steps < Time::kMaxStepsPerFrame) {
        accumulator_ -= fixed;
        ++steps;
        time_.inPhysicsStep = true;
        time_.fixedTime += fixed;
        // Hooks and routines in a step read the fixed clock. time and deltaTime return to the
        // frame's values after the loop.
        time_.time = time_.fixedTime;
        time_.deltaTime = fixed;
        scheduler_.beginPhysicsStep(time_.time, time_.realtimeSinceStartup);
        startPending();
        dispatch(physicsList_, physicsRun_, &Component::onPhysicsStep);
        scheduler_.resume(WaitKind::NextPhysicsStep, time_.time, time_.realtimeSinceStartup);
        forEachSystem([&](WorldSystem& s) { s.physicsStep(*this, fixed); });
        time_.inPhysicsStep = false;
    }
    // After a full set of steps the backlog is cut to one step, so slow frames do not pile up ever
    // more work. With 0.30 s due, eight steps of 0.02 s use 0.16 s and the remaining 0.14 s
    // becomes 0.02 s.
    if (steps == Time::kMaxStepsPerFrame) accumulator_ = std::min<double>(accumulator_, fixed);

    time_.frameTime += dt;
    time_.time = time_.frameTime;
    time_.deltaTime = dt;
    scheduler_.beginFrame(time_.time, time_.realtimeSinceStartup);

    // Needed again after the steps: this frame may have run none, or a step may have added
    // components.
    startPending();
    dispatch(frameList_, frameRun_, &Component::onFrame);
    scheduler_.resume(WaitKind::GameTime, time_.time, time_.realtimeSinceStartup);
    scheduler_.resume(WaitKind::RealTime, time_.time, time_.realtimeSinceStartup);
    scheduler_.resume(WaitKind::NextFrame, time_.time, time_.realtimeSinceStartup);
    runInvokes();
    dispatch(frameEndList_, frameEndRun_, &Component::onFrameEnd);

    forEachSystem([&](WorldSystem& s) { s.render(*this); });
    scheduler_.resume(WaitKind::EndOfFrame, time_.time, time_.realtimeSinceStartup);

    // Runs just before the flush, so an object whose delay is over is freed in this same frame.
    runDelayedDestroys();
    flushDestroyed();
    scenes_.advance();
    if (scenes_.switchDue()) scenes_.performSwitch();

    forEachSystem([&](WorldSystem& s) { s.endFrame(*this); });
    // What the frame stored is on disk before the next one starts.
    Prefs::flushIfDirty();
    ++time_.frameCount;
}

void World::runFrames(int count, float realDeltaTime) {
    for (int i = 0; i < count; ++i) frame(realDeltaTime);
}

// Scheduled calls.

void World::invoke(Component& target, std::string_view method, float delay, float rate,
                   bool repeat) {
    // Checking now reports a wrong name where it is scheduled; runInvokes looks the method up
    // again when the call is due.
    if (!ComponentRegistry::instance().findMethod(typeid(target), method)) {
        Log::error("[{0}] No method named {1} to invoke", target.name(), method);
        return;
    }
    // A negative delay counts as 0. time_.time is the fixed clock inside a physics step and the
    // frame clock elsewhere, while due times are compared with the frame clock.
    invokes_.push_back(Invocation{Ref<Component>(&target), &target, std::string(method),
                                  time_.time + std::max(0.0f, delay), rate, repeat});
}

void World::cancelInvoke(const Component& target, std::string_view method) {
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(),
                                  [&](const Invocation& i) {
                                      return i.owner == &target &&
                                             (method.empty() || i.method == method);
                                  }),
                   invokes_.end());
}

bool World::isInvoking(const Component& target, std::string_view method) const {
    return std::any_of(invokes_.begin(), invokes_.end(), [&](const Invocation& i) {
        // A finished call has its target reset but stays listed until the sweep in runInvokes, so
        // a one-shot call no longer counts while it is running.
        return i.owner == &target && i.target && (method.empty() || i.method == method);
    });
}

void World::runInvokes() {
    if (invokes_.empty()) return;
    // Calls scheduled by a call wait for the next frame; index walk because the list grows.
    const size_t n = invokes_.size();
    // The size is checked too, since a call may cancel others and shrink the list.
    for (size_t i = 0; i < n && i < invokes_.size(); ++i) {
        Invocation& inv = invokes_[i];
        Component* c = inv.target.get();
        if (!c || c->destroyPending_) {
            inv.target.reset();
            continue;
        }
        if (time_.time + 1e-6 < inv.due) continue;
        // Calls on a disabled component still run, as the usual engines do; inactive objects' do
        // not.
        if (!c->gameObject_->activeInHierarchy_) continue;
        const auto* m = ComponentRegistry::instance().findMethod(typeid(*c), inv.method);
        // The entry is updated before the call, because the call may grow invokes_ and move inv.
        // The next time counts from the due time, not from now, so there is no drift: due at 1.0
        // with rate 0.5 and run at 1.02, it is next due at 1.5. A repeating call that has fallen
        // behind catches up one call per frame, and a rate of 0 or less runs once.
        if (inv.repeat && inv.rate > 0.0f)
            inv.due += inv.rate;
        else
            inv.target.reset();
        if (m) (*m)(*c);
    }
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(),
                                  [](const Invocation& i) { return !i.target; }),
                   invokes_.end());
}

// Destruction.

void World::destroy(GameObject* object, float delay) {
    if (!object || object->destroyPending_) return;
    if (delay > 0.0f) {
        // Nothing is marked yet, so the object keeps running normally until the delay is over.
        delayedDestroys_.push_back({Ref<Object>(object), time_.time + delay});
        return;
    }
    markDestroyed(*object);
}

void World::destroy(Component* component, float delay) {
    if (!component || component->destroyPending_) return;
    // The transform is the first component, and code here relies on it being present for as long
    // as the object lives.
    if (dynamic_cast<Transform*>(component)) {
        Log::error("[{0}] A transform cannot be removed; destroy the object instead",
                   component->name());
        return;
    }
    if (delay > 0.0f) {
        delayedDestroys_.push_back({Ref<Object>(component), time_.time + delay});
        return;
    }
    component->destroyPending_ = true;
    anyDestroyed_ = true;
    ++livenessChanges_;
}

void World::runDelayedDestroys() {
    if (delayedDestroys_.empty()) return;
    // Marking runs no hooks, so delayedDestroys_ cannot grow during this loop.
    for (auto& d : delayedDestroys_) {
        if (!d.target || time_.time + 1e-6 < d.due) continue;
        Object* o = d.target.get();
        if (auto* go = dynamic_cast<GameObject*>(o))
            destroy(go);
        else if (auto* c = dynamic_cast<Component*>(o))
            destroy(c);
        d.target.reset();
    }
    delayedDestroys_.erase(std::remove_if(delayedDestroys_.begin(), delayedDestroys_.end(),
                                          [](const DelayedDestroy& d) { return !d.target; }),
                           delayedDestroys_.end());
}

// Marks the object, its components and its whole subtree without calling hooks or freeing
// anything, so callers may walk order_ while marking. An object already marked ends the recursion.
void World::markDestroyed(GameObject& o) {
    if (o.destroyPending_) return;
    o.destroyPending_ = true;
    for (auto& c : o.components_) c->destroyPending_ = true;
    for (Transform* child : o.transform_->children()) markDestroyed(child->gameObject());
    anyDestroyed_ = true;
    ++livenessChanges_;
}

void World::destroyImmediate(GameObject* object) {
    if (!object) return;
    markDestroyed(*object);
    // Flushes everything pending in the world, not just this object.
    flushDestroyed();
}

void World::flushDestroyed() {
    // Most frames destroy nothing; the walk below is over every object.
    if (!anyDestroyed_) return;
    Scope scope(*this);
    // onRemoved may destroy more; repeat until nothing new is pending. It
    // may also make objects and components, so walk by index.
    while (anyDestroyed_) {
        // Cleared before the walk, so a destroy made by a hook sets it again and causes another
        // pass.
        anyDestroyed_ = false;
        for (size_t i = 0; i < order_.size(); ++i) {
            GameObject* o = order_[i];
            for (size_t k = 0; k < o->components_.size(); ++k) {
                Component* c = o->components_[k].get();
                if (!c->destroyPending_ || c->removedCalled_) continue;
                // Keeps later passes from calling onRemoved again; set before the hook, so a
                // nested flush skips this component too.
                c->removedCalled_ = true;
                scheduler_.stopOwnedBy(c);
                cancelInvoke(*c, {});
                // A component that never had onCreated gets no onRemoved either.
                if (c->created_) c->onRemoved();
            }
        }
    }
    auto gone = [](Component* c) { return c->destroyPending_; };
    // The lists hold raw pointers, so they are cleaned while the components still exist and
    // destroyPending_ can be read.
    ++hookListChanges_;
    for (auto* list : {&frameList_, &physicsList_, &frameEndList_, &startList_, &createdQueue_})
        list->erase(std::remove_if(list->begin(), list->end(), gone), list->end());

    bool anyObject = false;
    for (GameObject* o : order_) {
        if (o->destroyPending_) {
            anyObject = true;
            continue;
        }
        // Components removed on their own, the object staying.
        auto& cs = o->components_;
        // Starts after the first component, the transform, which stays with its object.
        cs.erase(
            std::remove_if(cs.begin() + 1, cs.end(), [](auto& c) { return c->destroyPending_; }),
            cs.end());
    }
    if (!anyObject) return;

    // Detach doomed roots from surviving parents, then free children before parents.
    for (GameObject* o : order_) {
        // Just links from a surviving parent need cutting here; doomed parents drop their whole
        // child lists below.
        Transform* p = o->transform_->parent();
        if (o->destroyPending_ && p && !p->gameObject().destroyPending_) {
            auto& siblings = p->children_;
            siblings.erase(std::remove(siblings.begin(), siblings.end(), o->transform_),
                           siblings.end());
            o->transform_->parent_ = nullptr;
        }
    }
    // Has to come before owned_ is swept, since the test reads each object.
    order_.erase(std::remove_if(order_.begin(), order_.end(),
                                [](GameObject* o) { return o->destroyPending_; }),
                 order_.end());
    // Children were created after their parents in most cases, but not always;
    // drop the hierarchy links first so no destructor walks a freed object.
    for (auto& o : owned_)
        if (o->destroyPending_) {
            o->transform_->children_.clear();
            o->transform_->parent_ = nullptr;
        }
    owned_.erase(
        std::remove_if(owned_.begin(), owned_.end(), [](auto& o) { return o->destroyPending_; }),
        owned_.end());
}

void World::destroyAllExceptSurvivors() {
    for (GameObject* o : order_) {
        // The root's flag decides for the whole tree; a flag set on a child under another root has
        // no effect.
        if (o->transform_->root().gameObject().survivesLoad_) continue;
        markDestroyed(*o);
    }
    flushDestroyed();
}

void World::switchScene() {
    // Systems are told first, while the old scene's objects are still there.
    forEachSystem([&](WorldSystem& s) { s.sceneUnloading(*this); });
    destroyAllExceptSurvivors();
    // Calls and routines of the old scene end with it; survivors keep theirs.
}

// Lookup.

GameObject* World::find(std::string_view path) const {
    // For "A/B/C" first is "A", and each active root of that name is asked for "B/C" until one has
    // an active match. A name without a slash matches at any depth, the earliest registered object
    // winning.
    std::string_view first = path.substr(0, path.find('/'));
    bool isPath = first.size() != path.size();
    for (GameObject* o : order_) {
        if (o->destroyPending_ || !o->activeInHierarchy_) continue;
        if (!isPath) {
            if (o->name_ == path) return o;
            continue;
        }
        if (o->transform_->parent() || o->name_ != first) continue;
        Transform* t = o->transform_->find(path.substr(first.size() + 1));
        if (t && t->gameObject().activeInHierarchy_) return &t->gameObject();
    }
    return nullptr;
}

GameObject* World::findWithTag(std::string_view tag) const {
    for (GameObject* o : order_)
        if (!o->destroyPending_ && o->activeInHierarchy_ && o->tag_ == tag) return o;
    return nullptr;
}

std::vector<GameObject*> World::findObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (GameObject* o : order_)
        if (!o->destroyPending_ && o->activeInHierarchy_ && o->tag_ == tag) out.push_back(o);
    return out;
}

}  // namespace engine
