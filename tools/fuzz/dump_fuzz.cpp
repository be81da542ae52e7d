// Feeds arbitrary stored values and log lines to --dump's writer. Whatever the bytes, the text written must parse
// as JSON and hold every log line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SettingsStore.h"
#include "platform/scene/StateDump.h"

namespace {

// Reads the input as records: one byte of kind, then length-prefixed byte strings.
struct Reader {
    const uint8_t* p;
    size_t left;
    // Returns false with b untouched once the input is used up, which is what ends the record
    // loop.
    bool Byte(uint8_t& b) {
        if (!left) return false;
        b = *p++;
        --left;
        return true;
    }
    // A missing length byte leaves n at 0 and gives an empty string. A length beyond the input is
    // cut to what remains: n = 200 with 5 bytes left takes 5.
    std::string Bytes() {
        uint8_t n = 0;
        Byte(n);
        size_t take = n < left ? n : left;
        std::string s(reinterpret_cast<const char*>(p), take);
        p += take;
        left -= take;
        return s;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built on the first call and reused for later inputs, so only the store and the lines change
    // between runs.
    static lip::Engine* engine = [] {
        lip::Log::SetEchoToStderr(false);
        return new lip::Engine();
    }();
    static auto store = lip::SettingsStore::InMemory();
    engine->UseSettingsStore(store.get());
    // Clears keys left by the previous input, so a result depends on the current bytes alone.
    store->DeleteAll();

    Reader in{data, size};
    std::vector<lip::LogLine> lines;
    uint8_t kind;
    while (in.Byte(kind)) {
        switch (kind % 5) {
            case 0: {
                std::string key = in.Bytes(), value = in.Bytes();
                store->SetString(key, value);
                break;
            }
            case 1: {
                std::string key = in.Bytes(), raw = in.Bytes();
                int32_t v = 0;
                // Fewer than four bytes fill the front of v and leave the rest zero; extra bytes
                // are ignored.
                std::memcpy(&v, raw.data(), raw.size() < sizeof v ? raw.size() : sizeof v);
                store->SetInt(key, v);
                break;
            }
            case 2: {
                std::string key = in.Bytes(), raw = in.Bytes();
                float v = 0;
                // Copying raw bits lets NaN and infinity through, which JSON numbers cannot
                // express.
                std::memcpy(&v, raw.data(), raw.size() < sizeof v ? raw.size() : sizeof v);
                store->SetFloat(key, v);
                break;
            }
            default:
                // Remainders 3 and 4 land here: kind 8 gives 8 % 5 = 3, then level 8 % 3 = 2.
                lines.push_back({static_cast<lip::LogLevel>(kind % 3), in.Bytes()});
                break;
        }
    }

    std::string text = lip::StateDumpText(lip::DumpState(*engine, lines));
    // With exceptions off, a syntax error yields a discarded value, tested first below.
    lip::Json back = lip::Json::parse(text, nullptr, false);
    if (back.is_discarded() || !back.contains("prefs") || !back["log"].is_array() || back["log"].size() != lines.size())
        std::abort();
    return 0;
}
