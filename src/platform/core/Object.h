#pragma once
// Identity for everything that lives in a scene. Objects register in one slot table; a Handle (index plus
// generation) names a slot and reads as null once its object is gone, so references kept across frames never
// dangle. Ref<T> is the typed form that game code stores in its fields.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace lip {

struct Handle {
    uint32_t index = 0;  // 0 is never used, so a default handle is null
    uint32_t generation = 0;
    constexpr bool operator==(const Handle&) const = default;
    constexpr bool IsNull() const { return index == 0; }
    // Unique for the process lifetime: a slot's generation grows each time it is reused.
    constexpr uint64_t Id() const { return (uint64_t(generation) << 32) | index; }
    static constexpr Handle FromId(uint64_t id) { return {uint32_t(id & 0xffffffffu), uint32_t(id >> 32)}; }
};

class Object;

class ObjectRegistry {
public:
    static Handle Register(Object* obj);
    static void Unregister(Handle h);
    static Object* Resolve(Handle h) {
        auto& s = Slots();
        if (h.index == 0 || h.index >= s.size()) return nullptr;
        const Slot& slot = s[h.index];
        return slot.generation == h.generation ? slot.object : nullptr;
    }
    static size_t LiveCount();

private:
    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
    };
    static std::vector<Slot>& Slots();
};

// Base of scene objects and components. Not copyable: copies are made through Instantiate, which gives new ids.
class Object {
public:
    Object() : handle_(ObjectRegistry::Register(this)) {}
    virtual ~Object() { ObjectRegistry::Unregister(handle_); }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    Handle GetHandle() const { return handle_; }
    uint64_t GetInstanceID() const { return handle_.Id(); }
    // True from the moment Destroy is called until the object is freed at the end of the frame.
    bool IsDestroyPending() const { return destroyPending_; }

protected:
    friend class World;
    bool destroyPending_ = false;

private:
    Handle handle_;
};

// Thrown when game code follows a reference whose target has been destroyed. The engine catches it around every
// callback and logs it, so one broken reference costs one callback, not the game.
class MissingReferenceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : handle_(p ? static_cast<const Object*>(p)->GetHandle() : Handle{}) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

    T* Get() const { return static_cast<T*>(ObjectRegistry::Resolve(handle_)); }
    T* operator->() const {
        T* p = Get();
        if (!p) throw MissingReferenceError(handle_.IsNull() ? "reference was never set" : "referenced object was destroyed");
        return p;
    }
    T& operator*() const { return *operator->(); }
    operator T*() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    Handle GetHandle() const { return handle_; }
    void Reset() { handle_ = {}; }

private:
    Handle handle_;
};

}  // namespace lip
