#pragma once
// One description per component class: its name, how to create it, its fields and its methods callable by name.
// The same description drives scene loading, copying objects, the state dump and the inspector.
//
//   class Spinner : public Component {
//       LIP_COMPONENT(Spinner, Component)
//   public:
//       float speed = 90;
//       Ref<GameObject> target;
//       static void Describe(Fields<Spinner>& f) { f.Field("speed", &Spinner::speed).Field("target", &Spinner::target); }
//   };
//   LIP_REGISTER_COMPONENT(Spinner)   // in the .cpp
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/RefCodec.h"

namespace lip {

// What a field holds, in words, for `lipstick --describe`; empty where only the default's JSON kind can tell.
template <class V>
std::string FieldKindName();

namespace detail {
template <class V>
struct FieldKind {
    static std::string Name() {
        if constexpr (std::is_same_v<V, bool>) return "bool";
        else if constexpr (std::is_same_v<V, int> || std::is_same_v<V, int64_t>) return "int";
        else if constexpr (std::is_same_v<V, float> || std::is_same_v<V, double>) return "float";
        else if constexpr (std::is_same_v<V, std::string>) return "string";
        else if constexpr (std::is_same_v<V, Vector2>) return "Vector2";
        else if constexpr (std::is_same_v<V, Vector3>) return "Vector3";
        else if constexpr (std::is_same_v<V, Vector4>) return "Vector4";
        else if constexpr (std::is_same_v<V, Quaternion>) return "Quaternion";
        else if constexpr (std::is_same_v<V, Color>) return "Color";
        else if constexpr (std::is_same_v<V, Rect>) return "Rect";
        else if constexpr (std::is_enum_v<V>) {
            if constexpr (EnumNames<V>::defined) {
                std::string out = "one of ";
                for (size_t i = 0; i < std::size(EnumNames<V>::names); ++i)
                    out += (i ? "|" : "") + std::string(EnumNames<V>::names[i]);
                return out;
            } else {
                return "enumeration (number)";
            }
        } else if constexpr (requires(RecordFields<V>& f) { V::Describe(f); }) {
            std::string out = "record {";
            bool first = true;
            for (const auto& e : RecordDescription<V>().entries) {
                out += (first ? "" : ", ") + e.name;
                first = false;
            }
            return out + "}";
        } else {
            return "";
        }
    }
};
template <class V>
struct FieldKind<std::vector<V>> {
    static std::string Name() {
        std::string inner = FieldKindName<V>();
        return inner.empty() ? "list" : "list of " + inner;
    }
};
template <class T>
struct FieldKind<std::shared_ptr<T>> {
    static std::string Name() { return "asset name"; }
};
template <class T>
struct FieldKind<Ref<T>> {
    static std::string Name() {
        if constexpr (std::is_same_v<T, GameObject>) return "object reference";
        else if constexpr (requires { T::StaticType(); }) return T::StaticType().name + " reference";
        else return "reference";
    }
};
}  // namespace detail

template <class V>
std::string FieldKindName() {
    return detail::FieldKind<V>::Name();
}

struct FieldEntry {
    std::string name;
    std::string meaning;  // one line for `lipstick --describe` and docs/components.md
    virtual ~FieldEntry() = default;
    virtual std::string Kind() const = 0;
    virtual bool Load(Component* c, const Json& value, LoadContext& ctx) const = 0;
    virtual Json Save(const Component* c, SaveContext& ctx) const = 0;
};

// A method callable by name. Methods that take an int (a button's mode, say) get the call's argument, 0 when the
// caller has none.
struct MethodEntry {
    std::string name;
    std::function<void(Component*)> call;
    std::function<void(Component*, int)> callWithInt;  // set for methods taking an int
    void Call(Component* c, int argument = 0) const {
        if (callWithInt) callWithInt(c, argument);
        else call(c);
    }
};

struct ComponentType {
    std::string name;
    const ComponentType* base = nullptr;
    std::function<std::unique_ptr<Component>()> create;  // empty for abstract classes
    const PassRunner* passes = nullptr;  // null for abstract classes
    std::vector<std::unique_ptr<FieldEntry>> fields;    // this class's own, base fields come first via `base`
    std::vector<MethodEntry> methods;
    std::string summary;  // one line on what it is for (Fields::About)
    // The world keeps a list of this type's live components (World::ForEachLive); set once with World::TrackLive.
    mutable bool trackedLive = false;

    const FieldEntry* FindField(std::string_view field) const;
    const MethodEntry* FindMethod(std::string_view method) const;
    // Base class fields first, in declaration order.
    void ForEachField(const std::function<void(const FieldEntry&)>& fn) const;
    bool IsA(const ComponentType& other) const;
};

template <class C>
class Fields {
public:
    explicit Fields(ComponentType& t) : type_(t) {}

    template <class V, class Owner>
    Fields& Field(const char* name, V Owner::*member, const char* meaning = "") {
        static_assert(std::is_base_of_v<Owner, C>);
        struct Entry : FieldEntry {
            V Owner::*m;
            bool Load(Component* c, const Json& v, LoadContext& ctx) const override {
                return FieldCodec<V>::Read(v, static_cast<C*>(c)->*m, ctx);
            }
            Json Save(const Component* c, SaveContext& ctx) const override {
                return FieldCodec<V>::Write(static_cast<const C*>(c)->*m, ctx);
            }
            std::string Kind() const override { return FieldKindName<V>(); }
        };
        auto e = std::make_unique<Entry>();
        e->name = name;
        e->meaning = meaning;
        e->m = member;
        type_.fields.push_back(std::move(e));
        return *this;
    }

    // A field read and written through accessors, for state that must stay consistent when set.
    template <class V>
    Fields& Property(const char* name, V (C::*getter)() const, void (C::*setter)(V), const char* meaning = "") {
        struct Entry : FieldEntry {
            V (C::*get)() const;
            void (C::*set)(V);
            bool Load(Component* c, const Json& v, LoadContext& ctx) const override {
                std::decay_t<V> tmp{};
                if (!FieldCodec<std::decay_t<V>>::Read(v, tmp, ctx)) return false;
                (static_cast<C*>(c)->*set)(tmp);
                return true;
            }
            Json Save(const Component* c, SaveContext& ctx) const override {
                return FieldCodec<std::decay_t<V>>::Write((static_cast<const C*>(c)->*get)(), ctx);
            }
            std::string Kind() const override { return FieldKindName<std::decay_t<V>>(); }
        };
        auto e = std::make_unique<Entry>();
        e->name = name;
        e->meaning = meaning;
        e->get = getter;
        e->set = setter;
        type_.fields.push_back(std::move(e));
        return *this;
    }

    // One line on what the component is for, for `lipstick --describe`.
    Fields& About(const char* summary) {
        type_.summary = summary;
        return *this;
    }

    // A method that Invoke and scene-bound events can call by name.
    template <class Owner>
    Fields& Method(const char* name, void (Owner::*method)()) {
        static_assert(std::is_base_of_v<Owner, C>);
        type_.methods.push_back({name, [method](Component* c) { (static_cast<C*>(c)->*method)(); }, {}});
        return *this;
    }
    template <class Owner>
    Fields& Method(const char* name, void (Owner::*method)(int)) {
        static_assert(std::is_base_of_v<Owner, C>);
        type_.methods.push_back({name, [method](Component* c) { (static_cast<C*>(c)->*method)(0); },
                                 [method](Component* c, int v) { (static_cast<C*>(c)->*method)(v); }});
        return *this;
    }
    // A switch: the call's argument counts as true when it is not 0.
    template <class Owner>
    Fields& Method(const char* name, void (Owner::*method)(bool)) {
        static_assert(std::is_base_of_v<Owner, C>);
        type_.methods.push_back({name, [method](Component* c) { (static_cast<C*>(c)->*method)(false); },
                                 [method](Component* c, int v) { (static_cast<C*>(c)->*method)(v != 0); }});
        return *this;
    }

private:
    ComponentType& type_;
};

class TypeRegistry {
public:
    static bool Register(const ComponentType* type);
    static const ComponentType* Find(std::string_view name);
    static std::vector<const ComponentType*> All();
};

template <class C>
ComponentType MakeComponentType(const char* name) {
    ComponentType t;
    t.name = name;
    if constexpr (!std::is_same_v<C, Component>) t.base = &C::BaseType::StaticType();
    if constexpr (!std::is_abstract_v<C> && std::is_default_constructible_v<C>)
        t.create = [] { return std::unique_ptr<Component>(new C()); };
    if constexpr (!std::is_abstract_v<C>) t.passes = PassRunnerOf<C>();
    if constexpr (requires(Fields<C>& f) { C::Describe(f); }) {
        Fields<C> f(t);
        C::Describe(f);
    }
    return t;
}

}  // namespace lip

#define LIP_REGISTER_COMPONENT(Class)                                                          \
    const ::lip::ComponentType& Class::StaticType() {                                          \
        static const ::lip::ComponentType type = ::lip::MakeComponentType<Class>(#Class);      \
        return type;                                                                           \
    }                                                                                          \
    [[maybe_unused]] static const bool lip_registered_##Class =                                \
        ::lip::TypeRegistry::Register(&Class::StaticType());
