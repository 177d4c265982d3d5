#pragma once
// Meshes and textures die on any thread and at any time, but their GPU
// objects can only be freed with the context current. They post their ids
// here and the renderer frees them at the start of its next frame.

#include <cstdint>
#include <mutex>
#include <vector>

namespace engine {

class GpuReleaseQueue {
public:
    enum class Kind { Mesh, Texture };

    static GpuReleaseQueue& instance();

    void post(Kind kind, uint64_t id);
    // Moves the posted ids into the given vectors (appending) and empties
    // the queue.
    void drain(std::vector<uint64_t>& meshes, std::vector<uint64_t>& textures);

private:
    std::mutex mutex_;
    std::vector<uint64_t> meshes_;
    std::vector<uint64_t> textures_;
};

}  // namespace engine
