/*
 * Reads parsed JSON values into the engine's field types, and records each failure in the
 * LoadContext with the place it occurred. Numbers go through ReadNumber, and arrays through
 * ReadFloats, which calls it per item. The codecs parse into locals and assign at the end, so a
 * Read that returns false has logged an error and left the caller's value as it was.
 */
#include "platform/core/FieldCodec.h"

#include <cmath>
#include <limits>

#include "platform/core/GameObject.h"

namespace lip {

// Errors are collected instead of thrown, so a caller can carry on and report several at once.
void LoadContext::Error(const std::string& message) { errors.push_back(Where() + ": " + message); }

std::string LoadContext::Where() const {
    // Builds the location from whichever parts are set, for example: a.json: object "Root/Lamp":
    // component Light: field "color". An explicit objectPath takes precedence over the path of the
    // object itself.
    std::string s = file.empty() ? std::string("<memory>") : file;
    if (!objectPath.empty()) s += ": object \"" + objectPath + "\"";
    else if (object) s += ": object \"" + object->Path() + "\"";
    if (!component.empty()) s += ": component " + component;
    if (!field.empty()) s += ": field \"" + field + "\"";
    return s;
}

const char* JsonKindName(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "boolean";
        case Json::value_t::string: return "string";
        case Json::value_t::array: return "array";
        case Json::value_t::object: return "object";
        // The library stores numbers in three ways, which mean nothing to someone editing a file,
        // so they share one name.
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float: return "number";
        default: return "value";
    }
}

namespace detail {
bool ReadNumber(const Json& v, double& out, LoadContext& ctx) {
    if (!v.is_number()) {
        ctx.Error(std::string("wrong value type: expected number, got ") + JsonKindName(v));
        return false;
    }
    // Written before the finite check, so the caller must ignore it when this returns false.
    out = v.get<double>();
    if (!std::isfinite(out)) {
        ctx.Error("number is not finite");
        return false;
    }
    return true;
}

// The buffer needs room for maxCount floats. Entries past the returned count keep what the caller
// put there, which the colour codec uses for its default alpha. If an item fails, the ones before
// it have already been written.
bool ReadFloats(const Json& v, float* out, size_t minCount, size_t maxCount, size_t& got, LoadContext& ctx) {
    if (!v.is_array() || v.size() < minCount || v.size() > maxCount) {
        std::string want = minCount == maxCount ? std::to_string(minCount) : std::to_string(minCount) + " to " + std::to_string(maxCount);
        ctx.Error("wrong value type: expected an array of " + want + " numbers, got " +
                  (v.is_array() ? std::to_string(v.size()) + " items" : std::string(JsonKindName(v))));
        return false;
    }
    for (size_t i = 0; i < v.size(); ++i) {
        double d;
        if (!ReadNumber(v[i], d, ctx)) return false;
        out[i] = static_cast<float>(d);
    }
    got = v.size();
    return true;
}
}  // namespace detail

bool FieldCodec<bool>::Read(const Json& v, bool& out, LoadContext& ctx) {
    if (v.is_boolean()) {
        out = v.get<bool>();
        return true;
    }
    // The integers 0 and 1 are accepted as false and true; 2 is refused, and so is 1.0, which is
    // stored as a float.
    if (v.is_number_integer() && (v.get<int64_t>() == 0 || v.get<int64_t>() == 1)) {
        out = v.get<int64_t>() == 1;
        return true;
    }
    ctx.Error(std::string("wrong value type: expected boolean, got ") + JsonKindName(v));
    return false;
}

bool FieldCodec<int64_t>::Read(const Json& v, int64_t& out, LoadContext& ctx) {
    double d;
    if (!detail::ReadNumber(v, d, ctx)) return false;
    // Must come before the integer branch, because the library also counts unsigned values as
    // integers.
    if (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
        // Read as a signed number it would wrap round to a negative one.
        ctx.Error("number out of range: " + std::to_string(v.get<uint64_t>()));
        return false;
    }
    // Read from the JSON value and not from d: a double would turn 9007199254740993 into
    // 9007199254740992.
    if (v.is_number_integer()) {
        out = v.get<int64_t>();
        return true;
    }
    // Lets 3.0 through as 3 but refuses 3.5. The limit lies just under 2^53 (about 9.007e15), up
    // to which a double holds every whole number exactly.
    if (std::floor(d) != d || std::fabs(d) > 9.0e15) {
        ctx.Error("wrong value type: expected a whole number, got " + v.dump());
        return false;
    }
    out = static_cast<int64_t>(d);
    return true;
}

bool FieldCodec<int>::Read(const Json& v, int& out, LoadContext& ctx) {
    int64_t n;
    if (!FieldCodec<int64_t>::Read(v, n, ctx)) return false;
    // Checked at 64 bits before narrowing: 3000000000 passes the read above but is refused here.
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) {
        ctx.Error("number out of range for a 32-bit int: " + std::to_string(n));
        return false;
    }
    out = static_cast<int>(n);
    return true;
}

bool FieldCodec<std::string>::Read(const Json& v, std::string& out, LoadContext& ctx) {
    // Nothing is converted to text, so the number 5 is an error and does not become "5".
    if (!v.is_string()) {
        ctx.Error(std::string("wrong value type: expected string, got ") + JsonKindName(v));
        return false;
    }
    out = v.get<std::string>();
    return true;
}

bool FieldCodec<Vector2>::Read(const Json& v, Vector2& out, LoadContext& ctx) {
    float f[2];
    size_t n;
    if (!detail::ReadFloats(v, f, 2, 2, n, ctx)) return false;
    out = {f[0], f[1]};
    return true;
}
bool FieldCodec<Vector3>::Read(const Json& v, Vector3& out, LoadContext& ctx) {
    float f[3];
    size_t n;
    if (!detail::ReadFloats(v, f, 3, 3, n, ctx)) return false;
    out = {f[0], f[1], f[2]};
    return true;
}
bool FieldCodec<Vector4>::Read(const Json& v, Vector4& out, LoadContext& ctx) {
    float f[4];
    size_t n;
    if (!detail::ReadFloats(v, f, 4, 4, n, ctx)) return false;
    out = {f[0], f[1], f[2], f[3]};
    return true;
}
bool FieldCodec<Quaternion>::Read(const Json& v, Quaternion& out, LoadContext& ctx) {
    float f[4];
    size_t n;
    if (!detail::ReadFloats(v, f, 3, 4, n, ctx)) return false;
    // Three numbers are Euler angles, four are the quaternion's own components, normalised so that
    // a file need not hold a unit quaternion. With three numbers f[3] is never set, so that branch
    // must not read it.
    out = n == 3 ? Quaternion::Euler(f[0], f[1], f[2]) : Quaternion{f[0], f[1], f[2], f[3]}.Normalized();
    return true;
}
bool FieldCodec<Rect>::Read(const Json& v, Rect& out, LoadContext& ctx) {
    float f[4];
    size_t n;
    if (!detail::ReadFloats(v, f, 4, 4, n, ctx)) return false;
    out = {f[0], f[1], f[2], f[3]};
    return true;
}

// Accepts a hex string or an array of three or four numbers. Array values are taken as they are,
// neither scaled nor clamped, so full intensity is 1 there and FF in hex.
bool FieldCodec<Color>::Read(const Json& v, Color& out, LoadContext& ctx) {
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        auto hex = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        // The lengths include the '#', so short forms such as #F80 are refused. Testing the size
        // first also keeps s[0] from being read on an empty string.
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            float ch[4] = {1, 1, 1, 1};
            bool ok = true;
            // Takes two digits at a time after the '#'. "#FF8000" gives 255/255 = 1, 128/255 =
            // about 0.502 and 0, and the loop ends with alpha still at its preset 1; nine
            // characters allow a fourth turn that sets it.
            for (size_t i = 0; i + 1 < s.size(); i += 2) {
                int hi = hex(s[i + 1]), lo = hex(s[i + 2]);
                // A bad digit only clears the flag, so the string falls through to the same error
                // as one of the wrong length.
                if (hi < 0 || lo < 0) ok = false;
                else ch[i / 2] = (hi * 16 + lo) / 255.0f;
            }
            if (ok) {
                out = {ch[0], ch[1], ch[2], ch[3]};
                return true;
            }
        }
        ctx.Error("bad colour \"" + s + "\": expected #RRGGBB or #RRGGBBAA");
        return false;
    }
    // The last entry makes a three-number colour opaque, since ReadFloats leaves it alone.
    float f[4] = {0, 0, 0, 1};
    size_t n;
    if (!detail::ReadFloats(v, f, 3, 4, n, ctx)) return false;
    out = {f[0], f[1], f[2], f[3]};
    return true;
}

}  // namespace lip
