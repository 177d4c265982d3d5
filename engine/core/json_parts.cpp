/*
 * Parses a large JSON text by sharing out its biggest list among threads. One scan finds the
 * longest list directly inside the top object and notes where each entry lies. The entries are
 * parsed in runs side by side, the rest of the text is parsed with an empty list in the gap, and
 * the results are put back there. The scan checks little of the grammar, so what does not fit goes
 * to a plain parse of the whole text, which gives the result or the error.
 */
#include "engine/core/json_parts.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace engine::content {
namespace {

constexpr size_t kMaxThreads = 4;

// The largest list that is a member of the top object: where it opens and
// closes, its name, and where each entry starts and ends.
struct Split {
    size_t open = 0, close = 0;
    std::string key;
    // Half-open byte ranges: in {"a":[1,22]} the list opens at 5 and closes at 10, and the entries
    // are 6..7 and 8..10.
    std::vector<std::pair<size_t, size_t>> entries;
};

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool findSplit(const std::string& text, Split& best) {
    size_t i = 0;
    while (i < text.size() && isSpace(text[i])) ++i;
    if (i == text.size() || text[i] != '{') return false;
    int depth = 0;
    bool inString = false;
    bool escaped = false;  ///< the string being read has an escape
    size_t stringStart = 0;
    std::string_view lastString;  ///< the last string closed at depth 1
    size_t lastStringEnd = 0;
    std::vector<std::string_view> keys;
    Split current;
    bool inList = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                escaped = true;
                // Skips the escaped character, so an escaped quote does not end the string.
                ++i;
            } else if (c == '"') {
                inString = false;
                if (depth == 1) {
                    // An escaped name differs from its raw bytes, so it is left empty, and the
                    // check on lists below refuses an empty name.
                    lastString = escaped ? std::string_view()
                                         : std::string_view(text).substr(stringStart + 1,
                                                                         i - stringStart - 1);
                    lastStringEnd = i + 1;
                }
            }
            continue;
        }
        if (c == '"') {
            inString = true;
            escaped = false;
            stringStart = i;
        } else if (c == ':' && depth == 1) {
            keys.push_back(lastString);
        } else if (c == '[' || c == '{') {
            ++depth;
            if (c == '[' && depth == 2) {
                // Only "name" : [ with nothing else between.
                size_t k = lastStringEnd;
                while (k < i && isSpace(text[k])) ++k;
                bool named = k < i && text[k] == ':' && !lastString.empty();
                for (++k; named && k < i; ++k) named = isSpace(text[k]);
                inList = named;
                current = Split{};
                current.open = i;
                current.key = std::string(lastString);
                // The end is provisional: the next comma at this depth or the closing bracket sets
                // it. An empty list thus still has one entry, which the size check at the end
                // turns down.
                current.entries.emplace_back(i + 1, i + 1);
            }
        } else if (c == ']' || c == '}') {
            if (c == ']' && depth == 2 && inList) {
                current.entries.back().second = i;
                current.close = i;
                if (current.close - current.open > best.close - best.open) best = current;
                inList = false;
            }
            --depth;
            if (depth < 0) return false;
        } else if (c == ',' && depth == 2 && inList) {
            current.entries.back().second = i;
            current.entries.emplace_back(i + 1, i + 1);
        }
    }
    if (best.close <= best.open || best.entries.size() < 2) return false;
    // A name given twice keeps its last value: leave that to the plain parse.
    return std::count(keys.begin(), keys.end(), std::string_view(best.key)) == 1;
}

}  // namespace

nlohmann::json parseJsonInParts(const std::string& text) {
    using Json = nlohmann::json;
    Split split;
    if (text.size() < kJsonPartsMinBytes || !findSplit(text, split)) return Json::parse(text);
    std::string skeleton;
    skeleton.reserve(text.size() - (split.close - split.open) + 2);
    skeleton.append(text, 0, split.open);
    skeleton += "[]";
    skeleton.append(text, split.close + 1, std::string::npos);

    const size_t count = split.entries.size();
    std::vector<Json> entries(count);
    // hardware_concurrency() may return 0, hence the floor of one.
    const size_t threads =
        std::min({kMaxThreads, count, size_t{std::max(1u, std::thread::hardware_concurrency())}});
    // Runs of whole entries of about equal bytes, one per thread.
    std::vector<size_t> firsts{0};
    const size_t share = (split.close - split.open) / threads + 1;
    for (size_t e = 0, run = 0; e < count && firsts.size() < threads; ++e) {
        // The extra 1 counts the comma or closing bracket, so all entries add up to close - open.
        // With 1000 bytes and 4 threads, share is 251 and a run ends at the entry that reaches it.
        run += split.entries[e].second - split.entries[e].first + 1;
        if (run >= share && e + 1 < count) {
            firsts.push_back(e + 1);
            run = 0;
        }
    }
    // Closing bound: with firsts {0, 2, 5}, run 0 parses entries 0 and 1, and run 1 entries 2 to
    // 4.
    firsts.push_back(count);
    // char, not bool: vector<bool> packs its flags together, and threads writing neighbouring
    // flags would race.
    std::vector<char> failed(firsts.size() - 1, 0);
    const auto parseRun = [&](size_t run) {
        // An exception that leaves a thread's function ends the program, so none may get out.
        try {
            for (size_t e = firsts[run]; e < firsts[run + 1]; ++e) {
                const auto [from, to] = split.entries[e];
                entries[e] = Json::parse(text.data() + from, text.data() + to);
            }
        } catch (...) {
            failed[run] = 1;  // the plain parse below says what is wrong
        }
    };
    std::vector<std::thread> helpers;
    for (size_t run = 1; run + 1 < firsts.size(); ++run) helpers.emplace_back(parseRun, run);
    parseRun(0);
    // Join before reading entries or failed, which the helpers write until they finish.
    for (std::thread& h : helpers) h.join();

    Json out;
    try {
        out = Json::parse(skeleton);
    } catch (const Json::exception&) {
        return Json::parse(text);  // its own error, at its own place
    }
    // A trailing comma, as in [1,2,], gives an empty last entry whose parse fails, which leads to
    // the plain parse below.
    const bool fine = std::none_of(failed.begin(), failed.end(), [](char f) { return f != 0; });
    auto it = out.find(split.key);
    if (!fine || it == out.end() || !it->is_array() || !it->empty()) return Json::parse(text);
    *it = Json(Json::array_t(std::make_move_iterator(entries.begin()),
                             std::make_move_iterator(entries.end())));
    return out;
}

}  // namespace engine::content
