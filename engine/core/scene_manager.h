#pragma once
// The build list of scenes and scene changes. A change requested in a frame
// takes effect at the end of that frame; an asynchronous one reports
// progress over a few frames first. Objects marked to survive are kept.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class World;

/// Progress of an asynchronous scene load.
struct SceneLoad {
    float progress = 0;  ///< 0..1
    bool done = false;
    bool failed = false;
};

class SceneManager {
public:
    /// Builds the named scene's objects into the world; returns false with a reason.
    using Builder = std::function<bool(World&, const std::string& sceneName, std::string& error)>;

    explicit SceneManager(World& world) : world_(world) {}

    void setBuildList(std::vector<std::string> names) { buildList_ = std::move(names); }
    const std::vector<std::string>& buildList() const { return buildList_; }
    int sceneCount() const { return static_cast<int>(buildList_.size()); }
    /// -1 when the name is not in the build list.
    int indexOf(std::string_view name) const;
    void setBuilder(Builder b) { builder_ = std::move(b); }
    /// Whether a scene of the build list can be built (its file is there);
    /// without a probe every listed scene counts as there.
    using Probe = std::function<bool(const std::string& sceneName)>;
    void setProbe(Probe p) { probe_ = std::move(p); }
    bool available(int index) const;

    int activeIndex() const { return activeIndex_; }
    const std::string& activeName() const { return activeName_; }

    /// Loads at once, replacing the current scene; for start-up and tests.
    bool loadNow(int index, std::string* error = nullptr);
    bool loadNow(std::string_view name, std::string* error = nullptr);

    /// Requests a change at the end of this frame. An unknown scene logs an error and is ignored.
    void load(int index);
    void load(std::string_view name);
    std::shared_ptr<const SceneLoad> loadAsync(int index);
    std::shared_ptr<const SceneLoad> loadAsync(std::string_view name);

    /// Called by the world once per frame, before the end-of-frame switch.
    void advance();
    /// True when a change is due at the end of this frame.
    bool switchDue() const { return pendingIndex_ >= 0 && pendingFramesLeft_ <= 0; }
    /// Performs the due change (the world calls it at the end of the frame).
    void performSwitch();

    /// Objects built since the last switch, for "was this object part of the scene".
    uint32_t generation() const { return generation_; }

private:
    bool build(int index, std::string* error);
    void supersedePending();

    World& world_;
    std::vector<std::string> buildList_;
    Builder builder_;
    Probe probe_;
    int activeIndex_ = -1;
    std::string activeName_;
    int pendingIndex_ = -1;
    int pendingFramesLeft_ = 0;
    std::shared_ptr<SceneLoad> pendingLoad_;
    uint32_t generation_ = 0;
};

}  // namespace engine
