#pragma once
// Vertex buffers for geometry sent anew every frame (instance matrices, particles, text, the UI).
//
// Each upload of a frame gets a buffer of its own, and the same upload of the frame kFramesInFlight later reuses
// it, storage and all, once that frame's fence says the GPU is done with it. So a buffer is written without the
// driver having to wait, copy or allocate, and is given new storage only when it has to grow. Re-specifying
// buffers every upload instead (glBufferData) makes the driver allocate storage on each call; see README.md for
// how Mesa's no-op driver handles that, and partial writes into busy buffers.
// Needs a current GL context for everything but the counts.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lip {

class GlStreamBuffers {
public:
    static constexpr int kFramesInFlight = 3;

    // Starts a frame: waits until the GPU has finished the frame that last used this slot's buffers.
    void BeginFrame();
    // Copies bytes into the frame's next buffer and leaves it bound to GL_ARRAY_BUFFER. Returns the buffer's name.
    unsigned Upload(const void* data, size_t bytes);
    // Ends the frame's uploads: fences them, so the slot's next frame knows when it may write.
    void EndFrame();
    // Deletes every buffer and fence.
    void Release();

    // Buffers held, over all frame slots.
    size_t bufferCount() const;
    // Times a buffer was given new storage since the start: this stops rising once the sizes have settled.
    int64_t storageAllocations() const { return allocations_; }

private:
    struct Buffer {
        unsigned id = 0;
        size_t capacity = 0;
    };
    struct Slot {
        std::vector<Buffer> buffers;
        void* fence = nullptr;  // GLsync
    };
    Slot slots_[kFramesInFlight];
    int slot_ = 0;
    size_t next_ = 0;
    int64_t allocations_ = 0;
};

}  // namespace lip
