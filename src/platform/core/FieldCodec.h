#pragma once
// How each field type reads from and writes to JSON. Scene files, object copies and the state dump share these.
// Add a type by specialising FieldCodec<T>; give a plain record `static void Describe(RecordFields<R>&)`; give an
// enumeration names through EnumNames<E> so files can spell members out.
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Math.h"

namespace lip {

using Json = nlohmann::ordered_json;  // keeps members in file order, e.g. in the state dump
class Object;
class GameObject;

struct LoadContext {
    // Where the reader is, so every error names the file, the object path and the field.
    std::string file;
    std::string objectPath;
    // Named by its path only when an error is reported, and only while objectPath is empty: paths cost as much as
    // the object is deep.
    const GameObject* object = nullptr;
    std::string component;
    std::string field;
    std::vector<std::string> errors;
    // Maps an id found in the data to a live object: file-local ids for scene files, instance ids for copies.
    std::function<Object*(uint64_t id)> resolveId;
    // Maps a template name to its (inert) root object.
    std::function<Object*(const std::string& name)> resolveTemplate;

    void Error(const std::string& message);
    std::string Where() const;
};

struct SaveContext {
    enum class Mode { Dump, Copy };
    Mode mode = Mode::Dump;
};

const char* JsonKindName(const Json& v);

template <class T, class Enable = void>
struct FieldCodec;  // specialisations below and in RefCodec.h

template <class E>
struct EnumNames {
    static constexpr bool defined = false;
};
// Specialise as:  template <> struct EnumNames<eFoo> { static constexpr bool defined = true;
//                   static constexpr std::string_view names[] = {"a", "b"}; };   // value = index

namespace detail {
bool ReadNumber(const Json& v, double& out, LoadContext& ctx);
bool ReadFloats(const Json& v, float* out, size_t minCount, size_t maxCount, size_t& got, LoadContext& ctx);
}  // namespace detail

template <>
struct FieldCodec<bool> {
    static bool Read(const Json& v, bool& out, LoadContext& ctx);
    static Json Write(bool v, SaveContext&) { return v; }
};
template <>
struct FieldCodec<int> {
    static bool Read(const Json& v, int& out, LoadContext& ctx);
    static Json Write(int v, SaveContext&) { return v; }
};
template <>
struct FieldCodec<int64_t> {
    static bool Read(const Json& v, int64_t& out, LoadContext& ctx);
    static Json Write(int64_t v, SaveContext&) { return v; }
};
template <>
struct FieldCodec<float> {
    static bool Read(const Json& v, float& out, LoadContext& ctx) {
        double d;
        if (!detail::ReadNumber(v, d, ctx)) return false;
        out = static_cast<float>(d);
        return true;
    }
    static Json Write(float v, SaveContext&) { return v; }
};
template <>
struct FieldCodec<double> {
    static bool Read(const Json& v, double& out, LoadContext& ctx) { return detail::ReadNumber(v, out, ctx); }
    static Json Write(double v, SaveContext&) { return v; }
};
template <>
struct FieldCodec<std::string> {
    static bool Read(const Json& v, std::string& out, LoadContext& ctx);
    static Json Write(const std::string& v, SaveContext&) { return v; }
};
template <>
struct FieldCodec<Vector2> {
    static bool Read(const Json& v, Vector2& out, LoadContext& ctx);
    static Json Write(Vector2 v, SaveContext&) { return Json::array({v.x, v.y}); }
};
template <>
struct FieldCodec<Vector3> {
    static bool Read(const Json& v, Vector3& out, LoadContext& ctx);
    static Json Write(Vector3 v, SaveContext&) { return Json::array({v.x, v.y, v.z}); }
};
template <>
struct FieldCodec<Vector4> {
    static bool Read(const Json& v, Vector4& out, LoadContext& ctx);
    static Json Write(Vector4 v, SaveContext&) { return Json::array({v.x, v.y, v.z, v.w}); }
};
// Three numbers are Euler degrees, four are x, y, z, w.
template <>
struct FieldCodec<Quaternion> {
    static bool Read(const Json& v, Quaternion& out, LoadContext& ctx);
    static Json Write(Quaternion q, SaveContext&) { return Json::array({q.x, q.y, q.z, q.w}); }
};
// [r, g, b], [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
template <>
struct FieldCodec<Color> {
    static bool Read(const Json& v, Color& out, LoadContext& ctx);
    static Json Write(Color c, SaveContext&) { return Json::array({c.r, c.g, c.b, c.a}); }
};
template <>
struct FieldCodec<Rect> {
    static bool Read(const Json& v, Rect& out, LoadContext& ctx);
    static Json Write(Rect r, SaveContext&) { return Json::array({r.x, r.y, r.width, r.height}); }
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static bool Read(const Json& v, E& out, LoadContext& ctx) {
        if constexpr (EnumNames<E>::defined) {
            if (v.is_string()) {
                const auto& names = EnumNames<E>::names;
                for (size_t i = 0; i < std::size(names); ++i)
                    if (names[i] == v.get<std::string>()) {
                        out = static_cast<E>(i);
                        return true;
                    }
                ctx.Error("unknown member \"" + v.get<std::string>() + "\"");
                return false;
            }
        }
        int64_t n;
        if (!FieldCodec<int64_t>::Read(v, n, ctx)) return false;
        out = static_cast<E>(n);
        return true;
    }
    static Json Write(E v, SaveContext&) {
        if constexpr (EnumNames<E>::defined) {
            auto i = static_cast<size_t>(v);
            if (i < std::size(EnumNames<E>::names)) return std::string(EnumNames<E>::names[i]);
        }
        return static_cast<int64_t>(v);
    }
};

template <class V>
struct FieldCodec<std::vector<V>> {
    static bool Read(const Json& v, std::vector<V>& out, LoadContext& ctx) {
        if (!v.is_array()) {
            ctx.Error(std::string("wrong value type: expected array, got ") + JsonKindName(v));
            return false;
        }
        std::vector<V> tmp;
        tmp.reserve(v.size());
        bool ok = true;
        for (const auto& item : v) {
            V value{};
            ok = FieldCodec<V>::Read(item, value, ctx) && ok;
            tmp.push_back(std::move(value));
        }
        out = std::move(tmp);
        return ok;
    }
    static Json Write(const std::vector<V>& v, SaveContext& ctx) {
        Json a = Json::array();
        for (const auto& item : v) a.push_back(FieldCodec<V>::Write(item, ctx));
        return a;
    }
};

// Plain records: rows of scene-configured lists, and data assets.
template <class R>
class RecordFields {
public:
    struct Entry {
        std::string name;
        std::function<bool(R&, const Json&, LoadContext&)> read;
        std::function<Json(const R&, SaveContext&)> write;
    };
    template <class V>
    RecordFields& Field(const char* name, V R::*m) {
        entries.push_back({name, [m](R& r, const Json& v, LoadContext& c) { return FieldCodec<V>::Read(v, r.*m, c); },
                           [m](const R& r, SaveContext& c) { return FieldCodec<V>::Write(r.*m, c); }});
        return *this;
    }
    std::vector<Entry> entries;
};

template <class R>
const RecordFields<R>& RecordDescription() {
    static const RecordFields<R> desc = [] {
        RecordFields<R> f;
        R::Describe(f);
        return f;
    }();
    return desc;
}

template <class R>
struct FieldCodec<R, std::enable_if_t<std::is_class_v<R> && requires(RecordFields<R>& f) { R::Describe(f); }>> {
    static bool Read(const Json& v, R& out, LoadContext& ctx) {
        if (!v.is_object()) {
            ctx.Error(std::string("wrong value type: expected object, got ") + JsonKindName(v));
            return false;
        }
        const auto& desc = RecordDescription<R>();
        bool ok = true;
        std::string outer = ctx.field;
        for (auto it = v.begin(); it != v.end(); ++it) {
            const typename RecordFields<R>::Entry* entry = nullptr;
            for (const auto& e : desc.entries)
                if (e.name == it.key()) entry = &e;
            ctx.field = outer + "." + it.key();
            if (!entry) {
                ctx.Error("unknown field");
                ok = false;
                continue;
            }
            ok = entry->read(out, it.value(), ctx) && ok;
        }
        ctx.field = outer;
        return ok;
    }
    static Json Write(const R& r, SaveContext& ctx) {
        Json o = Json::object();
        for (const auto& e : RecordDescription<R>().entries) o[e.name] = e.write(r, ctx);
        return o;
    }
};

}  // namespace lip
