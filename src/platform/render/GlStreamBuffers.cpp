#include "platform/render/GlStreamBuffers.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

#include "platform/core/Log.h"

namespace lip {

namespace {
// Small first sizes would grow a few times in the first frames of every slot; a UI frame needs tens of kilobytes.
constexpr size_t kMinCapacity = 64 * 1024;
// A frame three frames old that is still not done means a lost or hung GPU; drawing on beats freezing.
constexpr GLuint64 kFenceTimeoutNs = 1'000'000'000;
}  // namespace

void GlStreamBuffers::BeginFrame() {
    slot_ = (slot_ + 1) % kFramesInFlight;
    next_ = 0;
    Slot& s = slots_[slot_];
    if (!s.fence) return;
    auto sync = static_cast<GLsync>(s.fence);
    if (glClientWaitSync(sync, GL_SYNC_FLUSH_COMMANDS_BIT, kFenceTimeoutNs) == GL_TIMEOUT_EXPIRED)
        Log::Warning("renderer: the GPU took over a second on a frame; drawing on");
    glDeleteSync(sync);
    s.fence = nullptr;
}

unsigned GlStreamBuffers::Upload(const void* data, size_t bytes) {
    std::vector<Buffer>& pool = slots_[slot_].buffers;
    if (next_ == pool.size()) {
        pool.push_back({});
        glGenBuffers(1, &pool.back().id);
    }
    Buffer& b = pool[next_++];
    glBindBuffer(GL_ARRAY_BUFFER, b.id);
    if (bytes > b.capacity) {
        // Doubling keeps a slowly growing upload from reallocating frame after frame.
        b.capacity = std::max({bytes, b.capacity * 2, kMinCapacity});
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.capacity), nullptr, GL_STREAM_DRAW);
        ++allocations_;
    }
    if (bytes == 0) return b.id;
    // Unsynchronised: the fence waited for in BeginFrame already keeps the GPU off this storage.
    void* to = glMapBufferRange(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes),
                                GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
    if (to) {
        std::memcpy(to, data, bytes);
        glUnmapBuffer(GL_ARRAY_BUFFER);
    } else {
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
    }
    return b.id;
}

void GlStreamBuffers::EndFrame() {
    Slot& s = slots_[slot_];
    if (s.buffers.empty()) return;
    if (s.fence) glDeleteSync(static_cast<GLsync>(s.fence));
    s.fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

void GlStreamBuffers::Release() {
    for (Slot& s : slots_) {
        for (Buffer& b : s.buffers) glDeleteBuffers(1, &b.id);
        s.buffers.clear();
        if (s.fence) glDeleteSync(static_cast<GLsync>(s.fence));
        s.fence = nullptr;
    }
    next_ = 0;
}

size_t GlStreamBuffers::bufferCount() const {
    size_t n = 0;
    for (const Slot& s : slots_) n += s.buffers.size();
    return n;
}

}  // namespace lip
