/*
 * Does the untyped half of loading and saving records; the header's templates supply the types.
 * Text becomes a Json value through ParseJson or XmlToJson, then Coerce bends its values towards a
 * schema and the field codec reads them into a fresh record. FillListShapes completes that schema,
 * which SchemaOf builds once per record type. XML depends on it most: FromXml yields strings for
 * all leaves, and Coerce turns them into numbers and switches. Saving runs the other way, with
 * ToXml building the tree for XML.
 */
#include "services/JsonXmlHelper.h"

#include <cxxabi.h>
#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <unordered_map>

#include "platform/core/JsonReader.h"
#include "platform/app/Application.h"
#include "platform/core/Log.h"

namespace lip {

namespace {
// Has to match the ending of the field reader's message exactly, or KeepReadErrors would refuse
// records with extra members.
constexpr std::string_view kUnknownField = ": unknown field";
constexpr int kMaxListShapes = 64;  // guards against a record type that contains lists of itself

// The first empty list in document order, as a JSON pointer, or nothing.
std::optional<std::string> FirstEmptyList(const Json& v, const std::string& at) {
    if (v.is_array()) {
        // The empty list itself is the hit. Once it has been given an element, a later call walks
        // into that element and finds lists nested there.
        if (v.empty()) return at;
        for (size_t i = 0; i < v.size(); ++i)
            if (auto p = FirstEmptyList(v[i], at + "/" + std::to_string(i))) return p;
    } else if (v.is_object()) {
        for (auto it = v.begin(); it != v.end(); ++it) {
            std::string key = it.key();
            std::string escaped;
            // JSON pointers reserve "~" and "/": a member "a/b" is written "a~1b". Unescaped, the
            // pointer would lead to member "b" inside "a".
            for (char c : key) escaped += c == '~' ? std::string("~0") : c == '/' ? std::string("~1") : std::string(1, c);
            if (auto p = FirstEmptyList(it.value(), at + "/" + escaped)) return p;
        }
    }
    return std::nullopt;
}

void ToXml(pugi::xml_node node, const Json& v) {
    if (v.is_object()) {
        for (auto it = v.begin(); it != v.end(); ++it) ToXml(node.append_child(it.key().c_str()), it.value());
    } else if (v.is_array()) {
        // List elements have no name of their own, so [1,2] under "a" becomes
        // <a><item>1</item><item>2</item></a>. FromXml accepts any element name here.
        for (const auto& item : v) ToXml(node.append_child("item"), item);
    } else if (v.is_string()) {
        node.text().set(v.get<std::string>().c_str());
    } else if (v.is_boolean()) {
        node.text().set(v.get<bool>() ? "true" : "false");
    } else if (!v.is_null()) {
        // Numbers use their JSON spelling. A null writes no text, which leaves the element empty.
        node.text().set(v.dump().c_str());
    }
}

// The schema decides the shape, because XML text alone cannot tell an empty list from an empty
// string. Elements the schema does not name are skipped, a repeated member keeps its last value,
// and <n>40</n> comes out as the string "40".
Json FromXml(pugi::xml_node node, const Json& schema) {
    if (schema.is_object()) {
        Json o = Json::object();
        for (pugi::xml_node child : node.children()) {
            if (child.type() != pugi::node_element) continue;
            auto it = schema.find(child.name());
            if (it != schema.end()) o[child.name()] = FromXml(child, *it);
        }
        return o;
    }
    if (schema.is_array()) {
        Json a = Json::array();
        // A null schema is neither object nor array, so elements of an unknown shape are read as
        // plain text.
        const Json none;
        for (pugi::xml_node child : node.children())
            if (child.type() == pugi::node_element) a.push_back(FromXml(child, schema.empty() ? none : schema[0]));
        return a;
    }
    return std::string(node.text().get());
}
}  // namespace

// Compacts in place: kept never runs ahead of the character being read, so nothing unread is
// overwritten. [{"a":"[x]"}] becomes {"a":"[x]"}.
void JsonXmlHelper::StripBrackets(std::string& text) {
    // Only the document's own brackets go; a "[" inside a text value is part of that text.
    size_t kept = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == ']') {
            continue;
        }
        text[kept++] = c;
    }
    text.resize(kept);
}

std::optional<std::filesystem::path> JsonXmlHelper::PathFor(const char* folder, const std::string& fileName,
                                                            const char* extension, std::string* error) {
    auto refuse = [&](const std::string& why) -> std::optional<std::filesystem::path> {
        std::string text = "file name \"" + fileName + "\" refused: " + why;
        Log::Error(text);
        if (error) *error = text;
        return std::nullopt;
    };
    if (fileName.empty()) return refuse("empty");
    if (fileName.find('\0') != std::string::npos) return refuse("contains a NUL character");
    std::filesystem::path name(fileName);
    // On Windows a name such as "C:x" or "\x" is not absolute, yet joining it with / could still
    // discard the folder before it, hence the two root tests.
    if (name.is_absolute() || name.has_root_name() || name.has_root_directory())
        return refuse("it must stay inside the " + std::string(folder) + " folder");
    // Compared part by part: "a/../b" is refused, while "a..b" is an ordinary name.
    for (const auto& part : name)
        if (part == "..") return refuse("it must stay inside the " + std::string(folder) + " folder");
    // The extension is appended, not swapped, so "save.v2" becomes "save.v2.json".
    return std::filesystem::path(Application::persistentDataPath()) / folder / (fileName + extension);
}

// Each round fills the first empty list still left, so lists inside a newly found element shape
// are handled in later rounds. A shape of null also ends the search for its list, since [null] is
// no longer empty.
void JsonXmlHelper::FillListShapes(Json& doc, Probe probe) {
    for (int round = 0; round < kMaxListShapes; ++round) {
        auto at = FirstEmptyList(doc, "");
        if (!at) return;
        Json::json_pointer ptr(*at);
        Json shape;  // null: elements of an unknown shape are left as they come
        for (const Json& candidate : {Json::object(), Json(""), Json(0), Json(false), Json::array()}) {
            // Tried on a copy, so a rejected candidate leaves no mark on doc.
            Json trial = doc;
            trial[ptr] = Json::array({candidate});
            if (auto written = probe(trial)) {
                // Takes what the probe wrote back, not the candidate: for a list of records, {}
                // returns with the default members filled in. The first candidate read without
                // errors wins.
                shape = (*written)[ptr].at(0);
                break;
            }
        }
        doc[ptr] = Json::array({shape});
    }
}

// Changes value in place, following the schema. Whatever does not fit and cannot be converted
// stays as it was, and the field reader then judges it.
void JsonXmlHelper::Coerce(Json& value, const Json& schema) {
    if (schema.is_object() && value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it)
            if (auto s = schema.find(it.key()); s != schema.end()) Coerce(it.value(), *s);
    } else if (schema.is_array() && value.is_array()) {
        // No element shape is known, which happens when FillListShapes runs out of rounds; the
        // items stay as they came.
        if (schema.empty()) return;
        for (auto& item : value) Coerce(item, schema[0]);
    } else if (schema.is_number() && value.is_string()) {
        const std::string s = value.get<std::string>();
        const char* b = s.data();
        const char* e = s.data() + s.size();
        int64_t i;
        // Integers are tried first so that large ones keep every digit, where a double would round
        // 9007199254740993. The whole text has to be used up: "40" becomes 40, but "40x" stays
        // text.
        if (auto [p, ec] = std::from_chars(b, e, i); ec == std::errc() && p == e) {
            value = i;
            return;
        }
        // Reached by fractions, exponents and integers beyond 64 bits: "1.5" becomes 1.5.
        double d;
        if (auto [p, ec] = std::from_chars(b, e, d); ec == std::errc() && p == e) value = d;
    } else if (schema.is_boolean() && value.is_string()) {
        const std::string s = value.get<std::string>();
        if (s == "true" || s == "True" || s == "1") value = true;
        else if (s == "false" || s == "False" || s == "0") value = false;
    } else if (schema.is_string() && (value.is_number() || value.is_boolean())) {
        // The reverse case: a text field sent as 12 or true receives "12" or "true".
        value = value.is_boolean() ? std::string(value.get<bool>() ? "true" : "false") : value.dump();
    }
}

// The first error that is not an unknown field decides: it goes to the caller, and ReadRecord then
// drops the fresh record.
bool JsonXmlHelper::KeepReadErrors(const std::vector<std::string>& errors, std::string* error) {
    for (const auto& e : errors) {
        // The length test has to come first, as the subtraction would wrap around on a shorter
        // message.
        if (e.size() >= kUnknownField.size() && e.compare(e.size() - kUnknownField.size(), kUnknownField.size(),
                                                          kUnknownField) == 0)
            continue;  // outside data may carry members this game does not know
        if (error) *error = e;
        return false;
    }
    return true;
}

namespace {
// Builds the document without the member-order map's linear search per key (a 22,000-member object took a
// second), keeping members in file order and, like the library's own parser, the last of a repeated key. It
// keeps its own stack, so nesting depth costs memory, never the call stack.
class DocumentBuilder final : public nlohmann::json_sax<Json> {
public:
    Json root;
    std::string error;

    bool null() override { return Put(nullptr); }
    bool boolean(bool v) override { return Put(v); }
    bool number_integer(number_integer_t v) override { return Put(v); }
    bool number_unsigned(number_unsigned_t v) override { return Put(v); }
    bool number_float(number_float_t v, const string_t&) override { return Put(v); }
    bool string(string_t& v) override { return Put(std::move(v)); }
    bool binary(binary_t&) override {
        error = "binary values are not JSON text";  // only the binary formats produce them
        return false;
    }
    bool start_object(std::size_t) override { return Open(Json::object()); }
    bool start_array(std::size_t) override { return Open(Json::array()); }
    bool end_object() override { return Close(); }
    bool end_array() override { return Close(); }
    bool key(string_t& k) override {
        Level& top = open_.back();
        auto& members = top.value->get_ref<Json::object_t&>();
        // The index stores its own copy of the name, so k can still be moved into the member list
        // below.
        auto [it, added] = top.index.try_emplace(k, members.size());
        if (added) {
            members.emplace_back(std::move(k), nullptr);
            slot_ = &members.back().second;
        } else {
            // A repeated key reuses its first position: {"a":1,"b":2,"a":3} ends with a = 3, still
            // ahead of b.
            slot_ = &(members.begin() + static_cast<std::ptrdiff_t>(it->second))->second;
        }
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        error = e.what();
        return false;
    }

private:
    struct Level {
        Json* value;
        // Positions rather than pointers, because the member list may move its storage as it
        // grows.
        std::unordered_map<std::string, size_t> index;  // member name to position, objects only
    };
    // Where the next value goes. Only the innermost open container ever grows, so pointers to the outer ones
    // stay valid.
    Json* Place(Json v) {
        // No open container means this is the document's top-level value, which may also be a
        // plain string or number.
        if (open_.empty()) {
            root = std::move(v);
            return &root;
        }
        Json& top = *open_.back().value;
        if (top.is_array()) {
            auto& items = top.get_ref<Json::array_t&>();
            items.push_back(std::move(v));
            return &items.back();
        }
        *slot_ = std::move(v);
        return slot_;
    }
    bool Put(Json v) {
        Place(std::move(v));
        return true;
    }
    bool Open(Json container) {
        // Copying, comparing and writing a value recurse in the JSON library, so nesting is bounded as for files.
        const size_t maxDepth = static_cast<size_t>(JsonReadLimits{}.maxDepth);
        // Counts open containers only, so a plain value inside the deepest permitted one is still
        // accepted.
        if (open_.size() >= maxDepth) {
            error = "nested deeper than " + std::to_string(maxDepth) + " levels";
            return false;
        }
        // Place runs before the push, while the parent is still on top of the stack; the new level
        // then points at the stored container, not at the argument.
        open_.push_back({Place(std::move(container)), {}});
        return true;
    }
    bool Close() {
        open_.pop_back();
        return true;
    }

    std::vector<Level> open_;
    // Set by key() and used by the value that follows. A nested object may overwrite it, since its
    // own place has been filled by then.
    Json* slot_ = nullptr;
};
}  // namespace

bool JsonXmlHelper::ParseJson(const std::string& text, Json& out, std::string* error) {
    DocumentBuilder builder;
    bool ok = false;
    try {
        ok = Json::sax_parse(text, &builder);
    } catch (const Json::exception& e) {
        // An exception leaving the parser becomes an ordinary failure, and out is not touched.
        builder.error = e.what();
    }
    if (!ok) {
        if (error) *error = builder.error.empty() ? "the text is not JSON" : builder.error;
        return false;
    }
    out = std::move(builder.root);
    return true;
}

// "lip::Save" becomes "Save". The result is the root element's name in XML files, so renaming a
// record type makes its existing files unreadable.
std::string JsonXmlHelper::ShortTypeName(const char* mangled) {
    int status = 0;
    // The demangler allocates with malloc, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    if (size_t colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
    return name;
}

std::string JsonXmlHelper::JsonToXml(const Json& value, const std::string& rootName) {
    pugi::xml_document doc;
    auto decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "utf-8";
    ToXml(doc.append_child(rootName.c_str()), value);
    std::ostringstream out;
    doc.save(out, "  ");
    return out.str();
}

bool JsonXmlHelper::XmlToJson(const std::string& xml, const std::string& rootName, const Json& schema, Json& out,
                              std::string* error) {
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size());
    if (!parsed) {
        if (error) *error = std::string("XML error at offset ") + std::to_string(parsed.offset) + ": " + parsed.description();
        return false;
    }
    pugi::xml_node root = doc.document_element();
    if (rootName != root.name()) {
        if (error) *error = "the XML document holds a <" + std::string(root.name()) + ">, not a <" + rootName + ">";
        return false;
    }
    // Restores structure only; ReadRecord still has to coerce the strings.
    out = FromXml(root, schema);
    return true;
}

// The error_code form returns false instead of throwing. A directory of that name also counts as
// missing.
bool JsonXmlHelper::Exists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

bool JsonXmlHelper::ReadFile(const std::filesystem::path& path, std::string& text, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buf;
    // An empty file sets the fail state on buf, not on in, so it reads successfully as empty text.
    if (in) buf << in.rdbuf();
    if (!in) {
        std::string why = "cannot read " + path.string();
        Log::Error(why);
        if (error) *error = why;
        return false;
    }
    text = buf.str();
    return true;
}

bool JsonXmlHelper::WriteFile(const std::filesystem::path& path, const std::string& text, std::string* error) {
    std::error_code ec;
    // The result is not checked here: without the folder, opening the file fails and is reported
    // below.
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) out << text;
    if (!out) {
        std::string why = "cannot write " + path.string();
        Log::Error(why);
        if (error) *error = why;
        return false;
    }
    return true;
}

// Hands ok back unchanged so that a load can end with it. The loads point error at a local string
// when the caller gave none, so the log still has the reason.
bool JsonXmlHelper::Report(bool ok, const std::string& what, std::string* error) {
    if (!ok) Log::Error(what + ": " + (error ? *error : std::string("unreadable")));
    return ok;
}

}  // namespace lip
