// Taking a range of indices out of a mesh's GPU copy without its CPU copy:
// merged level geometry lets go of its arrays once uploaded, and a member
// that leaves (a prop knocked away) is cut out of the index buffer on the
// GPU instead of the whole cell being merged again from its sources.

#include "engine/render/mesh.h"
#include "engine/render/renderer_impl.h"

#include <epoxy/gl.h>

namespace engine {

bool Renderer::Impl::cutIndices(const Mesh& mesh, uint32_t first, uint32_t count) {
    const auto it = meshes.find(mesh.id());
    if (it == meshes.end()) return false;
    const GpuMesh& g = it->second;
    if (!g.valid || g.revision != mesh.revision() || g.layout.indexSize == 0) return false;
    const size_t size = g.layout.indexSize;
    const size_t total = g.indexBytes / size;
    if (static_cast<size_t>(first) + count > total) return false;
    if (count == 0) return true;
    // The copy targets leave the vertex array's element binding alone. A
    // buffer may not be copied onto an overlapping range of itself, so the
    // tail goes through a scratch buffer.
    const size_t tail = (total - first - count) * size;
    if (tail > 0) {
        GLuint scratch = 0;
        glGenBuffers(1, &scratch);
        glBindBuffer(GL_COPY_WRITE_BUFFER, scratch);
        glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(tail), nullptr, GL_STREAM_COPY);
        glBindBuffer(GL_COPY_READ_BUFFER, g.ibo);
        glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER,
                            static_cast<GLintptr>((first + count) * size), 0,
                            static_cast<GLsizeiptr>(tail));
        glBindBuffer(GL_COPY_READ_BUFFER, scratch);
        glBindBuffer(GL_COPY_WRITE_BUFFER, g.ibo);
        glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, 0,
                            static_cast<GLintptr>(first * size), static_cast<GLsizeiptr>(tail));
        glBindBuffer(GL_COPY_READ_BUFFER, 0);
        glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
        glDeleteBuffers(1, &scratch);
    }
    return true;
}

}  // namespace engine
