/*
 * Turns scene requests into calls of the installed builder. Immediate loads go straight to
 * build(), while load() and loadAsync() only record a pending index and a frame countdown.
 * advance() counts that down, and once switchDue() holds, performSwitch() clears the request and
 * builds. The SceneLoad is shared with the caller, so its flags still reach them after the manager
 * lets go of it.
 */
#include "engine/core/scene_manager.h"

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

int SceneManager::indexOf(std::string_view name) const {
    for (size_t i = 0; i < buildList_.size(); ++i)
        if (buildList_[i] == name) return static_cast<int>(i);
    return -1;
}

bool SceneManager::available(int index) const {
    if (index < 0 || index >= sceneCount()) return false;
    return !probe_ || probe_(buildList_[index]);
}

// The checks come before switchScene(), so a bad index or an absent builder leaves the current
// scene as it was. A builder that returns false does so after the switch, when the active index
// and name already stand for the new scene.
bool SceneManager::build(int index, std::string* error) {
    std::string reason;
    if (index < 0 || index >= sceneCount()) {
        reason = "scene index " + std::to_string(index) + " is not in the build list";
    } else if (!builder_) {
        reason = "no scene builder installed";
    } else {
        world_.switchScene();
        activeIndex_ = index;
        activeName_ = buildList_[index];
        ++generation_;
        world_.beginBatch();
        bool ok = builder_(world_, activeName_, reason);
        world_.endBatch();
        if (ok) return true;
    }
    if (error) *error = reason;
    return false;
}

bool SceneManager::loadNow(int index, std::string* error) {
    return build(index, error);
}

bool SceneManager::loadNow(std::string_view name, std::string* error) {
    int index = indexOf(name);
    if (index < 0) {
        if (error) *error = "scene \"" + std::string(name) + "\" is not in the build list";
        return false;
    }
    return build(index, error);
}

void SceneManager::load(int index) {
    if (index < 0 || index >= sceneCount()) {
        Log::error("Scene {0} is not in the build list", index);
        return;
    }
    // Must come before the new index is stored, since it sets pendingIndex_ back to -1.
    supersedePending();
    pendingIndex_ = index;
    pendingFramesLeft_ = 0;
    pendingLoad_ = std::make_shared<SceneLoad>();
}

void SceneManager::supersedePending() {
    // A newer request replaces a pending one; whoever waits on the old one
    // learns that it will not happen instead of waiting for ever.
    if (pendingLoad_ && !pendingLoad_->done) {
        pendingLoad_->done = true;
        pendingLoad_->failed = true;
    }
    pendingLoad_.reset();
    pendingIndex_ = -1;
}

void SceneManager::load(std::string_view name) {
    int index = indexOf(name);
    if (index < 0) {
        Log::error("Scene \"{0}\" is not in the build list", name);
        return;
    }
    load(index);
}

// Never returns null: a bad index gives an object that is already done and failed, and leaves an
// earlier pending request in place.
std::shared_ptr<const SceneLoad> SceneManager::loadAsync(int index) {
    auto progress = std::make_shared<SceneLoad>();
    if (index < 0 || index >= sceneCount()) {
        Log::error("Scene {0} is not in the build list", index);
        progress->failed = true;
        progress->done = true;
        return progress;
    }
    supersedePending();
    pendingIndex_ = index;
    // Reported over a few frames, as a streaming load would, then switched.
    pendingFramesLeft_ = 3;
    pendingLoad_ = progress;
    return progress;
}

std::shared_ptr<const SceneLoad> SceneManager::loadAsync(std::string_view name) {
    int index = indexOf(name);
    if (index < 0) {
        Log::error("Scene \"{0}\" is not in the build list", name);
        auto failed = std::make_shared<SceneLoad>();
        failed->failed = failed->done = true;
        return failed;
    }
    return loadAsync(index);
}

void SceneManager::advance() {
    if (pendingIndex_ < 0 || pendingFramesLeft_ <= 0) return;
    // From 3 frames left, three calls report 0.3, 0.6 and 0.9; the third also makes the switch
    // due.
    --pendingFramesLeft_;
    // Progress stops short of 1 until the scene is in, as engines report it.
    pendingLoad_->progress = 0.9f * (1.0f - pendingFramesLeft_ / 3.0f);
}

void SceneManager::performSwitch() {
    int index = pendingIndex_;
    auto progress = pendingLoad_;
    // Cleared before the build, so a load() made by the builder is kept as a new request and not
    // wiped here.
    pendingIndex_ = -1;
    pendingLoad_.reset();
    std::string error;
    bool ok = build(index, &error);
    if (!ok) Log::error("Scene {0} failed to load: {1}", index, error);
    if (progress) {
        // Reaches 1 on failure too; only the failed flag tells the two apart.
        progress->progress = 1.0f;
        progress->done = true;
        progress->failed = !ok;
    }
}

}  // namespace engine
