/*
 * Turns JSON text or a file into a Json value and reports failure as text. ReadJsonFile checks and
 * loads the file, then hands its contents to ParseJsonText, which runs the library's event parser
 * with a Builder as the receiver. Builder keeps a stack of the open containers, and key() picks
 * the slot that the next value fills. A handler that returns false stops the parse.
 */
#include "platform/core/JsonReader.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <unordered_map>
#include <vector>

namespace lip {

namespace {

// Builds the value as the library's own DOM parser does, but finds repeated keys through a hash index once an
// object grows past a handful of members (the library's ordered map searches linearly on every insert).
class Builder {
public:
    using Members = Json::object_t::Container;

    Builder(Json& root, int maxDepth) : root_(root), maxDepth_(maxDepth) {}

    bool null() { return Put(nullptr); }
    bool boolean(bool v) { return Put(v); }
    bool number_integer(Json::number_integer_t v) { return Put(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return Put(v); }
    bool number_float(Json::number_float_t v, const std::string&) { return Put(v); }
    bool string(std::string& v) { return Put(std::move(v)); }
    bool binary(Json::binary_t& v) { return Put(std::move(v)); }
    bool start_object(std::size_t) { return Open(Json::value_t::object); }
    bool start_array(std::size_t) { return Open(Json::value_t::array); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }

    // Points element_ at the slot for the value that follows: the existing member for a repeated
    // key, otherwise a new null one. The pointer holds because the object gains no other member
    // before that value arrives.
    bool key(std::string& k) {
        Level& level = stack_.back();
        // Working on the underlying vector lets emplace_back below skip the ordered map's own
        // linear search.
        auto& members = static_cast<Members&>(level.value->get_ref<Json::object_t&>());
        const size_t n = members.size();
        // The 17th key finds n = 16 and indexes positions 0 to 15; later keys are added as they
        // come. Positions are stored, not pointers, since the vector may reallocate as it grows.
        if (!level.index && n >= kIndexFrom) {
            level.index = std::make_unique<std::unordered_map<std::string, size_t>>();
            for (size_t i = 0; i < n; ++i) level.index->emplace(members[i].first, i);
        }
        if (level.index) {
            // This copies k, so it is still whole for the move below; n is the position the new
            // member will take.
            auto [it, fresh] = level.index->try_emplace(k, n);
            if (!fresh) return Reuse(members[it->second].second);
        } else {
            for (auto& m : members)
                if (m.first == k) return Reuse(m.second);
        }
        members.emplace_back(std::move(k), nullptr);
        element_ = &members.back().second;
        return true;
    }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) {
        error_ = e.what();
        // Only syntax errors say where they are; say it for the others (a number that overflows) too.
        if (e.id < 200) return false;
        error_ += " at byte " + std::to_string(position);
        return false;
    }

    const std::string& error() const { return error_; }

private:
    static constexpr size_t kIndexFrom = 16;
    struct Level {
        // Stays valid while the level is open, because the parent container gains nothing until
        // this one closes.
        Json* value;
        std::unique_ptr<std::unordered_map<std::string, size_t>> index;
    };

    template <class V>
    Json* Insert(V&& v) {
        // A value has three possible places: the root when nothing is open, the end of an open
        // array, or the slot chosen by key().
        if (stack_.empty()) {
            root_ = Json(std::forward<V>(v));
            return &root_;
        }
        Json* top = stack_.back().value;
        if (top->is_array()) {
            auto& items = top->get_ref<Json::array_t&>();
            items.emplace_back(std::forward<V>(v));
            return &items.back();
        }
        *element_ = Json(std::forward<V>(v));
        return element_;
    }
    template <class V>
    bool Put(V&& v) {
        Insert(std::forward<V>(v));
        return true;
    }
    bool Open(Json::value_t kind) {
        // Checked before the container is stored: with a limit of 2, the third "[" in "[[[" finds
        // two levels open and is refused.
        if (static_cast<int>(stack_.size()) >= maxDepth_) {
            error_ = "nested deeper than " + std::to_string(maxDepth_) + " levels";
            return false;
        }
        // A bare kind constructs an empty container of that kind, which later events fill through
        // the stack.
        Json* v = Insert(kind);
        stack_.push_back({v, nullptr});
        return true;
    }
    bool Close() {
        stack_.pop_back();
        return true;
    }
    // In {"a":1,"b":2,"a":3} the second "a" takes over the first slot, giving a = 3, then b = 2.
    // An earlier object or array is dropped, not merged.
    bool Reuse(Json& existing) {
        existing = nullptr;
        element_ = &existing;
        return true;
    }

    Json& root_;
    int maxDepth_;
    std::vector<Level> stack_;
    Json* element_ = nullptr;
    std::string error_;
};

}  // namespace

std::optional<Json> ParseJsonText(std::string_view text, std::string* error, const JsonReadLimits& limits) {
    auto fail = [&](const std::string& why) -> std::optional<Json> {
        if (error) *error = "not valid JSON: " + why;
        return std::nullopt;
    };
    Json root;
    try {
        Builder builder(root, limits.maxDepth);
        // Parsing is strict by default, so anything but whitespace after the top-level value is an
        // error too.
        if (!Json::sax_parse(text.begin(), text.end(), &builder))
            return fail(builder.error().empty() ? std::string("unreadable") : builder.error());
    } catch (const std::exception& e) {
        // Syntax errors arrive through parse_error; this catches what is thrown while building,
        // such as running out of memory.
        return fail(e.what());
    }
    return root;
}

std::optional<Json> ReadJsonFile(const std::filesystem::path& file, std::string* error, const JsonReadLimits& limits) {
    auto fail = [&](const std::string& why) -> std::optional<Json> {
        if (error) *error = file.string() + ": " + why;
        return std::nullopt;
    };
    std::error_code ec;
    // Tested first because file_size gives no portable result for a folder. A missing file passes
    // this test and is reported through ec below.
    if (std::filesystem::is_directory(file, ec)) return fail("cannot read: it is a folder");
    auto size = std::filesystem::file_size(file, ec);
    if (ec) return fail("cannot read: " + ec.message());
    if (size > limits.maxBytes) return fail("file is too large (" + std::to_string(size) + " bytes)");
    // Binary mode leaves line ends untranslated, so byte positions in parse errors count the
    // file's own bytes.
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail("cannot open");
    std::string text;
    try {
        std::ostringstream ss;
        ss << in.rdbuf();
        // An empty file sets a fail flag on ss, not on in, so it goes on as empty text and the
        // parser rejects it.
        if (in.bad()) return fail("read failed");
        text = std::move(ss).str();
    } catch (const std::exception& e) {
        return fail(std::string("read failed: ") + e.what());
    }
    std::string why;
    auto doc = ParseJsonText(text, &why, limits);
    // The prefixes add up, as in "a.json: not valid JSON: nested deeper than 1024 levels".
    if (!doc) return fail(why);
    return doc;
}

}  // namespace lip
