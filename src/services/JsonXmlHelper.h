#pragma once
// Records to and from JSON and XML text and files. A record is any type with a field description
// (static void Describe(RecordFields<R>&)): its described members map by name. Reading is forgiving the way
// outside data needs: unknown members are skipped, missing ones keep their defaults, and a number or switch sent as
// text ("40", "true") is taken as such. Files live in the data folder's "JSON" and "XML" sub-folders; a file name
// that would leave its folder is refused.
//
// Every operation reports failure by returning false with the reason in *error (and, for files, a log line);
// the record is then left as it was.
#include <filesystem>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/core/FieldCodec.h"
#include "platform/core/Log.h"

namespace lip {

class JsonXmlHelper {
public:
    // Unless isArray, the document's "[" and "]" are removed first (those inside text values stay, as they are
    // part of the text); then it is parsed into a new record.
    template <class R>
    static bool LoadFromString(R& record, std::string text, bool isArray, std::string* error = nullptr) {
        if (!isArray) StripBrackets(text);
        return ParseInto(record, text, error);
    }
    // Empty text leaves the record alone.
    template <class R>
    static bool LoadJsonValue(R& record, const std::string& text, std::string* error = nullptr) {
        if (text.empty()) return true;
        return ParseInto(record, text, error);
    }
    // A missing file leaves the record alone and is not an error.
    template <class R>
    static bool LoadFromJson(R& record, const std::string& fileName, std::string* error = nullptr) {
        std::string local;
        if (!error) error = &local;
        auto path = PathFor("JSON", fileName, ".json", error);
        if (!path) return false;
        if (!Exists(*path)) return true;
        std::string text;
        if (!ReadFile(*path, text, error)) return false;
        return Report(ParseInto(record, text, error), "JSON file " + path->string(), error);
    }
    template <class R>
    static bool SetToJson(const R& record, const std::string& fileName, std::string* error = nullptr) {
        auto path = PathFor("JSON", fileName, ".json", error);
        return path && WriteFile(*path, LoadFromObjToString(record), error);
    }
    template <class R>
    static std::string LoadFromObjToString(const R& record) {
        SaveContext ctx;
        return FieldCodec<R>::Write(record, ctx).dump();
    }
    // A missing file logs "File Not Exist". A document whose root names another type is an error.
    template <class R>
    static bool LoadFromXml(R& record, const std::string& fileName, std::string* error = nullptr) {
        std::string local;
        if (!error) error = &local;
        auto path = PathFor("XML", fileName, ".xml", error);
        if (!path) return false;
        if (!Exists(*path)) {
            Log::Error("File Not Exist");
            *error = "File Not Exist";
            return false;
        }
        std::string text;
        if (!ReadFile(*path, text, error)) return false;
        Json json;
        bool ok = XmlToJson(text, TypeName<R>(), SchemaOf<R>(), json, error) && ReadRecord(record, std::move(json), error);
        return Report(ok, "XML file " + path->string(), error);
    }
    template <class R>
    static bool SetToXml(const R& record, const std::string& fileName, std::string* error = nullptr) {
        auto path = PathFor("XML", fileName, ".xml", error);
        if (!path) return false;
        SaveContext ctx;
        return WriteFile(*path, JsonToXml(FieldCodec<R>::Write(record, ctx), TypeName<R>()), error);
    }

    static void StripBrackets(std::string& text);
    // data folder / folder / fileName + extension; nothing when the name is empty, absolute or climbs out.
    static std::optional<std::filesystem::path> PathFor(const char* folder, const std::string& fileName,
                                                        const char* extension, std::string* error);

    // Made public for the fuzz target and tests: the typed reading behind every load.
    template <class R>
    static bool ParseInto(R& record, const std::string& text, std::string* error) {
        Json json;
        if (!ParseJson(text, json, error)) return false;
        return ReadRecord(record, std::move(json), error);
    }

private:
    template <class R>
    static bool ReadRecord(R& record, Json json, std::string* error) {
        Coerce(json, SchemaOf<R>());
        R fresh{};
        LoadContext ctx;
        FieldCodec<R>::Read(json, fresh, ctx);
        if (!KeepReadErrors(ctx.errors, error)) return false;
        record = std::move(fresh);
        return true;
    }

    // The JSON shape of a default record, where each list holds one element showing the shape of its elements.
    template <class R>
    static const Json& SchemaOf() {
        static const Json schema = [] {
            SaveContext sc;
            Json s = FieldCodec<R>::Write(R{}, sc);
            FillListShapes(s, [](const Json& doc) {
                R probe{};
                LoadContext ctx;
                bool ok = FieldCodec<R>::Read(doc, probe, ctx) && ctx.errors.empty();
                SaveContext out;
                return ok ? std::optional<Json>(FieldCodec<R>::Write(probe, out)) : std::nullopt;
            });
            return s;
        }();
        return schema;
    }
    template <class R>
    static std::string TypeName() {
        return ShortTypeName(typeid(R).name());
    }

    using Probe = std::optional<Json> (*)(const Json&);
    static void FillListShapes(Json& doc, Probe probe);
    static void Coerce(Json& value, const Json& schema);
    static bool KeepReadErrors(const std::vector<std::string>& errors, std::string* error);
    static bool ParseJson(const std::string& text, Json& out, std::string* error);
    static std::string ShortTypeName(const char* mangled);
    static std::string JsonToXml(const Json& value, const std::string& rootName);
    static bool XmlToJson(const std::string& xml, const std::string& rootName, const Json& schema, Json& out,
                          std::string* error);
    static bool Exists(const std::filesystem::path& path);
    static bool ReadFile(const std::filesystem::path& path, std::string& text, std::string* error);
    static bool WriteFile(const std::filesystem::path& path, const std::string& text, std::string* error);
    static bool Report(bool ok, const std::string& what, std::string* error);
};

}  // namespace lip
