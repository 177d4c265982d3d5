#include "engine/render/gpu_release_queue.h"

namespace engine {

GpuReleaseQueue& GpuReleaseQueue::instance() {
    // Never destroyed: meshes and textures of assets still loaded at exit post
    // here from the static destructors, in whatever order those run.
    static GpuReleaseQueue* queue = new GpuReleaseQueue;
    return *queue;
}

void GpuReleaseQueue::post(Kind kind, uint64_t id) {
    std::lock_guard lock(mutex_);
    (kind == Kind::Mesh ? meshes_ : textures_).push_back(id);
}

void GpuReleaseQueue::drain(std::vector<uint64_t>& meshes, std::vector<uint64_t>& textures) {
    std::lock_guard lock(mutex_);
    meshes.insert(meshes.end(), meshes_.begin(), meshes_.end());
    textures.insert(textures.end(), textures_.begin(), textures_.end());
    meshes_.clear();
    textures_.clear();
}

}  // namespace engine
