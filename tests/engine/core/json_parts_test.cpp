// A large document parsed in parts on several threads must be the document
// a plain parse gives, and a broken one must fail as the plain parse fails.

#include "engine/core/json_parts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace engine::content {
namespace {

using Json = nlohmann::json;

// `entries` objects whose text is full of the characters a splitter could
// trip on, as the body of a list.
std::string trickyEntries(int entries) {
    std::string out;
    for (int i = 0; i < entries; ++i) {
        if (i > 0) out += ",\n";
        out += R"({ "name": "Piece [)" + std::to_string(i) +
               R"(], {x}", "note": "a \"quoted\", \\ back\\slash, ]}", "at": [)" +
               std::to_string(i) + ", -0.5, 1e-3], \"kids\": [[1, [2, {\"a\": [3]}]], {}]}";
    }
    return out;
}

std::string sceneFile() {
    std::ifstream in(std::string(VANDREL_CONTENT_DIR) + "/scenes/Level1.scene.json");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(JsonParts, ALargeDocumentComesOutAsThePlainParseGivesIt) {
    const std::string body = trickyEntries(3000);
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"a scene", R"({ "name": "S", "objects": [)" + body + "] }"},
        {"the list first, more members after",
         R"({ "objects": [)" + body + R"(], "name": "S", "more": [1, 2, 3] })"},
        {"two lists, the larger one split",
         R"({ "small": [1, 2], "objects": [)" + body + R"(], "tail": "]" })"},
        {"a list given twice: the last one counts",
         R"({ "objects": [)" + body + R"(], "objects": [] })"},
        {"an escaped name", R"({ "ob\u006aects": [)" + body + "] }"},
        {"a top-level list", "[" + body + "]"},
        {"level 1's scene file", sceneFile()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_GT(c.text.size(), kJsonPartsMinBytes);
        const Json plain = Json::parse(c.text);
        // Compared whole, not printed: the documents run to megabytes.
        EXPECT_TRUE(parseJsonInParts(c.text) == plain);
    }
}

TEST(JsonParts, ABrokenDocumentFailsAsThePlainParseFails) {
    const std::string body = trickyEntries(3000);
    const std::string cases[] = {
        R"({ "objects": [)" + body + ", ] }",           // a comma with nothing after
        R"({ "objects": [)" + body + ", 1 2] }",        // two values in one entry
        R"({ "objects": [)" + body + ", {\"a\": }] }",  // an entry cut short
        R"({ "objects": [)" + body + "], \"x\": } ",    // broken after the list
        R"({ "objects": [)" + body + "] } trailing",    // more after the document
        R"({ "objects": [)" + body + ", 1e999] }",      // a number past a double
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(text.size() - 20));
        std::string plainError, partsError;
        size_t plainByte = 0, partsByte = 0;
        try {
            (void)Json::parse(text);
        } catch (const Json::parse_error& e) {
            plainError = e.what();
            plainByte = e.byte;
        } catch (const Json::exception& e) {
            plainError = e.what();
        }
        try {
            (void)parseJsonInParts(text);
        } catch (const Json::parse_error& e) {
            partsError = e.what();
            partsByte = e.byte;
        } catch (const Json::exception& e) {
            partsError = e.what();
        }
        ASSERT_FALSE(plainError.empty());
        EXPECT_EQ(partsError, plainError);
        EXPECT_EQ(partsByte, plainByte);
    }
}

}  // namespace
}  // namespace engine::content
